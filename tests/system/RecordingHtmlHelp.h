#pragma once
// What the recording hhctrl.ocx of the system tests remembers of each HtmlHelpW call. The test
// and the module are built by one compiler with one standard library, so the record may cross.
#include <windows.h>

#include <cstddef>
#include <string>

struct RecordedHelpCall
{
    HWND owner;
    std::wstring file;
    UINT command;
    DWORD_PTR data;
};

// Exported by the module: the calls so far, oldest first.
using RecordedHelpCallsFunction = const RecordedHelpCall* (*)(std::size_t* count);
