/*
 * Checks the layout and scrolling of the splitter, the scroll view and the status bar on real
 * windows. Each test puts its widget into a host declared before it, so the parent exists first
 * and, as C++ destroys in reverse order, goes last. Mouse and scroll bar input is sent as window
 * messages; the outcome is read from the widget's getters and, where children move, from their
 * actual rectangles in the parent's client coordinates.
 */
#include "TestWindows.h"

#include "platform/window/ScrollView.h"
#include "platform/window/Splitter.h"
#include "platform/window/StatusBar.h"

#include <vector>

using namespace window;
using window_test::CreateChild;
using window_test::Host;
using window_test::RectIn;

namespace
{
// A splitter 400 wide and 200 high with a real window in each pane. The children start at 10 by
// 10, so any other size a test finds comes from the splitter's layout.
struct SplitterFixture
{
    Host host;
    Splitter splitter;
    HWND left = nullptr;
    HWND right = nullptr;

    SplitterFixture()
    {
        splitter.Create(host.Handle(), RECT{0, 0, 400, 200}, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
        left = CreateChild(L"BUTTON", splitter.Handle(), RECT{0, 0, 10, 10}, BS_PUSHBUTTON, 11, L"Left");
        right = CreateChild(L"STATIC", splitter.Handle(), RECT{0, 0, 10, 10}, 0, 12, L"Right");
        splitter.SetPane(Splitter::Pane::Left, left);
        splitter.SetPane(Splitter::Pane::Right, right);
        splitter.UpdateLayout();
    }
    // Coordinates are client pixels of the splitter. MAKELPARAM keeps 16 bits of each, so a toX of
    // -50 travels as 65486 and is -50 again only if the receiver reads the word as signed; read as
    // unsigned it would end at the right edge instead of 0.
    void Drag(int fromX, int toX)
    {
        splitter.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fromX, 50));
        splitter.Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(toX, 60));
        splitter.Send(WM_LBUTTONUP, 0, MAKELPARAM(toX, 60));
    }
};
} // namespace

TEST(Splitter, StartsInTheMiddleAndPlacesBothPanesBesideTheBar)
{
    SplitterFixture f;
    const int bar = f.splitter.BarWidth();
    // The bar's width is asked for, not assumed. With a bar of 5, say, the position is 395 / 2 =
    // 197 and the right pane starts at 202.
    EXPECT_EQ(f.splitter.Position(), (400 - bar) / 2);
    EXPECT_EQ(RectIn(f.left, f.splitter.Handle()).right, f.splitter.Position());
    const RECT right = RectIn(f.right, f.splitter.Handle());
    EXPECT_EQ(right.left, f.splitter.Position() + bar);
    EXPECT_EQ(right.right, 400);
    EXPECT_EQ(right.bottom, 200);
}

