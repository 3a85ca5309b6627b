/*
 * Lays out two child windows on either side of a bar and lets the user drag that bar. Changes of
 * position, mode or window size all end in UpdateLayout, which places the panes from the stored
 * bar position. A drag runs from the button press, which stores the grip and takes the capture,
 * through the mouse moves to the release or the loss of the capture. Messages without a case of
 * their own go to ForwardNotification.
 */
#include "platform/window/Splitter.h"

#include "platform/window/Gdi.h"

#include <algorithm>
#include <windowsx.h>

namespace window
{
void Splitter::SetPane(Pane pane, HWND window)
{
    // Only the handle is stored; the pane gets its place at the next UpdateLayout.
    m_panes[static_cast<int>(pane)] = window;
}

void Splitter::SetPosition(int position)
{
    // Middle must not pass through Clamp, which would turn its -1 into an ordinary position.
    m_position = position == Middle ? Middle : Clamp(position);
    UpdateLayout();
}

void Splitter::SetSinglePaneMode(SinglePane mode)
{
    m_single = mode;
    UpdateLayout();
}

int Splitter::Clamp(int position) const
{
    const int width = ClientRect().right;
    // The lower bound is applied last and wins in a narrow window. With a bar of 4 and a minimum
    // of 0, position 500 becomes 296 in a width of 300, but 0 in a width of 2.
    return std::max(m_minimum, std::min(position, width - m_barWidth - m_minimum));
}

RECT Splitter::BarRect() const
{
    RECT client = ClientRect();
    return {m_position, 0, m_position + m_barWidth, client.bottom};
}

void Splitter::UpdateLayout()
{
    if (!IsBound())
    {
        return;
    }
    const RECT client = ClientRect();
    // Middle is resolved once, at the first layout with a real width: 404 pixels and a bar of 4
    // give 200. From then on it is a plain position, and resizing does not centre the bar again.
    if (m_position == Middle && client.right > 0)
    {
        m_position = (client.right - m_barWidth) / 2;
    }
    const auto place = [](HWND pane, int left, int right, int height) {
        if (pane != nullptr)
        {
            // The width is held at 0 or more for a bar that lies beyond the right edge.
            SetWindowPos(pane, nullptr, left, 0, std::max(0, right - left), height, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    };
    HWND left = m_panes[0];
    HWND right = m_panes[1];
    // In a single-pane mode the other pane is neither moved nor hidden here.
    switch (m_single)
    {
    case SinglePane::Left: place(left, 0, client.right, client.bottom); break;
    case SinglePane::Right: place(right, 0, client.right, client.bottom); break;
    case SinglePane::None:
        place(left, 0, m_position, client.bottom);
        place(right, m_position + m_barWidth, client.right, client.bottom);
        break;
    }
    InvalidateRect(Handle(), nullptr, TRUE);
}

bool Splitter::ProcessMessage(Message& m)
{
    switch (m.id)
    {
    case WM_CREATE: m_barWidth = std::max(4, GetSystemMetrics(SM_CXSIZEFRAME)); return false;
    case WM_SIZE:
        // A pending Middle is left for UpdateLayout to resolve; any other position may lie outside
        // the new width.
        if (m_position != Middle)
        {
            m_position = Clamp(m_position);
        }
        UpdateLayout();
        return true;
    case WM_ERASEBKGND:
    {
        // The panes paint themselves; what is left is the bar and a pane slot without window.
        const RECT client = ClientRect();
        FillRect(reinterpret_cast<HDC>(m.wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
        // A nonzero answer tells the system that the background has been erased.
        m.result = 1;
        return true;
    }
    case WM_SETCURSOR:
    {
        POINT point{};
        GetCursorPos(&point);
        ScreenToClient(Handle(), &point);
        const RECT bar = BarRect();
        if (LOWORD(m.lParam) == HTCLIENT && m_single == SinglePane::None && PtInRect(&bar, point))
        {
            SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
            m.result = TRUE;
            return true;
        }
        return false;
    }
    case WM_LBUTTONDOWN:
    {
        const POINT point{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        const RECT bar = BarRect();
        if (m_single == SinglePane::None && PtInRect(&bar, point))
        {
            // Keeping the distance from the bar's left edge stops the bar from jumping to the
            // pointer: a press at 203 on a bar at 200 stores 3, and a move to 253 puts the bar at
            // 250.
            m_grip = point.x - m_position;
            SetCapture(Handle());
        }
        return true;
    }
    case WM_MOUSEMOVE:
        // This tests whether a grip exists, not its value; 0 is a valid grip on the bar's left
        // edge.
        if (m_grip && GetCapture() == Handle())
        {
            const int position = Clamp(GET_X_LPARAM(m.lParam) - *m_grip);
            if (position != m_position)
            {
                m_position = position;
                UpdateLayout();
                // Painting waits until the message queue is empty, so the bar would lag behind a
                // fast drag without this.
                UpdateWindow(Handle());
            }
        }
        return true;
    case WM_LBUTTONUP:
        if (m_grip)
        {
            // ReleaseCapture sends WM_CAPTURECHANGED back here; the grip is already gone by then.
            m_grip.reset();
            ReleaseCapture();
        }
        return true;
    case WM_CAPTURECHANGED: m_grip.reset(); return true;
    case WM_LBUTTONDBLCLK:
    {
        const POINT point{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        const RECT bar = BarRect();
        if (m_single == SinglePane::None && PtInRect(&bar, point))
        {
            m_position = Middle;
            UpdateLayout();
        }
        return true;
    }
    case WM_SETFOCUS:
        // The splitter passes the focus on to a visible pane: the left one, unless only the right
        // one is shown.
        if (HWND pane = m_panes[m_single == SinglePane::Right ? 1 : 0]; pane != nullptr && IsWindowVisible(pane))
        {
            SetFocus(pane);
        }
        return true;
    default: return ForwardNotification(m);
    }
}
} // namespace window
