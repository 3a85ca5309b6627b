#pragma once
// The typed view of one parameter's value in its data set. The wrapper reserves the value's slot
// in the data set's current buffer when it is built, so values lie in the order of creation.
//
// Typed reads and writes use the edit buffer when there is one (user edits wait there until they
// are applied); the raw pointer is the current buffer (what goes to the device); device data go
// into both. A typed write that changes the value calls IVirtualMemory::OnParameterValueChanged.
// Every operation holds the parameter set's lock while it touches a buffer.
//
// Operations a type does not support throw a standard exception without text.
#include "DeviceModel/parameters/ParameterInterfaces.h"
#include "DeviceModel/parameters/ParameterLock.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

class CValueWrapper
{
public:
    CValueWrapper(EValueType type, int parameterId, IVirtualMemory& memory, std::uint32_t size);
    virtual ~CValueWrapper() = default;
    CValueWrapper(const CValueWrapper&) = delete;
    CValueWrapper& operator=(const CValueWrapper&) = delete;

    // The value's bytes in the current buffer. Throws when the buffer does not hold them.
    virtual const std::uint8_t* GetDataPointer(std::uint16_t element = WholeValue) const;
    // Device data: GetSize bytes into the edit buffer (when present), then the current buffer.
    virtual void SetData(std::span<const std::uint8_t> bytes, std::uint16_t element = WholeValue);
    virtual std::wstring GetText(std::uint16_t element = WholeValue) const;
    virtual void SetText(const std::wstring& text, std::uint16_t element = WholeValue);

    virtual std::int16_t GetInt16(std::uint16_t element = WholeValue) const;
    virtual std::int32_t GetInt32(std::uint16_t element = WholeValue) const;
    virtual std::int64_t GetInt64(std::uint16_t element = WholeValue) const;
    virtual std::int8_t GetInt8(std::uint16_t element = WholeValue) const;
    virtual std::uint16_t GetUInt16(std::uint16_t element = WholeValue) const;
    virtual std::uint32_t GetUInt32(std::uint16_t element = WholeValue) const;
    virtual std::uint64_t GetUInt64(std::uint16_t element = WholeValue) const;
    virtual std::uint8_t GetUInt8(std::uint16_t element = WholeValue) const;
    virtual double GetDouble(std::uint16_t element = WholeValue) const;
    virtual float GetFloat(std::uint16_t element = WholeValue) const;

    virtual void SetFloat(float value, std::uint16_t element = WholeValue);
    virtual void SetDouble(double value, std::uint16_t element = WholeValue);
    virtual void SetInt16(std::int16_t value, std::uint16_t element = WholeValue);
    virtual void SetInt32(std::int32_t value, std::uint16_t element = WholeValue);
    virtual void SetInt8(std::int8_t value, std::uint16_t element = WholeValue);
    virtual void SetInt64(std::int64_t value, std::uint16_t element = WholeValue);
    virtual void SetUInt16(std::uint16_t value, std::uint16_t element = WholeValue);
    virtual void SetUInt32(std::uint32_t value, std::uint16_t element = WholeValue);
    virtual void SetUInt8(std::uint8_t value, std::uint16_t element = WholeValue);
    virtual void SetUInt64(std::uint64_t value, std::uint16_t element = WholeValue);

    virtual void SetDay(int day, std::uint16_t element = WholeValue);
    virtual int GetDay(std::uint16_t element = WholeValue) const;
    virtual void SetMonth(int month, std::uint16_t element = WholeValue);
    virtual int GetMonth(std::uint16_t element = WholeValue) const;
    virtual void SetYear(int year, std::uint16_t element = WholeValue);
    virtual int GetYear(std::uint16_t element = WholeValue) const;

    // Same size and the same bytes in both wrappers' current buffers.
    virtual bool Compare(const CValueWrapper& other) const;
    // The edit buffer holds the current value (always true without an edit buffer).
    virtual bool IsApplied() const;
    // The current value equals the bytes at the same position of `buffer`.
    virtual bool EqualsBufferData(const CBinaryBuffer& buffer) const;
    // Wrapper type below 60. Enumerations use the unsigned wrappers and so count as numeric.
    virtual bool IsNumeric() const;
    virtual std::uint32_t GetSize() const { return m_size; }

