#include "DeviceModel/parameters/NameLookup.h"

#include "DeviceModel/parameters/ParameterTexts.h"
#include "foundation/errors/BaseException.h"

std::wstring CLookupService::GetNameForID(int id) const
{
    const auto found = m_names.find(id);
    return found != m_names.end() ? found->second : FormatChecked(L"No name for %d", {std::int32_t{id}});
}

int CLookupService::GetIDForName(const std::wstring& name) const
{
    const auto found = m_ids.find(name);
    if (found == m_ids.end())
        throw CBaseException(FormatSourceLocation(), FormatChecked(L"no id for name %s found", {name}), L"");
    return found->second;
}

void CLookupService::AddName(int id, const std::wstring& name)
{
    m_names.try_emplace(id, name);
    m_ids.try_emplace(name, id);
}
