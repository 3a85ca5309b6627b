// Stands in for hhctrl.ocx in the system tests: records each HtmlHelpW call and answers with the
// owner window, a window that exists, as a help viewer's window would. Loaded by full path before
// the DTM first asks for help, it is the module that the DTM's LoadLibrary("hhctrl.ocx") finds.
#include "RecordingHtmlHelp.h"

#include <vector>

namespace
{
std::vector<RecordedHelpCall> calls;
}

extern "C" HWND WINAPI HtmlHelpW(HWND owner, LPCWSTR file, UINT command, DWORD_PTR data)
{
    calls.push_back({owner, file != nullptr ? file : L"", command, data});
    return owner;
}

extern "C" const RecordedHelpCall* RecordedHelpCalls(std::size_t* count)
{
    *count = calls.size();
    return calls.data();
}
