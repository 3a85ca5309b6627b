#pragma once
// The parameter model's one door to the foundation's texts: language texts, the checked
// formatter for texts that come from the language file or from generated tables, and the
// narrow messages of standard exceptions.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The language text of `key` (the missing-text prefix and the key when there is none).
std::wstring LanguageText(std::wstring_view key);

// One argument of a printf-style format.
using FormatArgument = std::variant<std::int32_t, std::uint32_t, std::int64_t, double, std::wstring>;

// `format` (a language text or an edit format) filled through the foundation's checked
// formatter: a conversion that does not match its argument never reads past the arguments.
std::wstring FormatChecked(const std::wstring& format, const std::vector<FormatArgument>& arguments);

// The language text of `key` used as a printf-style format.
std::wstring FormatLanguageText(std::wstring_view key, const std::vector<FormatArgument>& arguments);

// Messages of standard exceptions are narrow, as the foundation narrows and widens them.
std::string ToExceptionMessage(std::wstring_view text);

[[noreturn]] inline void ThrowRangeError(std::wstring_view message)
{
    throw std::range_error(ToExceptionMessage(message));
}

[[noreturn]] inline void ThrowRuntimeError(std::wstring_view message)
{
    throw std::runtime_error(ToExceptionMessage(message));
}

[[noreturn]] inline void ThrowInvalidArgument(std::wstring_view message)
{
    throw std::invalid_argument(ToExceptionMessage(message));
}

// The foundation's strict conversions (their standard exceptions pass through).
double ToDouble(const std::wstring& text);
std::uint8_t ToUnsignedChar(const std::wstring& text);
std::uint16_t ToUnsignedShort(const std::wstring& text);
std::uint32_t ToUnsignedLong(const std::wstring& text);
// Decimal, as the foundation reads it; none when the text is no such number.
std::optional<std::uint32_t> ParseUnsigned32(const std::wstring& text);
std::vector<std::uint8_t> HexToBytes(const std::wstring& text);
std::wstring BytesToHex(std::span<const std::uint8_t> bytes);
std::wstring ToLowerText(const std::wstring& text);
std::wstring TrimRightText(const std::wstring& text);

// The message of a standard exception as text.
std::wstring FromExceptionMessage(const char* message);
