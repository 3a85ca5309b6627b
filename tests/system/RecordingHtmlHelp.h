#pragma once
// The recording stand-in for hhctrl.ocx of the system tests (RecordingHtmlHelp.cpp), and how a
// test puts it in place. The test and the module are built by one compiler with one standard
// library, so the record may cross between them.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

struct RecordedHelpCall
{
    HWND owner;
    std::wstring file;
    UINT command;
    DWORD_PTR data;
};

// Exported by the module: the calls so far, oldest first.
using RecordedHelpCallsFunction = const RecordedHelpCall* (*)(std::size_t* count);

// Loads the module from its path (the tests' QUOLAN_RECORDING_HELP), so that the DTM's later
// LoadLibrary("hhctrl.ocx") finds it loaded; it must come before the DTM's first help request in
// the process. Null when it cannot be loaded.
inline RecordedHelpCallsFunction LoadRecordingHtmlHelp(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'/', L'\\');
    const HMODULE module = LoadLibraryW(path.c_str());
    return module ? reinterpret_cast<RecordedHelpCallsFunction>(GetProcAddress(module, "RecordedHelpCalls")) : nullptr;
}

inline std::vector<RecordedHelpCall> RecordedHelpCalls(RecordedHelpCallsFunction recorded)
{
    std::size_t count = 0;
    const RecordedHelpCall* first = recorded(&count);
    return {first, first + count};
}

// The help file that the DTM installed beside its DLL in this process.
inline std::wstring InstalledHelpFile()
{
    wchar_t dll[MAX_PATH] = {};
    GetModuleFileNameW(GetModuleHandleW(L"Quolan_HART_DTM.dll"), dll, MAX_PATH);
    const std::wstring path(dll);
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"Help\\Quolan_HART_DTM.chm";
}
