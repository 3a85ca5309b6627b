#include "online_ui/shell/MessageHooks.h"

#include <map>
#include <vector>

namespace
{
using Panes = std::array<HWND, TabPane::Count>;

struct TabNavigationRegistry
{
    std::map<const void*, Panes> owners;
    HHOOK hook = nullptr;
};

struct TooltipRelayRegistry
{
    std::vector<std::pair<HWND, HWND>> tooltips; // tooltip, owner; in registration order
    HHOOK hook = nullptr;
    int users = 0;
};

TabNavigationRegistry& TabRegistry()
{
    static TabNavigationRegistry registry;
    return registry;
}

TooltipRelayRegistry& RelayRegistry()
{
    static TooltipRelayRegistry registry;
    return registry;
}

bool Exists(HWND window)
{
    return window != nullptr && IsWindow(window);
}

HWND FirstTabItem(HWND pane)
{
    return GetNextDlgTabItem(pane, nullptr, FALSE);
}

HWND LastTabItem(HWND pane)
{
    HWND first = FirstTabItem(pane);
    if (first == nullptr)
    {
        return nullptr;
    }
    HWND last = GetNextDlgTabItem(pane, first, TRUE);
    return last != nullptr ? last : first;
}

bool CanTakeFocus(HWND item)
{
    return item != nullptr && IsWindowVisible(item) && IsWindowEnabled(item) &&
           (GetWindowLongW(item, GWL_STYLE) & WS_TABSTOP) != 0;
}

bool CanPaneTakeFocus(HWND pane)
{
    return Exists(pane) && IsWindowVisible(pane) &&
           (CanTakeFocus(FirstTabItem(pane)) || CanTakeFocus(LastTabItem(pane)));
}

int FindFocusPane(const Panes& panes, int current, int step)
{
    for (int offset = 1; offset < TabPane::Count; ++offset)
    {
        const int index = ((current + step * offset) % TabPane::Count + TabPane::Count) % TabPane::Count;
        if (CanPaneTakeFocus(panes[index]))
        {
            return index;
        }
    }
    return current;
}

void NotifyFocusMoved()
{
    HWND focus = GetFocus();
    if (focus == nullptr)
    {
        return;
    }
    if (HWND parent = GetParent(focus))
    {
        SendMessageW(parent, ScrollIntoViewMessage, reinterpret_cast<WPARAM>(focus), 0);
    }
}

void Swallow(MSG& message)
{
    message.hwnd = nullptr;
    message.message = 0;
    message.wParam = 0;
    message.lParam = 0;
}

void FocusPane(HWND pane, HWND item)
{
    SetFocus(pane);
    if (item != nullptr)
    {
        SetFocus(item);
    }
}

// True when the message was used (and swallowed).
bool NavigateTab(MSG& message)
{
    // A copy: focusing may change the registry through the windows' handlers.
    const auto owners = TabRegistry().owners;
    for (const auto& [owner, panes] : owners)
    {
        for (int index = 0; index < TabPane::Count; ++index)
        {
            HWND pane = panes[index];
            if (!Exists(pane) || (pane != message.hwnd && !IsChild(pane, message.hwnd)))
            {
                continue;
            }
            if (message.message != WM_KEYDOWN || message.wParam != VK_TAB)
            {
                return false;
            }
            const bool control = GetKeyState(VK_CONTROL) < 0;
            const bool shift = GetKeyState(VK_SHIFT) < 0;
            if (!control && !shift && message.hwnd == LastTabItem(pane))
            {
                HWND next = panes[FindFocusPane(panes, index, +1)];
                FocusPane(next, FirstTabItem(next));
            }
            else if (!control && shift && message.hwnd == FirstTabItem(pane))
            {
                HWND previous = panes[FindFocusPane(panes, index, -1)];
                FocusPane(previous, LastTabItem(previous));
            }
            else
            {
                MSG copy = message;
                if (!IsDialogMessageW(pane, &copy))
                {
                    return false;
                }
            }
            Swallow(message);
            NotifyFocusMoved();
            return true;
        }
    }
    return false;
}

LRESULT CALLBACK TabNavigationHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CallNextHookEx(nullptr, code, wParam, lParam);
    try
    {
        auto* message = reinterpret_cast<MSG*>(lParam);
        if (code >= 0 && wParam == PM_REMOVE && message != nullptr && message->message >= WM_KEYFIRST &&
            message->message <= WM_KEYLAST)
        {
            NavigateTab(*message);
        }
    }
    catch (...)
    {
        // nothing may leave a hook procedure; the message goes on undisturbed
    }
    return result;
}

