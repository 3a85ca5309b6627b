#include "foundation/streams/Repository.h"

#include <stdexcept>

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
    CRepository loaded;
    for (std::uint32_t count = stream.ReadDWORD(); count > 0; --count)
    {
        std::wstring key = stream.ReadString();
        loaded.m_items.insert_or_assign(std::move(key), stream.ReadVariant());
    }
    Merge(loaded);
}

void CRepository::Merge(const CRepository& loaded)
{
    for (const auto& [key, value] : loaded.m_items)
        SetItem(key, value);
    m_modified = false;
}
