/*
 * Checks what the edit model does while a method, edit actions or a consistency upload is under
 * way. The tests feed notification codes to model.UpdateUI and events to the controller, then read
 * the calls that the scripted DTM recorded and the id of the active view. A special page takes the
 * place of the chosen view; rebuilds asked for meanwhile wait until an end code such as 5001, 1601
 * or 142 arrives. Calls are recorded from the start of the window, so a test clears them just
 * before the step it measures.
 */
#include "EditModelFixture.h"

#include "online_ui/editing/ConsistencyUploader.h"
#include "tests/support/ProductTexts.h"

namespace shell_test
{
namespace
{
using CallList = std::vector<std::wstring>;

// The response starts with 1 for tag 5 and 0 for tag 6, so a test can tell an entered value from
// one that was left alone.
constexpr wchar_t PageText[] =
    L"<MethodPage><UILayoutDescription><NavigationArea/><ApplicationArea><GenericView viewId='0'>"
    L"<FdtTextControl controlId='1' label='Value' tag='5'/>"
    L"</GenericView></ApplicationArea></UILayoutDescription><ControlData/>"
    L"<Response clicked=''><Value tag='5' value='1'/><Value tag='6' value='0'/></Response></MethodPage>";

struct MethodFixture : EditModelFixture
{
    // Shows the view before the action is sent, so that the method has a former view to return to.
    // The tag of the action is the method's name: it comes out as zero_trim in the ExecuteMethod
    // call.
    void StartMethodFrom(ViewId view)
    {
        Start();
        Show(view);
        CActionEvent start(1234);
        start.SetTag(L"zero_trim");
        controller.SendEvent(start);
    }
    void ShowPage(std::wstring_view text = PageText) { model.UpdateUI(5000, text); }
    // Without a response the result is an empty string, so a search in it fails as an ordinary
    // expectation instead of calling back() on an empty list.
    std::wstring LastResponse() const
    {
        const CallList responses = dtm->CallsOf(L"SetMethodResponse");
        return responses.empty() ? std::wstring() : responses.back();
    }
};

TEST_F(MethodFixture, APageButtonSendsThePageWithWhatWasEnteredAndLocksTheViews)
{
    // A level that differs from both later ones: the page raises it to PlanningEngineer, and the
    // answer lowers it to observer.
    controller.SetUserLevel(L"maintenance");
    StartMethodFrom(1005004);
    EXPECT_EQ(Calls(L"ExecuteMethod"), CallList{L"ExecuteMethod(QuolanOnlineUI.UICtrl,zero_trim)"});
    ASSERT_TRUE(model.MethodProxy().IsInMethodMode());
    ShowPage();
    EXPECT_EQ(controller.GetActiveViewId(), ViewIds::MethodPage);
    EXPECT_EQ(controller.GetUserLevel(), L"PlanningEngineer") << "the page's fields can be edited";

    // The two events differ in their last argument. The one with true puts 42 into the response;
    // the one with false leaves tag 6 at its 0, not 7.
    CTextDataSetEvent typed(ViewIds::MethodPage, 1, L"5", L"42", true);
    CTextDataSetEvent refused(ViewIds::MethodPage, 1, L"6", L"7", false);
    controller.SendEvent(typed);
    controller.SendEvent(refused);
    EXPECT_TRUE(Calls(L"SetEngineeringValue").empty()) << "a page's value stays in the page";

    CActionEvent cancel(7);
    // The action's tag becomes the clicked attribute of the response.
    cancel.SetTag(L"cancel");
    controller.SendEvent(cancel);
    const std::wstring response = LastResponse();
    EXPECT_NE(response.find(L"clicked=\"cancel\""), std::wstring::npos) << response;
    EXPECT_NE(response.find(L"<Value tag=\"5\" value=\"42\"/>"), std::wstring::npos) << response;
    EXPECT_NE(response.find(L"<Value tag=\"6\" value=\"0\"/>"), std::wstring::npos) << response;
    EXPECT_EQ(controller.GetUserLevel(), L"observer") << "read-only until the next page";
}

TEST_F(MethodFixture, ARebuildDuringTheMethodRunsAtItsEndAndTheFormerViewComesBack)
{
    StartMethodFrom(1005004);
    ShowPage();
    // Drops the layout calls made by the start, which would otherwise count as a rebuild.
    dtm->ClearCalls();
    model.UpdateUI(130, L"");
    model.UpdateUI(100, L"5");
    EXPECT_TRUE(Calls(L"GetLayoutDescription(").empty());
    EXPECT_TRUE(Calls(L"GetParameterDescription").empty()) << "the page is not rebuilt meanwhile";
    // The end of the method runs the rebuild that was held back, so the layout calls appear only
    // from here on.
    model.UpdateUI(5001, L"");
    EXPECT_FALSE(model.MethodProxy().IsInMethodMode());
    EXPECT_FALSE(Calls(L"GetLayoutDescription(").empty());
    EXPECT_EQ(controller.GetActiveViewId(), 1005004u);
}

TEST_F(MethodFixture, AMethodThatTheDtmRefusesChangesNothing)
{
    // Must be set before the method is started, because the DTM's answer is taken while the event
    // is being sent.
    dtm->script.methodAccepted = VARIANT_FALSE;
    StartMethodFrom(1005004);
    EXPECT_FALSE(model.MethodProxy().IsInMethodMode());
    EXPECT_EQ(controller.GetActiveViewId(), 1005004u);
}

// A page of a method that the window does not wait for (cancelled while it was queued, or the
// window closed) is answered by a cancel: nobody would answer it otherwise. It is not shown.
TEST_F(MethodFixture, APageOfAMethodTheWindowDoesNotWaitForIsCancelled)
{
    StartMethodFrom(1005004);
    model.MethodProxy().CancelMethod();
    // Cleared after the explicit cancel, so the single CancelMethod expected below can only be the
    // answer to the page.
    dtm->ClearCalls();
    ShowPage();
    EXPECT_EQ(Calls(L"CancelMethod"), CallList{L"CancelMethod()"});
    EXPECT_NE(controller.GetActiveViewId(), ViewIds::MethodPage);
    EXPECT_TRUE(Calls(L"SetMethodResponse").empty());
}

TEST_F(MethodFixture, EditActionsEndOnlyWith1601AndTheirEndAsksForNoNewPreEditActions)
{
    Start();
    Show(1005004);
    // With this answer the edit event below starts edit actions, and the model enters the same
    // method mode that a method uses.
    dtm->script.editSessionAnswers[13] = VARIANT_TRUE;
    CTextDataSetEvent event(1005004, 2, L"5", L"1.5", true);
    controller.SendEvent(event);
    ASSERT_TRUE(model.MethodProxy().IsInMethodMode());
    model.UpdateUI(1600, PageText);
    EXPECT_EQ(controller.GetActiveViewId(), ViewIds::MethodPage);
    model.UpdateUI(5001, L"");
    EXPECT_TRUE(model.MethodProxy().IsInMethodMode()) << "5001 ends methods, not edit actions";
    dtm->script.editSessionAnswers[12] = VARIANT_TRUE; // would start the actions again
    dtm->ClearCalls();
    model.UpdateUI(1601, L"");
    EXPECT_FALSE(model.MethodProxy().IsInMethodMode());
    EXPECT_EQ(controller.GetActiveViewId(), 1005004u);
    EXPECT_FALSE(Calls(L"GetViewDataOfControls").empty()) << "the view is refreshed";
    // Answer 12 was set to true above, so a wrongly repeated question would show up here and would
    // also put the model back into method mode.
    EXPECT_TRUE(Calls(L"EditSession(2,12").empty());
}

TEST_F(MethodFixture, ALanguageChangeDuringAMethodReloadsTheLayoutAfterIt)
{
    StartMethodFrom(1005004);
    ShowPage();
    dtm->ClearCalls();
    // The reload for the new language is only noted here; 5001 below sets it off.
    model.UpdateUI(1, L"<DTMInfo languageChanged='1'/>");
    EXPECT_TRUE(Calls(L"GetLayoutDescription(").empty()) << "the page the method waits on stays";
    EXPECT_EQ(controller.GetActiveViewId(), ViewIds::MethodPage);
    model.UpdateUI(5001, L"");
    EXPECT_FALSE(Calls(L"GetLayoutDescription(").empty());
}

// The scripted DTM translates as the real one does, from the texts that the build installs.
struct ConsistencyFixture : EditModelFixture
{
    ConsistencyFixture()
    {
        UseProductTexts();
        // The text is looked up when the DTM is asked for a key, not when the fixture is built.
        dtm->script.translate = [](const std::wstring& key) { return GetLanguageText(key); };
    }
    // Null when there is no such view or when the view with that id is of another type.
    CConsistencyView* Page() const
    {
        return dynamic_cast<CConsistencyView*>(controller.FindApplicationView(ViewIds::ConsistencyPage));
    }
};

TEST_F(ConsistencyFixture, TheUploadPageFollowsProgressAndGivesBackTheChosenView)
{
    Start();
    Show(1005004);
    model.UpdateUI(141, L"");
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(controller.GetActiveViewId(), ViewIds::ConsistencyPage);
    EXPECT_EQ(Page()->Message(), L"Reading the device data...");
    EXPECT_EQ(Page()->Progress(), 0);
    model.UpdateUI(140, L"50");
    EXPECT_EQ(Page()->Message(), L"Reading the device data, please wait...");
    EXPECT_EQ(Page()->Progress(), 50);
    dtm->ClearCalls();
    // Calls the timer handler directly, so the test needs no waiting and no message loop.
    model.OnTimer(CEditModel::StatusTimer);
    EXPECT_TRUE(Calls(L"Read").empty()) << "no cyclic reads while the page is in use";
    model.UpdateUI(142, L"success");
    EXPECT_EQ(model.ConsistencyProxy().IsBusy(), CConsistencyUploaderProxy::EBusy::Idle);
    EXPECT_EQ(controller.GetActiveViewId(), 1005004u);
    // The calls were cleared before the timer step, so this one read comes from the successful end
    // of the upload.
    EXPECT_EQ(Calls(L"Read(2,QuolanOnlineUI.UICtrl,38"), CallList{L"Read(2,QuolanOnlineUI.UICtrl,38,0)"});
}

// One text serves both receivers: the message box shows it to the user, and EditSession 11 hands
// it to the DTM.
TEST_F(ConsistencyFixture, AFailedUploadTellsTheUserAndTheDtm)
{
    Start();
    model.UpdateUI(141, L"");
    model.UpdateUI(142, L"error");
    const std::wstring notRead = L"The device data could not be read completely. The values shown may not be "
                                 L"those of the device.";
    EXPECT_EQ(Calls(L"ShowMessage"), CallList{L"ShowMessage(0,Online parameterization," + notRead + L")"});
    EXPECT_EQ(Calls(L"EditSession(2,11"), CallList{L"EditSession(2,11," + notRead + L")"});
    EXPECT_NE(controller.GetActiveViewId(), ViewIds::ConsistencyPage) << "the layout is back";
}

TEST_F(ConsistencyFixture, ARebuildDuringTheUploadRunsOnceAtItsEnd)
{
    Start();
    model.UpdateUI(141, L"");
    dtm->ClearCalls();
    model.UpdateUI(130, L"");
    model.UpdateUI(120, L"");
    EXPECT_TRUE(Calls(L"GetLayoutDescription").empty());
    model.UpdateUI(142, L"success");
    // Two requests, 130 and 120, were held back. Had each run on its own, the count would be 3:
    // one for the end of the page and two rebuilds.
    EXPECT_EQ(Calls(L"GetLayoutDescription(").size(), 2u) << "the end of the page, then the one rebuild";
}

TEST_F(ConsistencyFixture, TheLoadingPageIsShownOnceAndAnEndWithoutPageStillFinishes)
{
    Start(true);
    EXPECT_EQ(controller.GetActiveViewId(), ViewIds::ConsistencyPage);
    EXPECT_EQ(Page()->Message(), L"Reading the device parameters...");
    // Leaves the loading page by hand, so that a second notice would be seen to bring it back.
    controller.ActivateApplicationView(1005004);
    model.UpdateUI(999, L"");
    EXPECT_EQ(controller.GetActiveViewId(), 1005004u) << "a second loading notice shows nothing";

    model.UpdateUI(151, L"");
    EXPECT_EQ(model.ConsistencyProxy().IsBusy(), CConsistencyUploaderProxy::EBusy::Idle);
    dtm->ClearCalls();
    // The upload is already idle here, yet 151 must still reload the layout; otherwise a window
    // whose page was left early would keep its old content.
    model.UpdateUI(151, L"");
    EXPECT_FALSE(Calls(L"GetLayoutDescription(").empty()) << "151 ends the page whatever it showed";
    EXPECT_NE(controller.GetActiveViewId(), ViewIds::ConsistencyPage);
}
} // namespace
} // namespace shell_test
