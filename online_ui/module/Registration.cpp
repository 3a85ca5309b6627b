#include "online_ui/module/Registration.h"

#include "online_ui/module/UICtrl.h"
#include "online_ui/resources/OnlineUIArtIds.h"

#include "platform/com/Guard.h"
#include "platform/com/Module.h"

#include <algorithm>
#include <iterator>

namespace onlineui
{
namespace
{
constexpr wchar_t className[] = L"QuolanOnlineUI.UICtrl Class";
constexpr wchar_t progId[] = L"QuolanOnlineUI.UICtrl.1";
constexpr wchar_t appId[] = L"{5d50b2f3-1f8d-469b-aa1d-feb05aefd902}";
constexpr wchar_t appName[] = L"QuolanOnlineUI";
constexpr wchar_t moduleName[] = L"QuolanOnlineUI.DLL";
constexpr wchar_t typeLibraryId[] = L"{39f0a74a-e041-44ba-ad53-c00dc936bc7b}";
constexpr UINT typeLibraryResource = 1;

constexpr com::ClassEntry classes[] = {{&CLSID_UICtrl, &com::CreateInstance<CUICtrl>, className, L"Apartment", progId}};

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
    const std::wstring clsid = com::GuidText(CLSID_UICtrl);
    com::RegistrySet& classSet = sets.front();
    const std::wstring& key = classSet.root;
    classSet.values.insert(
        classSet.values.end(),
        {{key + L"\\VersionIndependentProgID", L"", OnlineUIProgId},
         {key + L"\\Programmable", L"", L""},
         {key + L"\\Control", L"", L""},
         {key, L"AppID", appId},
         {key + L"\\ToolboxBitmap32", L"", std::wstring(modulePath) + L", " + std::to_wstring(IDB_ONLINE_UI_TOOLBOX)},
         {key + L"\\MiscStatus", L"", L"0"},
         {key + L"\\MiscStatus\\1", L"", std::to_wstring(CUICtrl::MiscStatus)},
         {key + L"\\TypeLib", L"", typeLibraryId},
         {key + L"\\Version", L"", L"1.0"}});
    const std::wstring independent = OnlineUIProgId;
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

HRESULT RegisterServer() noexcept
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

HRESULT UnregisterServer() noexcept
{
    return com::Guard([] {
        const SystemLocale locale;
        const std::vector<com::RegistrySet> sets = ServerSets(com::Module::Path());
        std::for_each(sets.rbegin(), sets.rend(),
                      [](const com::RegistrySet& set) { com::Remove(HKEY_CLASSES_ROOT, set); });
    });
}
} // namespace onlineui
