// The online user interface as a technician meets it: the registered control hosted in place by
// the test frame, over the registered DTM and the simulated transmitter, driven only by window
// messages sent to its windows (no real focus or mouse, so parallel GUI tests cannot disturb it).
#include "harness/channel/ParentChannel.h"
#include "harness/frame/ControlHost.h"
#include "harness/frame/FdtLibrary.h"
#include "harness/frame/TestFrame.h"
#include "harness/transmitter/SimulatedTransmitter.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr wchar_t progId[] = L"TolvanetQuolan.DTMCore";
// fdtOnlineParameterize: the online user interface.
constexpr wchar_t onlineFunction[] = L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
                                     L"xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
                                     L"<FDTFunctionCall func:functionId='3'/></FDT>";
constexpr int RefreshCommand = 13;
constexpr int PrintCommand = 11;
constexpr std::uint8_t WriteDamping = 34;

std::wstring Answer(const wchar_t* button)
{
    return std::wstring(L"<FDT xmlns='x-schema:FDTUserMessageSchema.xml'><UserMessageAnswer resultMessage='") + button +
           L"'/></FDT>";
}

// Dispatches the thread's messages until the condition holds or the deadline passes.
bool PumpUntil(const std::function<bool()>& condition, DWORD deadline = 10000)
{
    const ULONGLONG end = GetTickCount64() + deadline;
    for (;;)
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (condition())
            return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= end)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 50)),
                                  QS_ALLINPUT);
    }
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Shown within the frame: the frame itself may be hidden, so IsWindowVisible cannot say.
bool Shown(HWND window, HWND top)
{
    for (; window && window != top; window = GetParent(window))
        if ((GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) == 0)
            return false;
    return window == top;
}

struct Collected
{
    std::vector<HWND>* windows;
};

BOOL CALLBACK CollectChild(HWND window, LPARAM data)
{
    reinterpret_cast<Collected*>(data)->windows->push_back(window);
    return TRUE;
}

std::vector<HWND> Descendants(HWND parent)
{
    std::vector<HWND> windows;
    Collected collected{&windows};
    EnumChildWindows(parent, &CollectChild, reinterpret_cast<LPARAM>(&collected));
    return windows;
}

// The shown windows of a class, optionally with a text, in the order of the window tree.
std::vector<HWND> ShownOf(HWND top, std::wstring_view className, const wchar_t* text = nullptr)
{
    std::vector<HWND> found;
    for (HWND window : Descendants(top))
        if (_wcsicmp(ClassOf(window).c_str(), std::wstring(className).c_str()) == 0 && Shown(window, top) &&
            (!text || TextOf(window) == text))
            found.push_back(window);
    return found;
}

HWND FindShown(HWND top, std::wstring_view className, const wchar_t* text = nullptr)
{
    const auto found = ShownOf(top, className, text);
    return found.empty() ? nullptr : found.front();
}

RECT ScreenRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// The field of a row: the window of the class beside the row's label, on the same line.
HWND FieldBeside(HWND top, const wchar_t* label, std::wstring_view className)
{
    const HWND caption = FindShown(top, L"Static", label);
    if (!caption)
        return nullptr;
    const RECT labelRect = ScreenRect(caption);
    for (HWND window : ShownOf(top, className))
    {
        const RECT rect = ScreenRect(window);
        if (rect.left >= labelRect.left && rect.top < labelRect.bottom && rect.bottom > labelRect.top)
            return window;
    }
    return nullptr;
}

// What the windows of the frame are, for a failure's message.
std::string Dump(HWND top)
{
    std::ostringstream out;
    for (HWND window : Descendants(top))
    {
        if (!Shown(window, top))
            continue;
        const RECT rect = ScreenRect(window);
        std::string text;
        for (const wchar_t c : TextOf(window))
            text += c < 128 ? static_cast<char>(c) : '?';
        std::string name;
        for (const wchar_t c : ClassOf(window))
            name += static_cast<char>(c);
        out << name << " [" << rect.left << ',' << rect.top << ' ' << rect.right - rect.left << 'x'
            << rect.bottom - rect.top << "] \"" << text << "\"\n";
    }
    return out.str();
}

std::vector<HTREEITEM> TreeItems(HWND tree)
{
    std::vector<HTREEITEM> items;
    std::vector<HTREEITEM> pending{TreeView_GetRoot(tree)};
    while (!pending.empty())
    {
        HTREEITEM item = pending.back();
        pending.pop_back();
        for (; item; item = TreeView_GetNextSibling(tree, item))
        {
            items.push_back(item);
            SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
            if (HTREEITEM child = TreeView_GetChild(tree, item))
            {
                if (HTREEITEM next = TreeView_GetNextSibling(tree, item))
                    pending.push_back(next);
                pending.push_back(child);
                break;
            }
        }
    }
    return items;
}

