#include "foundation/text/SmallRecords.h"

#include "foundation/text/Conversions.h"

#include <algorithm>
#include <stdexcept>

void CBinaryData::Reserve(std::size_t n)
{
    if (m_bytes.size() < n)
        m_bytes.resize(n); // the new bytes are zero
    std::fill(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_size), m_bytes.end(), std::uint8_t{0});
}

void CBinaryData::Clear()
{
    m_bytes = {};
    m_size = 0;
}

void CBinaryData::Assign(const std::uint8_t* bytes, std::size_t n)
{
    if (!bytes || n == 0)
    {
        Clear();
        return;
    }
    Reserve(n);
    std::copy_n(bytes, n, m_bytes.begin());
    m_size = n;
}

void CBinaryData::AssignHexString(std::wstring_view text, bool removeSpaces)
{
    const std::vector<std::uint8_t> bytes = CConversions::to_byte_array(text, removeSpaces);
    Assign(bytes.data(), bytes.size());
}

std::uint8_t& CBinaryData::operator[](std::size_t i)
{
    if (i >= m_size)
        throw std::invalid_argument("Invalid index at CBinaryData::operator[]");
    return m_bytes[i];
}
