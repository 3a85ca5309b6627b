#pragma once
// Fixture of the online user interface as a technician meets it: the registered control hosted in place by
// the test frame, over the registered DTM and the simulated transmitter, driven only by window
// messages sent to its windows (no real focus or mouse, so parallel GUI tests cannot disturb it).
#include "harness/channel/ParentChannel.h"
#include "harness/frame/ControlHost.h"
#include "harness/frame/FdtLibrary.h"
#include "harness/frame/TestFrame.h"
#include "harness/frame/WindowSearch.h"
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

namespace ui_test
{
inline constexpr wchar_t progId[] = L"TolvanetQuolan.DTMCore";
inline constexpr int RefreshCommand = 13;
inline constexpr int PrintCommand = 11;
inline constexpr std::uint8_t WriteDamping = 34;
inline constexpr std::uint8_t ReadDamping = 15; // the output information, with the damping

inline std::wstring Answer(const wchar_t* button)
{
    return std::wstring(L"<FDT xmlns='x-schema:FDTUserMessageSchema.xml'><UserMessageAnswer resultMessage='") + button +
           L"'/></FDT>";
}

using harness::ClassOf;
using harness::Descendants;
using harness::FindChild;
using harness::FindChildren;
using harness::ItemLabel;
using harness::ShownWithin;
using harness::TextOf;
using harness::ThreadWindows;
using harness::TreeItems;

inline bool PumpUntil(const std::function<bool()>& condition, DWORD deadline = 10000)
{
    return harness::PumpUntil(condition, deadline);
}

inline RECT ScreenRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// What the window paints, background included, at a point of its client area: drawn into a
// bitmap that starts magenta, so that a pixel nobody paints stays magenta.
inline COLORREF PaintedPixel(HWND window, POINT point)
{
    RECT client{};
    GetClientRect(window, &client);
    HDC screen = GetDC(window);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(window, screen);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &client, magenta);
    DeleteObject(magenta);
    SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    const COLORREF pixel = GetPixel(dc, point.x, point.y);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixel;
}

// The pixel that the screen shows at a point of the window's client area once the window has
// painted itself through its own WM_PAINT.
inline COLORREF ShownPixel(HWND window, POINT point)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ClientToScreen(window, &point);
    HDC screen = GetDC(nullptr);
    const COLORREF pixel = GetPixel(screen, point.x, point.y);
    ReleaseDC(nullptr, screen);
    return pixel;
}

// The field of a row: the window of the class beside the row's label, on the same line.
inline HWND FieldBeside(HWND top, const wchar_t* label, std::wstring_view className)
{
    const HWND caption = FindChild(top, L"Static", label);
    if (!caption)
        return nullptr;
    const RECT labelRect = ScreenRect(caption);
    for (HWND window : FindChildren(top, className))
    {
        const RECT rect = ScreenRect(window);
        if (rect.left >= labelRect.left && rect.top < labelRect.bottom && rect.bottom > labelRect.top)
            return window;
    }
    return nullptr;
}

// What the windows of the frame are, for a failure's message.
inline std::string Dump(HWND top)
{
    std::ostringstream out;
    for (HWND window : Descendants(top))
    {
        if (!ShownWithin(window, top))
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

inline std::wstring PaneText(HWND bar, int pane)
{
    const LRESULT length = SendMessageW(bar, SB_GETTEXTLENGTHW, pane, 0);
    std::wstring text(LOWORD(length) + 1, L'\0');
    SendMessageW(bar, SB_GETTEXTW, pane, reinterpret_cast<LPARAM>(text.data()));
    text.resize(LOWORD(length));
    return text;
}

inline HICON PaneIcon(HWND bar, int pane)
{
    return reinterpret_cast<HICON>(SendMessageW(bar, SB_GETICON, pane, 0));
}

// Every tool text of the thread's tooltip windows.
inline std::vector<std::wstring> TooltipTexts()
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
inline bool FitsInFull(HWND text)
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
inline void Type(HWND edit, std::wstring_view text)
{
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (const wchar_t c : text)
        SendMessageW(edit, WM_CHAR, c, 1);
}

inline void PressEnter(HWND edit)
{
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    SendMessageW(edit, WM_CHAR, VK_RETURN, 1);
    SendMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
}

inline void Click(HWND button)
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
        m_frame.ConfigureNewDevice();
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
        ASSERT_TRUE(m_host->Open(*m_frame.Dtm(), FunctionCallDocument(L"3"), L"online-1"));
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
        return Tree() && Toolbar() && Bar() && PaneText(Bar(), 0) == L"Connected" && !FindChild(Top(), PROGRESS_CLASSW);
    }
    // The progress page shows twice: the end of the identity check ends it, and the upload that
    // follows shows it again, by then connected. Online counts once it has held for a second.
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
    HWND Tree() const { return FindChild(Top(), WC_TREEVIEWW); }
    HWND Bar() const { return FindChild(Top(), STATUSCLASSNAMEW); }
    HWND Toolbar() const { return FindChild(Top(), TOOLBARCLASSNAMEW); }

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
        ASSERT_TRUE(PumpUntil([&] { return FindChild(Top(), L"Static", shownLabel) != nullptr; }))
            << testing::PrintToString(std::wstring(item)) << " shows no "
            << testing::PrintToString(std::wstring(shownLabel)) << '\n'
            << Dump(Top());
    }

    std::size_t RequestsOf(std::uint8_t command) const { return m_transmitter.RequestsOf(command).size(); }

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
} // namespace ui_test
