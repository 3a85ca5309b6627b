#pragma once
// Every value under a few registry keys, to compare the registry before and after.
#include "platform/com/Owners.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace testing_support
{
struct RegistryData
{
    DWORD type = 0;
    std::vector<BYTE> bytes;
    bool operator==(const RegistryData&) const = default;
};

// Key path (as given, then "\sub") -> value name -> data. A key that does not exist is absent;
// an existing key without values is present with an empty map.
using RegistrySnapshot = std::map<std::wstring, std::map<std::wstring, RegistryData>>;

inline void AddToSnapshot(HKEY root, const std::wstring& path, RegistrySnapshot& snapshot)
{
    com::RegKey key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
    {
        return;
    }
    auto& values = snapshot[path];
    for (DWORD index = 0;; ++index)
    {
        wchar_t name[256];
        DWORD nameLength = 256;
        DWORD type = 0;
        BYTE data[2048];
        DWORD size = sizeof(data);
        if (RegEnumValueW(key.Get(), index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
        {
            break;
        }
        values[std::wstring(name, nameLength)] = {type, std::vector<BYTE>(data, data + size)};
    }
    for (DWORD index = 0;; ++index)
    {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key.Get(), index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        {
            break;
        }
        AddToSnapshot(root, path + L"\\" + std::wstring(name, nameLength), snapshot);
    }
}

inline RegistrySnapshot TakeSnapshot(HKEY root, const std::vector<std::wstring>& paths)
{
    RegistrySnapshot snapshot;
    for (const std::wstring& path : paths)
    {
        AddToSnapshot(root, path, snapshot);
    }
    return snapshot;
}

inline std::wstring ReadString(HKEY root, const std::wstring& path, const wchar_t* name = nullptr)
{
    wchar_t text[1024] = L"";
    DWORD size = sizeof(text);
    if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    {
        return L"<absent>";
    }
    return text;
}

inline void DeleteTree(HKEY root, const std::wstring& path)
{
    RegDeleteTreeW(root, path.c_str());
    RegDeleteKeyW(root, path.c_str());
}
} // namespace testing_support
