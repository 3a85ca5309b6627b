#include "foundation/text/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cwctype>
#include <optional>

namespace
{
// Widths and precisions beyond this are taken as damaged patterns, not as requests for megabytes.
constexpr int maximumField = 4096;

struct Directive
{
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    std::optional<int> precision;
    int bits = 32;            // integer width chosen by the length
    std::wstring_view length; // as written
    wchar_t conversion = 0;
};

using Arguments = std::span<const CFormatArgument>;

class CArgumentCursor
{
public:
    explicit CArgumentCursor(Arguments arguments) : m_arguments(arguments) {}
    const CFormatArgument* Next() { return m_next < m_arguments.size() ? &m_arguments[m_next++] : nullptr; }

private:
    Arguments m_arguments;
    std::size_t m_next = 0;
};

bool IsInteger(const CFormatArgument& argument)
{
    using EKind = CFormatArgument::EKind;
    return argument.Kind() == EKind::Signed || argument.Kind() == EKind::Unsigned ||
           argument.Kind() == EKind::Character;
}

// The argument's bits as the C runtime would see them: two's complement, cut to 64 bits.
std::uint64_t RawBits(const CFormatArgument& argument)
{
    switch (argument.Kind())
    {
    case CFormatArgument::EKind::Signed: return static_cast<std::uint64_t>(argument.Signed());
    case CFormatArgument::EKind::Character: return static_cast<std::uint64_t>(argument.Character());
    default: return argument.Unsigned();
    }
}

std::optional<int> StarValue(CArgumentCursor& cursor)
{
    const CFormatArgument* argument = cursor.Next();
    if (!argument || !IsInteger(*argument))
        return std::nullopt;
    return static_cast<int>(static_cast<std::int32_t>(RawBits(*argument)));
}

// Reads digits at `at`; nullopt when they exceed maximumField.
std::optional<int> ReadNumber(std::wstring_view pattern, std::size_t& at)
{
    int value = 0;
    while (at < pattern.size() && pattern[at] >= L'0' && pattern[at] <= L'9')
    {
        value = value * 10 + (pattern[at++] - L'0');
        if (value > maximumField)
            return std::nullopt;
    }
    return value;
}

// Parses the directive that starts after the "%" at `at`, taking "*" arguments from the cursor.
// Returns false when the directive is not one this formatter understands or a "*" has no fitting
// argument; `at` is then past what was read.
bool ParseDirective(std::wstring_view pattern, std::size_t& at, CArgumentCursor& cursor, Directive& d)
{
    for (; at < pattern.size(); ++at)
    {
        const wchar_t c = pattern[at];
        if (c == L'-')
            d.left = true;
        else if (c == L'+')
            d.plus = true;
        else if (c == L' ')
            d.space = true;
        else if (c == L'#')
            d.alternate = true;
        else if (c == L'0')
            d.zero = true;
        else
            break;
    }
    if (at < pattern.size() && pattern[at] == L'*')
    {
        ++at;
        const std::optional<int> width = StarValue(cursor);
        if (!width || *width > maximumField || *width < -maximumField)
            return false;
        d.left = d.left || *width < 0;
        d.width = *width < 0 ? -*width : *width;
    }
    else if (const std::optional<int> width = ReadNumber(pattern, at))
        d.width = *width;
    else
        return false;
    if (at < pattern.size() && pattern[at] == L'.')
    {
        ++at;
        if (at < pattern.size() && pattern[at] == L'*')
        {
            ++at;
            const std::optional<int> precision = StarValue(cursor);
            if (!precision || *precision > maximumField)
                return false;
            if (*precision >= 0) // a negative precision counts as none
                d.precision = *precision;
        }
        else if (!(d.precision = ReadNumber(pattern, at)))
            return false;
    }
    struct Length
    {
        std::wstring_view text;
        int bits;
    };
    constexpr Length lengths[] = {{L"hh", 8}, {L"h", 16}, {L"ll", 64}, {L"l", 32}, {L"I64", 64}, {L"I32", 32}};
    for (const auto& length : lengths)
        if (pattern.substr(at).starts_with(length.text))
        {
            d.length = length.text;
            d.bits = length.bits;
            at += length.text.size();
            break;
        }
    if (at >= pattern.size())
        return false;
    d.conversion = pattern[at++];
    return true;
}

std::wstring Widen(std::string_view ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// Pads `body` (whose first `prefix` characters are sign or base prefix) to the directive's width.
void Pad(std::wstring& out, const Directive& d, std::wstring body, std::size_t prefix, bool zeroAllowed)
{
    const std::size_t width = static_cast<std::size_t>(d.width);
    if (body.size() >= width)
        out += body;
    else if (d.left)
        out += body + std::wstring(width - body.size(), L' ');
    else if (d.zero && zeroAllowed)
        out += body.insert(prefix, width - body.size(), L'0');
    else
        out += std::wstring(width - body.size(), L' ') + body;
}

bool FormatInteger(std::wstring& out, const Directive& d, const CFormatArgument& argument)
{
    if (!IsInteger(argument))
        return false;
    const std::uint64_t mask = d.bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << d.bits) - 1;
    const std::uint64_t raw = RawBits(argument) & mask;
    const bool isSigned = d.conversion == L'd' || d.conversion == L'i';
    bool negative = false;
    std::uint64_t magnitude = raw;
    if (isSigned && d.bits < 64 && (raw >> (d.bits - 1)) != 0)
    {
        negative = true;
        magnitude = (~raw & mask) + 1;
    }
    else if (isSigned && d.bits == 64 && static_cast<std::int64_t>(raw) < 0)
    {
        negative = true;
        magnitude = ~raw + 1;
    }
    const int base = d.conversion == L'x' || d.conversion == L'X' ? 16 : d.conversion == L'o' ? 8 : 10;
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base).ptr;
    std::wstring digits = Widen(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    if (d.conversion == L'X')
        for (wchar_t& c : digits)
            c = static_cast<wchar_t>(std::towupper(c));
    if (d.precision && *d.precision == 0 && magnitude == 0)
        digits.clear();
    if (d.precision && digits.size() < static_cast<std::size_t>(*d.precision))
        digits.insert(0, static_cast<std::size_t>(*d.precision) - digits.size(), L'0');
    std::wstring prefix;
    if (isSigned)
        prefix = negative ? L"-" : d.plus ? L"+" : d.space ? L" " : L"";
    else if (d.alternate && base == 16 && magnitude != 0)
        prefix = d.conversion == L'X' ? L"0X" : L"0x";
    else if (d.alternate && base == 8 && !digits.starts_with(L'0'))
        digits.insert(0, 1, L'0');
    Pad(out, d, prefix + digits, prefix.size(), !d.precision);
    return true;
}

bool FormatFloating(std::wstring& out, const Directive& d, const CFormatArgument& argument)
{
    if (argument.Kind() != CFormatArgument::EKind::Floating || d.alternate || !(d.length.empty() || d.length == L"l"))
        return false;
    const double value = argument.Floating();
    const wchar_t lower = static_cast<wchar_t>(std::towlower(d.conversion));
    const std::chars_format format = lower == L'f'   ? std::chars_format::fixed
                                     : lower == L'e' ? std::chars_format::scientific
                                                     : std::chars_format::general;
    const int precision = d.precision.value_or(6);
    std::string buffer(static_cast<std::size_t>(precision) + 400, '\0');
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision).ptr;
    std::wstring body = Widen(std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())));
    if (d.conversion != lower)
        for (wchar_t& c : body)
            c = static_cast<wchar_t>(std::towupper(c));
    if (!std::signbit(value) && (d.plus || d.space))
        body.insert(0, 1, d.plus ? L'+' : L' ');
    const std::size_t prefix = body.starts_with(L'-') || body.starts_with(L'+') || body.starts_with(L' ') ? 1 : 0;
    Pad(out, d, std::move(body), prefix, std::isfinite(value));
    return true;
}