TEST(Splitter, DraggingTheBarMovesItAndThePanes)
{
    struct DragCase
    {
        int start;
        int from;
        int to;
        int expected; // -1: the far right, where the right pane is empty
    };
    // The expected position is start + (to - from), held between 0 and 400 less the bar: 100 +
    // (251 - 101) = 250 and 100 + (52 - 102) = 50. The right limit depends on the bar's width,
    // which is known only at run time, hence the -1 in a constexpr table.
    constexpr DragCase drags[] = {
        {100, 101, 251, 250},                       // held one pixel into the bar
        {100, 102, 52, 50},   {100, 101, 1000, -1}, // clamped at the right edge
        {100, 101, -50, 0},                         // and at the left
        {100, 50, 300, 100},                        // pressed beside the bar: no drag
    };
    for (const DragCase& c : drags)
    {
        // A fresh splitter for each case, so that no position or capture carries over from the
        // drag before.
        SplitterFixture f;
        f.splitter.SetPosition(c.start);
        f.Drag(c.from, c.to);
        const int expected = c.expected == -1 ? 400 - f.splitter.BarWidth() : c.expected;
        EXPECT_EQ(f.splitter.Position(), expected) << "drag from " << c.from << " to " << c.to;
        EXPECT_EQ(RectIn(f.left, f.splitter.Handle()).right, expected);
        // Capture must be free after the release, and equally after a press that began no drag.
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST(Splitter, RightPaneOnlyModeGivesItTheWholeWindow)
{
    SplitterFixture f;
    f.splitter.SetPosition(120);
    f.splitter.SetSinglePaneMode(Splitter::SinglePane::Right);
    // No UpdateLayout in between: changing the mode has to place the panes by itself.
    const RECT right = RectIn(f.right, f.splitter.Handle());
    EXPECT_EQ(right.left, 0);
    EXPECT_EQ(right.right, 400);
    // With the bar present this press would hit it and drag it to 120 + (300 - 121) = 299. The
    // position must survive the mode, as the bar returns to it below.
    f.Drag(121, 300);
    EXPECT_EQ(f.splitter.Position(), 120) << "no bar to drag";
    f.splitter.SetSinglePaneMode(Splitter::SinglePane::None);
    EXPECT_EQ(RectIn(f.right, f.splitter.Handle()).left, 120 + f.splitter.BarWidth());
}

TEST(Splitter, PaneNotificationsReachTheSplittersParent)
{
    SplitterFixture f;
    std::vector<UINT> commands;
    // The button sends WM_COMMAND to its parent, the splitter, so the host sees it only if the
    // splitter passes it on. The lParam still has to name the button, or the host could not tell
    // who sent it.
    f.host.handler = [&](Message& m) {
        if (m.id == WM_COMMAND && reinterpret_cast<HWND>(m.lParam) == f.left)
        {
            commands.push_back(HIWORD(m.wParam));
        }
        return false;
    };
    SendMessageW(f.left, BM_CLICK, 0, 0);
    EXPECT_EQ(commands, (std::vector<UINT>{BN_CLICKED}));
}

namespace
{
// A window that offers each message to its scroll helper first; what the helper does not handle
// gets the default processing.
class ScrolledView final : public Window
{
public:
    ScrollView scroll{*this};

protected:
    bool ProcessMessage(Message& m) override { return scroll.ProcessMessage(m); }
};

struct ScrollFixture
{
    Host host;
    ScrolledView view;
    HWND item = nullptr;
    ScrollFixture()
    {
        view.Create(host.Handle(), RECT{0, 0, 300, 200}, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
        // Lies outside the 300 by 200 view until scrolled to, and its position shows how far the
        // content has really moved.
        item = CreateChild(L"STATIC", view.Handle(), RECT{600, 500, 650, 520}, 0, 1, L"far");
    }
    // The largest offset: content size less client size. Scroll bars take their space from the
    // client area, so call this after SetScrollSize. With a client width of 283, for example, 1000
    // gives 717.
    POINT Limit(SIZE size) const
    {
        const RECT client = view.ClientRect();
        return {size.cx - client.right, size.cy - client.bottom};
    }
};
} // namespace

TEST(ScrollView, StepsAreAHundredthAndATenthOfTheSizeAtLeastOnePixel)
{
    struct StepCase
    {
        SIZE size;
        SIZE line;
        SIZE page;
    };
    // Integer division would give 0 for small sizes: 50 / 100 for a line, 5 / 10 for a page. Such
    // a step would not move at all, so it is raised to 1, even for a height of 0.
    constexpr StepCase steps[] = {
        {{1000, 800}, {10, 8}, {100, 80}},
        {{50, 30}, {1, 1}, {5, 3}},
        {{5, 0}, {1, 1}, {1, 1}},
    };
    ScrollFixture f;
    for (const StepCase& c : steps)
    {
        f.view.scroll.SetScrollSize(c.size);
        EXPECT_EQ(f.view.scroll.LineStep().cx, c.line.cx);
        EXPECT_EQ(f.view.scroll.LineStep().cy, c.line.cy);
        EXPECT_EQ(f.view.scroll.PageStep().cx, c.page.cx);
        EXPECT_EQ(f.view.scroll.PageStep().cy, c.page.cy);
    }
}

TEST(ScrollView, OffsetIsClampedAndMovesTheChildWindows)
{
    ScrollFixture f;
    f.view.scroll.SetScrollSize({1000, 800});
    const POINT limit = f.Limit({1000, 800});
    f.view.scroll.SetOffset({5000, 5000});
    EXPECT_EQ(f.view.scroll.Offset().x, limit.x);
    EXPECT_EQ(f.view.scroll.Offset().y, limit.y);
    // Children move against the offset: scrolling right by limit.x puts the item that much further
    // left.
    EXPECT_EQ(RectIn(f.item, f.view.Handle()).left, 600 - limit.x);
    EXPECT_EQ(RectIn(f.item, f.view.Handle()).top, 500 - limit.y);
    f.view.scroll.SetOffset({-5, -5});
    EXPECT_EQ(f.view.scroll.Offset().x, 0);
    EXPECT_EQ(RectIn(f.item, f.view.Handle()).left, 600);

    // A non-zero offset first, so that the reset shows. The size set next is the same as before
    // and must reset all the same.
    f.view.scroll.SetOffset({30, 40});
    f.view.scroll.SetScrollSize({1000, 800});
    EXPECT_EQ(f.view.scroll.Offset().x, 0) << "a new size starts at the top-left corner";
    EXPECT_EQ(f.view.scroll.Offset().y, 0);
    EXPECT_EQ(RectIn(f.item, f.view.Handle()).top, 500);
}

TEST(ScrollView, ScrollBarMessagesMoveByLineAndPage)
{
    ScrollFixture f;
    f.view.scroll.SetScrollSize({1000, 800});
    const POINT limit = f.Limit({1000, 800});
    struct BarCase
    {
        UINT message;
        int code;
        LONG expected; // -1: the limit
    };
    // The moves run on one view, each from where the last one ended. Vertically 0 + 8 = 8, + 80 =
    // 88, - 8 = 80; horizontally 100, 110, 10, and then 10 - 100 is clamped to 0. The axes keep
    // separate offsets.
    constexpr BarCase moves[] = {
        {WM_VSCROLL, SB_LINEDOWN, 8},   {WM_VSCROLL, SB_PAGEDOWN, 88}, {WM_VSCROLL, SB_LINEUP, 80},
        {WM_VSCROLL, SB_BOTTOM, -1},    {WM_VSCROLL, SB_TOP, 0},       {WM_HSCROLL, SB_PAGEDOWN, 100},
        {WM_HSCROLL, SB_LINEDOWN, 110}, {WM_HSCROLL, SB_PAGEUP, 10},   {WM_HSCROLL, SB_PAGEUP, 0},
    };
    for (const BarCase& c : moves)
    {
        f.view.Send(c.message, static_cast<WPARAM>(c.code));
        const bool vertical = c.message == WM_VSCROLL;
        const LONG expected = c.expected == -1 ? (vertical ? limit.y : limit.x) : c.expected;
        EXPECT_EQ(vertical ? f.view.scroll.Offset().y : f.view.scroll.Offset().x, expected) << c.code;
    }
}

TEST(ScrollView, ScrollToViewBringsARectangleIntoSight)
{
    ScrollFixture f;
    f.view.scroll.SetScrollSize({1000, 800});
    const RECT client = f.view.ClientRect();
    // The rectangle is in content coordinates, whatever the current offset. One beyond the right
    // and bottom scrolls just far enough for its far edges to meet the client's; one to the left
    // and above, as in the second call, brings its near corner to the view's corner.
    f.view.scroll.ScrollToView(RECT{600, 500, 650, 520});
    EXPECT_EQ(f.view.scroll.Offset().x, 650 - client.right);
    EXPECT_EQ(f.view.scroll.Offset().y, 520 - client.bottom);
    f.view.scroll.ScrollToView(RECT{10, 20, 30, 40});
    EXPECT_EQ(f.view.scroll.Offset().x, 10);
    EXPECT_EQ(f.view.scroll.Offset().y, 20);
}

TEST(StatusBar, PanesStandAfterEachOtherWithTheGapAndKeepTheirTexts)
{
    Host host;
    StatusBar bar;
    ASSERT_NE(
        bar.Create(host.Handle(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | SBARS_TOOLTIPS, 0xE801),
        nullptr);
    // Each pane is an id and a width. The calls below name panes by id, while the control itself
    // counts them from 0.
    constexpr StatusBar::Pane panes[] = {{500, 120}, {501, 24}, {502, 140},
                                         {503, 24},  {504, 24}, {505, 24},
                                         {506, 24},  {507, 24}, {508, StatusBar::ToRightEdge}};
    ASSERT_TRUE(bar.SetPanes(panes));
    // The third border value is the space between panes.
    const int gap = bar.Borders()[2];
    int edges[9]{};
    // SB_GETPARTS returns the number of parts and fills in their right edges, not their widths, so
    // the loop adds up. With a gap of 2, pane 1 ends at 120 + 2 + 24 = 146 and pane 2 at 146 + 2 +
    // 140 = 288.
    ASSERT_EQ(SendMessageW(bar.Handle(), SB_GETPARTS, 9, reinterpret_cast<LPARAM>(edges)), 9);
    int expected = 120;
    EXPECT_EQ(edges[0], 120);
    for (int i = 1; i < 8; ++i)
    {
        expected += gap + panes[i].width;
        EXPECT_EQ(edges[i], expected) << "pane " << i;
    }
    // The control reports -1 for a part that reaches to its right edge.
    EXPECT_EQ(edges[8], -1);
    EXPECT_GT(bar.Height(), 0);

    // Both texts are set before either is read, so a write to the wrong pane would show.
    EXPECT_TRUE(bar.SetPaneText(508, L"Connection aborted"));
    EXPECT_TRUE(bar.SetPaneText(500, L"Online"));
    EXPECT_EQ(bar.PaneText(508), L"Connection aborted");
    EXPECT_EQ(bar.PaneText(500), L"Online");
    EXPECT_TRUE(bar.SetPaneTipText(501, L"Communication with device is in progress"));
    EXPECT_EQ(bar.PaneTipText(501), L"Communication with device is in progress");
    // A shared system icon, which nobody has to destroy.
    const HICON icon = LoadIconW(nullptr, IDI_INFORMATION);
    EXPECT_TRUE(bar.SetPaneIcon(501, icon));
    EXPECT_EQ(bar.PaneIcon(501), icon);
    EXPECT_TRUE(bar.SetPaneIcon(501, nullptr));
    EXPECT_EQ(bar.PaneIcon(501), nullptr);

    EXPECT_EQ(bar.PaneIndex(503), 3);
    // An id without a pane has index -1; setting its text fails and reading it gives an empty
    // string.
    EXPECT_EQ(bar.PaneIndex(509), -1);
    EXPECT_FALSE(bar.SetPaneText(509, L"nowhere"));
    EXPECT_EQ(bar.PaneText(509), L"");
}
