/*
 * Tests views that show one page at a time behind tabs, the tab control that works out the room
 * for a page, and the window that turns timers into callbacks. The fixture builds tabbed view 50
 * with the pages 51 to 53, one control on each, and registers only view 50 with a fake controller.
 * Activation enters there and passes to the page in front; a click on a tab moves it from the old
 * page to the new one. State is collected from all pages, while control data goes to the page
 * shown.
 */
#include "ViewTestSupport.h"

#include "online_ui/views/TabbedViews.h"

#include <gtest/gtest.h>

namespace
{
using view_test::CFakeController;
using view_test::CTestControl;
using view_test::Host;

class TabbedViewTest : public testing::Test
{
protected:
    TabbedViewTest() : controller(host.Handle())
    {
        auto owned = std::make_unique<CGenericTabbedApplicationView>();
        // Kept for the tests, because the object itself moves to the controller at the end. The
        // lists pages and controls hold raw pointers for the same reason, each taken before the
        // move.
        tabbed = owned.get();
        EXPECT_NE(tabbed->CreateView(host.Handle()), nullptr);
        tabbed->SetViewId(50);
        tabbed->SetUIController(&controller);
        for (std::uint32_t id : {51u, 52u, 53u})
        {
            auto page = std::make_unique<CGenericTabbedPage>();
            // The page becomes a child window of the tabbed view, which must therefore have its
            // own window by now.
            EXPECT_NE(page->CreateView(tabbed->Handle()), nullptr);
            page->SetViewId(id);
            page->SetUIController(&controller);
            // The tag is the page's id as text, so the control data in the tests can address this
            // control as '51' or '52'.
            auto control = std::make_unique<CTestControl>(1, std::to_wstring(id), *page, &controller, SIZE{100, 20});
            controls.push_back(control.get());
            page->AddControl(std::move(control));
            pages.push_back(page.get());
            // The returned tab index follows the order of adding: 51 gives 0, 52 gives 1 and 53
            // gives 2.
            EXPECT_EQ(tabbed->AddPage(L"Page " + std::to_wstring(id), std::move(page)), static_cast<int>(id - 51));
        }
        controller.AddApplicationView(50, std::move(owned));
    }

