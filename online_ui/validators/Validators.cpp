/*
 * Checks a text in a fixed order: clear the old message, convert the text, compare with the bounds
 * and, for 64-bit integers, test the step. The first stage that fails sets the message and returns
 * false, so the message speaks of the last Validate call alone. Conversion exceptions are caught
 * here and become refusals. Without a text source the verdict is the same and the message stays
 * empty.
 */
#include "online_ui/validators/Validators.h"

#include "online_ui/validators/Conversions64.h"

#include "foundation/text/Conversions.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/text/TextFormat.h"

#include <exception>
#include <optional>
#include <type_traits>

namespace
{
std::wstring Text(ITextResource* texts, int id)
{
    return texts ? texts->GetTextById(id) : std::wstring();
}

std::wstring RangeMessage(ITextResource* texts, std::wstring_view minimum, std::wstring_view maximum)
{
    if (!texts)
        return {};
    const std::wstring withMinimum =
        CStringUtilities::ReplaceFirst(texts->GetTextById(UiTextId::NumericRange), L"{min}", minimum);
    return CStringUtilities::ReplaceFirst(withMinimum, L"{max}", maximum);
}

template <class T>
std::optional<T> ParseInteger(std::wstring_view text)
{
    try
    {
        if constexpr (std::is_signed_v<T>)
            return CConversions64::to_int64(text);
        else
            return CConversions64::to_unsigned_int64(text);
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Skips a run of digits; false when it holds more than two (no sensible width or precision does,
// and a huge one would make the formatter build a huge text).
bool SkipSmallNumber(std::wstring_view format, std::size_t& at)
{
    const std::size_t start = at;
    while (at < format.size() && IsDigit(format[at]))
        ++at;
    // An empty run counts as small, so width and precision may both be absent. "%10.2f" passes
    // with runs of two digits and one; "%100f" is refused for its three.
    return at - start <= 2;
}
} // namespace

template <class T>
bool CValidatorIntegerRange<T>::Validate(std::wstring_view text)
{
    m_message.clear();
    const std::optional<T> value = ParseInteger<T>(text);
    if (!value)
    {
        m_message = Text(m_texts, UiTextId::NotWholeNumber);
        return false;
    }
    if (*value < m_minimum || *value > m_maximum)
    {
        m_message = RangeMessage(m_texts, CConversions64::to_string(m_minimum), CConversions64::to_string(m_maximum));
        return false;
    }
    // The test for a step above 0 also keeps zero out of the remainder. With minimum 3 and step 5,
    // the value 3 is refused and 5 passes. In a range that admits negative values -10 passes,
    // while -7 leaves the remainder -2 and is refused.
    if (m_step > 0 && *value % m_step != 0)
    {
        if (m_texts)
            m_message = CStringUtilities::ReplaceFirst(m_texts->GetTextById(UiTextId::NotDivisible), L"{step}",
                                                       CConversions64::to_string(m_step));
        return false;
    }
    return true;
}

// The member bodies live in this .cpp, so other files link against these two instantiations; a
// further T needs its own line.
template class CValidatorIntegerRange<std::int64_t>;
template class CValidatorIntegerRange<std::uint64_t>;

// The result is later run with one double as its argument, so a second conversion, or one of
// another type, would not match what is passed. "%.2f" and "%5.1f %%" come back as given; "%d",
// "%f %f" and an empty format give "%g".
std::wstring CValidatorNumericRange_double::BoundFormat(std::wstring_view editFormat)
{
    constexpr std::wstring_view fallback = L"%g";
    constexpr std::wstring_view flags = L"-+ #0";
    constexpr std::wstring_view floating = L"fFeEgG";
    int conversions = 0;
    for (std::size_t at = 0; at < editFormat.size(); ++at)
    {
        if (editFormat[at] != L'%')
            continue;
        // Steps onto the character after the percent sign. A second one makes literal text and is
        // not counted; a lone percent sign at the end falls through to the test of the conversion
        // letter, which refuses it.
        if (++at < editFormat.size() && editFormat[at] == L'%')
            continue;
        while (at < editFormat.size() && flags.find(editFormat[at]) != flags.npos)
            ++at;
        if (!SkipSmallNumber(editFormat, at))
            return std::wstring(fallback);
        if (at < editFormat.size() && editFormat[at] == L'.')
        {
            ++at;
            if (!SkipSmallNumber(editFormat, at))
                return std::wstring(fallback);
        }
        if (at < editFormat.size() && editFormat[at] == L'l')
            ++at;
        if (at >= editFormat.size() || floating.find(editFormat[at]) == floating.npos)
            return std::wstring(fallback);
        ++conversions;
    }
    return conversions == 1 ? std::wstring(editFormat) : std::wstring(fallback);
}

bool CValidatorNumericRange_double::Validate(std::wstring_view text)
{
    m_message.clear();
    double value = 0;
    try
    {
        value = CConversions::to_double(text);
    }
    catch (const std::exception&)
    {
        m_message = Text(m_texts, UiTextId::NotFloatingNumber);
        return false;
    }
    // With a maximum of 10, 10.000005 still passes and 10.1 does not.
    const bool aboveMinimum = value >= m_minimum || m_minimum - value <= s_Tolerance;
    const bool belowMaximum = value <= m_maximum || value - m_maximum <= s_Tolerance;
    if (aboveMinimum && belowMaximum)
        return true;
    const std::wstring format = BoundFormat(m_editFormat);
    m_message = RangeMessage(m_texts, FormatText(format, m_minimum), FormatText(format, m_maximum));
    return false;
}

bool CValidatorNumericRangeBase2::Validate(std::wstring_view text)
{
    m_message.clear();
    std::uint32_t value = 0;
    try
    {
        value = CConversions::to_unsigned_int(text, 2);
    }
    catch (const std::exception&)
    {
        m_message = Text(m_texts, UiTextId::NotWholeNumber);
        return false;
    }
    // With bounds written as 0 and 1111, "101" is 5 and passes; "10000" is 16, above 15, and the
    // message names 1111 rather than 15.
    if (value >= m_minimum && value <= m_maximum)
        return true;
    m_message = RangeMessage(m_texts, m_minimumText, m_maximumText);
    return false;
}
