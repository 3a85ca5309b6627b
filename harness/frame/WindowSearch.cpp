/*
 * Runs the message queue of the calling thread and looks up windows and tree items by what they
 * show. A caller can pump until a condition holds, then pick a window by class and text and read
 * its caption or tree. The searches gather handles through a shared enumeration callback and
 * filter them afterwards. Nothing is cached, so a handle goes stale once later pumping destroys
 * its window.
 */
#include "harness/frame/WindowSearch.h"

#include <algorithm>

namespace harness
{
namespace
{
// A named callback: a lambda does not convert to the 32-bit build's stdcall convention.
BOOL CALLBACK CollectWindow(HWND window, LPARAM data)
{
    // The vector travels through LPARAM and lives on the caller's stack, which works because both
    // enumerations finish calling back before they return.
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}
} // namespace

void PumpPending()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The condition is tested after a round of dispatching and before the clock, so a wait of 0 ms
// still pumps and tests once.
bool PumpUntil(const std::function<bool()>& condition, DWORD milliseconds)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;)
    {
        PumpPending();
        if (condition())
            return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= end)
            return false;
        // Wakes at new input or after 50 ms at the latest, so a condition that changes without a
        // message is still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 50)),
                                  QS_ALLINPUT);
    }
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::vector<HWND> Descendants(HWND parent)
{
    std::vector<HWND> windows;
    EnumChildWindows(parent, &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<HWND> ThreadWindows()
{
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

bool ShownWithin(HWND window, HWND parent)
{
    for (; window && window != parent; window = GetParent(window))
        if ((GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) == 0)
            return false;
    return window == parent;
}

std::vector<HWND> FindChildren(HWND parent, std::wstring_view className, const wchar_t* text, bool shownOnly)
{
    const std::wstring name(className);
    std::vector<HWND> found;
    for (const HWND window : Descendants(parent))
        if ((name.empty() || _wcsicmp(ClassOf(window).c_str(), name.c_str()) == 0) &&
            (!shownOnly || ShownWithin(window, parent)) && (!text || TextOf(window) == text))
            found.push_back(window);
    return found;
}

HWND FindChild(HWND parent, std::wstring_view className, const wchar_t* text, bool shownOnly)
{
    const std::vector<HWND> found = FindChildren(parent, className, text, shownOnly);
    return found.empty() ? nullptr : found.front();
}

// The pending stack holds the first items of sibling runs still to walk. With A (children A1, A2)
// and B, visiting A pushes B, then A1; A1 and A2 are walked first, so the order is A, A1, A2, B.
// An empty tree pushes null and yields nothing.
std::vector<HTREEITEM> TreeItems(HWND tree)
{
    std::vector<HTREEITEM> items;
    std::vector<HTREEITEM> pending{TreeView_GetRoot(tree)};
    while (!pending.empty())
    {
        HTREEITEM item = pending.back();
        pending.pop_back();
        for (; item; item = TreeView_GetNextSibling(tree, item))
        {
            items.push_back(item);
            // Expanding comes before asking for the child, because a control may add children only
            // while it expands.
            TreeView_Expand(tree, item, TVE_EXPAND);
            if (HTREEITEM child = TreeView_GetChild(tree, item))
            {
                // The rest of this level comes after the children.
                if (HTREEITEM next = TreeView_GetNextSibling(tree, item))
                    pending.push_back(next);
                pending.push_back(child);
                break;
            }
        }
    }
    return items;
}

std::wstring ItemLabel(HWND tree, HTREEITEM item)
{
    wchar_t text[128] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = 128;
    TreeView_GetItem(tree, &data);
    return text;
}
} // namespace harness
