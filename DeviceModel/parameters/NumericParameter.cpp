#include "DeviceModel/parameters/NumericParameter.h"

#include "DeviceModel/parameters/ParameterTexts.h"

#include <cmath>

namespace
{
constexpr double Tolerance = 0.00001;

bool HasLetterAfterStart(const std::wstring& format, wchar_t letter)
{
    const auto position = format.find(letter);
    return position != std::wstring::npos && position >= 1;
}

// The double's integer part, clamped to the 64-bit range (so the conversion is always defined).
std::int64_t ToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}
} // namespace

CNumericParameter::CNumericParameter(IVirtualMemory& memory, int id, std::wstring name, EValueType type,
                                     std::unique_ptr<CValueWrapper> wrapper, const NumericTypeLimits& limits)
    : CPrimitiveParameter(memory, id, std::move(name), type, EByteOrder::Reversed, std::move(wrapper)), m_limits(limits)
{}

CNumericOptions& CNumericParameter::GetNumericOptions() const
{
    CParameterLockHold hold(Lock());
    if (!m_options)
        m_options = std::make_unique<CNumericOptions>();
    return *m_options;
}

void CNumericParameter::AddRange(const CNumericRange& range)
{
    CParameterLockHold hold(Lock());
    GetNumericOptions().m_ranges.push_back(range);
}

void CNumericParameter::SetRanges(std::vector<CNumericRange> ranges)
{
    {
        CParameterLockHold hold(Lock());
        GetNumericOptions().m_ranges = std::move(ranges);
    }
    NotifyAttributeChanged();
}

void CNumericParameter::SetMaxValue(double value, std::size_t index)
{
    {
        CParameterLockHold hold(Lock());
        GetNumericOptions().m_ranges.at(index).maximum = value;
    }
    NotifyAttributeChanged();
}

void CNumericParameter::SetMinValue(double value, std::size_t index)
{
    {
        CParameterLockHold hold(Lock());
        auto& ranges = GetNumericOptions().m_ranges;
        if (ranges.empty())
            ranges.push_back({value, CNumericRange::Open});
        else
            ranges.at(index).minimum = value;
    }
    NotifyAttributeChanged();
}

std::vector<CNumericRange> CNumericParameter::GetRanges() const
{
    CParameterLockHold hold(Lock());
    return m_options ? m_options->m_ranges : std::vector<CNumericRange>{};
}

bool CNumericParameter::IsInRange(double raw) const
{
    const auto ranges = GetRanges();
    if (ranges.empty())
        return true;
    for (const CNumericRange& range : ranges)
    {
        const bool aboveMinimum = range.minimum <= raw || std::fabs(range.minimum - raw) <= Tolerance;
        const bool belowMaximum = raw <= range.maximum || std::fabs(raw - range.maximum) <= Tolerance;
        if (aboveMinimum && belowMaximum)
            return true;
    }
    return false;
}

bool CNumericParameter::IsValueInRange() const
{
    return IsInRange(GetValueWrapper().GetDouble());
}

bool CNumericParameter::IsFullTypeRange() const
{
    const auto ranges = GetRanges();
    return ranges.size() == 1 && ranges.front() == CNumericRange{m_limits.minimum, m_limits.maximum};
}

void CNumericParameter::SetEditFormat(const std::wstring& format)
{
    GetNumericOptions().SetEditFormat(format);
    NotifyAttributeChanged();
}

void CNumericParameter::SetDisplayFormat(const std::wstring& format)
{
    GetNumericOptions().SetDisplayFormat(format);
    NotifyAttributeChanged();
}

void CNumericParameter::SetScalingFactor(double factor)
{
    GetNumericOptions().SetScalingFactor(factor);
    NotifyAttributeChanged();
}

double CNumericParameter::GetScalingFactor() const
{
    return GetNumericOptions().GetScalingFactor();
}

void CNumericParameter::SetOffset(double offset)
{
    GetNumericOptions().SetOffset(offset);
    NotifyAttributeChanged();
}

double CNumericParameter::GetOffset() const
{
    return GetNumericOptions().GetOffset();
}

