/*
 * Lets tests operate real control windows from one thread, without a user or the rest of the
 * program. Every TestView is a child of one shared top-level window and reflects notifications to
 * the controls that caused them. Keys are posted and the queue is then emptied, so their effects
 * are complete when a helper returns. Events sent by a control are flattened into records by
 * TestController, which can also refuse one or run a callback. Some windows are kept in static
 * variables and belong to the thread that created them, so all tests must run on that thread.
 */
#include "ControlTestSupport.h"

#include "online_ui/shell/IconStore.h"
#include "online_ui/shell/UIEvents.h"

#include "platform/window/Gdi.h"

#include <cstdio>
#include <cstdlib>

namespace controls_test
{
namespace
{
// Created on first use and then kept for all later tests, so each view only has to create and
// destroy its own child window.
HWND TopLevel()
{
    static const HWND window =
        CreateWindowExW(0, L"STATIC", L"Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 900, 700,
                        nullptr, nullptr, nullptr, nullptr);
    return window;
}

// Copies the typed event that Accept hands it into the plain record it refers to. The record must
// outlive it, which holds in SendEvent, where both are locals.
class Recorder final : public IUIEventCallback
{
public:
    explicit Recorder(SentEvent& sent) : m_sent(sent) {}
    // Action events fill only the action id and tag. The record's other fields keep their
    // defaults.
    bool OnActionEvent(CActionEvent& e) override
    {
        m_sent.actionId = e.GetActionId();
        m_sent.tag = e.GetTag();
        return true;
    }
    bool OnViewActivatedEvent(CViewActivatedEvent&) override { return true; }
    bool OnViewRequestEvent(CViewRequestEvent&) override { return true; }
    bool OnBitEnumSetEvent(CBitEnumSetEvent& e) override
    {
        Common(e);
        m_sent.bits = e.GetBitValue();
        m_sent.valid = e.IsValid();
        return true;
    }
    bool OnComboBoxSetEvent(CComboBoxSetEvent& e) override
    {
        Common(e);
        m_sent.text = e.GetChoice().GetTag();
        m_sent.emptyChoice = e.GetChoice().IsEmpty();
        m_sent.index = e.GetIndex();
        return true;
    }
    bool OnTextDataSetEvent(CTextDataSetEvent& e) override
    {
        Common(e);
        m_sent.text = e.GetText();
        m_sent.valid = e.IsValid();
        return true;
    }
    bool OnGenericSetEvent(CGenericSetEvent& e) override
    {
        Common(e);
        m_sent.text = e.GetText();
        m_sent.valid = e.IsValid();
        return true;
    }
    bool OnOptionSetEvent(COptionSetEvent& e) override
    {
        Common(e);
        m_sent.text = e.GetChoice().GetTag();
        return true;
    }

private:
    // A template, so that each event class can be read through its own getters of the same names.
    template <class Event>
    void Common(Event& e)
    {
        m_sent.viewId = e.GetViewId();
        m_sent.controlId = e.GetControlId();
        m_sent.tag = e.GetTag();
    }
    SentEvent& m_sent;
};
} // namespace

TestView::TestView()
{
    Create(TopLevel(), RECT{0, 0, 880, 660}, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
}

TestView::~TestView()
{
    DestroyWindow();
}

// The result is empty both for a window without an entry and for an empty tooltip.
std::wstring TestView::TooltipOf(HWND window) const
{
    const auto found = tooltips.find(window);
    return found == tooltips.end() ? std::wstring() : found->second;
}

bool TestView::ProcessMessage(window::Message& message)
{
    // Without this the controls would never see the notifications that Windows sends to their
    // parent, and the WM_COMMAND messages sent to the view by hand would have no effect.
    return window::ReflectNotification(message);
}

// The event is recorded first, so it is kept even if it is refused or the callback changes the
// control's choices. A refusal applies to one event only and is cleared before onEvent runs.
bool TestController::SendEvent(CUIEventBase& event)
{
    SentEvent sent;
    sent.kind = event.GetKind();
    Recorder recorder(sent);
    event.Accept(recorder);
    events.push_back(sent);
    if (refuseNext)
    {
        event.SetErrorText(*refuseNext);
        refuseNext.reset();
    }
    if (onEvent)
        onEvent();
    return !event.HasFailed();
}

// The icons are loaded once per process, however many fixtures call this.
void EnsureIcons()
{
    static const bool loaded = [] {
        LoadGlobalIcons();
        return true;
    }();
    ASSERT_TRUE(loaded);
    ASSERT_NE(GetGlobalIcon(34), nullptr) << "PaxtelResources.dll beside the test";
}

// Returns 0 when no icon is shown or when it is none of ids 1 to 40. The null test matters,
// because an id without an icon would otherwise match an empty window.
int IconIdOf(HWND iconWindow)
{
    const auto shown = reinterpret_cast<HICON>(SendMessageW(iconWindow, STM_GETICON, 0, 0));
    for (int id = 1; id <= 40; ++id)
        if (shown != nullptr && GetGlobalIcon(id) == shown)
            return id;
    return 0;
}

// Empties the queue and returns without waiting for further messages.
void Pump()
{
    MSG message;
    // No TranslateMessage: the tests post the characters of their keys themselves.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

namespace
{
void Key(HWND window, UINT message, WPARAM key)
{
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    // The low word is the repeat count 1, and the scan code starts at bit 16. Enter, with scan
    // code 0x1C, gives 0x001C0001. On release the two top bits are added, for the previous state
    // and the transition, giving 0xC01C0001.
    LPARAM lParam = 1 | (static_cast<LPARAM>(scan) << 16);
    if (message == WM_KEYUP)
        lParam |= static_cast<LPARAM>(0xC0000000u);
    PostMessageW(window, message, key, lParam);
    Pump();
}
} // namespace

void Type(HWND window, std::wstring_view text)
{
    for (wchar_t c : text)
    {
        const SHORT vk = VkKeyScanW(c);
        // VkKeyScanW returns the key in the low byte and the shift state in the high byte, which
        // is dropped. A character that the keyboard layout lacks gets key 0, but its WM_CHAR is
        // still posted.
        const WPARAM key = vk == -1 ? 0 : static_cast<WPARAM>(vk & 0xFF);
        Key(window, WM_KEYDOWN, key);
        PostMessageW(window, WM_CHAR, c, 1);
        Pump();
        Key(window, WM_KEYUP, key);
    }
}

void Press(HWND window, UINT key)
{
    Key(window, WM_KEYDOWN, key);
    // Enter needs its character as well, since Pump translates no keys. Other keys pressed this
    // way produce no character.
    if (key == VK_RETURN)
    {
        PostMessageW(window, WM_CHAR, L'\r', 1);
        Pump();
    }
    Key(window, WM_KEYUP, key);
}

void FocusElsewhere(TestView& view)
{
    static HWND other = nullptr;
    // The button dies with the view of an earlier test, and Windows may reuse its handle for
    // another window, so the parent is checked as well as the handle.
    if (other == nullptr || !IsWindow(other) || GetParent(other) != view.Handle())
        other = CreateWindowExW(0, L"BUTTON", L"elsewhere", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 760, 620, 100, 24,
                                view.Handle(), nullptr, nullptr, nullptr);
    SetFocus(other);
    Pump();
}

SelectedNode ControlData(std::wstring_view xml)
{
    return Select(xml, L"//ControlData");
}

// Puts the element where a real layout has it, so that the factory can also find the tooltip
// setting outside the view element.
SelectedNode Element(std::wstring_view elementXml, bool iconTooltips)
{
    std::wstring layout = L"<UILayoutDescription><ApplicationArea enableIconTooltip='";
    layout += iconTooltips ? L"1" : L"0";
    layout += L"'/><GenericView viewId='7'>";
    layout += elementXml;
    layout += L"</GenericView></UILayoutDescription>";
    return Select(layout, L"//GenericView/*");
}

std::wstring WindowText(HWND window)
{
    return CFdtControlBase::GetWindowTextOf(window);
}

RECT RectInParent(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    // A RECT is passed as two points, from screen to parent coordinates.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Does nothing unless the environment variable names a folder, so normal runs write no files.
void Screenshot(const char* name)
{
    const char* folder = std::getenv("QUOLAN_SHOTS");
    if (folder == nullptr)
        return;
    HWND window = TopLevel();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    window::WindowDC screen(nullptr);
    window::MemoryDC memory(CreateCompatibleDC(screen.Get()));
    window::Bitmap bitmap(CreateCompatibleBitmap(screen.Get(), width, height));
    {
        // The inner block puts the old bitmap back before GetDIBits, which requires that the
        // bitmap is not selected into a device context.
        window::Selection selected(memory.Get(), bitmap.Get());
        BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), rect.left, rect.top, SRCCOPY);
    }
    BITMAPINFOHEADER info{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Rows of a bitmap are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded
    // up to 16.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(stride) * height);
    GetDIBits(memory.Get(), bitmap.Get(), 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
              DIB_RGB_COLORS);
    BITMAPFILEHEADER file{0x4D42, 0, 0, 0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    const std::string path = std::string(folder) + "\\" + name + ".bmp";
    if (FILE* out = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&info, sizeof info, 1, out);
        std::fwrite(pixels.data(), 1, pixels.size(), out);
        std::fclose(out);
    }
}
} // namespace controls_test
