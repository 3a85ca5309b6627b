#include "DeviceModel/parameters/BinaryBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

CBinaryBuffer::CBinaryBuffer(std::uint32_t initialCapacity, std::uint32_t byteOrder) : m_byteOrder(byteOrder)
{
    EnsureSize(initialCapacity);
}

void CBinaryBuffer::EnsureSize(std::uint32_t size)
{
    if (size <= m_data.size())
        return;
    try
    {
        m_data.resize(size, 0); // new bytes are zero; the old ones keep their values
    }
    catch (const std::bad_alloc&)
    {
        throw std::runtime_error("No memory at CBinaryBuffer::EnsureSize");
    }
}

std::uint32_t CBinaryBuffer::Read(std::uint32_t offset, std::uint8_t* target, std::uint32_t count) const
{
    if (offset >= m_length)
        throw std::runtime_error("Invalid index at CBinaryBuffer::Read");
    const std::uint32_t n = std::min(count, m_length - offset);
    std::memcpy(target, m_data.data() + offset, n);
    return n;
}

void CBinaryBuffer::Write(std::uint32_t offset, std::span<const std::uint8_t> bytes)
{
    if (offset > m_length)
        throw std::out_of_range("Invalid offset at CBinaryBuffer::Write");
    const auto count = static_cast<std::uint32_t>(bytes.size());
    EnsureSize(std::max(m_length + count, offset + count));
    std::copy(bytes.begin(), bytes.end(), m_data.begin() + offset);
    m_length = std::max(m_length, offset + count);
}

std::uint32_t CBinaryBuffer::Append(std::span<const std::uint8_t> bytes)
{
    const std::uint32_t offset = m_length;
    const auto count = static_cast<std::uint32_t>(bytes.size());
    EnsureSize(m_length + count);
    std::copy(bytes.begin(), bytes.end(), m_data.begin() + offset);
    m_length += count;
    if (m_byteOrder == 1 && count > 1)
        std::reverse(m_data.begin() + offset, m_data.begin() + offset + count);
    return offset;
}

void CBinaryBuffer::SetData(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
    {
        m_data.clear();
        m_data.shrink_to_fit();
        m_length = 0;
        return;
    }
    const auto count = static_cast<std::uint32_t>(bytes.size());
    EnsureSize(count);
    std::copy(bytes.begin(), bytes.end(), m_data.begin());
    std::fill(m_data.begin() + count, m_data.end(), std::uint8_t{0});
    m_length = count;
}

void CBinaryBuffer::CopyFrom(const CBinaryBuffer& other)
{
    if (this == &other)
        return;
    m_data = other.m_data;
    m_length = other.m_length;
    m_byteOrder = other.m_byteOrder;
}

bool CBinaryBuffer::IsEqual(const CBinaryBuffer& other) const
{
    return std::ranges::equal(Bytes(), other.Bytes());
}

std::wstring CBinaryBuffer::ToHexString() const
{
    static constexpr wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(m_length * 2);
    for (const std::uint8_t byte : Bytes())
    {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

std::uint64_t CBinaryBuffer::ReadValue(std::uint32_t offset, unsigned width) const
{
    std::uint8_t bytes[8] = {};
    Read(offset, bytes, width); // a short tail reads as zero bytes
    if (m_byteOrder == 1)
        std::reverse(bytes, bytes + width);
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value |= std::uint64_t{bytes[i]} << (8 * i);
    return value;
}

void CBinaryBuffer::WriteValue(std::uint32_t offset, std::uint64_t value, unsigned width)
{
    std::uint8_t bytes[8];
    for (unsigned i = 0; i < width; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    if (m_byteOrder == 1)
        std::reverse(bytes, bytes + width);
    Write(offset, {bytes, width});
}

std::uint32_t CBinaryBuffer::AppendValue(std::uint64_t value, unsigned width)
{
    std::uint8_t bytes[8];
    for (unsigned i = 0; i < width; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return Append({bytes, width}); // Append reverses for byte order 1
}

std::uint16_t CBinaryBuffer::ReadUInt16(std::uint32_t offset) const
{
    return static_cast<std::uint16_t>(ReadValue(offset, 2));
}

std::uint32_t CBinaryBuffer::ReadUInt24(std::uint32_t offset) const
{
    return static_cast<std::uint32_t>(ReadValue(offset, 3));
}

std::int32_t CBinaryBuffer::ReadInt24(std::uint32_t offset) const
{
    const auto value = static_cast<std::int32_t>(ReadValue(offset, 3));
    return value >= 0x800000 ? value - 0x1000000 : value;
}

std::uint32_t CBinaryBuffer::ReadUInt32(std::uint32_t offset) const
{
    return static_cast<std::uint32_t>(ReadValue(offset, 4));
}

float CBinaryBuffer::ReadFloat(std::uint32_t offset) const
{
    return std::bit_cast<float>(ReadUInt32(offset));
}

double CBinaryBuffer::ReadDouble(std::uint32_t offset) const
{
    return std::bit_cast<double>(ReadValue(offset, 8));
}

void CBinaryBuffer::WriteUInt16(std::uint32_t offset, std::uint16_t value)
{
    WriteValue(offset, value, 2);
}

void CBinaryBuffer::WriteUInt24(std::uint32_t offset, std::uint32_t value)
{
    if (value > 0xFFFFFF)
        throw std::range_error("Value is too large for UInt24");
    WriteValue(offset, value, 3);
}

void CBinaryBuffer::WriteInt24(std::uint32_t offset, std::int32_t value)
{
    if (value > 0x7FFFFF)
        throw std::range_error("Value is too large for Int24");
    WriteValue(offset, static_cast<std::uint32_t>(value < 0 ? value + 0x1000000 : value), 3);
}

void CBinaryBuffer::WriteUInt32(std::uint32_t offset, std::uint32_t value)
{
    WriteValue(offset, value, 4);
}

void CBinaryBuffer::WriteUInt64(std::uint32_t offset, std::uint64_t value)
{
    WriteValue(offset, value, 8);
}

std::uint32_t CBinaryBuffer::AppendUInt16(std::uint16_t value)
{
    return AppendValue(value, 2);
}

std::uint32_t CBinaryBuffer::AppendUInt24(std::uint32_t value)
{
    return AppendValue(value, 3);
}

std::uint32_t CBinaryBuffer::AppendUInt32(std::uint32_t value)
{
    return AppendValue(value, 4);
}

std::uint32_t CBinaryBuffer::AppendUInt64(std::uint64_t value)
{
    return AppendValue(value, 8);
}
