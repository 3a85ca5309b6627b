/*
 * Keeps three things of an owner window in step: the scroll offset, the two scroll bars and the
 * position of the child windows. Bar and wheel messages enter through ProcessMessage, become steps
 * in Scroll and end in SetOffset, the one place that clamps and stores the offset. A new content
 * size or a resized owner goes through UpdateBars, which sets the bars again and then has
 * SetOffset bring the offset back into range.
 */
#include "platform/window/ScrollView.h"

#include <algorithm>
#include <cstdlib>

namespace window
{
void ScrollView::SetScrollSize(SIZE size, bool redraw)
{
    // The way back to the origin comes before the new size is stored, so child windows shifted by
    // the old offset return to their unscrolled places first.
    SetOffset({0, 0}, redraw);
    m_size = {std::max(0L, size.cx), std::max(0L, size.cy)};
    // A content 1050 pixels wide gets a line step of 10 and a page step of 105; one 40 pixels wide
    // would get a line step of 0, hence the floor of 1.
    m_line = {std::max(1L, m_size.cx / 100), std::max(1L, m_size.cy / 100)};
    m_page = {std::max(1L, m_size.cx / 10), std::max(1L, m_size.cy / 10)};
    UpdateBars();
    if (redraw)
    {
        InvalidateRect(m_owner.Handle(), nullptr, TRUE);
    }
}

POINT ScrollView::Limit() const
{
    const RECT client = m_owner.ClientRect();
    // Content of 1000 pixels in a client area of 300 can scroll by 700; content that fits gives 0,
    // which pins the offset to the origin.
    return {std::max(0L, m_size.cx - client.right), std::max(0L, m_size.cy - client.bottom)};
}

void ScrollView::SetOffset(POINT offset, bool redraw)
{
    const POINT limit = Limit();
    const POINT target{std::clamp(offset.x, 0L, limit.x), std::clamp(offset.y, 0L, limit.y)};
    // The shift is old minus new, as the picture moves against the offset: going from 50 to 80
    // gives -30, which moves the content left.
    const int dx = static_cast<int>(m_offset.x - target.x);
    const int dy = static_cast<int>(m_offset.y - target.y);
    m_offset = target;
    if (dx != 0 || dy != 0)
    {
        ScrollWindowEx(m_owner.Handle(), dx, dy, nullptr, nullptr, nullptr, nullptr,
                       SW_SCROLLCHILDREN | (redraw ? SW_INVALIDATE | SW_ERASE : 0));
    }
    SetScrollPos(m_owner.Handle(), SB_HORZ, static_cast<int>(m_offset.x), redraw);
    SetScrollPos(m_owner.Handle(), SB_VERT, static_cast<int>(m_offset.y), redraw);
}

void ScrollView::ScrollToView(const RECT& content)
{
    const RECT client = m_owner.ClientRect();
    POINT offset = m_offset;
    // The low edge is tested last so that it wins when both cannot fit. With position 0 and extent
    // 100, the range 150 to 180 gives 80; the range 150 to 400 gives 300 first and then 150.
    const auto fit = [](LONG& position, LONG low, LONG high, LONG extent) {
        if (high > position + extent)
        {
            position = high - extent;
        }
        if (low < position)
        {
            position = low;
        }
    };
    fit(offset.x, content.left, content.right, client.right);
    fit(offset.y, content.top, content.bottom, client.bottom);
    SetOffset(offset);
}

void ScrollView::UpdateBars()
{
    // Showing or hiding a bar changes the client area and sends WM_SIZE back here.
    if (m_updating || !m_owner.IsBound())
    {
        return;
    }
    m_updating = true;
    // A bar that appears in the first pass narrows the client area the other was measured against;
    // the second pass measures again with both bars in place.
    for (int pass = 0; pass < 2; ++pass)
    {
        const RECT client = m_owner.ClientRect();
        SCROLLINFO info{sizeof(info), SIF_PAGE | SIF_RANGE | SIF_POS};
        // The range is inclusive, hence the minus one. With the client size as page, the furthest
        // thumb position is content minus client, the same value as Limit.
        info.nMax = static_cast<int>(m_size.cx) - 1;
        info.nPage = static_cast<UINT>(client.right);
        info.nPos = static_cast<int>(m_offset.x);
        SetScrollInfo(m_owner.Handle(), SB_HORZ, &info, TRUE);
        info.nMax = static_cast<int>(m_size.cy) - 1;
        info.nPage = static_cast<UINT>(client.bottom);
        info.nPos = static_cast<int>(m_offset.y);
        SetScrollInfo(m_owner.Handle(), SB_VERT, &info, TRUE);
    }
    m_updating = false;
    // The range may have shrunk under the current offset; setting it again clamps it and moves the
    // children along.
    SetOffset(m_offset);
}

void ScrollView::Scroll(int bar, int code)
{
    const bool horizontal = bar == SB_HORZ;
    const LONG line = horizontal ? m_line.cx : m_line.cy;
    const LONG page = horizontal ? m_page.cx : m_page.cy;
    const LONG limit = horizontal ? Limit().x : Limit().y;
    LONG position = horizontal ? m_offset.x : m_offset.y;
    switch (code)
    {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = limit; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
    {
        // The position in the message has only 16 bits; SIF_TRACKPOS gives all 32 while the thumb
        // is dragged.
        SCROLLINFO info{sizeof(info), SIF_TRACKPOS};
        GetScrollInfo(m_owner.Handle(), bar, &info);
        position = info.nTrackPos;
        break;
    }
    default: return;
    }
    SetOffset(horizontal ? POINT{position, m_offset.y} : POINT{m_offset.x, position});
}

bool ScrollView::ProcessMessage(Message& m)
{
    switch (m.id)
    {
    case WM_HSCROLL:
    case WM_VSCROLL:
        // A scroll bar control of the content reports here too; that one is its own business.
        if (m.lParam != 0)
        {
            return false;
        }
        Scroll(m.id == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(m.wParam));
        m.result = 0;
        return true;
    case WM_MOUSEWHEEL:
    {
        // Wheels may report less than a full notch at a time, so the rest is kept: three turns of
        // 40 add up to one WHEEL_DELTA of 120.
        m_wheel += GET_WHEEL_DELTA_WPARAM(m.wParam);
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        while (std::abs(m_wheel) >= WHEEL_DELTA)
        {
            // These codes serve the horizontal bar too, since SB_LINELEFT and SB_LINERIGHT have
            // the same values.
            const int code = m_wheel > 0 ? SB_LINEUP : SB_LINEDOWN;
            m_wheel += m_wheel > 0 ? -WHEEL_DELTA : WHEEL_DELTA;
            const int bar = m_size.cy > m_owner.ClientRect().bottom ? SB_VERT : SB_HORZ;
            for (UINT i = 0; i < std::max(1U, lines); ++i)
            {
                Scroll(bar, code);
            }
        }
        m.result = 0;
        return true;
    }
    // False lets the owner do its own layout for the new size as well.
    case WM_SIZE: UpdateBars(); return false;
    default: return false;
    }
}
} // namespace window
