// The registered control, opened by the harness frame as a frame application opens it, over a
// scripted DTM.
#include "ScriptedDtm.h"

#include "harness/frame/ControlHost.h"
#include "harness/frame/WindowSearch.h"

#include "tests/support/UnloadedModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
using CallList = std::vector<std::wstring>;

// The namespace is part of what the control checks: a function call without it is refused before
// anything is registered.
constexpr wchar_t FunctionCall[] =
    L"<FDTFunctionCall xmlns='x-schema:DTMFunctionCallSchema.xml'><FunctionCall functionId='1'/></FDTFunctionCall>";
// Two pages with one text control each, so that the first edit found on a page is the one meant.
// The nested entry gives the tree more than one level.
constexpr wchar_t Layout[] =
    L"<UILayoutDescription><NavigationArea>"
    L"<Entry label='Device' assignedApplicationViewId='1005003' tag='RootItem'>"
    L"<Entry label='Setup' assignedApplicationViewId='1005004'/></Entry></NavigationArea>"
    L"<ApplicationArea>"
    L"<GenericView viewId='1005003'><FdtTextControl controlId='1' label='Tag' tag='2'/></GenericView>"
    L"<GenericView viewId='1005004'><FdtTextControl controlId='2' label='Damping' tag='5'/></GenericView>"
    L"</ApplicationArea></UILayoutDescription>";

bool PumpUntil(const std::function<bool()>& condition, DWORD deadline = 3000)
{
    return harness::PumpUntil(condition, deadline);
}

// Pumps what is queued now (posted layouts and replays).
void Settle()
{
    // The condition never holds, so the deadline alone ends the pump. Messages that are posted
    // while others are handled get their turn too.
    PumpUntil([] { return false; }, 100);
}

HWND FindChildWithText(HWND parent, const wchar_t* text)
{
    return harness::FindChild(parent, {}, text, false);
}

HWND FindChildOfClass(HWND parent, std::wstring_view name)
{
    return harness::FindChild(parent, name, nullptr, false);
}

// The dialog that holds the window with that id, below the control's window.
HWND DialogHolding(HWND control, int itemId)
{
    // Takes the first window with the id in the order of the search and returns its parent. Null
    // when no window below the control has the id, so callers check before they measure.
    for (HWND window : harness::Descendants(control))
        if (GetDlgCtrlID(window) == itemId)
            return GetParent(window);
    return nullptr;
}

// The first edit of the shown page (the tag field of the header is an edit too).
HWND PageEdit(HWND control)
{
    // The tree and the pages share the splitter as their parent. Searching from there leaves out
    // the header, whose edit would otherwise be found first.
    const HWND tree = FindChildOfClass(control, WC_TREEVIEWW);
    return tree != nullptr ? FindChildOfClass(GetParent(tree), L"Edit") : nullptr;
}

RECT RectIn(HWND window, HWND parent)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    // A null source window means screen coordinates. The rectangle is passed as two points, so
    // both corners are converted in one call.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// A DTM that is online, with nothing to check or upload first.
com::Ptr<CScriptedDtm> ReadyDtm()
{
    // Both questions are answered with 0, so the control goes straight to its layout. The button
    // texts are given because tests find the buttons by them.
    auto dtm = com::Make<CScriptedDtm>();
    dtm->script.layout = Layout;
    dtm->script.items = {{L"IsIdentityCheckNeeded", L"0"}, {L"IsConsistencyUploadNeeded", L"0"}};
    dtm->script.texts = {{L"BUTTON_LABEL_HELP", L"Help"}, {L"BUTTON_LABEL_CLOSE", L"Close"}};
    return dtm;
}

struct ControlFixture : testing::Test
{
    // Declared before the host and so destroyed after it: the control may still call its DTM while
    // the host closes.
    com::Ptr<CScriptedDtm> dtm = ReadyDtm();
    CControlHost host{{900, 700}, false};

