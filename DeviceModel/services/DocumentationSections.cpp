#include "DeviceModel/services/DocumentationSections.h"

#include <algorithm>

void CDocumentSection::RemoveEntry(std::int32_t id)
{
    std::erase(m_entries, id);
}

CDMDocumentation::CDMDocumentation(std::wstring title, std::wstring firstSectionTitle) : m_title(std::move(title))
{
    AddSection(0, std::move(firstSectionTitle));
}

bool CDMDocumentation::AddSection(std::int32_t id, std::wstring title)
{
    if (m_sections.contains(id))
        return false;
    m_sections.emplace(id, std::make_unique<CDocumentSection>(id, std::move(title)));
    m_order.push_back(id);
    return true;
}

bool CDMDocumentation::RemoveSection(std::int32_t id)
{
    if (m_sections.erase(id) == 0)
        return false;
    m_order.erase(std::ranges::find(m_order, id));
    return true;
}

void CDMDocumentation::SetFirstSectionTitle(std::wstring title)
{
    if (auto* first = GetSection(0))
        first->SetTitle(std::move(title));
}

void CDMDocumentation::Clear()
{
    m_sections.clear();
    m_order.clear();
}

CDocumentSection* CDMDocumentation::GetSection(std::int32_t id) const
{
    const auto found = m_sections.find(id);
    return found == m_sections.end() ? nullptr : found->second.get();
}

CDocumentSection* CDMDocumentation::GetFirstSection() const
{
    return m_sections.empty() ? nullptr : m_sections.begin()->second.get();
}