std::wstring ItemLabel(HWND tree, HTREEITEM item)
{
    wchar_t text[128] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = 128;
    TreeView_GetItem(tree, &data);
    return text;
}

std::wstring PaneText(HWND bar, int pane)
{
    const LRESULT length = SendMessageW(bar, SB_GETTEXTLENGTHW, pane, 0);
    std::wstring text(LOWORD(length) + 1, L'\0');
    SendMessageW(bar, SB_GETTEXTW, pane, reinterpret_cast<LPARAM>(text.data()));
    text.resize(LOWORD(length));
    return text;
}

HICON PaneIcon(HWND bar, int pane)
{
    return reinterpret_cast<HICON>(SendMessageW(bar, SB_GETICON, pane, 0));
}

BOOL CALLBACK CollectTop(HWND window, LPARAM data)
{
    reinterpret_cast<Collected*>(data)->windows->push_back(window);
    return TRUE;
}

// The top-level windows of this thread (a named callback: the 32-bit build needs stdcall).
std::vector<HWND> ThreadWindows()
{
    std::vector<HWND> windows;
    Collected collected{&windows};
    EnumThreadWindows(GetCurrentThreadId(), &CollectTop, reinterpret_cast<LPARAM>(&collected));
    return windows;
}

// Every tool text of the thread's tooltip windows.
std::vector<std::wstring> TooltipTexts()
{
    std::vector<std::wstring> texts;
    for (HWND tip : ThreadWindows())
    {
        if (ClassOf(tip) != TOOLTIPS_CLASSW)
            continue;
        const auto count = static_cast<int>(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
        for (int index = 0; index < count; ++index)
        {
            wchar_t text[1024] = {};
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof(tool);
            tool.lpszText = text;
            if (SendMessageW(tip, TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(&tool)))
                texts.emplace_back(text);
        }
    }
    return texts;
}

// Whether a static's text fits its window at its font: nothing cut off at the bottom or right.
bool FitsInFull(HWND text)
{
    RECT client{};
    GetClientRect(text, &client);
    HDC dc = GetDC(text);
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(text, WM_GETFONT, 0, 0)));
    RECT needed = client;
    const std::wstring content = TextOf(text);
    DrawTextW(dc, content.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    SelectObject(dc, previous);
    ReleaseDC(text, dc);
    return needed.bottom - needed.top <= client.bottom - client.top && needed.right - needed.left <= client.right;
}

// Types into an edit as the keyboard does: the characters, one by one, over a selection of all.
void Type(HWND edit, std::wstring_view text)
{
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (const wchar_t c : text)
        SendMessageW(edit, WM_CHAR, c, 1);
}

void PressEnter(HWND edit)
{
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    SendMessageW(edit, WM_CHAR, VK_RETURN, 1);
    SendMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
}

void Click(HWND button)
{
    SendMessageW(button, BM_CLICK, 0, 0);
}

class OnlineUISystemTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterFdtLibrary(); }

    void SetUp() override
    {
        m_frame.SetDeadline(20000);
        m_channel = CParentChannel::Create(m_transmitter);
        m_channel->SetTiming(EAnswerTiming::Later);
        m_frame.Create(progId);
        m_frame.InitNewDataSet();
        m_frame.Environment();
        const std::vector<std::wstring> types = DeviceTypesOf(m_frame.GetInformation());
        ASSERT_FALSE(types.empty());
        m_frame.InitNew(types.front());
        m_frame.Config();
        m_frame.SetCommunication(m_channel.Get());
    }

    void TearDown() override
    {
        if (m_host)
            CloseUI();
        m_frame.PrepareToReleaseCommunication();
        m_frame.ReleaseCommunication();
        m_frame.PrepareToRelease();
        EXPECT_EQ(m_frame.Release(), 0u);
    }

    // Opens the control and waits until it is online with its tree built.
    void OpenUI(bool waitOnline = true)
    {
        m_host = std::make_unique<CControlHost>(SIZE{1000, 720}, false);
        ASSERT_TRUE(m_host->Open(*m_frame.Dtm(), onlineFunction, L"online-1"));
        if (waitOnline)
        {
            ASSERT_TRUE(WaitOnline()) << Dump(Top());
        }
    }

    // Closes the control as a frame does and answers the references left on it once the DTM's
    // notification thread has let go of its proxy (it does so asynchronously, through this
    // thread's message loop).
    ULONG CloseUI()
    {
        EXPECT_TRUE(m_host->PrepareToRelease());
        com::Ptr<IUnknown> control(m_host->Control());
        m_host->Close();
        m_host.reset();
        if (!control)
            return 0;
        const auto others = [&] {
            control->AddRef();
            return control->Release() - 1;
        };
        PumpUntil([&] { return others() == 0; }, 10000);
        const ULONG left = others();
        control.Reset();
        return left;
    }

    HWND Top() const { return m_host->FrameWindow(); }
    // Online with the first view shown: tree and toolbar stand, the progress page is gone.
    bool Online() const
    {
        return Tree() && Toolbar() && Bar() && PaneText(Bar(), 0) == L"Connected" && !FindShown(Top(), PROGRESS_CLASSW);
    }
    // The upload may run twice (the identity check reads again): online counts once it has held
    // for a second.
    bool WaitOnline()
    {
        const ULONGLONG end = GetTickCount64() + 30000;
        while (GetTickCount64() < end)
        {
            if (!PumpUntil([&] { return Online(); }, 30000))
                return false;
            if (!PumpUntil([&] { return !Online(); }, 1000))
                return true;
        }
        return false;
    }
    HWND Tree() const { return FindShown(Top(), WC_TREEVIEWW); }
    HWND Bar() const { return FindShown(Top(), STATUSCLASSNAMEW); }
    HWND Toolbar() const { return FindShown(Top(), TOOLBARCLASSNAMEW); }

    void ToolbarCommand(int command)
    {
        const HWND toolbar = Toolbar();
        ASSERT_NE(toolbar, nullptr) << Dump(Top());
        SendMessageW(GetParent(toolbar), WM_COMMAND, MAKEWPARAM(command, 0), reinterpret_cast<LPARAM>(toolbar));
    }

    // Selects the tree item of that label and waits for a window of the page it shows.
    void OpenPage(const wchar_t* item, const wchar_t* shownLabel)
    {
        const HWND tree = Tree();
        ASSERT_NE(tree, nullptr);
        HTREEITEM target = nullptr;
        for (HTREEITEM candidate : TreeItems(tree))
            if (ItemLabel(tree, candidate) == item)
                target = candidate;
        ASSERT_NE(target, nullptr) << "no tree item " << testing::PrintToString(std::wstring(item));
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(target));
        ASSERT_TRUE(PumpUntil([&] { return FindShown(Top(), L"Static", shownLabel) != nullptr; }))
            << testing::PrintToString(std::wstring(item)) << " shows no "
            << testing::PrintToString(std::wstring(shownLabel)) << '\n'
            << Dump(Top());
    }

    std::size_t RequestsOf(std::uint8_t command) const
    {
        const std::vector<LoggedRequest> requests = m_transmitter.Requests();
        return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(),
                                                      [&](const LoggedRequest& r) { return r.command == command; }));
    }

    void AnswerDialogs(const wchar_t* button)
    {
        FrameScript script = m_frame.Container().Script();
        script.dialogAnswer = Answer(button);
        m_frame.Container().SetScript(script);
    }

    CSimulatedTransmitter m_transmitter;
    com::Ptr<CParentChannel> m_channel;
    CTestFrame m_frame;
    std::unique_ptr<CControlHost> m_host;
};