    // As a frame does before it closes the control: that ends the registration, by which the
    // scripted DTM would keep the control (and the control the DTM) beyond the test.
    ~ControlFixture() override
    {
        // There is no control left after a test closed the host itself. Where a test has already
        // called PrepareToRelease but not closed, this asks a second time.
        if (host.Control() != nullptr)
            host.PrepareToRelease();
    }
    bool Open(std::wstring_view functionCall = FunctionCall)
    {
        // The id invoke-1 comes back in the Register, CloseRequest and Unregister calls, by which
        // the tests know whose call it was.
        const bool accepted = host.Open(dtm->Unknown(), functionCall, L"invoke-1");
        Settle();
        return accepted;
    }
    com::Ptr<IUpdateUI> Updates() const { return host.ControlAs<IUpdateUI>(); }
    void Notify(long code, std::wstring_view text) const
    {
        // The variant must live until the call returns, as the argument points into it. A failed
        // assertion leaves only this function; the test that called it goes on.
        com::Variant value(text);
        ASSERT_HRESULT_SUCCEEDED(Updates()->UpdateUI(code, *value.Get()));
    }
};

TEST_F(ControlFixture, TheFrameOpensTheControlInPlaceAndItRegistersWithTheDataLock)
{
    EXPECT_TRUE(Open());
    EXPECT_EQ(dtm->CallsOf(L"GetActiveXProgId").size(), 1u);
    // The last field says that the data lock was asked for. In Unregister it says whether there is
    // a lock to give back.
    EXPECT_EQ(dtm->CallsOf(L"Register"), CallList{L"Register(QuolanOnlineUI.UICtrl,invoke-1,true)"});
    // Kept from before the release, because the test later asks whether this very window is gone.
    HWND control = host.ControlWindow();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetParent(control), host.FrameWindow());
    EXPECT_NE(FindChildWithText(control, L"Help"), nullptr) << "the action area holds the help button";
    EXPECT_FALSE(dtm->CallsOf(L"GetLayoutDescription(").empty());
    EXPECT_TRUE(host.PrepareToRelease());
    EXPECT_EQ(dtm->CallsOf(L"Unregister"), CallList{L"Unregister(invoke-1,true)"});
    EXPECT_EQ(host.Close(), 0u);
    EXPECT_FALSE(IsWindow(control));
}

TEST_F(ControlFixture, TheAreasFollowAResizeOfTheFrame)
{
    ASSERT_TRUE(Open());
    // One size below and one above the 900 by 700 of the start, so the areas have to shrink as
    // well as grow.
    for (const SIZE size : {SIZE{700, 500}, SIZE{1000, 760}})
    {
        host.Resize(size);
        Settle();
        HWND control = host.ControlWindow();
        RECT client{};
        GetClientRect(control, &client);
        EXPECT_EQ(client.right, size.cx);
        EXPECT_EQ(client.bottom, size.cy);
        HWND status = FindChildOfClass(control, STATUSCLASSNAMEW);
        HWND tree = FindChildOfClass(control, WC_TREEVIEWW);
        ASSERT_NE(status, nullptr);
        ASSERT_NE(tree, nullptr);
        const RECT bar = RectIn(status, control);
        EXPECT_EQ(bar.bottom, size.cy);
        EXPECT_EQ(bar.right - bar.left, size.cx);
        // The parent of the tree is the splitter, which must span the whole width and end above
        // the status bar.
        const RECT splitter = RectIn(GetParent(tree), control);
        EXPECT_EQ(splitter.right - splitter.left, size.cx);
        EXPECT_LE(splitter.bottom, bar.top);
        // At a height of 500 the splitter must get more than 250.
        EXPECT_GT(splitter.bottom - splitter.top, size.cy / 2) << "the pages get the most of the height";
    }
}

