#pragma once
// Small records of the foundation: a growable byte buffer, a scoped flag and the VARIANT_BOOL
// conversions.
#include <windows.h>

#include <oleauto.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Bytes in a buffer that grows on request; the bytes between the used size and the capacity are 0.
class CBinaryData
{
public:
    virtual ~CBinaryData() = default;

    // Grows the capacity to at least n bytes, keeping the contents.
    void Reserve(std::size_t n);
    void Clear();
    // A null pointer or n = 0 clears the buffer.
    void Assign(const std::uint8_t* bytes, std::size_t n);
    // Two hexadecimal digits per byte (CConversions::to_byte_array); its failures pass through.
    void AssignHexString(std::wstring_view text, bool removeSpaces);
    // An index at or beyond the used size: std::invalid_argument.
    std::uint8_t& operator[](std::size_t i);
    const std::uint8_t* Data() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    std::size_t Size() const { return m_size; }
    std::size_t Capacity() const { return m_bytes.size(); }
    std::span<const std::uint8_t> Bytes() const { return {m_bytes.data(), m_size}; }

private:
    std::vector<std::uint8_t> m_bytes; // sized to the capacity
    std::size_t m_size = 0;
};

// Raises a flag for the life of a scope.
class CAutoFlag
{
public:
    explicit CAutoFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    CAutoFlag(const CAutoFlag&) = delete;
    CAutoFlag& operator=(const CAutoFlag&) = delete;
    virtual ~CAutoFlag() { m_flag = false; }

private:
    bool& m_flag;
};

constexpr VARIANT_BOOL ToVariantBool(bool value)
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// Only VARIANT_TRUE (-1) is true; 1 and every other value are false.
constexpr bool FromVariantBool(VARIANT_BOOL value)
{
    return value == VARIANT_TRUE;
}
