#pragma once
// The one formatter for printf-style texts, above all the patterns of the language file, whose
// placeholders nobody checks against the call. The pattern is parsed here, never handed to a C
// runtime: a placeholder that does not fit its argument, or has none, appears as written ("%d")
// instead of reading the stack. Numbers are written with <charconv>, so the result is the same on
// every runtime and under every C locale (the decimal point is always ".", exponents have at least
// two digits).
//
// Understood: %d %i %u %x %X %o %c %s %f %F %e %E %g %G %%, the flags "-+ #0", a width and a
// precision (digits or "*", which take an int argument), and the lengths hh, h, l, ll, I32 and I64.
// Without a length or with l an integer is 32 bits wide, as on Windows; hh, h, ll and I64 give 8,
// 16 and 64 bits. %s takes a wide text, %c a wide character or an integer.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class CFormatArgument
{
public:
    enum class EKind
    {
        Signed,
        Unsigned,
        Floating,
        Text,
        Character
    };

    CFormatArgument(signed char value) : CFormatArgument(EKind::Signed) { m_signed = value; }
    CFormatArgument(short value) : CFormatArgument(EKind::Signed) { m_signed = value; }
    CFormatArgument(int value) : CFormatArgument(EKind::Signed) { m_signed = value; }
    CFormatArgument(long value) : CFormatArgument(EKind::Signed) { m_signed = value; }
    CFormatArgument(long long value) : CFormatArgument(EKind::Signed) { m_signed = value; }
    CFormatArgument(unsigned char value) : CFormatArgument(EKind::Unsigned) { m_unsigned = value; }
    CFormatArgument(unsigned short value) : CFormatArgument(EKind::Unsigned) { m_unsigned = value; }
    CFormatArgument(unsigned value) : CFormatArgument(EKind::Unsigned) { m_unsigned = value; }
    CFormatArgument(unsigned long value) : CFormatArgument(EKind::Unsigned) { m_unsigned = value; }
    CFormatArgument(unsigned long long value) : CFormatArgument(EKind::Unsigned) { m_unsigned = value; }
    CFormatArgument(float value) : CFormatArgument(EKind::Floating) { m_floating = value; }
    CFormatArgument(double value) : CFormatArgument(EKind::Floating) { m_floating = value; }
    CFormatArgument(wchar_t value) : CFormatArgument(EKind::Character) { m_character = value; }
    // A null pointer shows as "(null)". The text must outlive the call.
    CFormatArgument(const wchar_t* text) : CFormatArgument(EKind::Text)
    {
        m_text = text ? std::wstring_view(text) : std::wstring_view(L"(null)");
    }
    CFormatArgument(std::wstring_view text) : CFormatArgument(EKind::Text) { m_text = text; }
    CFormatArgument(const std::wstring& text) : CFormatArgument(EKind::Text) { m_text = text; }
    // Narrow texts and characters have no meaning in a wide pattern; bool is no number.
    CFormatArgument(char) = delete;
    CFormatArgument(const char*) = delete;
    CFormatArgument(bool) = delete;

    EKind Kind() const { return m_kind; }
    long long Signed() const { return m_signed; }
    unsigned long long Unsigned() const { return m_unsigned; }
    double Floating() const { return m_floating; }
    std::wstring_view Text() const { return m_text; }
    wchar_t Character() const { return m_character; }

private:
    explicit CFormatArgument(EKind kind) : m_kind(kind) {}

    EKind m_kind;
    long long m_signed = 0;
    unsigned long long m_unsigned = 0;
    double m_floating = 0;
    std::wstring_view m_text;
    wchar_t m_character = 0;
};

std::wstring FormatText(std::wstring_view pattern, std::span<const CFormatArgument> arguments);

template <class... Arguments>
std::wstring FormatText(std::wstring_view pattern, const Arguments&... arguments)
{
    if constexpr (sizeof...(Arguments) == 0)
        return FormatText(pattern, std::span<const CFormatArgument>());
    else
    {
        const CFormatArgument list[] = {CFormatArgument(arguments)...};
        return FormatText(pattern, std::span<const CFormatArgument>(list));
    }
}