TEST_F(ControlFixture, TheHeaderGetsItsHeightBackAfterTheFrameWasMadeTiny)
{
    ASSERT_TRUE(Open());
    const HWND header = DialogHolding(host.ControlWindow(), 108);
    ASSERT_NE(header, nullptr);
    RECT templateRect{0, 0, 351, 43}; // the header dialog's size in dialog units
    // Converts dialog units to pixels with the dialog's own font, so the expected height fits the
    // font and scaling of the machine. The top is 0, so the bottom is the height.
    MapDialogRect(header, &templateRect);
    const auto height = [&] {
        const RECT rect = RectIn(header, host.ControlWindow());
        return rect.bottom - rect.top;
    };
    EXPECT_EQ(height(), templateRect.bottom);
    // An in-place activation with an empty rectangle, and a frame dragged very small.
    for (const SIZE tiny : {SIZE{0, 0}, SIZE{300, 50}})
    {
        // The size in between may squeeze the header to nothing. Its full height has to come from
        // the template and not from the last height it had, or it would stay small.
        host.Resize(tiny);
        Settle();
        host.Resize({900, 700});
        Settle();
        EXPECT_EQ(height(), templateRect.bottom) << tiny.cx << 'x' << tiny.cy;
    }
}

TEST_F(ControlFixture, ToolbarCommandsHideTheTreePrintAndRefresh)
{
    ASSERT_TRUE(Open());
    HWND control = host.ControlWindow();
    HWND toolbar = FindChildOfClass(control, TOOLBARCLASSNAMEW);
    HWND tree = FindChildOfClass(control, WC_TREEVIEWW);
    ASSERT_NE(toolbar, nullptr);
    // Reads the tree's own style bit, which does not depend on whether the frame around it is
    // visible.
    const auto shown = [&] { return (GetWindowLongW(tree, GWL_STYLE) & WS_VISIBLE) != 0; };
    // A click toggles the check state first, then the command arrives.
    const auto click = [&](int command, bool checkedAfter) {
        // Sending the command alone would leave the check state as it was, and the control would
        // see a state that no real click produces.
        if (SendMessageW(toolbar, TB_ISBUTTONCHECKED, command, 0) != checkedAfter)
        {
            SendMessageW(toolbar, TB_CHECKBUTTON, command, checkedAfter);
        }
        // The handle of the toolbar in the last parameter marks the command as coming from a
        // control, as a toolbar sends it.
        SendMessageW(control, WM_COMMAND, MAKEWPARAM(command, 0), reinterpret_cast<LPARAM>(toolbar));
        Settle();
    };
    EXPECT_NE(SendMessageW(toolbar, TB_ISBUTTONCHECKED, 10, 0), 0) << "checked while the tree is shown";
    EXPECT_TRUE(shown());
    click(10, false);
    EXPECT_FALSE(shown()) << "the first click hides the tree";
    click(10, true);
    EXPECT_TRUE(shown());

    dtm->ClearCalls();
    // The print button has no check state to change, so false is passed and only the command is
    // sent.
    click(11, false);
    EXPECT_EQ(dtm->CallsOf(L"SetItem"), CallList{L"SetItem(PrintRequest,int:3)"});
    click(13, false);
    EXPECT_FALSE(dtm->CallsOf(L"GetViewDataOfControls").empty());
}

TEST_F(ControlFixture, CloseCanBeClickedAgainWhenTheRequestFailsOrTheFrameIgnoresIt)
{
    ASSERT_TRUE(Open());
    const HWND close = FindChildWithText(host.ControlWindow(), L"Close");
    ASSERT_NE(close, nullptr);
    struct Case
    {
        HRESULT answer;
        bool enabledAtOnce; // a request on its way keeps the button from asking twice
    };
    // With E_FAIL the button is usable again as soon as the click returns. With S_OK it is
    // disabled at first and comes back later by itself, since no frame closes the control.
    for (const Case row : {Case{E_FAIL, true}, Case{S_OK, false}})
    {
        dtm->script.closeResult = row.answer;
        dtm->ClearCalls();
        // A disabled button ignores the click, so each row has to end with the button enabled
        // before the next one starts.
        SendMessageW(close, BM_CLICK, 0, 0);
        EXPECT_EQ(dtm->CallsOf(L"CloseRequest"), CallList{L"CloseRequest(invoke-1)"});
        EXPECT_EQ(IsWindowEnabled(close) != FALSE, row.enabledAtOnce) << std::hex << row.answer;
        // Nothing closes the control: the scripted DTM forwards no request to a frame.
        EXPECT_TRUE(PumpUntil([&] { return IsWindowEnabled(close) != FALSE; }, 10000)) << std::hex << row.answer;
    }
}

