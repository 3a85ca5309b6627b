#include "online_ui/controls/ChoiceList.h"

#include <stdexcept>

int CChoiceList::Add(const CChoiceEntry& entry)
{
    m_entries.push_back(entry);
    return GetCount() - 1;
}

const CChoiceEntry& CChoiceList::At(int index) const
{
    if (index < 0 || index >= GetCount())
        throw std::out_of_range("invalid vector<T> subscript");
    return m_entries[static_cast<std::size_t>(index)];
}

const CChoiceEntry& CChoiceList::GetEntry(int index) const
{
    return index < 0 || index >= GetCount() ? m_emptyEntry : m_entries[static_cast<std::size_t>(index)];
}

int CChoiceList::SelectByTag(std::wstring_view tag)
{
    m_selected = -1;
    for (int index = 0; index < GetCount(); ++index)
    {
        if (m_entries[static_cast<std::size_t>(index)].GetTag() == tag)
        {
            m_selected = index;
            break;
        }
    }
    return m_selected;
}

bool CChoiceList::Equals(const CChoiceList& other) const
{
    if (GetCount() != other.GetCount())
        return false;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        if (m_entries[i].GetTag() != other.m_entries[i].GetTag() ||
            m_entries[i].GetCaption() != other.m_entries[i].GetCaption())
            return false;
    }
    return true;
}

void CChoiceList::Assign(const CChoiceList& other)
{
    m_entries = other.m_entries;
    m_selected = other.m_selected;
}

const CBitEnumerator& CBitEnumerator::Default()
{
    static const CBitEnumerator all{L"", L"", 0xFFFFFFFFu};
    return all;
}

const CBitEnumerator& BitEnumeratorAt(const std::vector<CBitEnumerator>& list, int index)
{
    return index < 0 || static_cast<std::size_t>(index) >= list.size() ? CBitEnumerator::Default()
                                                                       : list[static_cast<std::size_t>(index)];
}
