/*
 * Checks the controller against fake views that log their calls and a fake edit model that records
 * events. A test adds views, activates or notifies through the controller, and compares the shared
 * log, the recorded events and the state of the real windows. The model also notes whether the
 * controller was in the middle of a send at each event, which shows how calls nest.
 */
#include "ShellFakes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace shell_test
{
namespace
{
// The window's own visibility (its host stays hidden: showing a top-level window costs seconds).
bool Shown(HWND window)
{
    // IsWindowVisible would also ask the hidden host and answer false for every pane, so the style
    // bit is read instead.
    return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

// The controller is declared last and so destroyed first: its views write to the log and live in
// the splitter's window, and it holds pointers to the model and the splitter.
struct ControllerFixture : testing::Test
{
    SplitterHost host;
    CallLog log;
    FakeEditModel model;
    CUIController controller;

    ControllerFixture()
    {
        controller.SetSplitter(&host.Splitter());
        model.controller = &controller;
        controller.SetEditModel(&model);
    }
    ~ControllerFixture() override { controller.Teardown(); }

    // The controller takes ownership. The returned pointer is valid until the view is removed or
    // the controller is torn down.
    FakeView* Add(std::uint32_t id)
    {
        auto view = std::make_unique<FakeView>(id, host.Splitter().Handle(), log);
        FakeView* raw = view.get();
        EXPECT_TRUE(controller.AddApplicationView(id, std::move(view)));
        return raw;
    }
};

TEST_F(ControllerFixture, ASecondViewOfAnIdIsRefusedAndTheFirstKept)
{
    FakeView* first = Add(7);
    auto second = std::make_unique<FakeView>(7, host.Splitter().Handle(), log);
    // The handle is read before the move, since the refused view cannot be asked afterwards.
    HWND secondWindow = second->Handle();
    EXPECT_FALSE(controller.AddApplicationView(7, std::move(second)));
    EXPECT_EQ(controller.FindApplicationView(7), first);
    EXPECT_FALSE(IsWindow(secondWindow)) << "the refused view goes with its window";
}

TEST_F(ControllerFixture, ActivatingShowsTheViewAndTellsTheEditModel)
{
    FakeView* seven = Add(7);
    FakeView* eight = Add(8);
    controller.ActivateApplicationView(7);
    controller.ActivateApplicationView(8);
    // Activating the shown view again is no shortcut: it is deactivated and activated once more,
    // and the model gets a third event.
    controller.ActivateApplicationView(8);
    EXPECT_EQ(log, (CallLog{L"Activate(7)", L"Deactivate(7)", L"Activate(8)", L"Deactivate(8)", L"Activate(8)"}));
    EXPECT_EQ(controller.GetActiveViewId(), 8u);
    EXPECT_FALSE(Shown(seven->Handle()));
    EXPECT_TRUE(Shown(eight->Handle()));
    EXPECT_EQ(host.Splitter().GetPane(window::Splitter::Pane::Right), eight->Handle());
    EXPECT_EQ(model.events, std::vector<EUIEventKind>(3, EUIEventKind::ViewActivated));
    EXPECT_TRUE(std::ranges::all_of(model.sendingDuringEvent, [](bool sending) { return sending; }));
}

TEST_F(ControllerFixture, AMissingViewIsRequestedOutsideAnySendAndNothingChangesWithoutIt)
{
    Add(7);
    controller.ActivateApplicationView(7);
    log.clear();
    model.events.clear();
    model.sendingDuringEvent.clear();
    // The model answers true by default but adds no view, so the answer alone does not make the
    // switch: view 7 stays active and hears nothing.
    controller.ActivateApplicationView(42);
    EXPECT_EQ(model.events, std::vector<EUIEventKind>{EUIEventKind::ViewRequest});
    EXPECT_EQ(model.sendingDuringEvent, std::vector<bool>{false});
    EXPECT_EQ(controller.GetActiveViewId(), 7u);
    EXPECT_TRUE(log.empty());

    // Adding the view while the request is handled is enough; the same activation then goes on
    // with it.
    model.onEvent = [&](CUIEventBase& event) {
        if (event.GetKind() == EUIEventKind::ViewRequest)
        {
            Add(42);
        }
        return true;
    };
    controller.ActivateApplicationView(42);
    EXPECT_EQ(controller.GetActiveViewId(), 42u);
}

TEST_F(ControllerFixture, ANestedSendKeepsTheFlagRaisedUntilTheOuterOneEnds)
{
    std::vector<bool> afterInner;
    model.onEvent = [&](CUIEventBase& event) {
        if (event.GetKind() == EUIEventKind::Action)
        {
            // The inner event is of another kind than Action, so the handler does not call itself
            // again without end.
            CViewActivatedEvent inner(3);
            controller.SendEvent(inner);
            afterInner.push_back(controller.IsSendingEvent());
        }
        return true;
    };
    CActionEvent outer(13);
    EXPECT_TRUE(controller.SendEvent(outer));
    EXPECT_EQ(afterInner, std::vector<bool>{true});
    EXPECT_FALSE(controller.IsSendingEvent());
}

TEST_F(ControllerFixture, OnlyAChangedUserLevelRefreshesTheViews)
{
    Add(7);
    Add(8);
    // The level is empty at first, so setting an empty one is no change.
    controller.SetUserLevel(L"");
    EXPECT_TRUE(log.empty());
    controller.SetUserLevel(L"observer");
    EXPECT_EQ(log, (CallLog{L"UpdateEditableState(7)", L"UpdateEditableState(8)"}));
    controller.SetUserLevel(L"observer");
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ControllerFixture, AStateFragmentChangesOnlyWhatItCarries)
{
    controller.SetPrivateDialogEnabled(true);
    controller.SetUserLevel(L"operator");
    // The fragment names neither the dialog flag nor the user level, so both must keep their
    // values; a missing attribute does not mean false or empty.
    controller.UpdateUI(1, L"<DTMInfo state='Online'/>");
    EXPECT_TRUE(controller.IsPrivateDialogEnabled());
    EXPECT_EQ(controller.GetUserLevel(), L"operator");
    controller.UpdateUI(1, L"<DTMInfo isPrivateDialogEnabled='0' userLevel='observer'/>");
    EXPECT_FALSE(controller.IsPrivateDialogEnabled());
    EXPECT_EQ(controller.GetUserLevel(), L"observer");
    EXPECT_EQ(model.notifications.size(), 2u) << "the edit model sees every notification";
}

TEST_F(ControllerFixture, NotificationsReachTheShownViewOrAllViews)
{
    Add(7);
    Add(8);
    controller.ActivateApplicationView(8);
    log.clear();
    controller.UpdateUI(100, L"5");
    EXPECT_EQ(log, CallLog{L"UpdateUI(8,100)"});
    controller.SetUpdateAllViews(true);
    log.clear();
    controller.UpdateUI(100, L"5");
    EXPECT_EQ(log, (CallLog{L"UpdateUI(7,100)", L"UpdateUI(8,100)"}));
}

TEST_F(ControllerFixture, UnknownIdsAndAMissingEditModelChangeNothing)
{
    Add(7);
    controller.UpdateViewControls(99, L"<ControlData tag='1'/>");
    controller.RemoveApplicationView(99);
    EXPECT_TRUE(log.empty());
    // Without an edit model the navigation area cannot be hidden and an event counts as not
    // handled. The same call works once the model is back.
    controller.SetEditModel(nullptr);
    controller.HideNavigationArea(true);
    EXPECT_FALSE(controller.IsNavigationAreaHidden());
    CActionEvent event(13);
    EXPECT_FALSE(controller.SendEvent(event));
    controller.SetEditModel(&model);
    controller.HideNavigationArea(true);
    EXPECT_TRUE(controller.IsNavigationAreaHidden());
}

TEST_F(ControllerFixture, RemovingAViewDestroysItAfterItsNotice)
{
    FakeView* seven = Add(7);
    HWND window = seven->Handle();
    controller.RemoveApplicationView(7);
    // The notice is logged while the view still exists; its window is gone once the call returns.
    EXPECT_EQ(log, CallLog{L"OnDestroy(7)"});
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(controller.FindApplicationView(7), nullptr);
}

TEST_F(ControllerFixture, TeardownDeactivatesAndDestroysEveryViewInIdOrder)
{
    // Added in reverse, so that the order by id differs from the order of adding. Only the active
    // view 8 gets a Deactivate, right before its own OnDestroy. The fixture's destructor calls
    // Teardown a second time, which must do no harm.
    Add(8);
    Add(7);
    controller.ActivateApplicationView(8);
    log.clear();
    controller.Teardown();
    EXPECT_EQ(log, (CallLog{L"OnDestroy(7)", L"Deactivate(8)", L"OnDestroy(8)"}));
    EXPECT_EQ(controller.GetApplicationAreaWindow(), nullptr);
}
} // namespace
} // namespace shell_test