// Two device windows side by side. Sets the keyboard focus in one of them and reads it back.
TEST_F(ControlFixture, AReloadInAnotherDevicesWindowLeavesTheFocusAndTheUnconfirmedValueHere)
{
    ASSERT_TRUE(Open());
    // Declared before the second host, so that this DTM outlives the control bound to it.
    const auto otherDtm = ReadyDtm();
    CControlHost other{{900, 700}, false};
    ASSERT_TRUE(other.Open(otherDtm->Unknown(), FunctionCall, L"invoke-2"));
    Settle();

    const HWND field = PageEdit(host.ControlWindow());
    ASSERT_NE(field, nullptr);
    SetFocus(field);
    // Without the real focus the later check would prove nothing, so the test stops here if the
    // field did not get it.
    ASSERT_EQ(GetFocus(), field);
    // Selects the whole text, so the first character typed replaces the old value instead of
    // adding to it.
    SendMessageW(field, EM_SETSEL, 0, -1);
    for (const wchar_t c : std::wstring_view(L"PT-9"))
        SendMessageW(field, WM_CHAR, c, 1);
    // The modify flag proves that the characters arrived as typing. The value is not written
    // before the user confirms it.
    ASSERT_NE(SendMessageW(field, EM_GETMODIFY, 0, 0), 0) << "typed, not confirmed";
    dtm->ClearCalls();

    // The other window is built again from its layout (a parameter of its device changed).
    otherDtm->ClearCalls();
    const com::Variant empty(std::wstring_view(L""));
    ASSERT_HRESULT_SUCCEEDED(other.ControlAs<IUpdateUI>()->UpdateUI(130, *empty.Get()));
    Settle();
    EXPECT_FALSE(otherDtm->CallsOf(L"GetLayoutDescription(").empty()) << "the other window reloaded";
    // A rebuild destroys and creates windows. If it took the focus, this field would lose it, and
    // that could pass for a confirmation of the half-typed value.
    EXPECT_EQ(GetFocus(), field);
    EXPECT_TRUE(dtm->CallsOf(L"SetEngineeringValue").empty()) << "nothing the user did not confirm";

    // Releasing the Enter key confirms the value. The last argument is what Windows sends for a
    // key that was down and is now released.
    SendMessageW(field, WM_KEYUP, VK_RETURN, 0xC0000001);
    EXPECT_EQ(dtm->CallsOf(L"SetEngineeringValue"), CallList{L"SetEngineeringValue(2,2,PT-9)"})
        << "confirmed, it is written";
    // The fixture's destructor looks after its own host only, so the second control has to end its
    // registration here.
    EXPECT_TRUE(other.PrepareToRelease());
    other.Close();
}

TEST_F(ControlFixture, AFunctionCallWithoutItsSchemaBindsNothing)
{
    EXPECT_FALSE(Open(L"<FDTFunctionCall/>"));
    // The refusal comes before the registration, so there is nothing to undo and the release below
    // sends no Unregister.
    EXPECT_TRUE(dtm->CallsOf(L"Register").empty());
    EXPECT_TRUE(dtm->CallsOf(L"GetLayoutDescription").empty());
    EXPECT_TRUE(host.PrepareToRelease());
    EXPECT_TRUE(dtm->CallsOf(L"Unregister").empty());
}

TEST_F(ControlFixture, ARefusedLockStillAcceptsAndUnregistersWithoutUnlocking)
{
    // The registration itself succeeds and only the lock is refused. The control opens all the
    // same, and its Unregister passes false, as it has no lock to give back.
    dtm->script.registerGrants = VARIANT_FALSE;
    EXPECT_TRUE(Open());
    EXPECT_TRUE(host.PrepareToRelease());
    EXPECT_EQ(dtm->CallsOf(L"Unregister"), CallList{L"Unregister(invoke-1,false)"});
}

