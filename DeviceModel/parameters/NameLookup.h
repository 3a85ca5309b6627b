#pragma once
// Parameter (and command) identifiers to names and back. Two independent maps: the first
// registration of an identifier and the first registration of a name win, so they need not
// mirror each other. Filled on the frame's thread while the device model starts, read later.
#include "DeviceModel/parameters/ParameterInterfaces.h"

#include <map>

class CLookupService : public INameLookup
{
public:
    // "No name for <id>" for an identifier that is not registered.
    std::wstring GetNameForID(int id) const override;
    // Throws CBaseException 512 "no id for name <name> found".
    int GetIDForName(const std::wstring& name) const override;
    void AddName(int id, const std::wstring& name) override;
    bool HasName(const std::wstring& name) const override { return m_ids.contains(name); }
    bool HasID(int id) const override { return m_names.contains(id); }

private:
    std::map<int, std::wstring> m_names;
    std::map<std::wstring, int> m_ids;
};
