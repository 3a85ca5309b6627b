/*
 * Decides which text counts as a number for an edit field and turns it into the text that is sent.
 * SetValueType looks up a pattern and a length in a table, and SetEditFormat then parses a
 * printf-like format that replaces the pattern and sets digit limits. CheckEditFormat runs the
 * pattern through MatchNumericPattern and compares the digit counts of the match with those
 * limits. IsCharAllowed builds the text a keystroke would give and puts it to the same check, so
 * typing and committing follow one rule set. TextToSend depends only on the edit format kind.
 */
#include "online_ui/controls/NumericInput.h"

#include "foundation/text/Conversions.h"

#include <algorithm>
#include <array>
#include <exception>

namespace
{
using EPattern = CNumericInputRules::EPattern;
using EValueKind = CNumericInputRules::EValueKind;
using EEditFormatKind = CNumericInputRules::EEditFormatKind;

// One value type and what it implies. The maximum length counts characters with the sign, so it
// bounds the length and not the numeric range: "-128" needs the 4 of EInt8, and "-8388608" the 8
// of EInt24.
struct ValueTypeRow
{
    std::wstring_view name;
    EValueKind kind;
    EPattern pattern;
    std::size_t maximumLength;
};

constexpr std::array<ValueTypeRow, 10> valueTypes{{
    {L"EUInt8", EValueKind::Unsigned, EPattern::UnsignedInteger, 3},
    {L"EUInt16", EValueKind::Unsigned, EPattern::UnsignedInteger, 5},
    {L"EUInt24", EValueKind::Unsigned, EPattern::UnsignedInteger, 8},
    {L"EUInt32", EValueKind::Unsigned, EPattern::UnsignedInteger, 10},
    {L"EInt8", EValueKind::Signed, EPattern::SignedInteger, 4},
    {L"EInt16", EValueKind::Signed, EPattern::SignedInteger, 6},
    {L"EInt24", EValueKind::Signed, EPattern::SignedInteger, 8},
    {L"EInt32", EValueKind::Signed, EPattern::SignedInteger, 11},
    {L"EFloat", EValueKind::Floating, EPattern::Float, 40},
    {L"EDouble", EValueKind::Floating, EPattern::Double, 310},
}};

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool IsHexDigit(wchar_t c)
{
    return IsDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// A scanner over the text; every pattern here is deterministic, so no backtracking is needed.
class Cursor
{
public:
    explicit Cursor(std::wstring_view text, std::size_t at = 0) : m_text(text), m_at(at) {}

    bool AtEnd() const { return m_at == m_text.size(); }
    std::size_t Position() const { return m_at; }
    // Moves on only when the character matches, so a caller can try an optional part, such as a
    // minus, and ignore the result.
    bool Take(wchar_t c)
    {
        if (AtEnd() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }
    bool TakeAny(std::wstring_view set)
    {
        if (AtEnd() || set.find(m_text[m_at]) == set.npos)
            return false;
        ++m_at;
        return true;
    }
    // Returns how many characters were taken, which may be 0; the caller decides whether an empty
    // run is an error. With a maximum it stops there and leaves further accepted characters
    // unread.
    template <class Predicate>
    std::size_t TakeRun(Predicate accepts, std::size_t most = std::wstring_view::npos)
    {
        const std::size_t start = m_at;
        while (!AtEnd() && m_at - start < most && accepts(m_text[m_at]))
            ++m_at;
        return m_at - start;
    }

private:
    std::wstring_view m_text;
    std::size_t m_at;
};

// (-)?{\d+}(\.{\d+})? from its first digit on, for the unanchored patterns: the leftmost match
// starts at the first digit (or at a minus just before it), whatever follows.
std::optional<NumericPatternMatch> MatchUnanchored(std::wstring_view text)
{
    // "abc12.5x" starts at index 3 and gives group lengths 2 and 1. Text after the number is not
    // looked at.
    const std::size_t first = text.find_first_of(L"0123456789");
    if (first == text.npos)
        return std::nullopt;
    Cursor cursor(text, first);
    NumericPatternMatch match;
    match.group1 = cursor.TakeRun(IsDigit);
    Cursor fraction = cursor;
    // A point without digits after it, as in "12.", leaves group 2 at 0 and the match still
    // stands.
    if (fraction.Take(L'.'))
        match.group2 = fraction.TakeRun(IsDigit);
    return match;
}

// ^(-)?{\d*}(\.{\d*})?([eE](-)?(\d)?(\d)?\d)?$
std::optional<NumericPatternMatch> MatchFloatingFormat(std::wstring_view text)
{
    Cursor cursor(text);
    NumericPatternMatch match;
    cursor.Take(L'-');
    // Both digit runs may be empty, so an empty text or a lone "-" matches with lengths 0 and 0,
    // while "-12.50e3" gives 2 and 2.
    match.group1 = cursor.TakeRun(IsDigit);
    if (cursor.Take(L'.'))
        match.group2 = cursor.TakeRun(IsDigit);
    if (cursor.TakeAny(L"eE"))
    {
        cursor.Take(L'-');
        // An exponent needs at least one digit, so "1e" fails. A fourth digit stays unread and
        // fails the end test below, so "1e1234" fails too.
        if (cursor.TakeRun(IsDigit, 3) == 0)
            return std::nullopt;
    }
    if (!cursor.AtEnd())
        return std::nullopt;
    return match;
}

// Matches an optional minus and then one run that must reach the end of the text. The sign is not
// part of group 1, so "-123" has length 3 and a digit limit does not count the minus; "-" alone
// fails because the run is empty.
template <class Predicate>
std::optional<NumericPatternMatch> MatchWholeRun(std::wstring_view text, bool sign, Predicate accepts)
{
    Cursor cursor(text);
    if (sign)
        cursor.Take(L'-');
    NumericPatternMatch match;
    match.group1 = cursor.TakeRun(accepts);
    if (match.group1 == 0 || !cursor.AtEnd())
        return std::nullopt;
    return match;
}

// "%" {\d*} then the tail: (\.{\d+})?f, d, or [xX]. The digit texts of the two groups, when
// the whole format matches.
struct EditFormatMatch
{
    // The two views point into the format text passed to MatchEditFormat, so they must be used
    // while that text is alive.
    EEditFormatKind kind;
    std::wstring_view width;
    std::wstring_view precision;
};

// "%4.2f" gives Floating with width "4" and precision "2"; "%d" gives Decimal with both empty.
std::optional<EditFormatMatch> MatchEditFormat(std::wstring_view format)
{
    Cursor cursor(format);
    if (!cursor.Take(L'%'))
        return std::nullopt;
    const std::size_t widthStart = cursor.Position();
    const std::wstring_view width = format.substr(widthStart, cursor.TakeRun(IsDigit));
    std::wstring_view precision;
    EEditFormatKind kind = EEditFormatKind::None;
    if (cursor.Take(L'.'))
    {
        const std::size_t precisionStart = cursor.Position();
        precision = format.substr(precisionStart, cursor.TakeRun(IsDigit));
        // Once a point is read, only digits followed by "f" will do: "%.f" and "%5.2d" are both
        // refused.
        if (precision.empty() || !cursor.Take(L'f'))
            return std::nullopt;
        kind = EEditFormatKind::Floating;
    }
    else if (cursor.Take(L'f'))
        kind = EEditFormatKind::Floating;
    else if (cursor.Take(L'd'))
        kind = EEditFormatKind::Decimal;
    else if (cursor.TakeAny(L"xX"))
        kind = EEditFormatKind::Hexadecimal;
    if (kind == EEditFormatKind::None || !cursor.AtEnd())
        return std::nullopt;
    return EditFormatMatch{kind, width, precision};
}

// A limit changes only when its group holds digits that make a 32-bit number.
void SetLimit(unsigned& limit, std::wstring_view digits)
{
    if (digits.empty())
        return;
    try
    {
        // The assignment runs only after the conversion has returned, so an exception leaves the
        // former limit in place.
        limit = CConversions::to_unsigned_int(digits, 10);
    }
    catch (const std::exception&)
    {}
}

// A limit of 0 means unlimited, which is also the initial value of the digit limits.
bool WithinLimit(std::size_t length, unsigned limit)
{
    return limit == 0 || length <= limit;
}
} // namespace

std::optional<NumericPatternMatch> MatchNumericPattern(EPattern pattern, std::wstring_view text)
{
    switch (pattern)
    {
    // Gives a match with both lengths 0, so with no edit format the text length alone decides.
    case EPattern::AnyText: return NumericPatternMatch{};
    case EPattern::UnsignedInteger: return MatchWholeRun(text, false, IsDigit);
    case EPattern::SignedInteger: return MatchWholeRun(text, true, IsDigit);
    // The exponent is an optional tail of an unanchored pattern: it never decides a match.
    case EPattern::Float:
    case EPattern::Double: return MatchUnanchored(text);
    case EPattern::FloatingFormat: return MatchFloatingFormat(text);
    case EPattern::Hexadecimal: return MatchWholeRun(text, false, IsHexDigit);
    }
    // Reached only with a value that is not one of the enumerators.
    return std::nullopt;
}

// Sets the pattern but leaves the edit format kind and digit limits alone. It therefore has to run
// before SetEditFormat, as the control's XML update does; in the reverse order the value type's
// pattern would replace the one the format chose.
void CNumericInputRules::SetValueType(std::wstring_view valueType)
{
    for (const ValueTypeRow& row : valueTypes)
    {
        if (row.name != valueType)
            continue;
        m_valueKind = row.kind;
        m_pattern = row.pattern;
        m_maximumTextLength = row.maximumLength;
        return;
    }
}

void CNumericInputRules::SetEditFormat(std::wstring_view editFormat)
{
    const std::optional<EditFormatMatch> match = MatchEditFormat(editFormat);
    if (!match)
        return;
    // From here on CheckEditFormat uses digit limits instead of the maximum text length. The value
    // kind stays as the value type set it, and the key filter goes on using it.
    m_editFormatKind = match->kind;
    switch (match->kind)
    {
    case EEditFormatKind::Floating:
        m_pattern = EPattern::FloatingFormat;
        SetLimit(m_floatingIntegerDigitLimit, match->width);
        SetLimit(m_floatingFractionDigitLimit, match->precision);
        break;
    case EEditFormatKind::Decimal:
        m_pattern = EPattern::SignedInteger;
        SetLimit(m_integerDigitLimit, match->width);
        break;
    case EEditFormatKind::Hexadecimal:
        m_pattern = EPattern::Hexadecimal;
        SetLimit(m_integerDigitLimit, match->width);
        break;
    case EEditFormatKind::None: break;
    }
}

// With "%4.2f", "123.45" has lengths 3 and 2 and is accepted (false), while "12345" has 5 digits
// before the point and is refused (true). Exponent digits are in neither group and count against
// no limit.
bool CNumericInputRules::CheckEditFormat(std::wstring_view text) const
{
    const std::optional<NumericPatternMatch> match = MatchNumericPattern(m_pattern, text);
    if (!match)
        return true;
    switch (m_editFormatKind)
    {
    case EEditFormatKind::None: return text.size() > m_maximumTextLength;
    case EEditFormatKind::Floating:
        return !WithinLimit(match->group1, m_floatingIntegerDigitLimit) ||
               !WithinLimit(match->group2, m_floatingFractionDigitLimit);
    case EEditFormatKind::Decimal:
    case EEditFormatKind::Hexadecimal: return !WithinLimit(match->group1, m_integerDigitLimit);
    }
    return true;
}

bool CNumericInputRules::IsCharAllowed(std::wstring_view fieldText, std::size_t selectionStart,
                                       std::size_t selectionEnd, wchar_t c) const
{
    // Keys such as Backspace (8) and Enter (13) arrive as characters too, and the field must still
    // receive them.
    if (c < 32)
        return true;
    // The end is clamped to the text and then the start to the end. Otherwise erase could throw
    // for a start past the text, or the unsigned difference could wrap around.
    selectionEnd = std::min(selectionEnd, fieldText.size());
    selectionStart = std::min(selectionStart, selectionEnd);
    std::wstring rest(fieldText);
    rest.erase(selectionStart, selectionEnd - selectionStart);
    const bool signedKind = m_valueKind == EValueKind::Floating || m_valueKind == EValueKind::Signed;
    // A number is typed one character at a time, so a leading minus must pass although the integer
    // patterns refuse "-" without a digit.
    if (signedKind && rest.empty() && c == L'-')
        return true;
    if (m_valueKind == EValueKind::Floating)
    {
        // The same goes for a begun exponent: the anchored floating pattern refuses "1e" and
        // "1e-", so the first "e" and a minus after a trailing "e" are let through before the
        // check.
        const bool hasExponent = rest.find_first_of(L"eE") != rest.npos;
        if (!hasExponent && (c == L'e' || c == L'E'))
            return true;
        if (!rest.empty() && (rest.back() == L'e' || rest.back() == L'E') && c == L'-')
            return true;
    }
    // Tests the text as it would become: typing "5" over the selection [1, 2) of "12" leaves "1"
    // and checks "15".
    rest.insert(selectionStart, 1, c);
    return !CheckEditFormat(rest);
}

std::optional<std::wstring> CNumericInputRules::TextToSend(std::wstring_view fieldText) const
{
    if (m_editFormatKind != EEditFormatKind::Hexadecimal)
        return std::wstring(fieldText);
    try
    {
        // "1F" becomes "31".
        return CConversions::to_string(CConversions::to_unsigned_int(fieldText, 16));
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}