TEST_F(ControlFixture, AFailedRegistrationIsNotAccepted)
{
    dtm->script.registerResult = E_FAIL;
    EXPECT_FALSE(Open());
    EXPECT_TRUE(host.PrepareToRelease());
    // Even a registration that failed is followed by an Unregister, with false for the lock.
    EXPECT_EQ(dtm->CallsOf(L"Unregister"), CallList{L"Unregister(invoke-1,false)"});
}

// A control bound to its DTM registers no more until it is released, so that its PrepareToRelease
// undoes every registration it made: another Init is refused, the same one answers as it did.
TEST_F(ControlFixture, ASecondInitBeforeTheReleaseRegistersNothing)
{
    ASSERT_TRUE(Open());
    // A new id is refused while the first binding lasts. Repeating the first call gives true again
    // without a second Register, so one Unregister balances it.
    EXPECT_FALSE(host.Init(L"invoke-2", FunctionCall, dtm->Unknown()));
    EXPECT_TRUE(host.Init(L"invoke-1", FunctionCall, dtm->Unknown()));
    EXPECT_EQ(dtm->CallsOf(L"Register"), CallList{L"Register(QuolanOnlineUI.UICtrl,invoke-1,true)"});
    EXPECT_TRUE(host.PrepareToRelease());
    EXPECT_EQ(dtm->CallsOf(L"Unregister"), CallList{L"Unregister(invoke-1,true)"});
}

TEST_F(ControlFixture, NotificationsDuringAnEventArePlayedInOrderAfterIt)
{
    ASSERT_TRUE(Open());
    CallList duringEvent;
    // Runs inside the SetItem call that the click on Help causes, which places the notifications
    // in the middle of an event.
    dtm->script.insideSetItem = [&] {
        for (const wchar_t* id : {L"11", L"12", L"13"})
        {
            Notify(110, id);
        }
        // Taken before the event ends: it stays empty if the control queues the notifications
        // instead of applying them at once.
        duringEvent = dtm->CallsOf(L"GetParameterDescription(2,1");
        dtm->script.insideSetItem = nullptr;
    };
    HWND help = FindChildWithText(host.ControlWindow(), L"Help");
    ASSERT_NE(help, nullptr);
    dtm->ClearCalls();
    SendMessageW(help, BM_CLICK, 0, 0);
    EXPECT_TRUE(duringEvent.empty()) << "nothing applied inside the event";
    // The replay is posted, so the test pumps until all three have arrived and then compares their
    // order: 11, 12, 13 as sent.
    EXPECT_TRUE(PumpUntil([&] { return dtm->CallsOf(L"GetParameterDescription(2,1").size() == 3; }));
    EXPECT_EQ(dtm->CallsOf(L"GetParameterDescription(2,1"),
              (CallList{L"GetParameterDescription(2,11)", L"GetParameterDescription(2,12)",
                        L"GetParameterDescription(2,13)"}));
}

TEST_F(ControlFixture, ANotificationThatCannotBeAppliedAnswersEFail)
{
    ASSERT_TRUE(Open());
    // A value that has no text, and a fragment whose flag is no boolean.
    com::Variant object;
    object.Get()->vt = VT_UNKNOWN;
    object.Get()->punkVal = &dtm->Unknown();
    // The variant releases the pointer when it is destroyed, so it needs a reference of its own;
    // otherwise the DTM would lose one that belongs to the fixture.
    object.Get()->punkVal->AddRef();
    EXPECT_EQ(Updates()->UpdateUI(1, *object.Get()), E_FAIL);
    const com::Variant fragment(std::wstring_view(L"<DTMInfo modifiedInDevice='maybe'/>"));
    EXPECT_EQ(Updates()->UpdateUI(1, *fragment.Get()), E_FAIL);
    // The two failures must not leave the control stuck: a proper fragment is still accepted.
    Notify(1, L"<DTMInfo state='Online'/>");
}

