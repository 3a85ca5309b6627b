#pragma once
// The DTM server's file, as its registered class names it, and its answer to DllCanUnloadNow.
#include "harness/frame/WindowSearch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

inline constexpr wchar_t dtmClassKey[] = L"CLSID\\{3286F37E-DACA-4F6B-8450-4BD7878F6943}";

inline std::wstring DtmServerPath()
{
    wchar_t path[MAX_PATH]{};
    LONG size = sizeof(path);
    const std::wstring key = std::wstring(dtmClassKey) + L"\\InprocServer32";
    EXPECT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), path, &size), ERROR_SUCCESS);
    return path;
}

// Asks a loaded module whether it can unload; with a deadline, asks again while pumping until it
// can or the deadline passes.
inline bool ModuleCanUnload(HMODULE module, DWORD deadline = 0)
{
    const auto canUnloadNow = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    EXPECT_NE(canUnloadNow, nullptr);
    const auto can = [&] { return canUnloadNow != nullptr && canUnloadNow() == S_OK; };
    return can() || (deadline > 0 && harness::PumpUntil(can, deadline));
}

// Loads the server once more beside the frame's load and asks whether it can unload, as above.
inline bool DtmServerCanUnload(DWORD deadline = 0)
{
    HMODULE server = LoadLibraryW(DtmServerPath().c_str());
    EXPECT_NE(server, nullptr);
    if (server == nullptr)
        return false;
    const bool answer = ModuleCanUnload(server, deadline);
    FreeLibrary(server);
    return answer;
}
