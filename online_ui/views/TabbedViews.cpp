/*
 * Shows one of several application views at a time behind a tab control, and runs window timers
 * that feed a callback. A click on a tab reaches the parent view as a notification, which the view
 * reflects back to the tab control. The control swaps the page windows and calls its handler, the
 * view, which deactivates the old page, activates the new one and sends the controller an event.
 * The tab window is made during WM_INITDIALOG and must exist before pages are added.
 */
#include "online_ui/views/TabbedViews.h"

#include "online_ui/areas/HelpRequest.h"
#include "online_ui/shell/IUIController.h"

#include <algorithm>

CTabbedControl::~CTabbedControl()
{
    // The pages' windows are the tabbed view's children; each page object destroys its own.
    m_pages.clear();
}

HWND CTabbedControl::CreateTabs(HWND parent, DWORD style)
{
    HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, L"", style, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
    if (tabs == nullptr || !Subclass(tabs))
        return nullptr;
    CreateFonts();
    return tabs;
}

// Makes three variants of the system's message font and selects the one that runs along the tabs'
// edge. Angles are tenths of a degree, counterclockwise: 900 makes text read upwards, 2700
// downwards. WM_SETFONT passes no ownership, so the fonts must stay in members while the control
// uses them.
void CTabbedControl::CreateFonts()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        return;
    LOGFONTW font = metrics.lfMessageFont;
    m_horizontal.Reset(CreateFontIndirectW(&font));
    font.lfEscapement = font.lfOrientation = 900;
    m_turned90.Reset(CreateFontIndirectW(&font));
    font.lfEscapement = font.lfOrientation = 2700;
    m_turned270.Reset(CreateFontIndirectW(&font));
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE));
    HFONT selected = m_horizontal.Get();
    if ((style & TCS_VERTICAL) && (style & TCS_RIGHT))
        selected = m_turned270.Get();
    else if (style & TCS_VERTICAL)
        selected = m_turned90.Get();
    Send(WM_SETFONT, reinterpret_cast<WPARAM>(selected), TRUE);
}

int CTabbedControl::AddPage(std::wstring_view text, std::unique_ptr<IApplicationView> page)
{
    if (!page)
        return -1;
    m_pages.push_back(std::move(page));
    std::wstring label(text);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = label.data();
    // Inserting at the current item count appends, so the tab gets the index its page has in
    // m_pages.
    const auto index = static_cast<int>(Send(TCM_INSERTITEMW, Send(TCM_GETITEMCOUNT), reinterpret_cast<LPARAM>(&item)));
    if (index < 0)
        return index;
    // The first page is shown here but not activated: SelectPage doesn't call the handler, and
    // activation comes with the view's Activate.
    if (m_pages.size() == 1)
        SelectPage(0);
    return index;
}

IApplicationView* CTabbedControl::CurrentPage() const
{
    return m_current >= 0 && m_current < static_cast<int>(m_pages.size()) ? m_pages[m_current].get() : nullptr;
}

// Swaps the visible page without calling the handler. TCM_SETCURSEL sends no TCN_SELCHANGE, so a
// selection made in code doesn't come back as a tab click.
void CTabbedControl::SelectPage(int index)
{
    if (index < 0 || index >= static_cast<int>(m_pages.size()) || index == m_current)
        return;
    bool hadFocus = false;
    if (m_currentWindow != nullptr && IsWindow(m_currentWindow))
    {
        // The focus must be looked up before the old page is disabled and hidden, which can take
        // it away.
        const HWND focus = GetFocus();
        hadFocus = focus != nullptr && (focus == m_currentWindow || IsChild(m_currentWindow, focus));
        EnableWindow(m_currentWindow, FALSE);
        ShowWindow(m_currentWindow, SW_HIDE);
    }
    m_currentWindow = m_pages[index]->GetHwnd();
    m_current = index;
    if (Send(TCM_GETCURSEL) != index)
        Send(TCM_SETCURSEL, index);
    EnableWindow(m_currentWindow, TRUE);
    ShowWindow(m_currentWindow, SW_SHOW);
    if (hadFocus)
    {
        // The new page is enabled and visible by now, so its first tab stop can take the focus;
        // otherwise the tab control gets it.
        const HWND first = GetNextDlgTabItem(m_currentWindow, nullptr, FALSE);
        SetFocus(first != nullptr && IsChild(m_currentWindow, first) ? first : Handle());
    }
    PlaceCurrentPage();
}