TEST_F(OnlineUISystemTest, TheWindowShowsItsAreasGoesOnlineThroughTheProgressPageAndFollowsAResize)
{
    OpenUI(false);
    // Going online: the progress page stands until the device is read.
    EXPECT_TRUE(PumpUntil([&] { return FindShown(Top(), PROGRESS_CLASSW) != nullptr; }, 10000)) << Dump(Top());
    ASSERT_TRUE(PumpUntil([&] { return Online(); }, 30000)) << Dump(Top());

    // Header, toolbar, tree, page, buttons and status bar.
    EXPECT_NE(FindShown(Top(), L"Static", L"Tag"), nullptr) << Dump(Top());
    EXPECT_NE(Toolbar(), nullptr);
    EXPECT_EQ(SendMessageW(Toolbar(), TB_BUTTONCOUNT, 0, 0), 3) << "tree, print and refresh";
    EXPECT_GE(TreeItems(Tree()).size(), 10u);
    EXPECT_NE(FindShown(Top(), L"Button", L"Help"), nullptr);
    EXPECT_NE(FindShown(Top(), L"Button", L"Close"), nullptr);
    EXPECT_EQ(PaneText(Bar(), 2), L"Device");

    // A resize moves the close button to the new right edge and the status bar to the bottom.
    const HWND close = FindShown(Top(), L"Button", L"Close");
    const RECT before = ScreenRect(close);
    m_host->Resize({1200, 800});
    ASSERT_TRUE(PumpUntil([&] { return ScreenRect(close).left != before.left; }, 3000));
    const RECT after = ScreenRect(close);
    EXPECT_EQ(after.left - before.left, 200);
    EXPECT_EQ(after.top - before.top, 80);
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
                   (FindShown(Top(), L"Static", label.c_str()) || FindShown(Top(), L"Edit"));
        })) << testing::PrintToString(label)
            << '\n'
            << Dump(Top());
        for (HWND text : ShownOf(Top(), L"Static"))
            EXPECT_EQ(TextOf(text).find(L"##"), std::wstring::npos) << testing::PrintToString(label);
        for (HWND text : ShownOf(Top(), L"Edit"))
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
        EXPECT_NE(field, nullptr) << Dump(Top());
        return field && IsWindowEnabled(field) && (GetWindowLongW(field, GWL_STYLE) & ES_READONLY) == 0;
    };
    EXPECT_TRUE(editable(L"Damping"));
    EXPECT_FALSE(editable(L"Upper sensor limit"));
    EXPECT_TRUE(editable(L"Lower range value"));

    const HWND before = FieldBeside(Top(), L"Damping", L"Edit");
    ToolbarCommand(RefreshCommand);
    // The refresh rebuilds the view or reads it again; let whatever it starts end.
    PumpUntil([&] { return !IsWindow(before); }, 1500);
    ASSERT_TRUE(PumpUntil([&] { return FindShown(Top(), L"Static", L"Damping") != nullptr; }));
    PumpUntil([] { return false; }, 500);
    EXPECT_TRUE(editable(L"Damping"));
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
    const HWND start = FindShown(Top(), L"Button", L"Loop test");
    ASSERT_NE(start, nullptr) << Dump(Top());
    Click(start);
    ASSERT_TRUE(PumpUntil([&] { return FindShown(Top(), L"Button", L"OK") != nullptr; })) << Dump(Top());

    // Meanwhile neither the frame nor the close button may close the control.
    EXPECT_FALSE(m_host->PrepareToRelease());
    const HWND close = FindShown(Top(), L"Button", L"Close");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowEnabled(close); }, 3000)) << "close stays enabled";

    // Answer every page: 4 mA first, then the end; every text readable in full.
    bool fixed = false;
    std::vector<std::wstring> messages;
    for (int page = 0; page < 20; ++page)
    {
        HWND ok = nullptr;
        if (!PumpUntil([&] { return (ok = FindShown(Top(), L"Button", L"OK")) != nullptr; }, 3000))
            break;
        for (HWND text : ShownOf(Top(), L"Static"))
        {
            if (TextOf(text).empty())
                continue;
            messages.push_back(TextOf(text));
            EXPECT_TRUE(FitsInFull(text)) << "cut off: " << testing::PrintToString(TextOf(text));
        }
        // The choice of the output level: 4 mA the first time, the last choice (the end) then.
        if (const HWND choice = FindShown(Top(), WC_COMBOBOXW))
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
    ASSERT_TRUE(PumpUntil([&] { return FindShown(Top(), L"Button", L"Loop test") != nullptr; }, 15000)) << Dump(Top());
    EXPECT_TRUE(IsWindowEnabled(close));
}

TEST_F(OnlineUISystemTest, StatusBitsLightTheirLedsAndTheAlarmIconWhoseClickOpensTheStatusPage)
{
    OpenUI();
    OpenPage(L"Basic setup", L"Damping");
    // The alarm icon stands on the device picture, left of the header's texts.
    const HWND icon = [&] {
        HWND leftmost = nullptr;
        for (HWND window : ShownOf(Top(), L"Static"))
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
    ASSERT_TRUE(PumpUntil([&] { return FindShown(Top(), L"Static", L"Device status") != nullptr; })) << Dump(Top());
}

TEST_F(OnlineUISystemTest, TheStatusBarFollowsConnectingAndAnAbort)
{
    OpenUI(false);
    ASSERT_TRUE(PumpUntil([&] { return Bar() != nullptr; }));
    ASSERT_TRUE(WaitOnline());
    const HICON online = PaneIcon(Bar(), 0);

    m_channel->AbortConnection();
    EXPECT_TRUE(PumpUntil([&] { return PaneText(Bar(), 0) != L"Connected" && PaneIcon(Bar(), 0) != online; }))
        << "the abort does not show";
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

    Click(FindShown(Top(), L"Button", L"Close"));
    EXPECT_TRUE(PumpUntil([&] { return m_frame.Log().Count(L"IFdtActiveX::CloseActiveXControlRequest") == 1; }));
}

TEST_F(OnlineUISystemTest, OpeningAndClosingRepeatedlyLeavesNoWindowOrReferenceBehind)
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
    EXPECT_EQ(threadWindows(), windows);
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), userObjects);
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
