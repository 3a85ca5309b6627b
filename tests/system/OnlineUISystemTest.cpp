// The online user interface as a technician meets it, through the fixture of OnlineUIFixture.h.
#include "OnlineUIFixture.h"
#include "system/RecordingHtmlHelp.h"

#include "tests/support/UnloadedModule.h"

#include <HalvoxSatellite.h>
#include <MireloSatellite.h>

namespace
{
using namespace ui_test;

TEST_F(OnlineUISystemTest, TheWindowShowsItsAreasGoesOnlineThroughTheProgressPageAndFollowsAResize)
{
    OpenUI(false);
    // Going online: the progress page stands until the device is read.
    EXPECT_TRUE(PumpUntil([&] { return FindChild(Top(), PROGRESS_CLASSW) != nullptr; }, 10000)) << Dump(Top());
    ASSERT_TRUE(PumpUntil([&] { return Online(); }, 30000)) << Dump(Top());

    // Header, toolbar, tree, page, buttons and status bar.
    EXPECT_NE(FindChild(Top(), L"Static", L"Tag"), nullptr) << Dump(Top());
    EXPECT_NE(Toolbar(), nullptr);
    EXPECT_EQ(SendMessageW(Toolbar(), TB_BUTTONCOUNT, 0, 0), 3) << "tree, print and refresh";
    // Beside its buttons the toolbar paints its own face, not what stood there before it showed.
    RECT toolbar{};
    GetClientRect(Toolbar(), &toolbar);
    EXPECT_EQ(PaintedPixel(Toolbar(), {toolbar.right - 10, toolbar.bottom / 2}), GetSysColor(COLOR_BTNFACE));
    EXPECT_GE(TreeItems(Tree()).size(), 10u);
    EXPECT_NE(FindChild(Top(), L"Button", L"Help"), nullptr);
    EXPECT_NE(FindChild(Top(), L"Button", L"Close"), nullptr);
    EXPECT_EQ(PaneText(Bar(), 2), L"Device");

    // A resize moves the close button to the new right edge and the status bar to the bottom.
    // The button is looked up each time: the upload that follows the identity check may show
    // the progress page again and build the buttons anew.
    const auto closeAt = [&] { return ScreenRect(FindChild(Top(), L"Button", L"Close")); };
    const RECT before = closeAt();
    m_host->Resize({1200, 800});
    EXPECT_TRUE(PumpUntil([&] {
        const RECT after = closeAt();
        return after.left - before.left == 200 && after.top - before.top == 80;
    })) << "moved by "
        << closeAt().left - before.left << "/" << closeAt().top - before.top << '\n'
        << Dump(Top());
    RECT frame{};
    GetClientRect(m_host->ControlWindow(), &frame);
    MapWindowPoints(m_host->ControlWindow(), nullptr, reinterpret_cast<POINT*>(&frame), 2);
    EXPECT_EQ(ScreenRect(Bar()).bottom, frame.bottom);
    EXPECT_EQ(ScreenRect(Bar()).right, frame.right);
}

TEST_F(OnlineUISystemTest, EveryPageOpensFromTheTreeAndTheShownPageIsReadCyclically)
{
    OpenUI();
    // The page on show is read again and again, and the device's value reaches its field.
    OpenPage(L"Process variables", L"Process variables");
    m_transmitter.ClearRequests();
    ASSERT_TRUE(PumpUntil([&] { return m_transmitter.Requests().size() >= 2; }, 10000));
    m_transmitter.ClearRequests();
    EXPECT_TRUE(PumpUntil([&] { return m_transmitter.Requests().size() >= 2; }, 10000))
        << "the shown page is read once only";

    const HWND tree = Tree();
    std::set<std::wstring> pages;
    for (HTREEITEM item : TreeItems(tree))
    {
        const std::wstring label = ItemLabel(tree, item);
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        // Each page names itself in its group caption, or shows at least one field.
        ASSERT_TRUE(PumpUntil([&] {
            return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)) == item &&
                   (FindChild(Top(), L"Static", label.c_str()) || FindChild(Top(), L"Edit"));
        })) << testing::PrintToString(label)
            << '\n'
            << Dump(Top());
        for (HWND text : FindChildren(Top(), L"Static"))
            EXPECT_EQ(TextOf(text).find(L"##"), std::wstring::npos) << testing::PrintToString(label);
        for (HWND text : FindChildren(Top(), L"Edit"))
            EXPECT_EQ(TextOf(text).find(L"##"), std::wstring::npos) << testing::PrintToString(label);
        pages.insert(label);
    }
    EXPECT_TRUE(pages.count(L"Basic setup") && pages.count(L"Device status") && pages.count(L"Review"));
}

