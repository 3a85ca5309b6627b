#pragma once
// What makes the text of a numeric edit field a number, without the window: the input pattern
// chosen by the parameter's value type, the edit format that narrows it and limits the digits,
// the key filter, and the text that a commit sends.
//
// The patterns, as the control data's value types and edit formats imply them ({} is a group):
//   "EUInt8".."EUInt32"   ^{\d+}$            at most 3, 5, 8, 10 characters
//   "EInt8".."EInt32"     ^(-)?{\d+}$        at most 4, 6, 8, 11 characters
//   "EFloat"              (-)?{\d+}(\.{\d+})?([eE](-)?(\d)?\d)?        40, not anchored
//   "EDouble"             (-)?{\d+}(\.{\d+})?([eE](-)?(\d)?(\d)?\d)?   310, not anchored
//   "%<i>.<f>f"           ^(-)?{\d*}(\.{\d*})?([eE](-)?(\d)?(\d)?\d)?$  group lengths <= i, f
//   "%<n>d"               ^(-)?{\d+}$        group length <= n
//   "%<n>x", "%<n>X"      ^{[0-9A-Fa-f]+}$   group length <= n
// The printf width is a digit limit, not a field width ("%4.2f": four digits before the point).
// An unanchored pattern matches as soon as the text holds a digit somewhere, so only a validator
// refuses the rest. Before any value type or edit format is known nothing can be typed.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class CNumericInputRules
{
public:
    enum class EEditFormatKind
    {
        None = 0,
        Floating = 10,
        Decimal = 11,
        Hexadecimal = 14
    };
    enum class EValueKind
    {
        Unknown = 0,
        Floating = 10,
        Signed = 12,
        Unsigned = 13
    };
    enum class EPattern
    {
        AnyText,         // the initial "\.*", which matches every text
        UnsignedInteger, // ^{\d+}$
        SignedInteger,   // ^(-)?{\d+}$
        Float,           // not anchored, exponent of 1 or 2 digits
        Double,          // not anchored, exponent of 1 to 3 digits
        FloatingFormat,  // anchored, every part optional
        Hexadecimal      // ^{[0-9A-Fa-f]+}$
    };

    // A value-type name outside the table (compared exactly) changes nothing.
    void SetValueType(std::wstring_view valueType);
    // An edit format that is none of the three forms ("%b", "%u", "%s") changes nothing; a limit
    // is replaced only when the format writes its digits.
    void SetEditFormat(std::wstring_view editFormat);

    // True when the text does NOT fit the pattern, the length or the digit limits.
    bool CheckEditFormat(std::wstring_view text) const;

    // The key filter for one typed character over the field's text and its selection
    // [selectionStart, selectionEnd). Control characters always pass; pasted text is not
    // filtered but checked at the commit.
    bool IsCharAllowed(std::wstring_view fieldText, std::size_t selectionStart, std::size_t selectionEnd,
                       wchar_t c) const;

    // The text that a commit sends, and that the validator must judge: a hexadecimal field
    // holds its number in decimal. Nullopt when a hexadecimal text is no 32-bit number (empty,
    // too long, not hexadecimal): such a text must not be sent, since the DTM would read its
    // digits as decimal.
    std::optional<std::wstring> TextToSend(std::wstring_view fieldText) const;

    EEditFormatKind EditFormatKind() const { return m_editFormatKind; }
    EValueKind ValueKind() const { return m_valueKind; }
    EPattern Pattern() const { return m_pattern; }
    std::size_t MaximumTextLength() const { return m_maximumTextLength; }
    unsigned IntegerDigitLimit() const { return m_integerDigitLimit; }
    unsigned FloatingIntegerDigitLimit() const { return m_floatingIntegerDigitLimit; }
    unsigned FloatingFractionDigitLimit() const { return m_floatingFractionDigitLimit; }

private:
    EEditFormatKind m_editFormatKind = EEditFormatKind::None;
    EValueKind m_valueKind = EValueKind::Unknown;
    std::size_t m_maximumTextLength = 0;
    unsigned m_integerDigitLimit = 0;
    unsigned m_floatingIntegerDigitLimit = 0;
    unsigned m_floatingFractionDigitLimit = 0;
    EPattern m_pattern = EPattern::AnyText;
};

// The groups of a pattern match: the lengths of group 1 and group 2 (0 when a group is absent).
struct NumericPatternMatch
{
    std::size_t group1 = 0;
    std::size_t group2 = 0;
};

// Whether the whole text matches the pattern (or, for the unanchored ones, a part of it).
std::optional<NumericPatternMatch> MatchNumericPattern(CNumericInputRules::EPattern pattern, std::wstring_view text);
