#pragma once
// Scrolling of a window whose content is larger than its client area, in both directions. The
// owning window hands its messages to ProcessMessage first; scrolling moves the child windows
// with the content. Sizes and offsets are in pixels of the content.
#include "platform/window/Window.h"

namespace window
{
class ScrollView
{
public:
    explicit ScrollView(Window& owner) : m_owner(owner) {}

    // Back to the top-left corner, then the new size. One line step is a hundredth and one page
    // step a tenth of each dimension, at least one pixel each.
    void SetScrollSize(SIZE size, bool redraw = true);
    SIZE ScrollSize() const { return m_size; }
    SIZE LineStep() const { return m_line; }
    SIZE PageStep() const { return m_page; }
    POINT Offset() const { return m_offset; }
    // Clamped to the range: 0 to content size minus client size, in each direction.
    void SetOffset(POINT offset, bool redraw = true);
    // Scrolls as little as needed to bring the content rectangle into sight (its top-left
    // corner when it is larger than the client area).
    void ScrollToView(const RECT& content);

    // Scroll bars, mouse wheel and size changes of the owner; true when handled.
    bool ProcessMessage(Message& message);

private:
    void UpdateBars();
    POINT Limit() const;
    void Scroll(int bar, int code);

    Window& m_owner;
    SIZE m_size{};
    SIZE m_line{1, 1};
    SIZE m_page{1, 1};
    POINT m_offset{};
    bool m_updating = false;
    int m_wheel = 0;
};
} // namespace window