TEST_F(OnlineUISystemTest, TheDampingIsEditableAndTheSensorLimitIsNotAlsoAfterARefresh)
{
    OpenUI();
    OpenPage(L"Basic setup", L"Damping");
    const auto editable = [&](const wchar_t* label) {
        const HWND field = FieldBeside(Top(), label, L"Edit");
        return field && IsWindowEnabled(field) && (GetWindowLongW(field, GWL_STYLE) & ES_READONLY) == 0;
    };
    EXPECT_TRUE(editable(L"Damping")) << Dump(Top());
    EXPECT_FALSE(editable(L"Upper sensor limit"));
    EXPECT_TRUE(editable(L"Lower range value"));

    const HWND before = FieldBeside(Top(), L"Damping", L"Edit");
    ToolbarCommand(RefreshCommand);
    // The refresh rebuilds the view or reads it again, and the fields may wait for its reads.
    PumpUntil([&] { return !IsWindow(before); }, 1500);
    EXPECT_TRUE(PumpUntil([&] { return editable(L"Damping"); })) << Dump(Top());
    EXPECT_NE(FieldBeside(Top(), L"Upper sensor limit", L"Edit"), nullptr) << Dump(Top());
    EXPECT_FALSE(editable(L"Upper sensor limit"));
}

TEST_F(OnlineUISystemTest, AnOutOfRangeDampingIsRefusedAndAValidOneIsWrittenOnceBehindTheLoopWarning)
{
    OpenUI();
    OpenPage(L"Basic setup", L"Damping");
    HWND damping = FieldBeside(Top(), L"Damping", L"Edit");
    ASSERT_NE(damping, nullptr);
    m_transmitter.ClearRequests();

    Type(damping, L"128.5");
    EXPECT_EQ(TextOf(damping), L"128.5");
    PressEnter(damping);
    const std::wstring message = L"Numeric value must be within 0.00 and 128.00";
    EXPECT_TRUE(PumpUntil(
        [&] {
            const auto texts = TooltipTexts();
            return std::find(texts.begin(), texts.end(), message) != texts.end();
        },
        3000))
        << "no tooltip says the range";
    PumpUntil([] { return false; }, 1000);
    EXPECT_EQ(RequestsOf(WriteDamping), 0u);
    EXPECT_EQ(m_frame.Log().Count(L"IFdtDialog::UserDialog"), 0u);

    // A valid value, behind the loop warning answered OK, goes to the device exactly once.
    AnswerDialogs(L"buttonOk");
    damping = FieldBeside(Top(), L"Damping", L"Edit");
    ASSERT_NE(damping, nullptr);
    Type(damping, L"2.5");
    PressEnter(damping);
    ASSERT_TRUE(PumpUntil([&] { return RequestsOf(WriteDamping) >= 1; }, 15000))
        << m_frame.Log().Count(L"IFdtDialog::UserDialog") << " dialogs";
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(RequestsOf(WriteDamping), 1u);
    EXPECT_GE(m_frame.Log().Count(L"IFdtDialog::UserDialog"), 1u);
    ASSERT_TRUE(PumpUntil([&] {
        const HWND field = FieldBeside(Top(), L"Damping", L"Edit");
        return field && TextOf(field) == L"2.50";
    }));
}

