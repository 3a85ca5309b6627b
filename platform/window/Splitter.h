#pragma once
// A window split into a left and a right pane by a vertical bar that the user drags. The panes
// are windows of someone else, children of the splitter; the splitter only places them. The
// notifications of the panes go on to the splitter's parent unchanged, so the window that
// reflects notifications to its controls reaches the panes' controls too.
#include "platform/window/Window.h"

#include <array>
#include <optional>

namespace window
{
class Splitter : public Window
{
public:
    enum class Pane
    {
        Left = 0,
        Right = 1
    };
    enum class SinglePane
    {
        None,
        Left,
        Right
    };
    // The bar position before the first layout: the middle of the window.
    static constexpr int Middle = -1;

    void SetPane(Pane pane, HWND window);
    HWND GetPane(Pane pane) const { return m_panes[static_cast<int>(pane)]; }
    // The left edge of the bar in client pixels; Middle puts it in the middle at the next
    // layout. Clamped so that both panes keep at least their minimum width.
    void SetPosition(int position);
    int Position() const { return m_position; }
    void SetSinglePaneMode(SinglePane mode);
    SinglePane SinglePaneMode() const { return m_single; }
    int BarWidth() const { return m_barWidth; }
    // Places the panes (and the bar) after a change.
    void UpdateLayout();

protected:
    bool ProcessMessage(Message& message) override;

private:
    RECT BarRect() const;
    int Clamp(int position) const;

    std::array<HWND, 2> m_panes{};
    int m_position = Middle;
    SinglePane m_single = SinglePane::None;
    int m_barWidth = 4;
    int m_minimum = 0;
    std::optional<int> m_grip; // where in the bar the drag holds it
};
} // namespace window