    EValueType GetValueType() const { return m_type; }
    std::uint32_t GetPosition() const { return m_position; }
    int GetParameterId() const { return m_parameterId; }

protected:
    [[noreturn]] static void Unsupported();
    // The value's bytes in the edit buffer, else the current buffer; checked against its length.
    std::span<std::uint8_t> TypedBytes() const;
    // Writes the typed bytes and runs the change hooks; the caller has compared the old value.
    void StoreTyped(std::span<const std::uint8_t> bytes);
    CParameterLock* Lock() const { return m_memory.GetLock(); }

private:
    std::span<std::uint8_t> SlotIn(CBinaryBuffer& buffer) const;

    EValueType m_type;
    std::uint32_t m_position = 0;
    int m_parameterId;
    IVirtualMemory& m_memory;
    std::uint32_t m_size;
};

// Which typed operations an integer wrapper offers: the getters and setters of each width differ.
enum EWrapperOperation : std::uint32_t
{
    OpGetInt8 = 1u << 0,
    OpGetInt16 = 1u << 1,
    OpGetInt32 = 1u << 2,
    OpGetUInt8 = 1u << 3,
    OpGetUInt16 = 1u << 4,
    OpGetUInt32 = 1u << 5,
    OpGetDouble = 1u << 6,
    OpGetFloat = 1u << 7,
    OpSetInt8 = 1u << 8,
    OpSetInt16 = 1u << 9,
    OpSetInt32 = 1u << 10,
    OpSetUInt8 = 1u << 11,
    OpSetUInt16 = 1u << 12,
    OpSetUInt32 = 1u << 13,
    OpSetFloat = 1u << 14,
    OpSetDouble = 1u << 15,
};

// What a typed write does with a value that does not fit the width. A negative value written into
// an unsigned wrapper is always ignored.
enum class EOverflow
{
    RangeError,      // "EDMERROR_ENGINEERING_VALUE_OUT_OF_RANGE"
    Ignore,          // the value stays as it is
    Int24RangeError, // "Int32 used for Int24Parameters is bigger than INT24_MAX"
};

struct IntegerWrapperTraits
{
    EValueType type;
    std::uint32_t width;
    bool isSigned;
    std::uint32_t operations;
    EOverflow overflow;
};

// Throws the range error of `overflow` for a value outside `minimum` to `maximum`, the limits of
// the wrapper's type, which the range text names; returns for EOverflow::Ignore.
void RejectOverflow(EOverflow overflow, std::int64_t minimum, std::int64_t maximum);

template <IntegerWrapperTraits Traits>
class TIntegerValueWrapper final : public CValueWrapper
{
public:
    TIntegerValueWrapper(int parameterId, IVirtualMemory& memory)
        : CValueWrapper(Traits.type, parameterId, memory, Traits.width)
    {}

    static constexpr std::int64_t Minimum = Traits.isSigned ? -(std::int64_t{1} << (8 * Traits.width - 1)) : 0;
    static constexpr std::int64_t Maximum =
        Traits.isSigned ? (std::int64_t{1} << (8 * Traits.width - 1)) - 1 : (std::int64_t{1} << (8 * Traits.width)) - 1;

    std::wstring GetText(std::uint16_t = WholeValue) const override { return std::to_wstring(Read()); }
    void SetData(std::span<const std::uint8_t> bytes, std::uint16_t element = WholeValue) override
    {
        if (Traits.isSigned && element != WholeValue)
            Unsupported();
        CValueWrapper::SetData(bytes, element);
    }

    std::int8_t GetInt8(std::uint16_t = WholeValue) const override { return Get<std::int8_t>(OpGetInt8); }
    std::int16_t GetInt16(std::uint16_t = WholeValue) const override { return Get<std::int16_t>(OpGetInt16); }
    std::int32_t GetInt32(std::uint16_t = WholeValue) const override { return Get<std::int32_t>(OpGetInt32); }
    std::uint8_t GetUInt8(std::uint16_t = WholeValue) const override { return Get<std::uint8_t>(OpGetUInt8); }
    std::uint16_t GetUInt16(std::uint16_t = WholeValue) const override { return Get<std::uint16_t>(OpGetUInt16); }
    std::uint32_t GetUInt32(std::uint16_t = WholeValue) const override { return Get<std::uint32_t>(OpGetUInt32); }
    double GetDouble(std::uint16_t = WholeValue) const override { return Get<double>(OpGetDouble); }

