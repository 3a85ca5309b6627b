#include "online_ui/validators/Conversions64.h"

#include "foundation/text/StringUtilities.h"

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

struct SignedDigits
{
    bool negative = false;
    std::wstring digits;
};

SignedDigits Split(std::wstring_view text)
{
    if (text.empty())
        Empty();
    std::wstring trimmed = CStringUtilities::Trim(text);
    if (trimmed.empty())
        Empty();
    SignedDigits result;
    std::size_t at = 0;
    if (trimmed[0] == L'-' || trimmed[0] == L'+')
    {
        result.negative = trimmed[0] == L'-';
        at = 1;
    }
    for (std::size_t i = at; i < trimmed.size(); ++i)
        if (trimmed[i] < L'0' || trimmed[i] > L'9')
            NotValid();
    result.digits = trimmed.substr(at);
    return result;
}

template <class T>
std::wstring ToText(T value)
{
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::wstring(buffer, end);
}
} // namespace

std::int64_t CConversions64::to_int64(std::wstring_view text)
{
    const SignedDigits parsed = Split(text);
    // Accumulated towards the sign, so that the most negative value is reachable.
    std::int64_t value = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    for (const wchar_t c : parsed.digits)
    {
        const int digit = c - L'0';
        if (parsed.negative)
        {
            if (value < (lowest + digit) / 10)
                NotValid();
            value = value * 10 - digit;
        }
        else
        {
            if (value > (highest - digit) / 10)
                NotValid();
            value = value * 10 + digit;
        }
    }
    return value;
}

std::uint64_t CConversions64::to_unsigned_int64(std::wstring_view text)
{
    if (!text.empty() && text[0] == L'-')
        NotValid();
    const SignedDigits parsed = Split(text);
    if (parsed.negative)
        NotValid();
    std::uint64_t value = 0;
    constexpr std::uint64_t highest = std::numeric_limits<std::uint64_t>::max();
    for (const wchar_t c : parsed.digits)
    {
        const auto digit = static_cast<std::uint64_t>(c - L'0');
        if (value > (highest - digit) / 10)
            NotValid();
        value = value * 10 + digit;
    }
    return value;
}

std::wstring CConversions64::to_string(std::int64_t value)
{
    return ToText(value);
}

std::wstring CConversions64::to_string(std::uint64_t value)
{
    return ToText(value);
}
