#include "online_ui/module/Registration.h"

#include "online_ui/module/UICtrl.h"
#include "online_ui/resources/OnlineUIArtIds.h"

namespace onlineui
{
namespace
{
constexpr com::ClassEntry classes[] = {{&CLSID_UICtrl, &com::CreateInstance<CUICtrl>, L"QuolanOnlineUI.UICtrl Class",
                                        L"Apartment", L"QuolanOnlineUI.UICtrl.1"}};

constexpr com::ServerModule server{&classes[0],
                                   OnlineUIProgId,
                                   L"{5d50b2f3-1f8d-469b-aa1d-feb05aefd902}",
                                   L"QuolanOnlineUI",
                                   L"QuolanOnlineUI.DLL",
                                   L"{39f0a74a-e041-44ba-ad53-c00dc936bc7b}",
                                   1};
} // namespace

std::span<const com::ClassEntry> Classes()
{
    return classes;
}

std::vector<com::RegistrySet> ServerSets(std::wstring_view modulePath)
{
    // The keys by which containers offer it as a control.
    const com::RegistryValue control[] = {
        {L"Control", L"", L""},
        {L"ToolboxBitmap32", L"", std::wstring(modulePath) + L", " + std::to_wstring(IDB_ONLINE_UI_TOOLBOX)},
        {L"MiscStatus", L"", L"0"},
        {L"MiscStatus\\1", L"", std::to_wstring(CUICtrl::MiscStatus)},
        {L"Version", L"", L"1.0"}};
    return com::ServerSets(server, modulePath, control);
}

HRESULT RegisterServer() noexcept
{
    return com::RegisterModule(&ServerSets);
}

HRESULT UnregisterServer() noexcept
{
    return com::UnregisterModule(&ServerSets);
}
} // namespace onlineui