    void SetInt8(std::int8_t value, std::uint16_t = WholeValue) override { Set(OpSetInt8, value); }
    void SetInt16(std::int16_t value, std::uint16_t = WholeValue) override { Set(OpSetInt16, value); }
    void SetInt32(std::int32_t value, std::uint16_t = WholeValue) override { Set(OpSetInt32, value); }
    void SetUInt8(std::uint8_t value, std::uint16_t = WholeValue) override { Set(OpSetUInt8, value); }
    void SetUInt16(std::uint16_t value, std::uint16_t = WholeValue) override { Set(OpSetUInt16, value); }
    void SetUInt32(std::uint32_t value, std::uint16_t = WholeValue) override { Set(OpSetUInt32, value); }

private:
    std::int64_t Read() const
    {
        CParameterLockHold hold(Lock());
        const auto bytes = TypedBytes();
        std::uint64_t raw = 0;
        for (std::uint32_t i = 0; i < Traits.width; ++i)
            raw |= std::uint64_t{bytes[i]} << (8 * i);
        auto value = static_cast<std::int64_t>(raw);
        if (Traits.isSigned && value > Maximum)
            value -= std::int64_t{1} << (8 * Traits.width);
        return value;
    }

    template <typename T>
    T Get(EWrapperOperation operation) const
    {
        if (!(Traits.operations & operation))
            Unsupported();
        return static_cast<T>(Read());
    }

    void Set(EWrapperOperation operation, std::int64_t value)
    {
        if (!(Traits.operations & operation))
            Unsupported();
        if (value < Minimum || value > Maximum)
        {
            if (!Traits.isSigned && value < 0)
                return;
            RejectOverflow(Traits.overflow, Minimum, Maximum);
            return;
        }
        CParameterLockHold hold(Lock());
        if (Read() == value)
            return;
        std::uint8_t bytes[4] = {};
        for (std::uint32_t i = 0; i < Traits.width; ++i)
            bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
        StoreTyped({bytes, Traits.width});
    }
};

inline constexpr IntegerWrapperTraits UInt8WrapperTraits{EValueType::UInt8, 1, false,
                                                         OpGetInt32 | OpGetUInt16 | OpGetUInt32 | OpGetUInt8 |
                                                             OpGetDouble | OpSetUInt8 | OpSetUInt32 | OpSetInt8,
                                                         EOverflow::RangeError};
inline constexpr IntegerWrapperTraits UInt16WrapperTraits{
    EValueType::UInt16, 2, false, OpGetUInt16 | OpGetUInt32 | OpGetDouble | OpSetUInt16 | OpSetUInt8 | OpSetInt8,
    EOverflow::RangeError};
inline constexpr IntegerWrapperTraits UInt24WrapperTraits{
    EValueType::UInt24, 3, false, OpGetUInt32 | OpGetDouble | OpSetUInt32 | OpSetUInt16 | OpSetUInt8 | OpSetInt8,
    EOverflow::RangeError};
inline constexpr IntegerWrapperTraits UInt32WrapperTraits{
    EValueType::UInt32, 4, false, OpGetUInt32 | OpGetDouble | OpSetUInt32 | OpSetUInt16 | OpSetUInt8 | OpSetInt8,
    EOverflow::RangeError};
inline constexpr IntegerWrapperTraits Int8WrapperTraits{
    EValueType::Int8, 1, true, OpGetInt8 | OpGetInt16 | OpGetInt32 | OpGetDouble | OpSetInt8 | OpSetInt32,
    EOverflow::Ignore};
inline constexpr IntegerWrapperTraits Int16WrapperTraits{
    EValueType::Int16, 2, true, OpGetInt16 | OpGetInt32 | OpGetDouble | OpSetInt16 | OpSetInt8 | OpSetUInt8,
    EOverflow::RangeError};