TEST_F(ControlFixture, ClosingIsRefusedWhileEditActionsRunAndAllowedAfterThem)
{
    // Must be set before the window opens, because the question is asked as soon as the first view
    // is shown.
    dtm->script.editSessionAnswers[12] = VARIANT_TRUE; // the shown view's pre-edit actions run
    ASSERT_TRUE(Open());
    // Later questions must not start new edit actions, or the window could never be closed below.
    dtm->script.editSessionAnswers.clear();
    EXPECT_FALSE(host.PrepareToRelease());
    EXPECT_EQ(dtm->CallsOf(L"ShowMessage").size(), 1u);
    // A refused release keeps the registration, so the window stays in full use until the actions
    // have ended.
    EXPECT_TRUE(dtm->CallsOf(L"Unregister").empty());
    EXPECT_FALSE(host.PrepareToRelease()) << "asked again, still running";
    Notify(1601, L"");
    Settle();
    EXPECT_TRUE(host.PrepareToRelease());
    EXPECT_EQ(dtm->CallsOf(L"Unregister").size(), 1u);
}

TEST_F(ControlFixture, OpeningAndClosingRepeatedlyLeavesNoWindowAndNoReference)
{
    // AddRef returns the new count, so one less is the count before the call; the Release on the
    // next line restores it. The value is taken before the first opening as the mark for each
    // round.
    ULONG before = dtm.Get()->AddRef() - 1;
    dtm.Get()->Release();
    // Several rounds on one host show that the control can be opened again, and at which round
    // something is left behind.
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE(Open()) << round;
        ASSERT_TRUE(host.PrepareToRelease());
        EXPECT_EQ(host.Close(), 0u);
        Settle();
        // A child window still in the frame would belong to a control that was not fully
        // destroyed.
        EXPECT_EQ(GetWindow(host.FrameWindow(), GW_CHILD), nullptr) << round;
        const ULONG now = dtm.Get()->AddRef() - 1;
        dtm.Get()->Release();
        EXPECT_EQ(now, before) << round;
    }
}

// A container that binds the control and releases it without ever activating it, so that no
// window of the control exists.
TEST_F(ControlFixture, AControlThatNeverHadAWindowLeavesNoHookIntoItsUnloadedModule)
{
    CLSID classId{};
    ASSERT_HRESULT_SUCCEEDED(CLSIDFromProgID(L"QuolanOnlineUI.UICtrl", &classId));
    {
        // This block ends the life of the control and of the DTM pointer before the unloading
        // below, as a reference still held would keep the module in use.
        com::Ptr<IDtmActiveXControl> control;
        ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(control.Out())));
        com::Ptr<IDtm> asDtm;
        ASSERT_HRESULT_SUCCEEDED(dtm->Unknown().QueryInterface(IID_PPV_ARGS(asDtm.Out())));
        // Starts as false, so a call that never wrote its answer would be noticed.
        VARIANT_BOOL accepted = VARIANT_FALSE;
        ASSERT_HRESULT_SUCCEEDED(
            control->Init(com::Bstr(L"invoke-1").Get(), com::Bstr(FunctionCall).Get(), asDtm.Get(), &accepted));
        EXPECT_EQ(accepted, VARIANT_TRUE);
        VARIANT_BOOL ready = VARIANT_FALSE;
        ASSERT_HRESULT_SUCCEEDED(control->PrepareToRelease(&ready));
        EXPECT_EQ(ready, VARIANT_TRUE);
    }
    // Lets messages still queued for the control run while its module is loaded.
    Settle();
    // Settle is passed along so that messages are pumped after the unloading, when a hook left
    // behind would be called. No value means that the module could not be unloaded, which is a
    // failure of its own and not a count of 0.
    const std::optional<long> faults = FaultsAfterUnloading(L"QuolanOnlineUI.dll", Settle);
    ASSERT_TRUE(faults.has_value()) << "something holds the control's module";
    EXPECT_EQ(*faults, 0) << "a hook of the unloaded control still runs";
}
} // namespace
