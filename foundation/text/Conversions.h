#pragma once
// Conversions between texts and numbers, flags and bytes, shared by both deliverables. The parsers
// are strict: the whole text must be a number of the result's range. Failures are standard
// exceptions with fixed messages, which the catch chains turn into error 550:
//   std::invalid_argument "Input is empty"                 empty text
//   std::runtime_error    "Input format is not valid"      text left over, "-" for an unsigned result
//   std::runtime_error    "Value is out of range"          number beyond the result type
//   std::invalid_argument "Input values are inconsistent"  byte pointer and length disagree
//   std::invalid_argument "Invalid argument at CConversions::to_byte_array"  odd count of hex digits
// Parsing follows the C library's rules (leading white space, a sign, "0x" with base 16, base 0
// picks 8, 10 or 16 from the prefix) but never reads the C locale: "." is the decimal point.
#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CConversions
{
public:
    static std::wstring to_string(std::wstring_view text) { return std::wstring(text); }
    static std::wstring to_string(const std::wstring& text) { return text; }
    static std::wstring to_string(const wchar_t* text) { return text ? text : L""; } // not the bool overload
    static std::wstring to_string(bool value) { return value ? L"1" : L"0"; }
    // VARIANT_BOOL is a short: "VARIANT_TRUE" for -1 alone, "VARIANT_FALSE" for every other value.
    static std::wstring to_string(VARIANT_BOOL value);
    static std::wstring to_string(long value);
    static std::wstring to_string(unsigned long value);
    static std::wstring to_string(int value);
    static std::wstring to_string(unsigned int value);
    // "%.18g": 0.1 gives "0.100000000000000006".
    static std::wstring to_string(double value);
    static std::wstring to_string(signed char value);
    static std::wstring to_string(unsigned char value);

    // Upper-case, two digits per byte. (null, 0) gives ""; (null, n) and (non-null, 0) fail as
    // inconsistent.
    static std::wstring to_hex_string(const std::uint8_t* bytes, std::size_t length);
    static std::wstring to_hex_string(std::span<const std::uint8_t> bytes);
    // Removes U+0020 only; tabs and line breaks stay.
    static std::wstring remove_spaces(std::wstring_view text);

    static std::int32_t to_long(std::wstring_view text, int base = 10);
    static int to_int(std::wstring_view text, int base = 10);
    static std::uint32_t to_unsigned_long(std::wstring_view text, int base = 10);
    static unsigned to_unsigned_int(std::wstring_view text, int base = 10);
    static std::uint16_t to_unsigned_short(std::wstring_view text, int base = 10);
    static std::uint8_t to_unsigned_char(std::wstring_view text, int base = 10);
    static std::uint8_t to_unsigned_char(const char* text, int base = 10);
    static double to_double(std::wstring_view text);
    // Exactly "1" or "true" → true, "0", "false" or "" → false.
    static bool to_bool(std::wstring_view text);
    // Two hexadecimal digits per byte, nothing else (no blank, no sign); an empty text gives no bytes.
    static std::vector<std::uint8_t> to_byte_array(std::wstring_view text, bool removeSpaces);
};
