#pragma once
// The ten number types: unsigned and signed integers of 8, 16, 24 and 32 bits, float and double.
// A numeric parameter adds allowed ranges (in stored units), an edit and a display format, and a
// scaling between the stored and the shown value: shown = (stored + offset) x factor.
#include "DeviceModel/parameters/PrimitiveParameter.h"

#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

// One allowed range. A side at the lowest (highest) double is open.
struct CNumericRange
{
    static constexpr double Open = std::numeric_limits<double>::max();
    double minimum = -Open;
    double maximum = Open;
    bool operator==(const CNumericRange&) const = default;
};

class CParameterOptions
{
public:
    virtual ~CParameterOptions() = default;
};

class CNumericOptions : public CParameterOptions
{
public:
    // Without an event: the generated initialisers set the format before notification is on.
    void SetEditFormat(const std::wstring& format) { m_editFormat = format; }
    const std::wstring& GetEditFormat() const { return m_editFormat; }
    void SetDisplayFormat(const std::wstring& format) { m_displayFormat = format; }
    const std::wstring& GetDisplayFormat() const { return m_displayFormat; }
    std::vector<CNumericRange>& Ranges() { return m_ranges; }
    const std::vector<CNumericRange>& Ranges() const { return m_ranges; }
    void SetOffset(double offset) { m_offset = offset; }
    double GetOffset() const { return m_offset; }
    void SetScalingFactor(double factor) { m_factor = factor; }
    double GetScalingFactor() const { return m_factor; }
    void SetDefaultValue(double value) { m_default = value; }
    double GetDefaultValue() const { return m_default; }

private:
    friend class CNumericParameter;
    std::wstring m_editFormat;
    std::wstring m_displayFormat;
    std::vector<CNumericRange> m_ranges;
    double m_offset = 0.0;
    double m_factor = 1.0;
    double m_default = 0.0;
};

// The limits and the storing rule of one number type.
struct NumericTypeLimits
{
    double minimum;
    double maximum;
    bool isSigned;
    bool isFloatingPoint;
};

class CNumericParameter : public CPrimitiveParameter
{
public:
    CNumericParameter(IVirtualMemory& memory, int id, std::wstring name, EValueType type,
                      std::unique_ptr<CValueWrapper> wrapper, const NumericTypeLimits& limits);

    // IDisplayable
    std::wstring GetEngineeringValue() const override;
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& error) override;
    void ApplyDefaultValue() override;

    // Created on first use.
    CNumericOptions& GetNumericOptions() const;

    void AddRange(const CNumericRange& range);
    void AddRange(double minimum, double maximum) { AddRange(CNumericRange{minimum, maximum}); }
    void SetRanges(std::vector<CNumericRange> ranges);
    // The range at `index` must exist; without any range SetMinValue creates the first one.
    void SetMaxValue(double value, std::size_t index);
    void SetMinValue(double value, std::size_t index);
    std::vector<CNumericRange> GetRanges() const;
    bool IsInRange(double raw) const;
    bool IsValueInRange() const;
    bool IsFullTypeRange() const;

    void SetEditFormat(const std::wstring& format);
    void SetDisplayFormat(const std::wstring& format);
    void SetScalingFactor(double factor);
    double GetScalingFactor() const;
    void SetOffset(double offset);
    double GetOffset() const;

    std::wstring GetMinValueText() const;
    std::wstring GetMaxValueText() const;
    bool CheckValue(std::wstring& error) const;
    std::wstring GetRangeErrorText() const;
    std::wstring GetNumberFormatErrorText() const;

    const NumericTypeLimits& GetTypeLimits() const { return m_limits; }

protected:
    // Writes a parsed raw value that lies within the type's limits.
    virtual void StoreRaw(double raw) = 0;
    // The engineering value `value` formatted by the edit format.
    std::wstring FormatNumber(double value) const;

private:
    std::wstring FormatLimit(double limit, bool isMinimum) const;

    mutable std::unique_ptr<CNumericOptions> m_options;
    NumericTypeLimits m_limits;
};

