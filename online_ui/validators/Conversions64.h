#pragma once
// The 64-bit number conversions of the validators. Stricter than the 32-bit ones of CConversions:
// white space is allowed only around the number, never "0x", and a value beyond the range is a
// format error rather than a range error:
//   std::invalid_argument "Input is empty"             empty text, or white space alone
//   std::runtime_error    "Input format is not valid"  any other character, or beyond the range
// A sign alone reads as 0. The unsigned form refuses a minus sign, also behind white space.
#include <cstdint>
#include <string>
#include <string_view>

class CConversions64
{
public:
    static std::int64_t to_int64(std::wstring_view text);
    static std::uint64_t to_unsigned_int64(std::wstring_view text);
    static std::wstring to_string(std::int64_t value);
    static std::wstring to_string(std::uint64_t value);
};