std::wstring CNumericParameter::FormatNumber(double value) const
{
    std::wstring format;
    {
        // The stored format is lower-cased for good, so its letters match without regard to case.
        CParameterLockHold hold(Lock());
        std::wstring& stored = GetNumericOptions().m_editFormat;
        stored = ToLowerText(stored);
        format = stored;
    }
    const auto asInt32 = [&] { return FormatArgument{static_cast<std::int32_t>(ToInt64(value))}; };
    const auto asUInt32 = [&] { return FormatArgument{static_cast<std::uint32_t>(ToInt64(value))}; };
    if (!m_limits.isFloatingPoint)
    {
        if (format.empty())
            format = m_limits.isSigned ? L"%d" : L"%u";
        if (HasLetterAfterStart(format, L'f'))
            return FormatChecked(format, {value});
        const bool unsignedBits = !m_limits.isSigned || format.find(L'u') != std::wstring::npos;
        return FormatChecked(format, {unsignedBits ? asUInt32() : asInt32()});
    }
    if (format.empty() || HasLetterAfterStart(format, L'g'))
    {
        if (value > 1e9 || value < -1e9)
            return FormatChecked(L"%G", {value});
        std::wstring text = FormatChecked(L"%01.2f", {value});
        return text == L"-0.00" ? L"0.00" : text;
    }
    if (HasLetterAfterStart(format, L'f'))
        return FormatChecked(format, {value});
    if (HasLetterAfterStart(format, L'd') || HasLetterAfterStart(format, L'x'))
        return FormatChecked(format, {asInt32()});
    if (HasLetterAfterStart(format, L'u'))
        return FormatChecked(format, {asUInt32()});
    return FormatChecked(format, {value});
}

std::wstring CNumericParameter::GetEngineeringValue() const
{
    const double raw = GetValueWrapper().GetDouble();
    const double engineering = (raw + GetOffset()) * GetScalingFactor();
    if (m_limits.isFloatingPoint)
    {
        if (std::isnan(engineering))
            return L"-/-";
        if (std::isinf(engineering))
            return engineering > 0 ? L">>>" : L"<<<";
    }
    return FormatNumber(engineering);
}

bool CNumericParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& error)
{
    double value = 0;
    try
    {
        value = ToDouble(text);
    }
    catch (...)
    {
        error = GetNumberFormatErrorText();
        return false;
    }
    const double raw = value / GetScalingFactor() - GetOffset();
    if (!IsInRange(raw))
    {
        error = GetRangeErrorText();
        return false;
    }
    // Without a fitting range a number must still fit the type: NaN, or a value that the type
    // cannot hold, would otherwise be cut or stored as something else.
    const double stored = m_limits.isFloatingPoint ? raw : std::trunc(raw >= 0 ? raw + 0.5 : raw - 0.5);
    if (std::isnan(stored) || stored < m_limits.minimum || stored > m_limits.maximum)
    {
        error = GetRangeErrorText();
        return false;
    }
    StoreRaw(raw);
    return true;
}

void CNumericParameter::ApplyDefaultValue()
{
    std::wstring ignored;
    SetFromEngineeringValue(FormatChecked(L"%.18g", {GetNumericOptions().GetDefaultValue()}), ignored);
}

std::wstring CNumericParameter::FormatLimit(double limit, bool isMinimum) const
{
    const auto ranges = GetRanges();
    if (!ranges.empty())
    {
        const double side = isMinimum ? ranges.front().minimum : ranges.front().maximum;
        if (side != (isMinimum ? -CNumericRange::Open : CNumericRange::Open))
            return FormatNumber(side * GetScalingFactor());
    }
    if (m_limits.isFloatingPoint)
        return FormatChecked(L"%.18g", {limit});
    return std::to_wstring(static_cast<std::int64_t>(limit));
}

std::wstring CNumericParameter::GetMinValueText() const
{
    return FormatLimit(m_limits.minimum, true);
}

std::wstring CNumericParameter::GetMaxValueText() const
{
    return FormatLimit(m_limits.maximum, false);
}

bool CNumericParameter::CheckValue(std::wstring& error) const
{
    const double raw = GetValueWrapper().GetDouble();
    const bool rejected = GetValueType() == EValueType::Float    ? !std::isfinite(raw)
                          : GetValueType() == EValueType::Double ? std::isnan(raw)
                                                                 : false;
    if (rejected || !IsInRange(raw))
    {
        error = GetRangeErrorText();
        return false;
    }
    return CheckSemantics(error);
}

std::wstring CNumericParameter::GetRangeErrorText() const
{
    // The offset is left out of the limits shown, as it is of the limit texts.
    const auto ranges = GetRanges();
    const CNumericRange limits = ranges.empty() ? CNumericRange{m_limits.minimum, m_limits.maximum} : ranges.front();
    const double factor = GetScalingFactor();
    return FormatLanguageText(L"EDMERROR_ENGINEERING_VALUE_OUT_OF_RANGE",
                              {limits.minimum * factor, limits.maximum * factor});
}

std::wstring CNumericParameter::GetNumberFormatErrorText() const
{
    return LanguageText(L"EDMERROR_INVALID_NUMBER_FORMAT");
}
