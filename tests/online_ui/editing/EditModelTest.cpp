/*
 * Drives the edit model through controller events, timers and updates, and checks which DTM calls
 * come out. A test sets the answers in dtm->script, starts the model, shows a view, acts, and
 * compares the recorded calls as text. The call list grows until it is cleared, so the place of
 * each ClearCalls decides what a comparison covers. Two tests need no fixture, as they pass XML
 * strings to static functions of the model.
 */
#include "EditModelFixture.h"

#include "online_ui/shell/XmlHelpers.h"
#include "online_ui/views/TabbedViews.h"

#include <algorithm>

namespace shell_test
{
namespace
{
using CallList = std::vector<std::wstring>;

TEST_F(EditModelFixture, TheStartupChecksShowTheConsistencyPageUnlessBothAreOff)
{
    struct Case
    {
        const wchar_t* identity; // null: the DTM has no such item
        const wchar_t* consistency;
        bool page;
    };
    // The page is skipped when both items clearly say no, as "0" or "false". A missing or empty
    // item counts as yes, so one of them is enough to bring the page up.
    constexpr Case cases[] = {{L"0", L"false", false},
                              {nullptr, L"0", true},
                              {L"1", L"0", true},
                              {L"false", nullptr, true},
                              {L"", L"", true}};
    for (const Case& c : cases)
    {
        // Each row gets its own splitter, tree, controller and model, so the active view of one
        // row cannot pass for the result of the next. The DTM and the texts are shared.
        SplitterHost otherHost;
        CNavigationArea otherNavigation;
        otherNavigation.CreateTree(otherHost.Splitter().Handle());
        CUIController otherController;
        otherController.SetSplitter(&otherHost.Splitter());
        otherController.SetNavigationArea(&otherNavigation);
        otherNavigation.SetUIController(&otherController);
        // Also removes the two "0" entries that the fixture's constructor put in; otherwise the
        // null rows would not test a missing item.
        dtm->script.items.clear();
        if (c.identity != nullptr)
        {
            dtm->script.items[L"IsIdentityCheckNeeded"] = c.identity;
        }
        if (c.consistency != nullptr)
        {
            dtm->script.items[L"IsConsistencyUploadNeeded"] = c.consistency;
        }
        CEditModel other;
        other.Initialize(otherController, texts, dtm->Unknown(), L"invoke-1", L"QuolanOnlineUI.UICtrl");
        otherController.SetEditModel(&other);
        other.Start();
        EXPECT_EQ(otherController.GetActiveViewId() == ViewIds::ConsistencyPage, c.page)
            << (c.identity ? c.identity : L"-") << " " << (c.consistency ? c.consistency : L"-");
        // The page and the proxy's work belong together: it is busy exactly in the rows that show
        // the page.
        EXPECT_EQ(other.ConsistencyProxy().IsBusy() != CConsistencyUploaderProxy::EBusy::Idle, c.page);
        if (!c.page)
        {
            EXPECT_EQ(otherController.GetActiveViewId(), 1005003u) << "the root entry's view";
        }
        other.Stop();
        otherController.Teardown();
    }
}

TEST_F(EditModelFixture, TheStatusCycleIsClampedAndFallsBackTo5000)
{
    struct Case
    {
        const wchar_t* cycle;
        UINT period;
    };
    // 90000 is capped at 60000 and 7000 passes unchanged. 100 ends at 5000, just like empty or
    // non-numeric text, so a period of 5000 does not tell which case applied.
    constexpr Case cases[] = {{L"100", 5000}, {L"90000", 60000}, {L"", 5000}, {L"abc", 5000}, {L"7000", 7000}};
    for (const Case& c : cases)
    {
        CUIController other;
        other.SetSplitter(&host.Splitter());
        dtm->script.items[L"StatusParametersUpdateCycle"] = c.cycle;
        CEditModel model2;
        model2.Initialize(other, texts, dtm->Unknown(), L"i", L"p");
        other.SetEditModel(&model2);
        model2.Start();
        EXPECT_EQ(model2.StatusPeriod(), c.period) << c.cycle;
        model2.Stop();
        other.Teardown();
    }
}

TEST_F(EditModelFixture, ARefusedValueFailsTheEventAndLeavesTheViewAlone)
{
    Start();
    Show(1005004);
    // The script looks errors up by the value's text, so 999 is refused and other values are not
    // affected.
    dtm->script.valueErrors[L"999"] = L"Value out of range";
    CTextDataSetEvent event(1005004, 2, L"5", L"999", true);
    EXPECT_FALSE(controller.SendEvent(event));
    EXPECT_TRUE(event.HasFailed());
    EXPECT_EQ(event.GetErrorText(), L"Value out of range");
    // Comparing the whole list proves that nothing followed the refusal. The leading 2 is not the
    // control id: calls for other controls begin with it too.
    EXPECT_EQ(dtm->calls, CallList{L"SetEngineeringValue(2,5,999)"}) << "no write, no refresh";
}

// The write can fail in three places: the DTM does not queue it, the write call returns an error
// although it reports queued, or setting the value fails before that. Each must give an error text
// and stop before the post-edit question and the refresh.
TEST_F(EditModelFixture, AWriteThatTheDtmDoesNotQueueFailsTheEvent)
{
    Start();
    Show(1005004);
    struct Refusal
    {
        HRESULT value;
        VARIANT_BOOL queued;
        HRESULT write;
    };
    for (const auto& [value, queued, write] :
         {Refusal{S_OK, VARIANT_FALSE, S_OK}, Refusal{S_OK, VARIANT_TRUE, E_FAIL}, Refusal{E_FAIL, VARIANT_TRUE, S_OK}})
    {
        dtm->script.valueResult = value;
        dtm->script.writeQueued = queued;
        dtm->script.writeResult = write;
        // Drops the calls of the row before, so the two emptiness checks speak for this row alone.
        dtm->ClearCalls();
        CTextDataSetEvent event(1005004, 2, L"5", L"1.5", true);
        EXPECT_FALSE(controller.SendEvent(event));
        EXPECT_TRUE(event.HasFailed());
        EXPECT_FALSE(event.GetErrorText().empty());
        EXPECT_TRUE(Calls(L"EditSession").empty());
        EXPECT_TRUE(Calls(L"GetViewDataOfControls").empty());
    }
}

TEST_F(EditModelFixture, AnAcceptedValueIsWrittenItsPostEditActionsAskedAndTheViewRefreshed)
{
    Start();
    Show(1005004);
    CTextDataSetEvent event(1005004, 2, L"5", L"1.5", true);
    EXPECT_TRUE(controller.SendEvent(event));
    EXPECT_FALSE(event.HasFailed());
    const CallList calls = dtm->calls;
    // At least four calls, because a refresh may add more after them. The assertion also guards
    // the indexing below.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], L"SetEngineeringValue(2,5,1.5)");
    // The write goes ahead of the reads already queued (priority VARIANT_TRUE).
    EXPECT_EQ(calls[1], L"Write(2,QuolanOnlineUI.UICtrl,5,-1)");
    EXPECT_EQ(calls[2], L"EditSession(2,13,5)");
    // Just the start of the call is compared, so the test does not depend on the arguments that
    // follow.
    EXPECT_TRUE(calls[3].starts_with(L"GetViewDataOfControls(2,"));

    // Invalid input and a tag that is no number reach no DTM call.
    dtm->ClearCalls();
    // The two events fail for different reasons: the first has a proper tag but is flagged
    // invalid, the second is flagged valid but its tag "abc" does not convert.
    CTextDataSetEvent invalid(1005004, 2, L"5", L"x", false);
    CTextDataSetEvent noNumber(1005004, 2, L"abc", L"1", true);
    EXPECT_FALSE(controller.SendEvent(invalid));
    EXPECT_FALSE(controller.SendEvent(noNumber));
    EXPECT_TRUE(Calls(L"SetEngineeringValue").empty());
}

TEST_F(EditModelFixture, AValueOnAMethodPageAsksForNoPostEditActions)
{
    Start();
    Show(1005004);
    dtm->script.editSessionAnswers[12] = VARIANT_TRUE; // the view's pre-edit actions run as a method
    // Show has already run with the old answer. This refresh asks again, gets VARIANT_TRUE for 12
    // and so enters method mode.
    model.RefreshActiveView(false);
    ASSERT_TRUE(model.MethodProxy().IsInMethodMode());
    dtm->ClearCalls();
    CTextDataSetEvent event(1005004, 2, L"5", L"1.5", true);
    controller.SendEvent(event);
    // The write itself still happens in method mode; what is left out is the question with 13 that
    // follows it on an ordinary page.
    EXPECT_EQ(Calls(L"Write").size(), 1u);
    EXPECT_TRUE(Calls(L"EditSession(2,13").empty());
}

TEST(ParameterHandling, EnabledAndAvailableFollowTheHandling)
{
    struct Case
    {
        const wchar_t* in;
        const wchar_t* enabled;   // expected, "" when absent
        const wchar_t* available; // expected, "" when absent
    };
    // Read forces an existing enabled to 0 but does not add the attribute when it is missing. None
    // and Write set enabled to 1 and available to 0 whatever the data said, adding them if needed.
    // Both leaves the data as it is.
    const Case cases[] = {
        {L"<ControlData tag='1' handling='ParameterHandlingRead' enabled='1'/>", L"0", L""},
        {L"<ControlData tag='1' handling='ParameterHandlingBoth' enabled='1'/>", L"1", L""},
        {L"<ControlData tag='1' handling='ParameterHandlingBoth' enabled='0'/>", L"0", L""},
        {L"<ControlData tag='1' handling='ParameterHandlingNone'/>", L"1", L"0"},
        {L"<ControlData tag='1' handling='ParameterHandlingWrite' enabled='0' available='1'/>", L"1", L"0"},
        {L"<ControlData tag='1' handling='ParameterHandlingRead'/>", L"", L""},
    };
    for (const Case& c : cases)
    {
        const std::wstring out =
            CEditModel::ApplyParameterHandling(std::wstring(L"<ViewData>") + c.in + L"</ViewData>");
        const XmlDocumentPtr document = LoadXmlFromString(out);
        ASSERT_TRUE(document);
        EXPECT_EQ(GetXPathValue(*document.Get(), L"//ControlData/@enabled"), c.enabled) << c.in;
        EXPECT_EQ(GetXPathValue(*document.Get(), L"//ControlData/@available"), c.available) << c.in;
    }
}

TEST(AlarmValue, TheValueKeepsOnlyTheNamedBitsAndAnyFailureIsNotAvailable)
{
    struct Case
    {
        const wchar_t* controlData;
        std::int32_t value;
        bool available;
    };
    // The value is masked with the BitEnumerator values: 6 with enumerator 4 gives 4, and 2 with
    // enumerator 4 gives 0. An unavailable value is still masked and returned, so 5 with
    // enumerator 1 gives 1. Text that is no number and XML that does not parse both give 0 and not
    // available.
    const Case cases[] = {
        {L"<ControlData value='0' available='1'/>", 0, true},
        {L"<ControlData value='4' available='1'><BitEnumerator value='4'/></ControlData>", 4, true},
        {L"<ControlData value='6' available='1'><BitEnumerator value='4'/></ControlData>", 4, true},
        {L"<ControlData value='2' available='1'><BitEnumerator value='4'/></ControlData>", 0, true},
        {L"<ControlData value='5' available='0'><BitEnumerator value='1'/></ControlData>", 1, false},
        {L"<ControlData value='x' available='1'/>", 0, false},
        {L"<broken", 0, false},
    };
    for (const Case& c : cases)
    {
        const CEditModel::AlarmValue read = CEditModel::ReadAlarmValue(c.controlData, true);
        EXPECT_EQ(read.value, c.value) << c.controlData;
        EXPECT_EQ(read.available, c.available) << c.controlData;
    }
}

TEST_F(EditModelFixture, RefreshingParametersAreReadOnEveryTickInDocumentOrder)
{
    Start();
    Show(1005004);
    // The tags are deliberately out of numeric order: 12 before 5 in the list shows that document
    // order is kept and nothing is sorted.
    dtm->script.viewData = L"<ViewData><ControlData tag='12' parameterID='12' refreshing='1'/>"
                           L"<ControlData tag='7' parameterID='7'/>"
                           L"<ControlData tag='5' parameterID='5' refreshing='1'/></ViewData>";
    model.RefreshActiveView(true);
    EXPECT_EQ(model.RefreshingList(), (std::vector<std::uint32_t>{12, 5}));
    ASSERT_NE(model.TimerView(), nullptr);
    EXPECT_TRUE(model.TimerView()->IsCyclicTimerRunning());
    // The full refresh reads all three parameters of the view data, refreshing or not, and then 2,
    // which the view data does not contain.
    EXPECT_EQ(Calls(L"Read"), (CallList{L"Read(2,QuolanOnlineUI.UICtrl,12,0)", L"Read(2,QuolanOnlineUI.UICtrl,7,0)",
                                        L"Read(2,QuolanOnlineUI.UICtrl,5,0)", L"Read(2,QuolanOnlineUI.UICtrl,2,0)"}));
    dtm->ClearCalls();
    model.OnTimer(CEditModel::CyclicReadTimer);
    // The cyclic tick reads the two refreshing parameters and leaves out 7. The status timer below
    // reads 38 alone and does not touch the view's parameters.
    EXPECT_EQ(dtm->calls, (CallList{L"Read(2,QuolanOnlineUI.UICtrl,12,0)", L"Read(2,QuolanOnlineUI.UICtrl,5,0)"}));
    dtm->ClearCalls();
    model.OnTimer(CEditModel::StatusTimer);
    EXPECT_EQ(dtm->calls, CallList{L"Read(2,QuolanOnlineUI.UICtrl,38,0)"});
}

TEST_F(EditModelFixture, TheZeroTrimLogPageOnlyReadsItsLog)
{
    // The layout must be replaced before Start, which loads it.
    dtm->script.layout =
        L"<UILayoutDescription><NavigationArea><Entry label='Log' assignedApplicationViewId='1005016' "
        L"tag='RootItem'/></NavigationArea><ApplicationArea><GenericView viewId='1005016'>"
        L"<FdtTextControl controlId='1' label='Log' tag='43'/></GenericView></ApplicationArea></UILayoutDescription>";
    Start();
    Show(1005016);
    model.RefreshActiveView(true);
    // The whole list is one read of the log's tag 43: no view data is fetched and no edit session
    // call is made, unlike on the other pages.
    EXPECT_EQ(dtm->calls, CallList{L"Read(2,QuolanOnlineUI.UICtrl,43,0)"});
}

TEST_F(EditModelFixture, HelpGoesToTheDtmWithTheContextOrTheDefault)
{
    Start();
    Show(1005004);
    model.ShowHelp(1005004, 0);
    model.ShowHelp(1005004, 7);
    // Context 0 means that there is none and goes out as the default, int 1. Context 7 is passed
    // on unchanged, with a different variant type.
    EXPECT_EQ(Calls(L"SetItem"), (CallList{L"SetItem(ShowHelp,int:1)", L"SetItem(ShowHelp,ui4:7)"}));
}

TEST_F(EditModelFixture, ClosingDuringAMethodAsksAndAnswerNoKeepsTheControlOpen)
{
    Start();
    Show(1005004);
    CActionEvent start(1234);
    start.SetTag(L"zero_trim");
    controller.SendEvent(start);
    // Everything below depends on method mode: it is what makes CanClose refuse and the close
    // event ask first.
    ASSERT_TRUE(model.MethodProxy().IsInMethodMode());
    EXPECT_FALSE(model.CanClose());
    // Answer 7 keeps the control open, so one dialog appears and no close request. Answer 6 lets
    // the same event through, and the request carries the invoke id given to Initialize.
    dtm->script.dialogAnswer = 7;
    dtm->ClearCalls();
    CActionEvent close(400);
    controller.SendEvent(close);
    EXPECT_EQ(Calls(L"ShowDialog").size(), 1u);
    EXPECT_TRUE(Calls(L"CloseRequest").empty());
    dtm->script.dialogAnswer = 6;
    controller.SendEvent(close);
    EXPECT_EQ(Calls(L"CloseRequest"), CallList{L"CloseRequest(invoke-1)"});
}

TEST_F(EditModelFixture, ARebuildKeepsTheShownViewAndALanguageChangeReloadsTheLayout)
{
    dtm->script.menuLayouts[1005004] = TwoViewLayout;
    Start();
    Show(1005004);
    model.UpdateUI(130, L"");
    EXPECT_EQ(controller.GetActiveViewId(), 1005004u);
    // The parenthesis in the prefix matters: without it, the calls of GetLayoutDescriptionForMenu
    // would be counted as well.
    EXPECT_EQ(Calls(L"GetLayoutDescription(").size(), 1u);
    EXPECT_EQ(Calls(L"GetLayoutDescriptionForMenu"),
              CallList{L"GetLayoutDescriptionForMenu(QuolanOnlineUI.UICtrl,2,1005004)"});

    dtm->ClearCalls();
    model.UpdateUI(1, L"<DTMInfo state='Online'/>");
    EXPECT_TRUE(model.IsOnline());
    EXPECT_TRUE(Calls(L"GetLayoutDescription(").empty());
    EXPECT_FALSE(Calls(L"GetViewDataOfControls").empty()) << "a new state refreshes the page";
    model.UpdateUI(1, L"<DTMInfo languageChanged='1'/>");
    // The list was not cleared in between, but the state change before it loaded no layout, so
    // this one call comes from languageChanged.
    EXPECT_EQ(Calls(L"GetLayoutDescription(").size(), 1u);
    model.UpdateUI(1, L"<DTMInfo state='CommunicationSet'/>");
    EXPECT_FALSE(model.IsOnline());
    EXPECT_EQ(Calls(L"EditSession(2,0"), CallList{L"EditSession(2,0,)"}) << "the DTM starts its checks";
}

TEST_F(EditModelFixture, NearTheHandleLimitOnlyTheSixMostRecentViewsSurvive)
{
    Start();
    // Reports the handle limit as near from the start. Even so, nothing is dropped until the list
    // of recent views has grown long enough.
    model.SetHandleLimitCheck([] { return false; });
    std::wstring layout = L"<UILayoutDescription><NavigationArea/><ApplicationArea>";
    for (ViewId id = 1; id <= 18; ++id)
    {
        layout += L"<GenericView viewId='" + std::to_wstring(id) + L"'/>";
    }
    layout += L"</ApplicationArea></UILayoutDescription>";
    controller.LoadLayoutDescription(layout);
    // The start shows the root's view (the tree selects it once or twice); fill up to 19.
    const auto started = static_cast<ViewId>(model.RecentViews().size());
    // With at least one entry from the start, last is at most 18, so the loop stays within the 18
    // views of the new layout.
    ASSERT_GE(started, 1u);
    const ViewId last = 19 - started;
    for (ViewId id = 1; id <= last; ++id)
    {
        controller.ActivateApplicationView(id);
    }
    EXPECT_NE(controller.FindApplicationView(1005003), nullptr) << "19 entries: not yet";
    // The activation after the nineteenth triggers the cut. If one entry was there at the start,
    // last is 18: view 13 is gone, while 14, 18 and 1005004 are still found. The recent list then
    // has five entries, one fewer than the views that survive.
    controller.ActivateApplicationView(1005004);
    EXPECT_EQ(model.RecentViews().size(), 5u);
    EXPECT_EQ(controller.FindApplicationView(1005003), nullptr);
    EXPECT_EQ(controller.FindApplicationView(last - 5), nullptr);
    for (const ViewId kept : {last - 4, last, ViewId{1005004}})
    {
        EXPECT_NE(controller.FindApplicationView(kept), nullptr) << kept;
    }
    EXPECT_NE(controller.FindApplicationView(ViewIds::ConsistencyPage), nullptr) << "never activated: kept";
}
} // namespace
} // namespace shell_test
