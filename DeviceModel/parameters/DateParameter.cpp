/*
 * Turns a date between its three stored bytes and its text form. Text comes in through
 * SetFromEngineeringValue, which hands it to the wrapper's SetText; there a scanner splits it into
 * year, month and day, the ranges are checked, and the single-field setters store the result. Each
 * setter ends in SetByte, which rewrites the value as a whole. Reads and writes hold the
 * parameter's lock, and holds nest: SetText keeps one while the setters take their own.
 */
#include "DeviceModel/parameters/DateParameter.h"

#include "DeviceModel/parameters/ParameterTexts.h"

#include <cwctype>
#include <optional>

namespace
{
constexpr wchar_t InvalidDayKey[] = L"DATETIME_PARAMETER_INVALID_FORMAT_DAYOFMONTH";
constexpr wchar_t InvalidMonthKey[] = L"DATETIME_PARAMETER_INVALID_FORMAT_MONTH";
constexpr wchar_t InvalidYearKey[] = L"DATETIME_PARAMETER_INVALID_FORMAT_YEAR";

// Reads the fields of "%04d-%02d-%02d" as scanf does: blanks and a sign before each number, at
// most `width` digits, the dashes literally; stops at the first field that does not match.
class CDateScanner
{
public:
    // Keeps a reference, so the text must outlive the scanner.
    explicit CDateScanner(const std::wstring& text) : m_text(text) {}

    // A sign uses up one place of the width, as in scanf: with width 4, "-1234" yields -123 and
    // leaves the 4 unread. The callers' widths of 4 and 2 keep the value far from overflow.
    std::optional<int> Number(std::size_t width)
    {
        while (m_at < m_text.size() && std::iswspace(m_text[m_at]))
            ++m_at;
        std::size_t used = 0;
        bool negative = false;
        if (m_at < m_text.size() && (m_text[m_at] == L'-' || m_text[m_at] == L'+'))
        {
            negative = m_text[m_at] == L'-';
            ++m_at;
            ++used;
        }
        int value = 0;
        std::size_t digits = 0;
        while (m_at < m_text.size() && used < width && m_text[m_at] >= L'0' && m_text[m_at] <= L'9')
        {
            value = value * 10 + (m_text[m_at++] - L'0');
            ++used;
            ++digits;
        }
        // Blanks or a sign without a digit are no number; they stay consumed, so the caller has to
        // stop here.
        if (digits == 0)
            return std::nullopt;
        return negative ? -value : value;
    }

    // Skips no blanks, so "2024 -01-05" fails at the first dash.
    bool Dash()
    {
        if (m_at < m_text.size() && m_text[m_at] == L'-')
        {
            ++m_at;
            return true;
        }
        return false;
    }

private:
    const std::wstring& m_text;
    std::size_t m_at = 0;
};

void CheckField(int value, int minimum, int maximum, const wchar_t* key)
{
    if (value < minimum || value > maximum)
        ThrowRangeError(LanguageText(key));
}

class CDateValueWrapper final : public CValueWrapper
{
public:
    CDateValueWrapper(int id, IVirtualMemory& memory) : CValueWrapper(EValueType::Date, id, memory, 3) {}

    int GetDay(std::uint16_t = WholeValue) const override { return Byte(0); }
    int GetMonth(std::uint16_t = WholeValue) const override { return Byte(1); }
    int GetYear(std::uint16_t = WholeValue) const override { return Byte(2) + 1900; }
    void SetDay(int day, std::uint16_t = WholeValue) override
    {
        // The day is checked without regard to the month, so the fields can be set in any order.
        CheckField(day, 1, 31, InvalidDayKey); // 31 February is accepted, as the device does
        SetByte(0, day);
    }
    void SetMonth(int month, std::uint16_t = WholeValue) override
    {
        CheckField(month, 1, 12, InvalidMonthKey);
        SetByte(1, month);
    }
    void SetYear(int year, std::uint16_t = WholeValue) override
    {
        // The limits are what one byte holds after the offset: 1900 is stored as 0, 2024 as 124
        // and 2155 as 255.
        CheckField(year, 1900, 2155, InvalidYearKey);
        SetByte(2, year - 1900);
    }

    std::wstring GetText(std::uint16_t = WholeValue) const override
    {
        // One hold over the three reads keeps a writer from changing the date between them.
        CParameterLockHold hold(Lock());
        return FormatChecked(L"%04d-%02d-%02d",
                             {std::int32_t{GetYear()}, std::int32_t{GetMonth()}, std::int32_t{GetDay()}});
    }

    // Checks all three fields before it writes any, so a refused text leaves the date as it was.
    void SetText(const std::wstring& text, std::uint16_t = WholeValue) override
    {
        CDateScanner scanner(text);
        const auto year = scanner.Number(4);
        // Each step runs only if the one before matched, so any mismatch ends with an empty day.
        // "2024-1-5" gives 2024, 1 and 5; "20240105" stops after 2024 because a digit stands where
        // the dash should be.
        const auto month = year && scanner.Dash() ? scanner.Number(2) : std::nullopt;
        const auto day = month && scanner.Dash() ? scanner.Number(2) : std::nullopt;
        if (!day)
            ThrowRuntimeError(LanguageText(L"DATEPARAMETER_INVALID_DATE_FORMAT"));
        CheckField(*day, 1, 31, InvalidDayKey);
        CheckField(*month, 1, 12, InvalidMonthKey);
        CheckField(*year, 1900, 2155, InvalidYearKey);
        CParameterLockHold hold(Lock());
        SetDay(*day);
        SetMonth(*month);
        SetYear(*year);
    }

private:
    int Byte(std::size_t index) const
    {
        CParameterLockHold hold(Lock());
        return TypedBytes()[index];
    }
    void SetByte(std::size_t index, int value)
    {
        CParameterLockHold hold(Lock());
        // An unchanged byte causes no store.
        if (Byte(index) == value)
            return;
        auto bytes = TypedBytes();
        // StoreTyped takes all three bytes, so the two other fields are carried over from the
        // current value.
        std::uint8_t copy[3] = {bytes[0], bytes[1], bytes[2]};
        copy[index] = static_cast<std::uint8_t>(value);
        StoreTyped(copy);
    }
};
} // namespace

CDateParameter::CDateParameter(IVirtualMemory& memory, int id, std::wstring name)
    : CPrimitiveParameter(memory, id, std::move(name), EValueType::Date, EByteOrder::AsStored,
                          std::make_unique<CDateValueWrapper>(id, memory))
{}

bool CDateParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& error)
{
    try
    {
        GetValueWrapper().SetText(text);
        return true;
    }
    catch (...)
    {
        // Whatever SetText threw, a malformed text or a field out of range, the user gets this one
        // message.
        error = LanguageText(L"DATEPARAMETER_INVALID_DATE_FORMAT");
        return false;
    }
}

void CDateParameter::ApplyDefaultValue()
{
    CValueWrapper& date = GetValueWrapper();
    date.SetMonth(1);
    date.SetYear(2000);
    date.SetDay(1);
}