TEST_F(OnlineUISystemTest, TheLoopTestRunsFromItsButtonToItsEndWithEveryMessageInFullAndRefusesToClose)
{
    OpenUI();
    AnswerDialogs(L"buttonOk");
    OpenPage(L"Output conditioning", L"Output conditioning");
    const HWND start = FindChild(Top(), L"Button", L"Loop test");
    ASSERT_NE(start, nullptr) << Dump(Top());
    Click(start);
    ASSERT_TRUE(PumpUntil([&] { return FindChild(Top(), L"Button", L"OK") != nullptr; })) << Dump(Top());

    // Meanwhile neither the frame nor the close button may close the control.
    EXPECT_FALSE(m_host->PrepareToRelease());
    const HWND close = FindChild(Top(), L"Button", L"Close");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowEnabled(close); }, 3000)) << "close stays enabled";

    // Answer every page: 4 mA first, then the end; every text readable in full.
    bool fixed = false;
    std::vector<std::wstring> messages;
    for (int page = 0; page < 20; ++page)
    {
        // The next page, or the method's end: its button is back.
        HWND ok = nullptr;
        ASSERT_TRUE(PumpUntil(
            [&] {
                ok = FindChild(Top(), L"Button", L"OK");
                return ok != nullptr || FindChild(Top(), L"Button", L"Loop test") != nullptr;
            },
            15000))
            << "neither a page nor the end\n"
            << Dump(Top());
        if (!ok)
            break;
        for (HWND text : FindChildren(Top(), L"Static"))
        {
            if (TextOf(text).empty())
                continue;
            messages.push_back(TextOf(text));
            EXPECT_TRUE(FitsInFull(text)) << "cut off: " << testing::PrintToString(TextOf(text));
        }
        // The choice of the output level: 4 mA the first time, the last choice (the end) then.
        if (const HWND choice = FindChild(Top(), WC_COMBOBOXW))
        {
            if (fixed)
            {
                const LRESULT last = SendMessageW(choice, CB_GETCOUNT, 0, 0) - 1;
                SendMessageW(choice, CB_SETCURSEL, last, 0);
                SendMessageW(GetParent(choice), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(choice), CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(choice));
            }
            fixed = true;
        }
        const std::string before = Dump(Top());
        Click(ok);
        ASSERT_TRUE(PumpUntil([&] { return Dump(Top()) != before; }, 15000)) << "the page stays\n" << before;
        PumpUntil([] { return false; }, 300);
    }
    EXPECT_TRUE(fixed) << "no choice of the output level";
    EXPECT_GE(RequestsOf(40), 1u) << "the output was never fixed";
    ASSERT_TRUE(PumpUntil([&] { return FindChild(Top(), L"Button", L"Loop test") != nullptr; }, 15000)) << Dump(Top());
    EXPECT_TRUE(IsWindowEnabled(close));
}

