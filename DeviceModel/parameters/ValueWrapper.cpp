#include "DeviceModel/parameters/ValueWrapper.h"

#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/ParameterTexts.h"

#include <exception>
#include <vector>

CValueWrapper::CValueWrapper(EValueType type, int parameterId, IVirtualMemory& memory, std::uint32_t size)
    : m_type(type), m_parameterId(parameterId), m_memory(memory), m_size(size)
{
    CParameterLockHold hold(Lock());
    const std::vector<std::uint8_t> slot(size, 0);
    m_position = m_memory.GetDataBuffer(false).Append(slot);
}

void CValueWrapper::Unsupported()
{
    throw std::exception();
}

std::span<std::uint8_t> CValueWrapper::SlotIn(CBinaryBuffer& buffer) const
{
    // A stored data set can be shorter than the layout; its values are then not there to read.
    if (std::uint64_t{m_position} + m_size > buffer.GetLength())
        throw std::out_of_range("The value lies outside the data set buffer");
    return buffer.Bytes().subspan(m_position, m_size);
}

std::span<std::uint8_t> CValueWrapper::TypedBytes() const
{
    return SlotIn(m_memory.GetDataBuffer(true));
}

void CValueWrapper::StoreTyped(std::span<const std::uint8_t> bytes)
{
    CParameterLockHold hold(Lock());
    std::ranges::copy(bytes.first(m_size), TypedBytes().begin());
    m_memory.OnParameterValueChanged(m_parameterId);
}

const std::uint8_t* CValueWrapper::GetDataPointer(std::uint16_t) const
{
    if (m_type == EValueType::None)
        Unsupported();
    CParameterLockHold hold(Lock());
    return SlotIn(m_memory.GetDataBuffer(false)).data();
}

void CValueWrapper::SetData(std::span<const std::uint8_t> bytes, std::uint16_t)
{
    if (bytes.size() < m_size)
        throw std::invalid_argument("Too few bytes for the value");
    const auto value = bytes.first(m_size);
    CParameterLockHold hold(Lock());
    const auto writeInto = [&](CBinaryBuffer& buffer) {
        if (buffer.GetLength() < m_position) // a short stored buffer grows with zeros up to the slot
            buffer.Write(buffer.GetLength(), std::vector<std::uint8_t>(m_position - buffer.GetLength(), 0));
        buffer.Write(m_position, value);
    };
    CBinaryBuffer& current = m_memory.GetDataBuffer(false);
    CBinaryBuffer& edit = m_memory.GetDataBuffer(true);
    if (&edit != &current)
        writeInto(edit);
    writeInto(current);
}

bool CValueWrapper::Compare(const CValueWrapper& other) const
{
    if (GetSize() != other.GetSize())
        return false;
    CParameterLockHold hold(Lock());
    CParameterLockHold otherHold(other.Lock());
    return std::equal(GetDataPointer(), GetDataPointer() + GetSize(), other.GetDataPointer());
}

bool CValueWrapper::IsApplied() const
{
    CParameterLockHold hold(Lock());
    return EqualsBufferData(m_memory.GetDataBuffer(true));
}

bool CValueWrapper::EqualsBufferData(const CBinaryBuffer& buffer) const
{
    CParameterLockHold hold(Lock());
    const CBinaryBuffer& current = m_memory.GetDataBuffer(false);
    const auto holds = [&](const CBinaryBuffer& b) { return std::uint64_t{m_position} + m_size <= b.GetLength(); };
    if (!holds(current) || !holds(buffer))
        return false;
    return std::ranges::equal(current.Bytes().subspan(m_position, m_size), buffer.Bytes().subspan(m_position, m_size));
}

bool CValueWrapper::IsNumeric() const
{
    return ToCode(m_type) < ToCode(EValueType::Enum8);
}

// clang-format off
std::wstring CValueWrapper::GetText(std::uint16_t) const { Unsupported(); }
void CValueWrapper::SetText(const std::wstring&, std::uint16_t) { Unsupported(); }
std::int16_t CValueWrapper::GetInt16(std::uint16_t) const { Unsupported(); }
std::int32_t CValueWrapper::GetInt32(std::uint16_t) const { Unsupported(); }
std::int64_t CValueWrapper::GetInt64(std::uint16_t) const { Unsupported(); }
std::int8_t CValueWrapper::GetInt8(std::uint16_t) const { Unsupported(); }
std::uint16_t CValueWrapper::GetUInt16(std::uint16_t) const { Unsupported(); }
std::uint32_t CValueWrapper::GetUInt32(std::uint16_t) const { Unsupported(); }
std::uint64_t CValueWrapper::GetUInt64(std::uint16_t) const { Unsupported(); }
std::uint8_t CValueWrapper::GetUInt8(std::uint16_t) const { Unsupported(); }
double CValueWrapper::GetDouble(std::uint16_t) const { Unsupported(); }
float CValueWrapper::GetFloat(std::uint16_t) const { Unsupported(); }
void CValueWrapper::SetFloat(float, std::uint16_t) { Unsupported(); }
void CValueWrapper::SetDouble(double, std::uint16_t) { Unsupported(); }
void CValueWrapper::SetInt16(std::int16_t, std::uint16_t) { Unsupported(); }
void CValueWrapper::SetInt32(std::int32_t, std::uint16_t) { Unsupported(); }
void CValueWrapper::SetInt8(std::int8_t, std::uint16_t) { Unsupported(); }
void CValueWrapper::SetInt64(std::int64_t, std::uint16_t) { Unsupported(); }
void CValueWrapper::SetUInt16(std::uint16_t, std::uint16_t) { Unsupported(); }
void CValueWrapper::SetUInt32(std::uint32_t, std::uint16_t) { Unsupported(); }
void CValueWrapper::SetUInt8(std::uint8_t, std::uint16_t) { Unsupported(); }
void CValueWrapper::SetUInt64(std::uint64_t, std::uint16_t) { Unsupported(); }
void CValueWrapper::SetDay(int, std::uint16_t) { Unsupported(); }
int CValueWrapper::GetDay(std::uint16_t) const { Unsupported(); }
void CValueWrapper::SetMonth(int, std::uint16_t) { Unsupported(); }
int CValueWrapper::GetMonth(std::uint16_t) const { Unsupported(); }
void CValueWrapper::SetYear(int, std::uint16_t) { Unsupported(); }
int CValueWrapper::GetYear(std::uint16_t) const { Unsupported(); }
// clang-format on

void RejectOverflow(EOverflow overflow, std::int64_t minimum, std::int64_t maximum)
{
    switch (overflow)
    {
    case EOverflow::Ignore: return;
    case EOverflow::RangeError:
        // The text is the one a numeric entry shows for its range: a format of two doubles.
        ThrowRangeError(FormatLanguageText(L"EDMERROR_ENGINEERING_VALUE_OUT_OF_RANGE",
                                           {static_cast<double>(minimum), static_cast<double>(maximum)}));
    case EOverflow::Int24RangeError: throw std::range_error("Int32 used for Int24Parameters is bigger than INT24_MAX");
    }
}

template <typename T>
std::wstring TFloatingValueWrapper<T>::GetText(std::uint16_t) const
{
    return FormatChecked(L"%.18g", {GetDouble()});
}

template class TFloatingValueWrapper<float>;
template class TFloatingValueWrapper<double>;