// Leaves Margin on three sides and, on the tabs' side, Gap plus the depth of the tab rows. With a
// 400 by 300 client area and one row of tabs 21 high on top, the page runs from (3, 5 + 21 = 26)
// to (397, 297).
RECT CTabbedControl::PageRect() const
{
    RECT client = ClientRect();
    if (IsRectEmpty(&client))
        return client;
    RECT tab{};
    Send(TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
    const auto rows = static_cast<int>(Send(TCM_GETROWCOUNT));
    const int tabWidth = tab.right - tab.left;
    const int tabHeight = tab.bottom - tab.top;
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE));
    RECT page{client.left + Margin, client.top + Margin, client.right - Margin, client.bottom - Margin};
    // TCS_RIGHT and TCS_BOTTOM are the same bit, so TCS_VERTICAL has to be tested first to tell
    // them apart.
    if (style & TCS_VERTICAL)
    {
        if (style & TCS_RIGHT)
            page.right = client.right - (Gap + rows * tabWidth);
        else
            page.left = client.left + Gap + rows * tabWidth;
    }
    else if (style & TCS_BOTTOM)
        page.bottom = client.bottom - (Gap + rows * tabHeight);
    else
        page.top = client.top + Gap + rows * tabHeight;
    return page;
}

void CTabbedControl::PlaceCurrentPage()
{
    if (m_currentWindow == nullptr || !IsWindow(m_currentWindow))
        return;
    // The page windows are the tab control's siblings: its client coordinates are mapped into
    // their parent's.
    RECT page = PageRect();
    MapWindowPoints(Handle(), GetParent(m_currentWindow), reinterpret_cast<POINT*>(&page), 2);
    // Above the tab control, so that the page is painted over it and takes the mouse.
    SetWindowPos(m_currentWindow, HWND_TOP, page.left, page.top, page.right - page.left, page.bottom - page.top,
                 SWP_SHOWWINDOW);
    InvalidateRect(m_currentWindow, nullptr, TRUE);
}

bool CTabbedControl::ProcessMessage(window::Message& message)
{
    if (message.id == WM_WINDOWPOSCHANGED)
    {
        PlaceCurrentPage();
        return false;
    }
    if (message.id == window::Reflected(WM_NOTIFY) &&
        reinterpret_cast<const NMHDR*>(message.lParam)->code == static_cast<UINT>(TCN_SELCHANGE))
    {
        // The control has already moved its selection, but m_current still names the old page
        // until SelectPage overwrites it.
        IApplicationView* previous = CurrentPage();
        SelectPage(static_cast<int>(Send(TCM_GETCURSEL)));
        m_handler.OnTabChanged(CurrentPage(), previous);
        PlaceCurrentPage();
        message.result = 0;
        return true;
    }
    return false;
}

CTabbedApplicationViewBase::~CTabbedApplicationViewBase() = default;

HWND CTabbedApplicationViewBase::CreateView(HWND parent)
{
    return CreateViewWindow(*this, parent, m_dialogId);
}

int CTabbedApplicationViewBase::AddPage(std::wstring_view text, std::unique_ptr<IApplicationView> page)
{
    if (!page)
        return -1;
    const HWND window = page->GetHwnd();
    // Hidden before the hand-over, because m_tabs shows the first page itself and hiding it
    // afterwards would undo that.
    EnableWindow(window, FALSE);
    ShowWindow(window, SW_HIDE);
    return m_tabs.AddPage(text, std::move(page));
}

void CTabbedApplicationViewBase::Activate()
{
    m_active = true;
    // Takes the same path as a tab click, but with no previous page to deactivate; without pages
    // only m_active changes.
    OnTabChanged(m_tabs.CurrentPage(), nullptr);
}

void CTabbedApplicationViewBase::Deactivate()
{
    m_active = false;
    if (IApplicationView* page = m_tabs.CurrentPage())
        page->Deactivate();
}