// A frame may close the control without asking it first (IOleObject::Close, which takes the
// window down). A method that the control started, still queued behind a read or already showing
// its page, must then end: otherwise it waits for ever for an answer from a window that is gone,
// and every later request of the DTM stalls behind it.
TEST_F(OnlineUISystemTest, ClosingTheWindowWithoutAskingEndsTheMethodItStartedAndLeavesTheWorkerFree)
{
    for (const bool queued : {true, false})
    {
        SCOPED_TRACE(queued ? "method queued behind a read" : "method page shown");
        OpenUI();
        AnswerDialogs(L"buttonOk");
        OpenPage(L"Output conditioning", L"Output conditioning");
        const HWND start = FindChild(Top(), L"Button", L"Loop test");
        ASSERT_NE(start, nullptr) << Dump(Top());
        if (queued)
        {
            m_channel->SetTiming(EAnswerTiming::Held);
            ASSERT_TRUE(PumpUntil([&] { return m_channel->HeldCount() > 0; })) << "the page reads nothing";
        }
        Click(start);
        if (!queued)
        {
            ASSERT_TRUE(PumpUntil([&] { return FindChild(Top(), L"Button", L"OK") != nullptr; })) << Dump(Top());
        }
        constexpr std::uint8_t FixCurrent = 40; // the loop test's output level
        const std::size_t fixedCurrents = RequestsOf(FixCurrent);

        const com::Ptr<IDtmActiveXControl> control = m_host->ControlAs<IDtmActiveXControl>();
        m_host->Close();
        m_host.reset();
        m_channel->SetTiming(EAnswerTiming::Later);
        m_channel->ReleaseHeld();

        // A write is queued and sent whatever the reads before it left current, so its command on
        // the wire shows that the worker is free.
        constexpr long OnlineDataSet = 2;
        constexpr long DampingParameter = 10;
        const com::Ptr<IParameterAccess> access = m_frame.Interface<IParameterAccess>(L"IParameterAccess");
        const std::size_t dampingWrites = RequestsOf(WriteDamping);
        com::Bstr error;
        ASSERT_EQ(access->SetEngineeringValue(OnlineDataSet, DampingParameter,
                                              com::Bstr(queued ? L"2.5" : L"3.5").Get(), error.Out()),
                  S_OK);
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(
            access->ManageEditSession(OnlineDataSet, 5, com::Bstr(std::to_wstring(DampingParameter)).Get(), &done),
            S_OK);
        EXPECT_TRUE(PumpUntil([&] { return RequestsOf(WriteDamping) > dampingWrites; }, 20000)) << "the worker is held";
        // The write goes before what waits, so it overtakes a method still queued: a read, queued
        // behind that method, goes out only once the closed window's method has ended, and the
        // closed control is still registered when that method starts.
        constexpr long ReadParameter = 4;
        const std::size_t dampingReads = RequestsOf(ReadDamping);
        ASSERT_EQ(access->ManageEditSession(OnlineDataSet, ReadParameter,
                                            com::Bstr(std::to_wstring(DampingParameter)).Get(), &done),
                  S_OK);
        EXPECT_TRUE(PumpUntil([&] { return RequestsOf(ReadDamping) > dampingReads; }, 20000))
            << "the closed window's method holds the worker";
        EXPECT_EQ(RequestsOf(FixCurrent), fixedCurrents) << "the method went on without its window";

        // Asked afterwards, the closed control lets go: no method is left for it to refuse over.
        VARIANT_BOOL ready = VARIANT_FALSE;
        EXPECT_EQ(control->PrepareToRelease(&ready), S_OK);
        EXPECT_EQ(ready, VARIANT_TRUE);
    }
}

TEST_F(OnlineUISystemTest, StatusBitsLightTheirLedsAndTheAlarmIconWhoseClickOpensTheStatusPage)
{
    OpenUI();
    OpenPage(L"Basic setup", L"Damping");
    // The alarm icon stands on the device picture, left of the header's texts.
    const HWND icon = [&] {
        HWND leftmost = nullptr;
        for (HWND window : FindChildren(Top(), L"Static"))
            if ((GetWindowLongW(window, GWL_STYLE) & SS_ICON) && ScreenRect(window).top < ScreenRect(Toolbar()).top &&
                (!leftmost || ScreenRect(window).left < ScreenRect(leftmost).left))
                leftmost = window;
        return leftmost;
    }();
    ASSERT_NE(icon, nullptr) << Dump(Top());
    const LRESULT calm = SendMessageW(icon, STM_GETICON, 0, 0);
    m_transmitter.SetAdditionalStatus(0x01);
    ASSERT_TRUE(PumpUntil([&] { return SendMessageW(icon, STM_GETICON, 0, 0) != calm; }, 20000))
        << "the alarm icon stays";

    SendMessageW(GetParent(icon), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(icon), STN_CLICKED),
                 reinterpret_cast<LPARAM>(icon));
    ASSERT_TRUE(PumpUntil([&] { return FindChild(Top(), L"Static", L"Device status") != nullptr; })) << Dump(Top());
}

