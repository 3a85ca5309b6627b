#pragma once
// Request and reply data of the simulated transmitter as HART puts them on the wire: numbers most
// significant byte first, floats as IEEE 754 single precision, texts in 6-bit packed ASCII.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

// Reads a request front to back. The transmitter checks the request length before it reads, so
// running past the end is a fault of the transmitter and throws.
class CWireReader
{
public:
    explicit CWireReader(std::span<const std::uint8_t> data) : m_data(data) {}

    std::uint8_t Byte() { return Take(1)[0]; }
    std::uint32_t UInt24() { return Unsigned(3); }
    std::uint32_t UInt32() { return Unsigned(4); }
    // A float travels as its bit pattern; only finite values are ever stored from a request.
    float Float() { return std::bit_cast<float>(Unsigned(4)); }

    template <std::size_t N>
    std::array<std::uint8_t, N> Bytes()
    {
        std::array<std::uint8_t, N> bytes{};
        const auto source = Take(N);
        std::copy(source.begin(), source.end(), bytes.begin());
        return bytes;
    }

private:
    std::span<const std::uint8_t> Take(std::size_t count)
    {
        if (m_position + count > m_data.size())
            throw std::out_of_range("request read past its end");
        const auto part = m_data.subspan(m_position, count);
        m_position += count;
        return part;
    }

    std::uint32_t Unsigned(std::size_t width)
    {
        std::uint32_t value = 0;
        for (const auto byte : Take(width))
            value = (value << 8) | byte;
        return value;
    }

    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
};

class CWireWriter
{
public:
    // HART's own "not a number"; a computed NaN has whatever pattern the processor chose.
    static constexpr std::uint32_t notANumber = 0x7FA00000;

    CWireWriter& Byte(std::uint8_t value)
    {
        m_data.push_back(value);
        return *this;
    }
    CWireWriter& UInt24(std::uint32_t value) { return Unsigned(value, 3); }
    CWireWriter& UInt32(std::uint32_t value) { return Unsigned(value, 4); }
    CWireWriter& Float(double value)
    {
        return Unsigned(std::isnan(value) ? notANumber : std::bit_cast<std::uint32_t>(static_cast<float>(value)), 4);
    }
    CWireWriter& Bytes(std::span<const std::uint8_t> bytes)
    {
        m_data.insert(m_data.end(), bytes.begin(), bytes.end());
        return *this;
    }

    std::vector<std::uint8_t> Take() { return std::move(m_data); }

private:
    CWireWriter& Unsigned(std::uint32_t value, int width)
    {
        for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
            m_data.push_back(static_cast<std::uint8_t>(value >> shift));
        return *this;
    }

    std::vector<std::uint8_t> m_data;
};

// Packs a text of 4n characters from 0x20 to 0x5F into 3n bytes, four 6-bit codes per three bytes.
template <std::size_t Bytes>
constexpr std::array<std::uint8_t, Bytes> PackAscii(std::string_view text)
{
    static_assert(Bytes % 3 == 0);
    std::array<std::uint8_t, Bytes> packed{};
    for (std::size_t group = 0; group < Bytes / 3; ++group)
    {
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < 4; ++i)
        {
            const auto index = 4 * group + i;
            const char c = index < text.size() ? text[index] : ' ';
            bits = (bits << 6) | (static_cast<std::uint8_t>(c) & 0x3F);
        }
        packed[3 * group] = static_cast<std::uint8_t>(bits >> 16);
        packed[3 * group + 1] = static_cast<std::uint8_t>(bits >> 8);
        packed[3 * group + 2] = static_cast<std::uint8_t>(bits);
    }
    return packed;
}
