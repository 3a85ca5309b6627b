#pragma once
// The system's multi-pane status bar, with panes named by ids. The window is a child of its
// parent and dies with it; this object only speaks to it (subclass it through a
// ContainedWindow to see its messages).
#include "platform/window/Window.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace window
{
class StatusBar
{
public:
    struct Pane
    {
        int id;
        int width; // pixels; ToRightEdge for a pane that takes the rest of the bar
    };
    static constexpr int ToRightEdge = -1;

    HWND Create(HWND parent, DWORD style, UINT id);
    HWND Handle() const noexcept { return m_window; }
    int Height() const;

    // Horizontal border, vertical border and the gap between panes (SB_GETBORDERS).
    std::array<int, 3> Borders() const;
    // Each pane starts where the previous one ends plus the gap between panes.
    bool SetPanes(std::span<const Pane> panes);
    int PaneCount() const { return static_cast<int>(m_ids.size()); }
    // The index of the pane with that id, or -1.
    int PaneIndex(int id) const;
    RECT PaneRect(int id) const;

    bool SetPaneText(int id, std::wstring_view text, UINT drawing = 0);
    std::wstring PaneText(int id) const;
    bool SetPaneTipText(int id, std::wstring_view text);
    std::wstring PaneTipText(int id) const;
    bool SetPaneIcon(int id, HICON icon); // the icon stays its owner's
    HICON PaneIcon(int id) const;

private:
    HWND m_window = nullptr;
    std::vector<int> m_ids;
};
} // namespace window