// Every look that the connection pane of the thread's status bars takes, in order: a hook sees
// each change as it is made, also those that the next message undoes.
class CConnectionPaneRecorder
{
public:
    struct Look
    {
        std::wstring text;
        HICON icon;
        bool operator==(const Look&) const = default;
    };

    CConnectionPaneRecorder()
    {
        s_recording = this;
        m_hook = SetWindowsHookExW(WH_CALLWNDPROCRET, &Watch, nullptr, GetCurrentThreadId());
    }
    ~CConnectionPaneRecorder()
    {
        UnhookWindowsHookEx(m_hook);
        s_recording = nullptr;
    }
    CConnectionPaneRecorder(const CConnectionPaneRecorder&) = delete;
    CConnectionPaneRecorder& operator=(const CConnectionPaneRecorder&) = delete;

    // One look for each icon in turn, with the text that it showed: a pane setter clears the
    // text first, the icon next, then sets the icon and last the text.
    std::vector<Look> Looks() const
    {
        std::vector<Look> shown;
        for (const Look& look : m_looks)
        {
            if (look.icon == nullptr)
                continue;
            if (shown.empty() || shown.back().icon != look.icon)
                shown.push_back(look);
            else if (!look.text.empty())
                shown.back().text = look.text;
        }
        return shown;
    }

private:
    static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (code == HC_ACTION && s_recording && (sent->message == SB_SETTEXTW || sent->message == SB_SETICON) &&
            LOWORD(sent->wParam) == 0)
            s_recording->m_looks.push_back({PaneText(sent->hwnd, 0), PaneIcon(sent->hwnd, 0)});
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline CConnectionPaneRecorder* s_recording = nullptr;
    HHOOK m_hook = nullptr;
    std::vector<Look> m_looks;
};

std::string Describe(const std::vector<CConnectionPaneRecorder::Look>& looks)
{
    std::ostringstream out;
    for (const auto& look : looks)
        out << '"' << testing::PrintToString(look.text) << "\" " << look.icon << '\n';
    return out.str();
}

// A look without text whose icon is none of the others: a state in between.
bool ShowsStateBetween(const std::vector<CConnectionPaneRecorder::Look>& looks, HICON from, HICON to)
{
    return std::any_of(looks.begin(), looks.end(), [&](const CConnectionPaneRecorder::Look& look) {
        return look.text.empty() && look.icon != from && look.icon != to;
    });
}

TEST_F(OnlineUISystemTest, TheStatusBarFollowsConnectingAndAnAbort)
{
    CConnectionPaneRecorder connecting;
    OpenUI();
    // Disconnected, going online (an icon of its own and no text), connected.
    const auto looks = connecting.Looks();
    ASSERT_GE(looks.size(), 3u) << Describe(looks);
    const CConnectionPaneRecorder::Look offline = looks.front();
    const CConnectionPaneRecorder::Look online = looks.back();
    EXPECT_EQ(offline.text, L"Disconnected") << Describe(looks);
    EXPECT_EQ(online.text, L"Connected") << Describe(looks);
    EXPECT_NE(offline.icon, online.icon);
    EXPECT_TRUE(ShowsStateBetween(looks, offline.icon, online.icon)) << Describe(looks);

    // The abort: an icon of its own, no text, and it stays.
    m_channel->AbortConnection();
    const auto aborted = [&] {
        const HICON icon = PaneIcon(Bar(), 0);
        return PaneText(Bar(), 0).empty() && icon != nullptr &&
               std::none_of(looks.begin(), looks.end(),
                            [&](const CConnectionPaneRecorder::Look& look) { return look.icon == icon; });
    };
    ASSERT_TRUE(PumpUntil(aborted)) << "the abort does not show";
    PumpUntil([] { return false; }, 1000);
    EXPECT_TRUE(aborted());
}