// SetInt8 sign-extends here like in every other signed wrapper.
inline constexpr IntegerWrapperTraits Int24WrapperTraits{EValueType::Int24, 3, true,
                                                         OpGetInt32 | OpGetDouble | OpSetInt32 | OpSetInt16 | OpSetInt8,
                                                         EOverflow::Int24RangeError};
inline constexpr IntegerWrapperTraits Int32WrapperTraits{
    EValueType::Int32, 4, true,
    OpGetInt32 | OpGetDouble | OpSetInt32 | OpSetInt16 | OpSetInt8 | OpSetUInt16 | OpSetUInt8, EOverflow::RangeError};

using CUInt8ValueWrapper = TIntegerValueWrapper<UInt8WrapperTraits>;
using CUInt16ValueWrapper = TIntegerValueWrapper<UInt16WrapperTraits>;
using CUInt24ValueWrapper = TIntegerValueWrapper<UInt24WrapperTraits>;
using CUInt32ValueWrapper = TIntegerValueWrapper<UInt32WrapperTraits>;
using CInt8ValueWrapper = TIntegerValueWrapper<Int8WrapperTraits>;
using CInt16ValueWrapper = TIntegerValueWrapper<Int16WrapperTraits>;
using CInt24ValueWrapper = TIntegerValueWrapper<Int24WrapperTraits>;
using CInt32ValueWrapper = TIntegerValueWrapper<Int32WrapperTraits>;

// IEEE 754 values, moved as bytes so that signalling NaNs such as the HART 7FA00000 keep their bits.
template <typename T>
class TFloatingValueWrapper final : public CValueWrapper
{
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    static constexpr bool IsFloat = std::is_same_v<T, float>;

public:
    TFloatingValueWrapper(int parameterId, IVirtualMemory& memory)
        : CValueWrapper(IsFloat ? EValueType::Float : EValueType::Double, parameterId, memory, sizeof(T))
    {}

    std::wstring GetText(std::uint16_t = WholeValue) const override;
    void SetData(std::span<const std::uint8_t> bytes, std::uint16_t element = WholeValue) override
    {
        if (element != WholeValue)
            Unsupported();
        CValueWrapper::SetData(bytes, element);
    }

    float GetFloat(std::uint16_t = WholeValue) const override
    {
        if constexpr (!IsFloat)
            Unsupported();
        else
            return Read();
    }
    double GetDouble(std::uint16_t = WholeValue) const override { return static_cast<double>(Read()); }

    void SetFloat(float value, std::uint16_t = WholeValue) override { Set(static_cast<T>(value)); }
    void SetDouble(double value, std::uint16_t = WholeValue) override
    {
        if constexpr (IsFloat)
            Unsupported();
        else
            Set(value);
    }
    void SetInt16(std::int16_t value, std::uint16_t = WholeValue) override { Set(static_cast<T>(value)); }
    void SetInt8(std::int8_t value, std::uint16_t = WholeValue) override { Set(static_cast<T>(value)); }
    void SetUInt8(std::uint8_t value, std::uint16_t = WholeValue) override { Set(static_cast<T>(value)); }

    // The stored bytes, for copying a value without passing it through a floating-point register.
    std::array<std::uint8_t, sizeof(T)> GetBytes() const
    {
        CParameterLockHold hold(Lock());
        std::array<std::uint8_t, sizeof(T)> bytes;
        std::ranges::copy(TypedBytes().first(sizeof(T)), bytes.begin());
        return bytes;
    }
    void SetBytes(const std::array<std::uint8_t, sizeof(T)>& bytes) { StoreTyped(bytes); }

private:
    T Read() const { return std::bit_cast<T>(GetBytes()); }
    void Set(T value)
    {
        CParameterLockHold hold(Lock());
        if (Read() == value) // compared as numbers: a NaN is always written
            return;
        const auto bytes = std::bit_cast<std::array<std::uint8_t, sizeof(T)>>(value);
        StoreTyped(bytes);
    }
};

using CFloatValueWrapper = TFloatingValueWrapper<float>;
using CDoubleValueWrapper = TFloatingValueWrapper<double>;
