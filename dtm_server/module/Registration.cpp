#include "dtm_server/module/Registration.h"

#include "dtm_server/module/ProductFamily.h"
#include "platform/com/Guard.h"
#include "platform/com/Module.h"

#include <algorithm>
#include <iterator>

namespace dtm
{
namespace
{
constexpr wchar_t className[] = L"TolvanetQuolan.DTMCore Class";
constexpr wchar_t appName[] = L"TolvanetQuolan";
constexpr wchar_t moduleName[] = L"Quolan_HART_DTM.DLL";
constexpr wchar_t typeLibraryId[] = L"{47322593-2c95-48b0-ae9e-cd2d9bd8019d}";

// The FDT categories by which frame applications find DTMs.
constexpr wchar_t implementedCategories[][39] = {L"{036D1490-387B-11D4-86E1-00E0987270B9}",
                                                 L"{036D1491-387B-11D4-86E1-00E0987270B9}"};

// Not aggregatable: the DTM base keeps a reference to the object's IDtm from construction on,
// before an outer object could take over the reference count, and would later release it there.
HRESULT CreateDTMCore(IUnknown* outer, REFIID iid, void** out) noexcept
{
    if (outer != nullptr)
    {
        if (out != nullptr)
        {
            *out = nullptr;
        }
        return CLASS_E_NOAGGREGATION;
    }
    return com::CreateInstance<CDTMCore>(nullptr, iid, out);
}

constexpr com::ClassEntry classes[] = {{&CLSID_DTMCore, &CreateDTMCore, className, L"Apartment", progId}};

std::vector<com::RegistrySet> AppIdSets()
{
    const std::wstring key = std::wstring(L"AppID\\") + appId;
    const std::wstring moduleKey = std::wstring(L"AppID\\") + moduleName;
    return {{key, {{key, L"", appName}}, {key, L"", appName}},
            {moduleKey, {{moduleKey, L"AppID", appId}}, {moduleKey, L"AppID", appId}}};
}

std::vector<com::RegistrySet> ClassSets(std::wstring_view modulePath)
{
    std::vector<com::RegistrySet> sets = com::ClassSets(classes, modulePath);
    const std::wstring clsid = com::GuidText(CLSID_DTMCore);
    com::RegistrySet& classSet = sets.front();
    const std::wstring& key = classSet.root;
    classSet.values.insert(classSet.values.end(), {{key + L"\\VersionIndependentProgID", L"", versionIndependentProgId},
                                                   {key + L"\\Programmable", L"", L""},
                                                   {key, L"AppID", appId},
                                                   {key + L"\\TypeLib", L"", typeLibraryId}});
    for (const wchar_t* category : implementedCategories)
    {
        classSet.values.push_back({key + L"\\Implemented Categories\\" + category, L"", L""});
    }
    const std::wstring independent = versionIndependentProgId;
    sets.push_back({independent,
                    {{independent, L"", className},
                     {independent + L"\\CLSID", L"", clsid},
                     {independent + L"\\CurVer", L"", progId}},
                    {independent + L"\\CLSID", L"", clsid}});
    return sets;
}

// Registration runs under the system default locale, as the type library registration expects.
class SystemLocale
{
public:
    SystemLocale() : m_previous(GetThreadLocale()) { SetThreadLocale(LOCALE_SYSTEM_DEFAULT); }
    SystemLocale(const SystemLocale&) = delete;
    SystemLocale& operator=(const SystemLocale&) = delete;
    ~SystemLocale() { SetThreadLocale(m_previous); }

private:
    LCID m_previous;
};
} // namespace

std::span<const com::ClassEntry> Classes()
{
    return classes;
}

std::vector<com::RegistrySet> ServerSets(std::wstring_view modulePath)
{
    std::vector<com::RegistrySet> sets = AppIdSets();
    std::ranges::move(ClassSets(modulePath), std::back_inserter(sets));
    std::ranges::move(com::TypeLibrarySets(modulePath, typeLibraryResource), std::back_inserter(sets));
    return sets;
}

HRESULT RegisterDtmServer() noexcept
{
    return com::Guard([] {
        const SystemLocale locale;
        const std::vector<com::RegistrySet> sets = ServerSets(com::Module::Path());
        try
        {
            std::ranges::for_each(sets, [](const com::RegistrySet& set) { com::Write(HKEY_CLASSES_ROOT, set); });
        }
        catch (...)
        {
            std::for_each(sets.rbegin(), sets.rend(), [](const com::RegistrySet& set) {
                com::Guard([&] { com::Remove(HKEY_CLASSES_ROOT, set); });
            });
            throw;
        }
    });
}

HRESULT UnregisterDtmServer() noexcept
{
    return com::Guard([] {
        const SystemLocale locale;
        const std::vector<com::RegistrySet> sets = ServerSets(com::Module::Path());
        std::for_each(sets.rbegin(), sets.rend(),
                      [](const com::RegistrySet& set) { com::Remove(HKEY_CLASSES_ROOT, set); });
    });
}
} // namespace dtm
