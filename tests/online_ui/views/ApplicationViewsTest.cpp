#include "ViewTestSupport.h"

#include "online_ui/shell/MessageHooks.h"
#include "online_ui/shell/XmlHelpers.h"
#include "online_ui/views/ApplicationViews.h"

#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <gtest/gtest.h>

namespace
{
using view_test::CFakeController;
using view_test::CTestControl;
using view_test::Host;

class ApplicationViewTest : public testing::Test
{
protected:
    ApplicationViewTest() : controller(host.Handle())
    {
        auto owned = std::make_unique<CGenericApplicationView>();
        view = owned.get();
        EXPECT_NE(view->CreateView(host.Handle()), nullptr);
        view->SetViewId(7);
        view->SetUIController(&controller);
        controller.AddApplicationView(7, std::move(owned));
    }

    CTestControl& Add(int id, std::wstring tag, SIZE size = {120, 22},
                      CTestControl::Kind kind = CTestControl::Kind::Static)
    {
        auto control = std::make_unique<CTestControl>(id, std::move(tag), *view, &controller, size, kind);
        CTestControl& added = *control;
        EXPECT_TRUE(view->AddControl(std::move(control)));
        return added;
    }

    Host host;
    CFakeController controller;
    CGenericApplicationView* view = nullptr;
};

TEST_F(ApplicationViewTest, ListsItsControlsInAscendingIdOrder)
{
    EXPECT_EQ(view->GetListOfControls(), L"<ListOfControls id=\"7\"></ListOfControls>");
    Add(30, L"38");
    Add(4, L"a\"&<b");
    const XmlDocumentPtr list = LoadXmlFromString(view->GetListOfControls());
    ASSERT_TRUE(list);
    EXPECT_EQ(GetXPathValue(*list.Get(), L"/ListOfControls/@id"), L"7");
    EXPECT_EQ(GetXPathValue(*list.Get(), L"/ListOfControls/Control[0]/@tag"), L"a\"&<b");
    EXPECT_EQ(GetXPathValue(*list.Get(), L"/ListOfControls/Control[1]/@tag"), L"38");
}

TEST_F(ApplicationViewTest, RefusesASecondControlWithTheSameIdAndDestroysIt)
{
    Add(5, L"1");
    auto duplicate = std::make_unique<CTestControl>(5, L"2", *view, &controller, SIZE{10, 10});
    const HWND window = duplicate->Window();
    EXPECT_FALSE(view->AddControl(std::move(duplicate)));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(view->ControlCount(), 1u);
}

TEST_F(ApplicationViewTest, UpdatesTheControlsWhoseTagTheControlDataNames)
{
    CTestControl& plain = Add(1, L"38");
    CTestControl& quoted = Add(2, L"it's");
    CTestControl& absent = Add(3, L"99");
    view->UpdateControls(L"<ViewData><ControlData tag='38' value='1.5'/><ControlData tag=\"it's\" value='q'/>"
                         L"<ControlData tag='38' value='second'/></ViewData>");
    EXPECT_EQ(plain.lastValue, L"1.5") << "the first node of a tag";
    EXPECT_EQ(quoted.lastValue, L"q") << "a tag with an apostrophe is found too";
    EXPECT_EQ(absent.updates, 0);

    view->UpdateControls(L"<ViewData><ControlData tag='38'");
    EXPECT_EQ(plain.updates, 1) << "text that does not parse changes nothing";
}

TEST_F(ApplicationViewTest, TakesTheWorstControlStateAsItsViewState)
{
    struct Case
    {
        std::vector<int> controlStates;
        int viewState;
    };
    // Control states: 1 modified, 2 refreshing, 3 not available, 4 invalid.
    const Case cases[] = {
        {{0, 0}, ViewState::Normal},       {{1, 0}, ViewState::Modified}, {{2, 1}, ViewState::Refreshing},
        {{1, 3}, ViewState::NotAvailable}, {{3, 4}, ViewState::Invalid},  {{7}, ViewState::Normal},
    };
    CTestControl& first = Add(1, L"a");
    CTestControl& second = Add(2, L"b");
    for (const Case& c : cases)
    {
        first.SetState(c.controlStates[0]);
        second.SetState(c.controlStates.size() > 1 ? c.controlStates[1] : 0);
        view->UpdateViewState(0);
        EXPECT_EQ(view->GetViewState(), c.viewState) << c.controlStates[0];
    }
    const std::size_t reported = controller.stateChanges.size();
    view->UpdateViewState(0);
    EXPECT_EQ(controller.stateChanges.size(), reported) << "an unchanged state is not reported again";
}

TEST_F(ApplicationViewTest, RegistersItsTooltipWithTheRelayOnlyWhileActive)
{
    InstallTooltipRelayHook();
    view->Activate();
    view->Activate();
    EXPECT_TRUE(view->IsActive());
    EXPECT_FALSE(RegisterRelayTooltip(view->Handle(), view->ToolTipWindow())) << "registered once";
    view->Deactivate();
    view->Deactivate();
    EXPECT_FALSE(view->IsActive());
    EXPECT_TRUE(RegisterRelayTooltip(view->Handle(), view->ToolTipWindow())) << "unregistered";
    UnregisterRelayTooltip(view->ToolTipWindow());
    ReleaseTooltipRelayHook();
}

TEST_F(ApplicationViewTest, ScrollsBackToTheCornerWhenTheScrollSizeIsSet)
{
    CTestControl& low = Add(1, L"low", SIZE{100, 20});
    low.SetPosition(20, 1500);
    view->SetScrollSize(SIZE{2000, 2000});
    SetWindowPos(view->Handle(), nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    view->SetScrollOffset(POINT{100, 200});
    POINT offset{};
    ASSERT_TRUE(view->GetScrollOffset(offset));
    EXPECT_EQ(offset.y, 200);
    view->SetScrollSize(SIZE{2000, 2400});
    ASSERT_TRUE(view->GetScrollOffset(offset));
    EXPECT_EQ(offset.x, 0);
    EXPECT_EQ(offset.y, 0);

    // A field that takes the focus by Tab is scrolled into sight.
    SendMessageW(view->Handle(), ScrollIntoViewMessage, reinterpret_cast<WPARAM>(low.Window()), 0);
    EXPECT_GT(view->ScrollOffset().y, 1500 + 20 - 300);
    RECT rect{};
    GetWindowRect(low.Window(), &rect);
    MapWindowPoints(nullptr, view->Handle(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_GE(rect.top, 0);
    EXPECT_LE(rect.bottom, 300);
}

TEST_F(ApplicationViewTest, AsksForHelpWithItsIdAndTheRequestsContext)
{
    HELPINFO help{sizeof(help)};
    help.dwContextId = 4711;
    SendMessageW(view->Handle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    ASSERT_EQ(controller.helpRequests.size(), 1u);
    EXPECT_EQ(controller.helpRequests[0].first, 7u);
    EXPECT_EQ(controller.helpRequests[0].second, 4711u);
}

TEST_F(ApplicationViewTest, ADestroyedViewDoesNotCommitTheFieldThatHoldsTheFocus)
{
    CTestControl& field = Add(1, L"43", SIZE{120, 22}, CTestControl::Kind::Edit);
    CTestControl& other = Add(2, L"44", SIZE{120, 22}, CTestControl::Kind::Edit);
    other.SetPosition(22, 60);
    controller.ActivateApplicationView(7);
    controller.events.clear();

    // Leaving a field by hand commits it.
    SetFocus(field.Window());
    SetWindowTextW(field.Window(), L"1.2");
    SetFocus(other.Window());
    ASSERT_EQ(controller.events.size(), 1u);
    EXPECT_EQ(controller.events[0].text, L"1.2");

    // Destroying the view while a field is half typed does not.
    SetWindowTextW(other.Window(), L"3.");
    controller.RemoveApplicationView(7);
    EXPECT_EQ(controller.events.size(), 1u);
    EXPECT_EQ(controller.ViewCount(), 0u);
}
} // namespace
