#include "online_ui/shell/IconStore.h"

#include "platform/com/Module.h"

#include <map>
#include <string>

namespace
{
constexpr wchar_t LibraryName[] = L"PaxtelResources.dll";
constexpr int IconSize = 16;

struct IconStore
{
    std::map<int, HICON> icons;
    int users = 0;
    HMODULE library = nullptr;
};

IconStore& Store()
{
    static IconStore store;
    return store;
}

void DestroyIcons()
{
    IconStore& store = Store();
    for (const auto& [id, icon] : store.icons)
    {
        if (icon != nullptr)
        {
            DestroyIcon(icon);
        }
    }
    store.icons.clear();
}
} // namespace

bool LoadResourceLibrary()
{
    IconStore& store = Store();
    if (store.library != nullptr)
    {
        return false;
    }
    // As a data file both times: a library found along the search path must not run code here.
    constexpr DWORD flags = LOAD_LIBRARY_AS_DATAFILE;
    const std::wstring beside = com::Module::Folder() + L"\\" + LibraryName;
    store.library = LoadLibraryExW(beside.c_str(), nullptr, flags);
    if (store.library == nullptr)
    {
        store.library = LoadLibraryExW(LibraryName, nullptr, flags);
    }
    return store.library != nullptr;
}

void LoadGlobalIcons()
{
    IconStore& store = Store();
    if (store.users++ > 0 || !LoadResourceLibrary())
    {
        return;
    }
    for (int id = 1; id <= GlobalIcon::LastLibraryIcon; ++id)
    {
        store.icons[id] = static_cast<HICON>(
            LoadImageW(store.library, MAKEINTRESOURCEW(id), IMAGE_ICON, IconSize, IconSize, LR_DEFAULTCOLOR));
    }
}

void ReleaseGlobalIcons()
{
    IconStore& store = Store();
    if (store.users > 0 && --store.users > 0)
    {
        return;
    }
    DestroyIcons();
    if (store.library != nullptr)
    {
        FreeLibrary(store.library);
        store.library = nullptr;
    }
}

HICON GetGlobalIcon(int id)
{
    const auto& icons = Store().icons;
    const auto found = icons.find(id);
    return found != icons.end() ? found->second : nullptr;
}

int AddGlobalIcon(HICON icon, int id)
{
    auto& icons = Store().icons;
    if (id == 0)
    {
        id = icons.empty() ? 1 : icons.rbegin()->first + 1;
    }
    if (!icons.emplace(id, icon).second)
    {
        return 0;
    }
    return id;
}

int AddGlobalIconFromFile(std::wstring_view path, int id)
{
    const auto icon = static_cast<HICON>(
        LoadImageW(nullptr, std::wstring(path).c_str(), IMAGE_ICON, IconSize, IconSize, LR_LOADFROMFILE));
    if (icon == nullptr)
    {
        return -1;
    }
    const int stored = AddGlobalIcon(icon, id);
    if (stored == 0)
    {
        DestroyIcon(icon); // the store refused it and nobody else holds it
    }
    return stored;
}