TEST_F(OnlineUISystemTest, TheStatusBarFollowsDisconnecting)
{
    OpenUI();
    const HICON online = PaneIcon(Bar(), 0);
    CConnectionPaneRecorder disconnecting;
    m_frame.PrepareToReleaseCommunication();
    m_frame.ReleaseCommunication();
    // Going offline (an icon of its own and no text), then disconnected.
    ASSERT_TRUE(PumpUntil([&] { return PaneText(Bar(), 0) == L"Disconnected"; })) << Dump(Top());
    const auto looks = disconnecting.Looks();
    EXPECT_NE(PaneIcon(Bar(), 0), online);
    EXPECT_TRUE(ShowsStateBetween(looks, online, PaneIcon(Bar(), 0))) << Describe(looks);

    // The frame's own shutdown at the end starts from a set communication.
    EXPECT_EQ(CloseUI(), 0u);
    m_frame.SetCommunication(m_channel.Get());
}

TEST_F(OnlineUISystemTest, PrintAndRefreshReachTheDtmAndCloseAsksTheFrame)
{
    OpenUI();
    OpenPage(L"Basic setup", L"Damping");
    m_transmitter.ClearRequests();
    ToolbarCommand(RefreshCommand);
    EXPECT_TRUE(PumpUntil([&] { return RequestsOf(15) + RequestsOf(48) + m_transmitter.Requests().size() > 0; }));

    const std::size_t prints = m_frame.Log().Count(L"IDtmEvents::OnPrint");
    ToolbarCommand(PrintCommand);
    EXPECT_TRUE(PumpUntil([&] { return m_frame.Log().Count(L"IDtmEvents::OnPrint") > prints; }))
        << m_frame.Log().Count(L"") << Dump(Top());

    Click(FindChild(Top(), L"Button", L"Close"));
    EXPECT_TRUE(PumpUntil([&] { return m_frame.Log().Count(L"IFdtActiveX::CloseActiveXControlRequest") == 1; }));
}

// HTML Help is the recording stand-in, loaded before the DTM first looks for it: under Wine the
// real one opens a viewer window that cannot show the file.
TEST_F(OnlineUISystemTest, HelpWaitsForTheFramesLeaveAndOpensThePagesTopic)
{
    const RecordedHelpCallsFunction recorded = LoadRecordingHtmlHelp(QUOLAN_RECORDING_HELP);
    ASSERT_NE(recorded, nullptr);
    OpenUI();
    OpenPage(L"Basic setup", L"Damping");
    const HWND help = FindChild(Top(), L"Button", L"Help");
    ASSERT_NE(help, nullptr);
    // The DTM shows its help in a window of its own: only once the frame allows it its own dialogs.
    EXPECT_FALSE(IsWindowEnabled(help));
    com::Ptr<IDtm> dtm;
    ASSERT_EQ(m_frame.Dtm()->QueryInterface(IID_PPV_ARGS(dtm.Out())), S_OK);
    VARIANT_BOOL accepted = VARIANT_FALSE;
    ASSERT_EQ(dtm->PrivateDialogEnabled(VARIANT_TRUE, &accepted), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowEnabled(help) != FALSE; })) << "help stays greyed";

    // The button and F1 on the page both open the installed help file at the page's topic, and
    // the control goes on working.
    Click(help);
    const HWND page = GetParent(FindChild(Top(), L"Static", L"Damping"));
    HELPINFO request{};
    request.cbSize = sizeof(request);
    request.iContextType = HELPINFO_WINDOW;
    request.hItemHandle = page;
    request.dwContextId = GetWindowContextHelpId(page);
    EXPECT_NE(request.dwContextId, 0u) << "the page has no help of its own";
    SendMessageW(page, WM_HELP, 0, reinterpret_cast<LPARAM>(&request));
    ASSERT_TRUE(PumpUntil([&] { return RecordedHelpCalls(recorded).size() >= 2; }));
    for (const RecordedHelpCall& call : RecordedHelpCalls(recorded))
    {
        EXPECT_EQ(call.file, InstalledHelpFile());
        EXPECT_EQ(call.data, 103u) << "the topic of basic setup";
    }
    OpenPage(L"Device status", L"Device status");
}