bool FormatCharacter(std::wstring& out, const Directive& d, const CFormatArgument& argument)
{
    if (!IsInteger(argument) || !(d.length.empty() || d.length == L"l"))
        return false;
    Pad(out, d, std::wstring(1, static_cast<wchar_t>(RawBits(argument))), 0, false);
    return true;
}

bool FormatString(std::wstring& out, const Directive& d, const CFormatArgument& argument)
{
    if (argument.Kind() != CFormatArgument::EKind::Text || !(d.length.empty() || d.length == L"l"))
        return false;
    std::wstring_view text = argument.Text();
    if (d.precision)
        text = text.substr(0, static_cast<std::size_t>(*d.precision));
    Pad(out, d, std::wstring(text), 0, false);
    return true;
}

bool FormatArgument(std::wstring& out, const Directive& d, const CFormatArgument& argument)
{
    switch (d.conversion)
    {
    case L'd':
    case L'i':
    case L'u':
    case L'x':
    case L'X':
    case L'o': return FormatInteger(out, d, argument);
    case L'f':
    case L'F':
    case L'e':
    case L'E':
    case L'g':
    case L'G': return FormatFloating(out, d, argument);
    case L'c': return FormatCharacter(out, d, argument);
    case L's': return FormatString(out, d, argument);
    default: return false;
    }
}

bool IsConversion(wchar_t c)
{
    return std::wstring_view(L"diuxXofFeEgGcs").find(c) != std::wstring_view::npos;
}
} // namespace

std::wstring FormatText(std::wstring_view pattern, std::span<const CFormatArgument> arguments)
{
    std::wstring out;
    out.reserve(pattern.size() + 16 * arguments.size());
    CArgumentCursor cursor(arguments);
    for (std::size_t i = 0; i < pattern.size(); ++i)
    {
        if (pattern[i] != L'%')
        {
            out += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == L'%')
        {
            out += L'%';
            ++i;
            continue;
        }
        std::size_t at = i + 1;
        Directive directive;
        const bool understood = ParseDirective(pattern, at, cursor, directive) && IsConversion(directive.conversion);
        // A directive takes its argument even when it does not fit, so that the ones after it
        // still meet their own.
        const CFormatArgument* argument = understood ? cursor.Next() : nullptr;
        if (!argument || !FormatArgument(out, directive, *argument))
            out += pattern.substr(i, at - i);
        i = at - 1;
    }
    return out;
}
