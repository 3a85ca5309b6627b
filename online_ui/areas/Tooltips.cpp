/*
 * Creates tooltip controls and registers whole windows as their tools. Setting and removing both
 * build the same tool description through ToolOf, so that the control recognises the tool again.
 */
#include "online_ui/areas/Tooltips.h"

#include "online_ui/shell/ShellText.h"

#include <cwchar>
#include <string>

namespace
{
// Parent and window handle together identify the tool. TTF_SUBCLASS is not set, so the control
// does not catch mouse messages itself; they have to be relayed to it.
TTTOOLINFOW ToolOf(HWND window)
{
    TTTOOLINFOW tool{};
    // The shorter structure size is also accepted by older common controls, which refuse the full
    // one.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = GetParent(window);
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    return tool;
}
} // namespace

unsigned BrowserMajorVersion()
{
    const std::wstring version =
        ReadRegistryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Internet Explorer", L"Version");
    // "9.11.0" gives "9", and a text without a dot is taken whole.
    const std::wstring major = version.substr(0, version.find(L'.'));
    if (major.empty())
        return 0;
    wchar_t* end = nullptr;
    const unsigned long value = std::wcstoul(major.c_str(), &end, 10);
    // The whole part has to be a number: "9x" gives 0, not 9.
    return end != nullptr && *end == L'\0' ? static_cast<unsigned>(value) : 0;
}

HWND CreateTooltipControl(HWND parent)
{
    const DWORD style = WS_POPUP | TTS_ALWAYSTIP | (BrowserMajorVersion() >= 5 ? TTS_BALLOON : 0);
    HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, nullptr, nullptr);
    if (tooltip != nullptr)
        SendMessageW(tooltip, TTM_ACTIVATE, TRUE, 0);
    return tooltip;
}

void SetWindowTool(HWND tooltip, HWND window, std::wstring_view text)
{
    if (tooltip == nullptr || !IsWindow(window))
        return;
    TTTOOLINFOW tool = ToolOf(window);
    // The old tool goes first, as adding alone would register the window a second time. When there
    // is none, the delete has no effect.
    SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // A view need not end with a zero and cannot be written to, while the structure wants a
    // writable, terminated text.
    std::wstring copy(text);
    tool.lpszText = copy.data();
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 300);
}

void RemoveWindowTool(HWND tooltip, HWND window)
{
    if (tooltip == nullptr || !IsWindow(window))
        return;
    SetWindowTool(tooltip, window, L"");
    TTTOOLINFOW tool = ToolOf(window);
    SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}
