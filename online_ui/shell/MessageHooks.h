#pragma once
// The two message hooks of the user-interface thread (WH_GETMESSAGE hooks of the thread that
// installs them):
// - tab navigation: Tab and Shift+Tab move the keyboard focus between the panes of a control
//   (up to six per owner) when it stands on a pane's last or first tab item; inside a pane the
//   pane's dialog handling moves it. The parent of the newly focused window gets
//   ScrollIntoViewMessage so that a view scrolls it into sight.
// - tooltip relay: mouse messages over descendants of a registered owner window are relayed to
//   its tooltip control (TTM_RELAYEVENT).
// Registries and hooks belong to the user-interface thread; there is no lock.
#include "platform/window/Win32.h"

#include <array>

// wParam: the window that got the focus.
constexpr UINT ScrollIntoViewMessage = 0xA710;

namespace TabPane
{
constexpr int Navigation = 0;
constexpr int ApplicationView = 1;
constexpr int ActionArea = 2;
constexpr int IdentificationArea = 4;
constexpr int Count = 6;
} // namespace TabPane

// False for an index above 5 or when the hook cannot be installed.
bool RegisterTabNavigationPane(const void* owner, int pane, HWND window);
// Clears the slot; an owner without an existing window is dropped, and the hook with the last.
void UnregisterTabNavigationPane(const void* owner, int pane);
bool IsTabNavigationHookInstalled();

// One registration of panes, named by its own address. The control owns one; the controller
// borrows it for the application-view pane.
class CTabNavigation
{
public:
    CTabNavigation() = default;
    CTabNavigation(const CTabNavigation&) = delete;
    CTabNavigation& operator=(const CTabNavigation&) = delete;
    ~CTabNavigation();
    bool Register(int pane, HWND window) { return RegisterTabNavigationPane(this, pane, window); }
    void Unregister(int pane) { UnregisterTabNavigationPane(this, pane); }
};

// The relay hook exists while its count of users is above 0.
void InstallTooltipRelayHook();
void ReleaseTooltipRelayHook();
bool IsTooltipRelayHookInstalled();
// Mouse messages over descendants of the owner (not over the owner itself) go to the tooltip
// control. False when the tooltip is registered already.
bool RegisterRelayTooltip(HWND owner, HWND tooltip);
// False when it was not registered.
bool UnregisterRelayTooltip(HWND tooltip);
