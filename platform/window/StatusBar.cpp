/*
 * Wraps the messages of the system status bar so that callers name panes by id instead of index.
 * SetPanes turns widths into the edges the control expects and remembers the ids in the same
 * order; the other pane methods look the index up in that list before they send anything. An
 * unknown id gives false, null or an empty result, and Create clears the list for the new window.
 */
#include "platform/window/StatusBar.h"

#include <cwchar>

namespace window
{
HWND StatusBar::Create(HWND parent, DWORD style, UINT id)
{
    // The zero position and size do not matter, as the control places and sizes itself along its
    // parent's edge.
    m_window = CreateWindowExW(0, STATUSCLASSNAMEW, L"", style, 0, 0, 0, 0, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    m_ids.clear();
    return m_window;
}

int StatusBar::Height() const
{
    RECT rect{};
    GetWindowRect(m_window, &rect);
    return rect.bottom - rect.top;
}

std::array<int, 3> StatusBar::Borders() const
{
    std::array<int, 3> borders{};
    SendMessageW(m_window, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders.data()));
    return borders;
}

bool StatusBar::SetPanes(std::span<const Pane> panes)
{
    const int gap = Borders()[2];
    std::vector<int> edges;
    std::vector<int> ids;
    int edge = 0;
    for (const Pane& pane : panes)
    {
        // SB_SETPARTS takes right edges, not widths. Widths 100 and 50 with a gap of 2 give the
        // edges 100 and 152; -1 means up to the right border.
        edge = pane.width == ToRightEdge ? -1 : (edges.empty() ? 0 : edge + gap) + pane.width;
        edges.push_back(edge);
        ids.push_back(pane.id);
        // Panes listed after this one get no id either, so PaneCount can be lower than the number
        // passed in.
        if (edge == -1)
        {
            break; // nothing can follow a pane that reaches the right edge
        }
    }
    if (!SendMessageW(m_window, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data())))
    {
        return false;
    }
    // The ids change only once the control has accepted the parts, so after a failure they still
    // match the old panes.
    m_ids = std::move(ids);
    return true;
}

int StatusBar::PaneIndex(int id) const
{
    for (size_t i = 0; i < m_ids.size(); ++i)
    {
        // With duplicate ids the first pane is the one found.
        if (m_ids[i] == id)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

RECT StatusBar::PaneRect(int id) const
{
    RECT rect{};
    if (const int index = PaneIndex(id); index >= 0)
    {
        SendMessageW(m_window, SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    }
    return rect;
}

bool StatusBar::SetPaneText(int id, std::wstring_view text, UINT drawing)
{
    const int index = PaneIndex(id);
    // The view need not end in a null character, which the control relies on, hence the copy.
    const std::wstring value(text);
    // Index and drawing type share one argument: pane 2 with SBT_NOBORDERS (0x0100) is sent as
    // 0x0102.
    return index >= 0 && SendMessageW(m_window, SB_SETTEXTW, static_cast<WPARAM>(index) | drawing,
                                      reinterpret_cast<LPARAM>(value.c_str())) != FALSE;
}

std::wstring StatusBar::PaneText(int id) const
{
    const int index = PaneIndex(id);
    if (index < 0)
    {
        return {};
    }
    // The low word is the length; the high word holds the drawing type and must be cut off.
    const auto length = LOWORD(SendMessageW(m_window, SB_GETTEXTLENGTHW, static_cast<WPARAM>(index), 0));
    // The control also writes a terminating null, so the buffer has one character more until the
    // resize below.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(m_window, SB_GETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return text;
}

bool StatusBar::SetPaneTipText(int id, std::wstring_view text)
{
    const int index = PaneIndex(id);
    const std::wstring value(text);
    if (index < 0)
    {
        return false;
    }
    // This message reports no success, so true only means that the id is known.
    SendMessageW(m_window, SB_SETTIPTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(value.c_str()));
    return true;
}

std::wstring StatusBar::PaneTipText(int id) const
{
    const int index = PaneIndex(id);
    if (index < 0)
    {
        return {};
    }
    // The tip has no length message; 512 characters is more than a tooltip shows.
    std::wstring text(512, L'\0');
    // The low word is the pane index, the high word the buffer size in characters.
    SendMessageW(m_window, SB_GETTIPTEXTW, MAKEWPARAM(index, text.size()), reinterpret_cast<LPARAM>(text.data()));
    // Cuts the text at its terminator, without reading past the buffer if there is none.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

bool StatusBar::SetPaneIcon(int id, HICON icon)
{
    const int index = PaneIndex(id);
    return index >= 0 &&
           SendMessageW(m_window, SB_SETICON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(icon)) != FALSE;
}

HICON StatusBar::PaneIcon(int id) const
{
    const int index = PaneIndex(id);
    return index < 0 ? nullptr
                     : reinterpret_cast<HICON>(SendMessageW(m_window, SB_GETICON, static_cast<WPARAM>(index), 0));
}
} // namespace window