std::vector<int> CommandsOnTheWire(const CSimulatedTransmitter& transmitter)
{
    std::vector<int> commands;
    for (const LoggedRequest& request : transmitter.Requests())
        commands.push_back(request.command);
    return commands;
}

// The window starts the identity check and the consistency upload, and its first page queues
// its reads as soon as the device is online, while the upload is about to plan its own: the
// upload reads the device itself, the tag command first, as it would alone.
TEST_F(OnlineUISystemTest, TheStartingWindowsUploadReadsEveryCommandItselfBeforeThePagesReads)
{
    OpenUI();
    const std::vector<int> wire = CommandsOnTheWire(m_transmitter);
    ASSERT_GE(wire.size(), 7u) << testing::PrintToString(wire);
    EXPECT_EQ(std::vector<int>(wire.begin(), wire.begin() + 7), (std::vector<int>{0, 13, 1, 15, 180, 134, 194}))
        << testing::PrintToString(wire);
}

// A device that never answers the tag command has not been read: the window says so, and the
// DTM still counts the upload as due.
TEST_F(OnlineUISystemTest, ADeviceSilentOnTheTagCommandIsNotTakenAsConsistent)
{
    FaultInjection silent;
    silent.silent = true;
    m_transmitter.Inject(13, silent);
    AnswerDialogs(L"ok");
    const std::size_t dialogs = m_frame.Log().Count(L"IFdtDialog::UserDialog");
    OpenUI(false);
    ASSERT_TRUE(PumpUntil([&] { return m_frame.Log().Count(L"IFdtDialog::UserDialog") > dialogs; }, 30000))
        << "no failure shown\n"
        << testing::PrintToString(CommandsOnTheWire(m_transmitter));
    const com::Ptr<IDTMBaseServices> services = m_frame.Interface<IDTMBaseServices>(L"IDTMBaseServices");
    com::Variant due;
    ASSERT_EQ(services->GetItem(com::Bstr(L"IsConsistencyUploadNeeded").Get(), due.Out()), S_OK);
    ASSERT_EQ(V_VT(due.Get()), VT_BSTR);
    EXPECT_EQ(std::wstring(V_BSTR(due.Get())), L"1");
}

// A window closed while its upload reads the device leaves the connection open and the data set
// not consistent. The next window opens on that open connection: its first question starts its
// identity check and upload, and it leaves its progress page for the device's pages.
TEST_F(OnlineUISystemTest, AWindowOpenedOnlineOnADataSetNotConsistentHasItReadAndShowsItsPages)
{
    OpenUI(false);
    ASSERT_TRUE(PumpUntil([&] { return RequestsOf(13) >= 1; }, 30000)) << "the upload never began";
    m_channel->SetTiming(EAnswerTiming::Held);
    ASSERT_TRUE(PumpUntil([&] { return m_channel->HeldCount() > 0; })) << "the upload ended before it was held";
    EXPECT_EQ(CloseUI(), 0u);
    m_channel->SetTiming(EAnswerTiming::Later);
    m_channel->ReleaseHeld();
    const com::Ptr<IDTMBaseServices> services = m_frame.Interface<IDTMBaseServices>(L"IDTMBaseServices");
    com::Variant due;
    ASSERT_TRUE(PumpUntil([&] {
        return SUCCEEDED(services->GetItem(com::Bstr(L"IsConsistencyUploadNeeded").Get(), due.Out())) &&
               V_VT(due.Get()) == VT_BSTR && std::wstring(V_BSTR(due.Get())) == L"1";
    })) << "the cancelled upload left the data set consistent";
    m_transmitter.ClearRequests();
    OpenUI(false);
    EXPECT_TRUE(WaitOnline()) << "the window waits for an upload that never starts\n" << Dump(Top());
    EXPECT_GE(RequestsOf(13), 1u) << "the device was not read again";
}

