#pragma once
// The growable byte buffer behind every data set, upload image, stored data set and HART frame.
// Bytes from the length up to the capacity are always zero, so a buffer that grows reads as
// zero-filled slots. Every buffer of this system has the byte-order flag 0 (values stored least
// significant byte first); flag 1 reverses typed values and appended blocks.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CBinaryBuffer
{
public:
    explicit CBinaryBuffer(std::uint32_t initialCapacity = 0, std::uint32_t byteOrder = 0);
    virtual ~CBinaryBuffer() = default;
    CBinaryBuffer(const CBinaryBuffer& other) { CopyFrom(other); }
    CBinaryBuffer& operator=(const CBinaryBuffer& other)
    {
        CopyFrom(other);
        return *this;
    }

    void EnsureSize(std::uint32_t size);
    // Copies min(count, length - offset) bytes; an offset at or after the length throws.
    std::uint32_t Read(std::uint32_t offset, std::uint8_t* target, std::uint32_t count) const;
    void Write(std::uint32_t offset, std::span<const std::uint8_t> bytes);
    std::uint32_t Append(std::span<const std::uint8_t> bytes);
    void SetData(std::span<const std::uint8_t> bytes);
    void CopyFrom(const CBinaryBuffer& other);
    bool IsEqual(const CBinaryBuffer& other) const;
    std::wstring ToHexString() const;

    std::uint16_t ReadUInt16(std::uint32_t offset) const;
    std::uint32_t ReadUInt24(std::uint32_t offset) const;
    std::int32_t ReadInt24(std::uint32_t offset) const;
    std::uint32_t ReadUInt32(std::uint32_t offset) const;
    float ReadFloat(std::uint32_t offset) const;
    double ReadDouble(std::uint32_t offset) const;

    void WriteUInt16(std::uint32_t offset, std::uint16_t value);
    void WriteUInt24(std::uint32_t offset, std::uint32_t value);
    void WriteInt24(std::uint32_t offset, std::int32_t value);
    void WriteUInt32(std::uint32_t offset, std::uint32_t value);
    void WriteUInt64(std::uint32_t offset, std::uint64_t value);

    std::uint32_t AppendUInt16(std::uint16_t value);
    std::uint32_t AppendUInt24(std::uint32_t value);
    std::uint32_t AppendUInt32(std::uint32_t value);
    std::uint32_t AppendUInt64(std::uint64_t value);

    std::uint32_t GetLength() const { return m_length; }
    std::uint32_t GetCapacity() const { return static_cast<std::uint32_t>(m_data.size()); }
    std::uint32_t GetByteOrder() const { return m_byteOrder; }
    // The bytes in use. Valid until the buffer next grows.
    std::span<std::uint8_t> Bytes() { return {m_data.data(), m_length}; }
    std::span<const std::uint8_t> Bytes() const { return {m_data.data(), m_length}; }

private:
    std::uint64_t ReadValue(std::uint32_t offset, unsigned width) const;
    void WriteValue(std::uint32_t offset, std::uint64_t value, unsigned width);
    std::uint32_t AppendValue(std::uint64_t value, unsigned width);

    std::vector<std::uint8_t> m_data; // size() is the capacity
    std::uint32_t m_length = 0;
    std::uint32_t m_byteOrder = 0;
};