constexpr NumericTypeLimits NumericLimitsOf(EValueType type)
{
    switch (type)
    {
    case EValueType::UInt8: return {0, 255, false, false};
    case EValueType::UInt16: return {0, 65535, false, false};
    case EValueType::UInt24: return {0, 16777215, false, false};
    case EValueType::UInt32: return {0, 4294967295.0, false, false};
    case EValueType::Int8: return {-128, 127, true, false};
    case EValueType::Int16: return {-32768, 32767, true, false};
    case EValueType::Int24: return {-8388608, 8388607, true, false};
    case EValueType::Int32: return {-2147483648.0, 2147483647, true, false};
    // The float limits are the float maximum itself, so a full float range compares equal.
    case EValueType::Float:
        return {-double{std::numeric_limits<float>::max()}, double{std::numeric_limits<float>::max()}, true, true};
    default: return {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), true, true};
    }
}

// One number type: its wrapper, and the typed getter and setter of its width that both the
// parser and the accessors of compiled device methods use.
template <EValueType Type, typename Wrapper, auto Getter, auto Setter>
class TNumericParameter final : public CNumericParameter
{
public:
    using Value = std::invoke_result_t<decltype(Getter), const CValueWrapper&, std::uint16_t>;

    TNumericParameter(IVirtualMemory& memory, int id, std::wstring name)
        : CNumericParameter(memory, id, std::move(name), Type, std::make_unique<Wrapper>(id, memory),
                            NumericLimitsOf(Type))
    {}

    Value GetValue() const { return (GetValueWrapper().*Getter)(WholeValue); }
    TNumericParameter& SetValue(Value value)
    {
        (GetValueWrapper().*Setter)(value, WholeValue);
        return *this;
    }
    // Copies the other parameter's value; floating-point values move as bytes and keep their bits.
    TNumericParameter& AssignValue(const TNumericParameter& other)
    {
        if constexpr (std::is_floating_point_v<Value>)
            static_cast<Wrapper&>(GetValueWrapper())
                .SetBytes(static_cast<Wrapper&>(other.GetValueWrapper()).GetBytes());
        else
            SetValue(other.GetValue());
        return *this;
    }

protected:
    void StoreRaw(double raw) override
    {
        if constexpr (std::is_floating_point_v<Value>)
            SetValue(static_cast<Value>(raw));
        else // half away from zero
            SetValue(static_cast<Value>(static_cast<std::int64_t>(raw >= 0 ? raw + 0.5 : raw - 0.5)));
    }
};

using CUInt8Parameter =
    TNumericParameter<EValueType::UInt8, CUInt8ValueWrapper, &CValueWrapper::GetUInt8, &CValueWrapper::SetUInt8>;
using CUInt16Parameter =
    TNumericParameter<EValueType::UInt16, CUInt16ValueWrapper, &CValueWrapper::GetUInt16, &CValueWrapper::SetUInt16>;
using CUInt24Parameter =
    TNumericParameter<EValueType::UInt24, CUInt24ValueWrapper, &CValueWrapper::GetUInt32, &CValueWrapper::SetUInt32>;
using CUInt32Parameter =
    TNumericParameter<EValueType::UInt32, CUInt32ValueWrapper, &CValueWrapper::GetUInt32, &CValueWrapper::SetUInt32>;
using CInt8Parameter =
    TNumericParameter<EValueType::Int8, CInt8ValueWrapper, &CValueWrapper::GetInt8, &CValueWrapper::SetInt8>;
using CInt16Parameter =
    TNumericParameter<EValueType::Int16, CInt16ValueWrapper, &CValueWrapper::GetInt16, &CValueWrapper::SetInt16>;
using CInt24Parameter =
    TNumericParameter<EValueType::Int24, CInt24ValueWrapper, &CValueWrapper::GetInt32, &CValueWrapper::SetInt32>;
using CInt32Parameter =
    TNumericParameter<EValueType::Int32, CInt32ValueWrapper, &CValueWrapper::GetInt32, &CValueWrapper::SetInt32>;
using CFloatParameter =
    TNumericParameter<EValueType::Float, CFloatValueWrapper, &CValueWrapper::GetFloat, &CValueWrapper::SetFloat>;
using CDoubleParameter =
    TNumericParameter<EValueType::Double, CDoubleValueWrapper, &CValueWrapper::GetDouble, &CValueWrapper::SetDouble>;