// A frame may initialise its control again. The control stays registered with its DTM once: the
// same Init again answers as the first did, an Init under another invoke id or with another DTM
// is refused, and the one release leaves the DTM holding nothing of the control.
TEST_F(OnlineUISystemTest, ARepeatedInitKeepsTheOneRegistrationThatTheReleaseTakesBack)
{
    OpenUI();
    const std::size_t changes = m_frame.Log().Count(L"IDtmEvents::OnFunctionChanged");
    EXPECT_TRUE(m_host->Init(L"online-1", FunctionCallDocument(L"3"), *m_frame.Dtm()));
    EXPECT_FALSE(m_host->Init(L"online-2", FunctionCallDocument(L"3"), *m_frame.Dtm()));
    CTestFrame other;
    other.Create(progId);
    other.ConfigureNewDevice();
    EXPECT_FALSE(m_host->Init(L"online-1", FunctionCallDocument(L"3"), *other.Dtm()));
    EXPECT_TRUE(m_host->Init(L"online-1", FunctionCallDocument(L"3"), *m_frame.Dtm()));
    // Each registration tells the frame that the functions changed.
    EXPECT_EQ(m_frame.Log().Count(L"IDtmEvents::OnFunctionChanged"), changes);
    other.PrepareToRelease();
    EXPECT_EQ(other.Release(), 0u);

    // The control still shows its device.
    OpenPage(L"Basic setup", L"Damping");
    EXPECT_EQ(CloseUI(), 0u) << "a registration outlived the release";
    const std::optional<long> faults =
        FaultsAfterUnloading(L"QuolanOnlineUI.dll", [] { PumpUntil([] { return false; }, 300); });
    EXPECT_TRUE(faults.has_value()) << "something holds the control's module";
}

TEST_F(OnlineUISystemTest, OpeningAndClosingRepeatedlyLeavesNoWindowHookTimerOrReferenceBehind)
{
    const auto threadWindows = [] { return ThreadWindows().size(); };
    OpenUI();
    EXPECT_EQ(CloseUI(), 0u);
    PumpUntil([] { return false; }, 300);
    const std::size_t windows = threadWindows();
    const DWORD userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    for (int round = 0; round < 3; ++round)
    {
        OpenUI();
        OpenPage(L"Basic setup", L"Damping");
        EXPECT_EQ(CloseUI(), 0u) << "round " << round;
        PumpUntil([] { return false; }, 300);
    }
    // What the close leaves to posted messages may take longer than that on a busy machine.
    ASSERT_TRUE(PumpUntil([&] { return threadWindows() == windows; }))
        << threadWindows() << " windows, " << windows << " before";
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), userObjects);

    // Nothing of the control is left: no object and no lock keep its module, which unloads, and
    // no hook or timer calls into it afterwards (window timers went with their windows, counted
    // above).
    const std::optional<long> faults =
        FaultsAfterUnloading(L"QuolanOnlineUI.dll", [] { PumpUntil([] { return false; }, 1000); });
    ASSERT_TRUE(faults.has_value()) << "something holds the control's module";
    EXPECT_EQ(*faults, 0) << "a hook or timer of the unloaded control still runs";
}
} // namespace

namespace
{
// The commands that change the device (writes, fixed current, trims, resets).
bool Changes(std::uint8_t command)
{
    constexpr std::uint8_t writes[] = {6, 17, 18, 19, 22, 34, 35, 36, 37, 38, 40, 43, 44, 45, 46, 47, 49, 53, 59, 79};
    return std::find(std::begin(writes), std::end(writes), command) != std::end(writes);
}

TEST_F(OnlineUISystemTest, TheReviewPageSendsNothingThatChangesTheDevice)
{
    OpenUI();
    OpenPage(L"Review", L"Review");
    m_transmitter.ClearRequests();
    PumpUntil([] { return false; }, 2000);
    for (const LoggedRequest& request : m_transmitter.Requests())
        EXPECT_FALSE(Changes(request.command)) << "the review page sent command " << int(request.command);
}
} // namespace
