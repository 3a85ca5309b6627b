#include "foundation/streams/Repository.h"

#include <stdexcept>
#include <vector>

void CRepository::SetItem(std::wstring_view key, const VARIANT& value)
{
    m_items.insert_or_assign(std::wstring(key), _variant_t(value));
    m_modified = true;
}

_variant_t CRepository::GetItem(std::wstring_view key) const
{
    const auto item = m_items.find(key);
    if (item == m_items.end())
        throw std::runtime_error("CRepository: Item not found");
    return item->second;
}

void CRepository::Save(CStreamWrapper& stream) const
{
    stream.WriteDWORD(static_cast<std::uint32_t>(m_items.size()));
    for (const auto& [key, value] : m_items)
    {
        stream.WriteString(key);
        stream.WriteVariant(value);
    }
}

void CRepository::Load(CStreamWrapper& stream)
{
    std::vector<std::pair<std::wstring, _variant_t>> loaded; // no reserve: the count is stored data
    for (std::uint32_t count = stream.ReadDWORD(); count > 0; --count)
    {
        std::wstring key = stream.ReadString();
        loaded.emplace_back(std::move(key), stream.ReadVariant());
    }
    for (const auto& [key, value] : loaded)
        SetItem(key, value);
    m_modified = false;
}
