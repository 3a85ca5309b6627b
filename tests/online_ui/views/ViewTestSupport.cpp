/*
 * Puts real windows on screen for view tests and records what the code under test sends back.
 * Hosts and views live under one shared top-level window, and the tests drive them with sent
 * clicks and a message pump on the same thread. The fake controller owns the views by id, shows
 * the active one in its area and turns events into plain records. An edit control closes the loop:
 * losing the focus makes it send its text to the controller, which appends it to the recorded
 * events. Bitmap files and screen snapshots share one BMP writer, so both must supply the row
 * layout it expects.
 */
#include "ViewTestSupport.h"

#include "online_ui/shell/XmlHelpers.h"

#include "platform/window/Gdi.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace view_test
{
HWND TopLevel()
{
    // Created on the first call and kept in the static from then on. The window belongs to the
    // thread of that first call, so Pump must run on that thread to serve it.
    static const HWND window =
        CreateWindowExW(0, L"STATIC", L"Views", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1240, 900,
                        nullptr, nullptr, nullptr, nullptr);
    return window;
}

void Pump()
{
    MSG message{};
    // A null window filter takes messages for every window of this thread. PeekMessageW does not
    // wait, so the loop ends once the queue is empty, after messages posted by the handlers it
    // ran.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool PumpUntil(const std::function<bool()>& condition, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The condition is tested before the first wait, so one that already holds returns true
    // without dispatching anything. It is tested again after each Pump before the clock is read,
    // so a success in the last round still counts.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Wakes on new input or after 10 ms at the latest. The short limit lets the loop notice a
        // condition that changes without a message to this thread.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
    return true;
}

void Click(HWND window, POINT client)
{
    const LPARAM at = MAKELPARAM(client.x, client.y);
    // SendMessageW calls the window procedure directly, so both messages are handled when Click
    // returns and no Pump is needed for them. The up message carries no MK_LBUTTON because the
    // button is no longer down by then.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
}

Host::Host(RECT rect)
{
    Create(TopLevel(), rect, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
}

Host::~Host()
{
    // Destroying the window here, while this is still a Host, lets messages sent during the
    // destruction reach ProcessMessage and the handler. In the base destructor the override and
    // the handler would already be gone.
    DestroyWindow();
}

bool Host::ProcessMessage(window::Message& message)
{
    // The test's handler sees each message first, and its true ends the processing. With no
    // handler, or after false, the message goes on to reflection.
    if (handler && handler(message))
        return true;
    return window::ReflectNotification(message);
}

CFakeController::~CFakeController()
{
    RemoveAllApplicationViews();
}

bool CFakeController::SendEvent(CUIEventBase& event)
{
    // Fields that do not belong to the kind keep their defaults: an action leaves viewId at 0, and
    // a kind without a case records nothing but itself. The casts rely on GetKind matching the
    // event's real class.
    SentEvent sent{event.GetKind()};
    switch (event.GetKind())
    {
    case EUIEventKind::ViewActivated: sent.viewId = static_cast<CViewActivatedEvent&>(event).GetViewId(); break;
    case EUIEventKind::Action:
        sent.actionId = static_cast<CActionEvent&>(event).GetActionId();
        sent.checkState = static_cast<CActionEvent&>(event).GetCheckState();
        break;
    case EUIEventKind::TextDataSet:
        sent.viewId = static_cast<CTextDataSetEvent&>(event).GetViewId();
        sent.text = static_cast<CTextDataSetEvent&>(event).GetText();
        break;
    default: break;
    }
    events.push_back(sent);
    return true;
}

void CFakeController::ActivateApplicationView(ViewId id)
{
    IApplicationView* view = FindApplicationView(id);
    // An unknown id leaves the view shown so far active and sends no event.
    if (view == nullptr)
        return;
    // The old view is deactivated while m_active still names it and its window is still visible.
    // Activating the active view again runs the whole sequence: deactivate, hide, show, activate,
    // event.
    if (IApplicationView* shown = FindApplicationView(m_active))
    {
        shown->Deactivate();
        ShowWindow(shown->GetHwnd(), SW_HIDE);
    }
    RECT area{};
    GetClientRect(m_area, &area);
    SetWindowPos(view->GetHwnd(), nullptr, 0, 0, area.right, area.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
    // Set before Activate, so a view that asks for the active id while it activates gets its own.
    // The event follows last, when the switch is complete.
    m_active = id;
    view->Activate();
    CViewActivatedEvent activated(id);
    SendEvent(activated);
}

void CFakeController::UpdateViewControls(ViewId id, std::wstring_view controlData)
{
    if (IApplicationView* view = FindApplicationView(id))
        view->UpdateControls(controlData);
}

bool CFakeController::AddApplicationView(ViewId id, std::unique_ptr<IApplicationView> view)
{
    if (m_views.contains(id))
    {
        // On a duplicate id the first view stays, and the new one gets the full teardown including
        // its window, since the caller has already given up ownership.
        DestroyApplicationView(std::move(view));
        return false;
    }
    m_views.emplace(id, std::move(view));
    return true;
}

void CFakeController::RemoveAllApplicationViews()
{
    // Each round erases the first entry, so the loop ends. The id is passed by value and therefore
    // outlives the map node it came from.
    while (!m_views.empty())
        RemoveApplicationView(m_views.begin()->first);
}

void CFakeController::DestroyApplicationView(std::unique_ptr<IApplicationView> view)
{
    if (!view)
        return;
    // The view is told first, while its window still exists. The object itself outlives the
    // DestroyWindow call below, because the parameter still owns it.
    view->OnDestroy();
    // Windows takes the focus from a field whose window is destroyed (Wine leaves it): do it
    // here, so that a field that would commit on its focus loss shows it.
    const HWND window = view->GetHwnd();
    if (IsChild(window, GetFocus()))
        SetFocus(m_area);
    ::DestroyWindow(window);
}

void CFakeController::RemoveApplicationView(ViewId id)
{
    const auto found = m_views.find(id);
    if (found == m_views.end())
        return;
    // The view leaves m_active and the map before its teardown starts, so a lookup made from
    // OnDestroy or from a focus loss no longer finds it.
    if (m_active == id)
        m_active = ViewIds::None;
    std::unique_ptr<IApplicationView> view = std::move(found->second);
    m_views.erase(found);
    DestroyApplicationView(std::move(view));
}

IApplicationView* CFakeController::FindApplicationView(ViewId id) const
{
    const auto found = m_views.find(id);
    return found != m_views.end() ? found->second.get() : nullptr;
}

CTestControl::CTestControl(int id, std::wstring tag, IApplicationView& view, IUIController* controller, SIZE size,
                           Kind kind)
    : m_id(id), m_tag(std::move(tag)), m_view(view), m_controller(controller), m_size(size), m_kind(kind)
{
    // The window is created as a child of the view's window, so the view must have its window
    // before the control is constructed.
    CreateControlWindow();
}

CTestControl::~CTestControl()
{
    DestroyControlWindow();
}

void CTestControl::CreateControlWindow()
{
    const bool edit = m_kind == Kind::Edit;
    m_window = CreateWindowExW(edit ? WS_EX_CLIENTEDGE : 0, edit ? L"EDIT" : L"STATIC", m_tag.c_str(),
                               WS_CHILD | WS_VISIBLE | (edit ? WS_TABSTOP | ES_AUTOHSCROLL : SS_SUNKEN), 0, 0,
                               m_size.cx, m_size.cy, m_view.GetHwnd(), nullptr, nullptr, nullptr);
    if (edit)
    {
        m_commit = std::make_unique<window::ContainedWindow>([this](window::Message& message) {
            // The view id is read when the focus goes, so a SetViewId made after construction
            // counts. The buffer holds up to 63 characters and the terminator; longer text is cut.
            if (message.id == WM_KILLFOCUS && m_controller != nullptr)
            {
                wchar_t text[64]{};
                GetWindowTextW(m_window, text, 64);
                CTextDataSetEvent event(static_cast<ViewId>(m_viewId), m_id, m_tag, text, true);
                m_controller->SendEvent(event);
            }
            // False leaves the message to the edit field's own handling, which must also see the
            // focus loss.
            return false;
        });
        m_commit->Subclass(m_window);
    }
}

void CTestControl::DestroyControlWindow()
{
    // Destroying the view's window destroys its child windows too, so the handle may already be
    // dead here. Clearing it makes a later call, such as the one from the destructor, do nothing.
    if (m_window != nullptr && IsWindow(m_window))
        ::DestroyWindow(m_window);
    m_window = nullptr;
}

void CTestControl::UpdateFromXml(IXMLDOMNode* controlData)
{
    ++updates;
    lastValue = GetXPathValue(*controlData, L"./@value");
}

SIZE CTestControl::GetSize()
{
    return m_size;
}

POINT CTestControl::GetPosition()
{
    RECT rect{};
    GetWindowRect(m_window, &rect);
    // Converts both corners from screen to the view's client coordinates, the same system
    // SetPosition takes.
    MapWindowPoints(nullptr, m_view.GetHwnd(), reinterpret_cast<POINT*>(&rect), 2);
    return POINT{rect.left, rect.top};
}

void CTestControl::SetPosition(int x, int y)
{
    SetWindowPos(m_window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring CEnglishUiTexts::GetTextById(int id)
{
    static const std::map<int, std::wstring> texts{
        {0, L"Connected"},
        {1, L"Disconnected"},
        {3, L"ValidModified"},
        {4, L"InvalidModified"},
        {5, L"AllDataLoaded"},
        {6, L"Default"},
        {7, L"Communication with device is in progress"},
        {8, L"Data set"},
        {9, L"Data set locked"},
        {10, L"Device"},
        {11, L"Device locked"},
        {13, L"Failure"},
        {14, L"Functional check"},
        {15, L"Off specification"},
        {16, L"Maintenance required"},
        {17, L"OK"},
        {25, L"Data modified in device"},
        {26, L"Direct mode"},
        {27, L"This button is currently disabled!"},
        {31, L"Collapse"},
        {32, L"Expand"},
    };
    // Ids missing from the table, such as 2 or 12, give an empty string.
    const auto found = texts.find(id);
    return found != texts.end() ? found->second : std::wstring();
}

namespace
{
void WriteBmp(const std::wstring& path, int width, int height, const void* bits)
{
    // BMP rows are padded to a multiple of four bytes: 5 pixels need 15 bytes, and (15 + 3) & ~3
    // gives 16. The bits passed in must already have this padding and run bottom-up, as the
    // positive height says.
    const int stride = (width * 3 + 3) & ~3;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + stride * height;
    if (FILE* out = _wfopen(path.c_str(), L"wb"))
    {
        std::fwrite(&file, sizeof(file), 1, out);
        std::fwrite(&header, sizeof(header), 1, out);
        std::fwrite(bits, 1, static_cast<std::size_t>(stride) * height, out);
        std::fclose(out);
    }
}
} // namespace

std::wstring WriteBitmapFile(const wchar_t* name, int width, int height, COLORREF colour, COLORREF corner)
{
    wchar_t folder[MAX_PATH]{};
    GetTempPathW(MAX_PATH, folder);
    // GetTempPathW ends the folder with a backslash, so the name is appended directly.
    const std::wstring path = std::wstring(folder) + name;
    const int stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> bits(static_cast<std::size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Rows run bottom-up: the top-left pixel is the first of the last row.
            const COLORREF pixel = (x == 0 && y == height - 1) ? corner : colour;
            // With width 3 and height 2 the stride is 12, and the corner pixel (x 0, y 1) starts
            // at byte 12. The bytes go in as blue, green, red; the padding stays zero from the
            // vector.
            BYTE* at = &bits[static_cast<std::size_t>(y) * stride + x * 3];
            at[0] = GetBValue(pixel);
            at[1] = GetGValue(pixel);
            at[2] = GetRValue(pixel);
        }
    WriteBmp(path, width, height, bits.data());
    return path;
}

void Snapshot(const wchar_t* name)
{
    const wchar_t* folder = _wgetenv(L"QUOLAN_SHOTS");
    if (folder == nullptr)
        return;
    const HWND top = TopLevel();
    // Paints the window and its children at once, because the picture is copied from the screen
    // and would otherwise show stale content.
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    RECT rect{};
    GetWindowRect(top, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const window::WindowDC screen(nullptr);
    const window::MemoryDC memory(CreateCompatibleDC(screen.Get()));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    // The section's 24-bit rows have the same padding and bottom-up order as the file, so its bits
    // go to WriteBmp unchanged. The bitmap owns that memory and must live until the write is done.
    const window::Bitmap bitmap(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    {
        const window::Selection selected(memory.Get(), bitmap.Get());
        BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), rect.left, rect.top, SRCCOPY);
    }
    // GDI may batch drawing calls, so the copy has to be flushed before the bits are read
    // directly.
    GdiFlush();
    WriteBmp(std::wstring(folder) + L"\\" + name + L".bmp", width, height, bits);
}
} // namespace view_test
