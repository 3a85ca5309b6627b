#include "foundation/text/Conversions.h"

#include "foundation/text/TextFormat.h"

#include <charconv>
#include <limits>
#include <stdexcept>

namespace
{
[[noreturn]] void Empty()
{
    throw std::invalid_argument("Input is empty");
}

[[noreturn]] void NotValid()
{
    throw std::runtime_error("Input format is not valid");
}

[[noreturn]] void OutOfRange()
{
    throw std::runtime_error("Value is out of range");
}

// White space as the C library skips it before a number.
bool IsCSpace(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

int DigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'z')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'Z')
        return c - L'A' + 10;
    return 99;
}

struct ParsedInteger
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    bool overflow = false; // beyond 64 bits
};

// The C library's integer syntax over the whole text: white space, sign, base prefix, digits.
ParsedInteger ParseInteger(std::wstring_view text, int base, bool isUnsigned)
{
    if (text.empty())
        Empty();
    std::size_t at = 0;
    while (at < text.size() && IsCSpace(text[at]))
        ++at;
    ParsedInteger result;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-'))
        result.negative = text[at++] == L'-';
    // A minus before an unsigned number would wrap around; refused even behind white space.
    if (result.negative && isUnsigned)
        NotValid();
    if (base != 0 && (base < 2 || base > 36))
        NotValid();
    const auto hexPrefix = [&] {
        return at + 2 < text.size() && text[at] == L'0' && (text[at + 1] == L'x' || text[at + 1] == L'X') &&
               DigitValue(text[at + 2]) < 16;
    };
    if ((base == 0 || base == 16) && hexPrefix())
    {
        base = 16;
        at += 2;
    }
    else if (base == 0)
        base = at < text.size() && text[at] == L'0' ? 8 : 10;
    const std::size_t digitsStart = at;
    for (; at < text.size() && DigitValue(text[at]) < base; ++at)
    {
        const auto digit = static_cast<std::uint64_t>(DigitValue(text[at]));
        if (result.magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / static_cast<std::uint64_t>(base))
            result.overflow = true;
        else
            result.magnitude = result.magnitude * static_cast<std::uint64_t>(base) + digit;
    }
    if (at == digitsStart || at != text.size())
        NotValid();
    return result;
}

std::int32_t ToSigned32(std::wstring_view text, int base)
{
    const ParsedInteger parsed = ParseInteger(text, base, false);
    const std::uint64_t limit = parsed.negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    if (parsed.overflow || parsed.magnitude > limit)
        OutOfRange();
    const auto magnitude = static_cast<std::int64_t>(parsed.magnitude);
    return static_cast<std::int32_t>(parsed.negative ? -magnitude : magnitude);
}

std::uint32_t ToUnsigned(std::wstring_view text, int base, std::uint32_t maximum)
{
    const ParsedInteger parsed = ParseInteger(text, base, true);
    if (parsed.overflow || parsed.magnitude > maximum)
        OutOfRange();
    return static_cast<std::uint32_t>(parsed.magnitude);
}

[[noreturn]] void Inconsistent()
{
    throw std::invalid_argument("Input values are inconsistent");
}
} // namespace

std::wstring CConversions::to_string(VARIANT_BOOL value)
{
    return value == VARIANT_TRUE ? L"VARIANT_TRUE" : L"VARIANT_FALSE";
}

std::wstring CConversions::to_string(long value)
{
    return FormatText(L"%ld", value);
}

std::wstring CConversions::to_string(unsigned long value)
{
    return FormatText(L"%lu", value);
}

std::wstring CConversions::to_string(int value)
{
    return FormatText(L"%d", value);
}

std::wstring CConversions::to_string(unsigned int value)
{
    return FormatText(L"%u", value);
}

std::wstring CConversions::to_string(double value)
{
    return FormatText(L"%.18g", value);
}

std::wstring CConversions::to_string(signed char value)
{
    return FormatText(L"%d", static_cast<int>(value));
}

std::wstring CConversions::to_string(unsigned char value)
{
    return FormatText(L"%u", static_cast<unsigned>(value));
}

std::wstring CConversions::to_hex_string(const std::uint8_t* bytes, std::size_t length)
{
    if (!bytes && length == 0)
        return {};
    if (!bytes || length == 0)
        Inconsistent();
    return to_hex_string(std::span(bytes, length));
}

std::wstring CConversions::to_hex_string(std::span<const std::uint8_t> bytes)
{
    constexpr wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes)
    {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

std::wstring CConversions::remove_spaces(std::wstring_view text)
{
    std::wstring result;
    result.reserve(text.size());
    for (const wchar_t c : text)
        if (c != L' ')
            result += c;
    return result;
}

std::int32_t CConversions::to_long(std::wstring_view text, int base)
{
    return ToSigned32(text, base);
}

int CConversions::to_int(std::wstring_view text, int base)
{
    return ToSigned32(text, base);
}

std::uint32_t CConversions::to_unsigned_long(std::wstring_view text, int base)
{
    return ToUnsigned(text, base, std::numeric_limits<std::uint32_t>::max());
}

unsigned CConversions::to_unsigned_int(std::wstring_view text, int base)
{
    return ToUnsigned(text, base, std::numeric_limits<std::uint32_t>::max());
}

std::uint16_t CConversions::to_unsigned_short(std::wstring_view text, int base)
{
    return static_cast<std::uint16_t>(ToUnsigned(text, base, std::numeric_limits<std::uint16_t>::max()));
}

std::uint8_t CConversions::to_unsigned_char(std::wstring_view text, int base)
{
    return static_cast<std::uint8_t>(ToUnsigned(text, base, std::numeric_limits<std::uint8_t>::max()));
}

std::uint8_t CConversions::to_unsigned_char(const char* text, int base)
{
    if (!text)
        Empty();
    const std::string_view narrow(text);
    return to_unsigned_char(std::wstring(narrow.begin(), narrow.end()), base);
}

double CConversions::to_double(std::wstring_view text)
{
    if (text.empty())
        Empty();
    std::size_t at = 0;
    while (at < text.size() && IsCSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-'))
        negative = text[at++] == L'-';
    std::string ascii;
    for (; at < text.size(); ++at)
    {
        if (text[at] > 0x7F)
            NotValid();
        ascii += static_cast<char>(text[at]);
    }
    // The sign was read above: a second one is no number.
    if (ascii.empty() || ascii[0] == '-' || ascii[0] == '+')
        NotValid();
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error == std::errc::invalid_argument || end != ascii.data() + ascii.size())
        NotValid();
    if (error == std::errc::result_out_of_range)
        OutOfRange();
    return negative ? -value : value;
}

bool CConversions::to_bool(std::wstring_view text)
{
    if (text == L"1" || text == L"true")
        return true;
    if (text.empty() || text == L"0" || text == L"false")
        return false;
    NotValid();
}

std::vector<std::uint8_t> CConversions::to_byte_array(std::wstring_view text, bool removeSpaces)
{
    const std::wstring digits = removeSpaces ? remove_spaces(text) : std::wstring(text);
    if (digits.empty())
        return {};
    if (digits.size() % 2 != 0)
        throw std::invalid_argument("Invalid argument at CConversions::to_byte_array");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2)
    {
        const int high = DigitValue(digits[i]), low = DigitValue(digits[i + 1]);
        if (high >= 16 || low >= 16)
            NotValid();
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}