LRESULT CALLBACK TooltipRelayHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    try
    {
        auto* message = reinterpret_cast<MSG*>(lParam);
        if (code >= 0 && wParam == PM_REMOVE && message != nullptr && message->message >= WM_MOUSEFIRST &&
            message->message <= 0x20D)
        {
            for (const auto& [tooltip, owner] : RelayRegistry().tooltips)
            {
                if (Exists(owner) && message->hwnd != owner && IsChild(owner, message->hwnd))
                {
                    SendMessageW(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message));
                    break;
                }
            }
        }
    }
    catch (...)
    {
        // nothing may leave a hook procedure
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
} // namespace

bool RegisterTabNavigationPane(const void* owner, int pane, HWND window)
{
    if (pane < 0 || pane >= TabPane::Count)
    {
        return false;
    }
    TabNavigationRegistry& registry = TabRegistry();
    if (registry.hook == nullptr)
    {
        registry.hook = SetWindowsHookExW(WH_GETMESSAGE, TabNavigationHookProc, nullptr, GetCurrentThreadId());
        if (registry.hook == nullptr)
        {
            return false;
        }
    }
    registry.owners[owner][pane] = window;
    return true;
}

void UnregisterTabNavigationPane(const void* owner, int pane)
{
    TabNavigationRegistry& registry = TabRegistry();
    const auto found = registry.owners.find(owner);
    if (pane < 0 || pane >= TabPane::Count || found == registry.owners.end())
    {
        return;
    }
    Panes& panes = found->second;
    panes[pane] = nullptr;
    bool anyLeft = false;
    for (HWND window : panes)
    {
        anyLeft = anyLeft || Exists(window);
    }
    if (!anyLeft)
    {
        registry.owners.erase(found);
    }
    if (registry.owners.empty() && registry.hook != nullptr)
    {
        UnhookWindowsHookEx(registry.hook);
        registry.hook = nullptr;
    }
}

bool IsTabNavigationHookInstalled()
{
    return TabRegistry().hook != nullptr;
}

CTabNavigation::~CTabNavigation()
{
    for (int pane = 0; pane < TabPane::Count; ++pane)
    {
        UnregisterTabNavigationPane(this, pane);
    }
}

void InstallTooltipRelayHook()
{
    TooltipRelayRegistry& registry = RelayRegistry();
    if (registry.hook == nullptr)
    {
        registry.hook = SetWindowsHookExW(WH_GETMESSAGE, TooltipRelayHookProc, nullptr, GetCurrentThreadId());
    }
    if (registry.hook != nullptr)
    {
        ++registry.users;
    }
}

void ReleaseTooltipRelayHook()
{
    TooltipRelayRegistry& registry = RelayRegistry();
    if (registry.users > 0 && --registry.users > 0)
    {
        return;
    }
    if (registry.hook != nullptr)
    {
        UnhookWindowsHookEx(registry.hook);
        registry.hook = nullptr;
    }
    registry.tooltips.clear();
}

bool IsTooltipRelayHookInstalled()
{
    return RelayRegistry().hook != nullptr;
}

bool RegisterRelayTooltip(HWND owner, HWND tooltip)
{
    auto& tooltips = RelayRegistry().tooltips;
    for (const auto& entry : tooltips)
    {
        if (entry.first == tooltip)
        {
            return false;
        }
    }
    tooltips.emplace_back(tooltip, owner);
    return true;
}

bool UnregisterRelayTooltip(HWND tooltip)
{
    auto& tooltips = RelayRegistry().tooltips;
    for (auto entry = tooltips.begin(); entry != tooltips.end(); ++entry)
    {
        if (entry->first == tooltip)
        {
            tooltips.erase(entry);
            return true;
        }
    }
    return false;
}