void CTabbedApplicationViewBase::UpdateControls(std::wstring_view controlData)
{
    if (IApplicationView* page = m_tabs.CurrentPage())
        page->UpdateControls(controlData);
}

// The highest state among the pages, hidden ones included; Normal is the floor and the answer when
// there are none.
int CTabbedApplicationViewBase::GetViewState()
{
    int state = ViewState::Normal;
    for (const auto& page : m_tabs.Pages())
        state = std::max(state, page->GetViewState());
    return state;
}

void CTabbedApplicationViewBase::UpdateUI(int code, std::wstring_view text)
{
    if (IApplicationView* page = m_tabs.CurrentPage())
        page->UpdateUI(code, text);
}

std::wstring CTabbedApplicationViewBase::GetListOfControls()
{
    IApplicationView* page = m_tabs.CurrentPage();
    return page != nullptr ? page->GetListOfControls() : std::wstring();
}

void CTabbedApplicationViewBase::UpdateEditableState()
{
    for (const auto& page : m_tabs.Pages())
        page->UpdateEditableState();
}

void CTabbedApplicationViewBase::OnDestroy()
{
    // The pages go with this view; each keeps its focused field from committing.
    for (const auto& page : m_tabs.Pages())
        page->OnDestroy();
}

// The old page is deactivated before the new one is activated; the event follows and carries the
// page's own view id, not this view's.
void CTabbedApplicationViewBase::OnTabChanged(IApplicationView* page, IApplicationView* previous)
{
    if (previous != nullptr)
        previous->Deactivate();
    if (page == nullptr)
        return;
    page->Activate();
    CViewActivatedEventImpl event(page->GetViewId());
    if (m_controller != nullptr)
        m_controller->SendEvent(event);
}

bool CTabbedApplicationViewBase::ProcessMessage(window::Message& message)
{
    switch (message.id)
    {
    case WM_INITDIALOG:
        m_tabs.CreateTabs(Handle(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP);
        message.result = TRUE;
        return true;
    case WM_SIZE:
        // Resizing the tab control sends it WM_WINDOWPOSCHANGED, on which it moves the current
        // page along.
        SetWindowPos(m_tabs.Handle(), nullptr, 0, 0, LOWORD(message.lParam), HIWORD(message.lParam),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        message.result = 0;
        return true;
    case WM_ERASEBKGND: message.result = 1; return true;
    case WM_HELP:
        if (m_controller != nullptr)
            m_controller->ShowHelp(m_viewId, HelpContextOf(message.lParam));
        message.result = TRUE;
        return true;
    case WM_DESTROY: return false;
    default: return window::ReflectNotification(message);
    }
}

UINT_PTR CTimerView::StartTimer(UINT period, UINT_PTR timerId)
{
    switch (timerId)
    {
    case ViewTimer::CyclicReading:
    {
        if (m_cyclicRunning)
            KillTimer(Handle(), ViewTimer::CyclicReading);
        const UINT_PTR result = SetTimer(Handle(), ViewTimer::CyclicReading, period, nullptr);
        m_cyclicRunning = true;
        return result;
    }
    // SetTimer with an id already in use on this window replaces that timer, so no KillTimer is
    // needed first.
    case ViewTimer::StatusParameters: return SetTimer(Handle(), ViewTimer::StatusParameters, period, nullptr);
    default: return timerId;
    }
}

void CTimerView::StopTimer(UINT_PTR timerId)
{
    if (timerId == ViewTimer::CyclicReading && m_cyclicRunning)
    {
        KillTimer(Handle(), ViewTimer::CyclicReading);
        m_cyclicRunning = false;
    }
    else if (timerId == ViewTimer::StatusParameters)
        KillTimer(Handle(), ViewTimer::StatusParameters);
}

// The timers are set without a callback function, so ticks arrive here as WM_TIMER; they are
// consumed even when no handler is set.
bool CTimerView::ProcessMessage(window::Message& message)
{
    if (message.id == WM_TIMER)
    {
        if (m_onTick)
            m_onTick(message.wParam);
        message.result = 0;
        return true;
    }
    return CApplicationViewBase::ProcessMessage(message);
}