    // What the tab control does when the user clicks a tab.
    void ClickTab(int index)
    {
        const HWND tabs = tabbed->Tabs().Handle();
        // Selecting a tab by message does not make the control send TCN_SELCHANGE, so that is sent
        // by hand below. The selection has to come first: the notification carries no index, and
        // the new tab can only be learned from the control.
        SendMessageW(tabs, TCM_SETCURSEL, index, 0);
        NMHDR change{tabs, 0, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(tabbed->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
    }

    // Keeps the order of the events, so a test can check the sequence of activations as well as
    // the ids.
    std::vector<std::uint32_t> ActivatedViews() const
    {
        std::vector<std::uint32_t> ids;
        for (const auto& event : controller.events)
            if (event.kind == EUIEventKind::ViewActivated)
                ids.push_back(event.viewId);
        return ids;
    }

    Host host;
    CFakeController controller;
    CGenericTabbedApplicationView* tabbed = nullptr;
    std::vector<CGenericTabbedPage*> pages;
    std::vector<CTestControl*> controls;
};

TEST_F(TabbedViewTest, ShowsTheFirstPageAndActivatesOnlyIt)
{
    EXPECT_EQ(tabbed->Tabs().CurrentIndex(), 0);
    EXPECT_TRUE(controller.events.empty()) << "adding pages sends nothing";
    controller.ActivateApplicationView(50);
    EXPECT_TRUE(pages[0]->IsActive());
    EXPECT_FALSE(pages[1]->IsActive());
    EXPECT_FALSE(pages[2]->IsActive());
    // The page's own event, then the controller's for the tabbed view.
    EXPECT_EQ(ActivatedViews(), (std::vector<std::uint32_t>{51, 50}));
    EXPECT_TRUE(IsWindowVisible(pages[0]->Handle()));
    EXPECT_FALSE(IsWindowVisible(pages[1]->Handle()));
    EXPECT_EQ(tabbed->GetListOfControls(), pages[0]->GetListOfControls());
    view_test::Snapshot(L"tabbed-first");
}

TEST_F(TabbedViewTest, SwitchingTabsMovesActivationAndTellsTheController)
{
    controller.ActivateApplicationView(50);
    // Drops the 51 and 50 of the first activation. What is left comes from the switch: page 52 is
    // reported, and view 50 is not reported again.
    controller.events.clear();
    ClickTab(1);
    EXPECT_FALSE(pages[0]->IsActive());
    EXPECT_TRUE(pages[1]->IsActive());
    EXPECT_EQ(ActivatedViews(), (std::vector<std::uint32_t>{52}));
    EXPECT_TRUE(IsWindowVisible(pages[1]->Handle()));
    EXPECT_FALSE(IsWindowVisible(pages[0]->Handle()));
    EXPECT_FALSE(IsWindowEnabled(pages[0]->Handle()));

    // The shown page lies inside the tab control, below its tabs.
    RECT page{};
    GetWindowRect(pages[1]->Handle(), &page);
    RECT tabs{};
    GetWindowRect(tabbed->Tabs().Handle(), &tabs);
    RECT tab{};
    // Only the height of this rectangle is used, so it does not matter that it is in client
    // coordinates while the other two are in screen coordinates.
    SendMessageW(tabbed->Tabs().Handle(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
    // The page keeps 3 from three edges, and 5 plus the tabs from the top. Adding one tab height
    // takes the three tabs to stand in a single row.
    EXPECT_EQ(page.left, tabs.left + 3);
    EXPECT_EQ(page.top, tabs.top + 5 + (tab.bottom - tab.top));
    EXPECT_EQ(page.right, tabs.right - 3);
    EXPECT_EQ(page.bottom, tabs.bottom - 3);

    // Holds data for two pages; 51 lies on the hidden one, so its control must see no update.
    tabbed->UpdateControls(L"<ViewData><ControlData tag='52' value='x'/><ControlData tag='51' value='y'/></ViewData>");
    EXPECT_EQ(controls[1]->lastValue, L"x") << "control data go to the shown page";
    EXPECT_EQ(controls[0]->updates, 0);
    view_test::Snapshot(L"tabbed-second");
}

TEST_F(TabbedViewTest, TheFocusMovesToTheNewPagesFirstTabStop)
{
    auto field =
        std::make_unique<CTestControl>(2, L"f1", *pages[0], &controller, SIZE{80, 20}, CTestControl::Kind::Edit);
    auto next =
        std::make_unique<CTestControl>(2, L"f2", *pages[1], &controller, SIZE{80, 20}, CTestControl::Kind::Edit);
    // The window handles are read while the test still owns the controls, before they move to
    // their pages.
    const HWND first = field->Window();
    const HWND second = next->Window();
    pages[0]->AddControl(std::move(field));
    pages[1]->AddControl(std::move(next));
    controller.ActivateApplicationView(50);
    // Puts the focus inside the page that is about to be hidden, so that the switch has to hand it
    // on.
    SetFocus(first);
    ClickTab(1);
    EXPECT_EQ(GetFocus(), second);
    // Page 53 has only the fixture's control, which was not made as an Edit and offers no tab
    // stop.
    ClickTab(2);
    EXPECT_EQ(GetFocus(), tabbed->Tabs().Handle()) << "a page without tab stops gives it to the tabs";
}

TEST_F(TabbedViewTest, ReportsTheWorstStateOfAllPages)
{
    EXPECT_EQ(tabbed->GetViewState(), ViewState::Normal);
    // The worst state sits on the last page, behind the one in front, and the milder 1 is set
    // after it. The result must therefore be neither the latest state nor that of the visible
    // page.
    controls[2]->SetState(4);
    pages[2]->UpdateViewState(0);
    controls[0]->SetState(1);
    pages[0]->UpdateViewState(0);
    EXPECT_EQ(tabbed->GetViewState(), ViewState::Invalid) << "also of a page not shown";
    tabbed->UpdateEditableState();
    for (CTestControl* control : controls)
        EXPECT_EQ(control->editableUpdates, 1);
}

// Fills the reference that CTabbedControl's constructor asks for; the test below changes no tab,
// so there is nothing to do.
struct NoHandler final : ITabChangedHandler
{
    void OnTabChanged(IApplicationView*, IApplicationView*) override {}
};

TEST(TabbedControl, LeavesRoomForTheRowsOfTabsOnTheirSide)
{
    Host host;
    struct Case
    {
        DWORD style;
        const char* side;
    };
    const Case cases[] = {
        {0, "top"}, {TCS_BOTTOM, "bottom"}, {TCS_VERTICAL, "left"}, {TCS_VERTICAL | TCS_RIGHT, "right"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.side);
        // Declared before the tabs that refer to it, so it is destroyed after them.
        NoHandler handler;
        CTabbedControl tabs(handler);
        ASSERT_NE(tabs.CreateTabs(host.Handle(), WS_CHILD | WS_VISIBLE | TCS_MULTILINE | c.style), nullptr);
        MoveWindow(tabs.Handle(), 0, 0, 400, 300, TRUE);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        wchar_t text[] = L"Tab";
        item.pszText = text;
        SendMessageW(tabs.Handle(), TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        RECT tab{};
        SendMessageW(tabs.Handle(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
        const auto rows = static_cast<int>(SendMessageW(tabs.Handle(), TCM_GETROWCOUNT, 0, 0));
        const int w = tab.right - tab.left;
        const int h = tab.bottom - tab.top;
        const RECT client = tabs.ClientRect();
        // Begins with 3 on all sides; the branches then replace the side that has the tabs. With
        // one row of tabs 20 high at the top, the page would start 5 + 20 = 25 down. On the left
        // and right, rows stack sideways, so the width of a tab counts instead of its height.
        RECT expected{client.left + 3, client.top + 3, client.right - 3, client.bottom - 3};
        // Compares whole styles, not single bits: TCS_RIGHT and TCS_BOTTOM have the same value, so
        // a bit test would take the right-hand case for the bottom one.
        if (c.style == 0)
            expected.top = client.top + 5 + rows * h;
        else if (c.style == TCS_BOTTOM)
            expected.bottom = client.bottom - (5 + rows * h);
        else if (c.style == TCS_VERTICAL)
            expected.left = client.left + 5 + rows * w;
        else
            expected.right = client.right - (5 + rows * w);
        const RECT page = tabs.PageRect();
        EXPECT_EQ(page.left, expected.left);
        EXPECT_EQ(page.top, expected.top);
        EXPECT_EQ(page.right, expected.right);
        EXPECT_EQ(page.bottom, expected.bottom);
        // One host serves all the cases, so this control is removed before the next is made.
        tabs.DestroyWindow();
    }
}

TEST(TabbedView, WithoutPagesHasNoListAndNoState)
{
    Host host;
    CGenericTabbedApplicationView tabbed;
    ASSERT_NE(tabbed.CreateView(host.Handle()), nullptr);
    EXPECT_EQ(tabbed.GetListOfControls(), L"");
    EXPECT_EQ(tabbed.GetViewState(), 0);
    // Activation has to succeed even with no page to pass it on to.
    tabbed.Activate();
    EXPECT_TRUE(tabbed.IsActive());
}

TEST(TimerView, RestartsTheCyclicTimerAndReplacesTheStatusTimer)
{
    Host host;
    std::vector<UINT_PTR> ticks;
    // The callback writes to ticks by reference, so ticks is declared first and outlives the timer
    // view.
    CTimerView timers([&](UINT_PTR id) { ticks.push_back(id); });
    ASSERT_NE(timers.CreateView(host.Handle()), nullptr);
    EXPECT_FALSE(IsWindowVisible(timers.Handle()));

    timers.StartTimer(5000, ViewTimer::CyclicReading);
    // The same id again replaces 5000 ms by 20 ms; had the first period stayed, the first tick
    // would take five seconds.
    timers.StartTimer(20, ViewTimer::CyclicReading);
    EXPECT_TRUE(timers.IsCyclicTimerRunning());
    EXPECT_TRUE(view_test::PumpUntil([&] { return !ticks.empty(); }));
    EXPECT_EQ(ticks.front(), ViewTimer::CyclicReading);
    timers.StopTimer(ViewTimer::CyclicReading);
    EXPECT_FALSE(timers.IsCyclicTimerRunning());
    // Stopping a second time covers a timer that no longer runs.
    timers.StopTimer(ViewTimer::CyclicReading);
    // Asks Windows directly: KillTimer fails if the window has no timer of this id. This relies on
    // the view using its ids unchanged as window timer ids.
    EXPECT_FALSE(KillTimer(timers.Handle(), ViewTimer::CyclicReading)) << "stopped";

    // Without this, the earlier cyclic ticks would end the next wait at once.
    ticks.clear();
    timers.StartTimer(60000, ViewTimer::StatusParameters);
    timers.StartTimer(20, ViewTimer::StatusParameters);
    EXPECT_TRUE(view_test::PumpUntil([&] { return !ticks.empty(); })) << "runs with the second period";
    EXPECT_EQ(ticks.front(), ViewTimer::StatusParameters);
    timers.StopTimer(ViewTimer::StatusParameters);
    EXPECT_EQ(timers.StartTimer(100, 12), 12u) << "other ids start nothing";
}
} // namespace
