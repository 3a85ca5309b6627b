/*
 * Wraps plain Win32 BUTTON and STATIC windows, subclassed so that their messages reach
 * ProcessMessage first. A click, by mouse or by releasing Enter, goes to the parent as WM_COMMAND;
 * the control acts on the reflected form of that message, and OnClicked sends the controller an
 * action event with the action id and the control's tag. UpdateFromXml carries texts and flags the
 * other way, from control data into the windows. The sizes set in m_geometry by the constructors
 * are used when the windows are created. The caption's line is a child window, built anew whenever
 * text, position or layout width changes.
 */
#include "online_ui/controls/ButtonControls.h"

#include "online_ui/shell/IUIController.h"
#include "online_ui/shell/UIEvents.h"
#include "online_ui/validators/ControlDataXml.h"

#include <cmath>

using ControlDataXml::Find;

// Button base -------------------------------------------------------------------------------

HWND CAtlButtonBase::CreateButton(HWND parent, RECT rect, DWORD extraStyle)
{
    // The menu argument is null, so the button has control id 0; in WM_COMMAND the parent can tell
    // it from its siblings only by the window handle in lParam.
    HWND button =
        CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | extraStyle, rect.left,
                        rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    Subclass(button);
    return button;
}

bool CAtlButtonBase::ProcessMessage(window::Message& message)
{
    switch (message.id)
    {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    {
        // Only the low word holds the BS_ button styles that BM_SETSTYLE takes; the WS_ bits above
        // it are masked off.
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE)) & 0xFFFF;
        const DWORD changed = message.id == WM_SETFOCUS ? style | BS_DEFPUSHBUTTON : style & ~BS_DEFPUSHBUTTON;
        // This message comes back to the BM_SETSTYLE case below, which drops the redraw flag, so
        // the frame changes without an immediate repaint here too.
        Send(BM_SETSTYLE, changed, TRUE);
        return false;
    }
    case WM_GETDLGCODE: message.result = DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON; return true;
    case BM_SETSTYLE:
        // Applied without the immediate repaint that the request may ask for.
        if (m_forwardingStyle)
            return false;
        // Send enters ProcessMessage again with the same message. The flag lets that inner call
        // through to the button's own procedure; without it the two would call each other without
        // end.
        m_forwardingStyle = true;
        Send(BM_SETSTYLE, message.wParam, message.lParam & ~static_cast<LPARAM>(0xFFFF));
        m_forwardingStyle = false;
        return true;
    // The Enter key takes the route of a mouse click: the parent gets BN_CLICKED and the derived
    // class sees the reflected message, so there is one click path only. Other keys stay with the
    // button's own procedure.
    case WM_KEYUP:
        if (message.wParam != VK_RETURN)
            return false;
        {
            const auto id = static_cast<UINT_PTR>(GetDlgCtrlID(Handle()));
            // A command id has 16 bits. A larger control id is capped instead of cut, so 70000
            // becomes 65535 and not 4464, which could be the id of another control.
            const WORD commandId = id > 0xFFFF ? 0xFFFF : static_cast<WORD>(id);
            SendMessageW(GetParent(Handle()), WM_COMMAND, MAKEWPARAM(commandId, BN_CLICKED),
                         reinterpret_cast<LPARAM>(Handle()));
        }
        return true;
    default: return false;
    }
}

// Button ------------------------------------------------------------------------------------

CFdtButtonControl::CFdtButtonControl(int controlId, IApplicationView* view, IUIController* controller)
    : CFdtControlBase(controlId, view, controller, false)
{
    m_geometry.controlWidth = 180;
    m_geometry.controlHeight = 24;
}

void CFdtButtonControl::CreateControlWindow()
{
    CreateButton(ViewWindow(), RECT{0, 0, m_geometry.controlWidth, m_geometry.controlHeight});
}

void CFdtButtonControl::AttachWindows(HWND button)
{
    // Set before the handle is checked. From here on DestroyControlWindow leaves the window alone,
    // since the control did not create it.
    SetAttached(true);
    if (button != nullptr && IsWindow(button))
        Subclass(button);
}

void CFdtButtonControl::DestroyControlWindow()
{
    if (!IsAttached())
        DestroyWindow();
}

void CFdtButtonControl::UpdateFromXml(IXMLDOMNode* controlData)
{
    if (controlData == nullptr)
        throw _com_error(E_POINTER);
    ReadTooltip(controlData, Handle());
    ReadEnabled(controlData);
    // A missing attribute keeps the text shown, while an empty one clears it.
    if (auto label = Find(*controlData, L"./@label"))
        SetLabel(*label);
    UpdateEditableState();
}

void CFdtButtonControl::UpdateEditableState()
{
    if (IsBound())
        EnableWindow(Handle(), IsEditable());
}

void CFdtButtonControl::OnClicked()
{
    CActionEvent event(m_actionId);
    if (Controller() == nullptr)
        return;
    event.SetTag(GetTag());
    Controller()->SendEvent(event);
}

bool CFdtButtonControl::ProcessMessage(window::Message& message)
{
    if (message.id == window::Reflected(WM_COMMAND) && HIWORD(message.wParam) == BN_CLICKED)
    {
        OnClicked();
        return true;
    }
    // An attached window can be destroyed by its owner at any time, so the control lets go of it
    // here. The message is not consumed and the destruction goes on as usual.
    if (message.id == WM_DESTROY && IsAttached())
    {
        Unsubclass();
        return false;
    }
    return CAtlButtonBase::ProcessMessage(message);
}

// Label button ------------------------------------------------------------------------------

CFdtLabelButtonControl::CFdtLabelButtonControl(int controlId, IApplicationView* view, IUIController* controller)
    : CFdtControlBase(controlId, view, controller, false)
{
    m_geometry = {s_LabelWidth, 32, 0, 10, 150, 24, 0, 0, 0};
}

void CFdtLabelButtonControl::CreateControlWindow()
{
    HWND parent = ViewWindow();
    m_label = CControlRow::CreateStatic(parent, 0, RECT{0, 0, m_geometry.labelWidth, m_geometry.labelHeight});
    // The button starts 26 pixels after the label: with a label width of 200 and a control width
    // of 150 it covers x from 200 + 26 = 226 to 376.
    const int x = m_geometry.labelWidth + 26;
    CreateButton(parent, RECT{x, 0, x + m_geometry.controlWidth, m_geometry.controlHeight});
}

void CFdtLabelButtonControl::DestroyControlWindow()
{
    // The window base class knows only the button, so the label has to be destroyed by its handle.
    DestroyWindowOf(m_label);
    DestroyWindow();
}

RECT CFdtLabelButtonControl::Bounds() const
{
    RECT bounds{};
    UniteWindowRect(bounds, m_label);
    UniteWindowRect(bounds, Handle());
    return bounds;
}

void CFdtLabelButtonControl::SetPosition(int x, int y)
{
    // Position means the upper left corner of label and button together. Both move by the same
    // distance and keep their gap: from (10, 40) to (30, 45) each moves by 20 and 5.
    const POINT at = GetPosition();
    MoveAllBy(x - at.x, y - at.y, m_label, Handle());
}

void CFdtLabelButtonControl::UpdateFromXml(IXMLDOMNode* controlData)
{
    if (controlData == nullptr)
        throw _com_error(E_POINTER);
    ReadTooltip(controlData, Handle());
    ReadEnabled(controlData);
    ReadLabel(controlData, m_label);
    if (auto text = Find(*controlData, L"./@buttonText"))
        SetButtonText(*text);
    UpdateEditableState();
}

void CFdtLabelButtonControl::UpdateEditableState()
{
    if (IsBound())
        EnableWindow(Handle(), IsEditable());
}

void CFdtLabelButtonControl::SetIcon(std::wstring_view file)
{
    // Without a window the call has no effect at all; even the file name is not kept.
    if (!IsBound())
        return;
    m_iconFile = file;
    const auto style = GetWindowLongPtrW(Handle(), GWL_STYLE);
    SetWindowLongPtrW(Handle(), GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TEXT)) | BS_BITMAP);
    const window::Icon icon(static_cast<HICON>(
        LoadImageW(nullptr, m_iconFile.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE | LR_DEFAULTCOLOR)));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon.Get(), &info))
    {
        // The button gives up its image before the Reset deletes the bitmap; in the other order it
        // would still refer to a deleted one.
        Send(BM_SETIMAGE, IMAGE_BITMAP, 0);
        m_ownedBitmap.Reset();
        return;
    }
    // The button shows a copy of the icon's colour bitmap (GetIconInfo makes both copies); the
    // mask is not needed. The bitmap shown before is the one kept here, released by the Reset.
    window::Bitmap mask(info.hbmMask);
    // The new image is set before the Reset below, for the same reason as in the failure branch
    // above.
    Send(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(info.hbmColor));
    m_ownedBitmap.Reset(info.hbmColor);
}

void CFdtLabelButtonControl::SetButtonText(std::wstring_view text)
{
    m_buttonText = text;
    if (!IsBound())
        return;
    // A button with an image style does not draw its text, so the style goes as soon as there is
    // text to show or no bitmap to keep.
    if (!text.empty() || !m_ownedBitmap)
    {
        const auto style = GetWindowLongPtrW(Handle(), GWL_STYLE);
        SetWindowLongPtrW(Handle(), GWL_STYLE, style & ~static_cast<LONG_PTR>(BS_BITMAP | BS_ICON));
    }
    const int textWidth = GetTextWidth(text, GuiFont());
    const RECT rect = WindowRectIn(GetParent(Handle()));
    int width = rect.right - rect.left;
    // Growth starts at the present width, so the button never shrinks. At 150 pixels a text of 200
    // needs 1.3 * 200 = 260, which gives 225 and then 300; a text of 100 needs 130 and changes
    // nothing.
    while (1.3 * textWidth > width)
        width += 75;
    SetWindowPos(Handle(), nullptr, 0, 0, width, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowTextW(Handle(), m_buttonText.c_str());
}

void CFdtLabelButtonControl::OnClicked()
{
    if (Controller() == nullptr)
        return;
    CActionEvent event(m_actionId);
    event.SetTag(GetTag());
    Controller()->SendEvent(event);
}

bool CFdtLabelButtonControl::ProcessMessage(window::Message& message)
{
    if (message.id == window::Reflected(WM_COMMAND) && HIWORD(message.wParam) == BN_CLICKED)
    {
        OnClicked();
        return true;
    }
    return CAtlButtonBase::ProcessMessage(message);
}

// Caption -----------------------------------------------------------------------------------

bool CSeparator::ProcessMessage(window::Message& message)
{
    switch (message.id)
    {
    case WM_PAINT:
    {
        window::PaintScope paint(Handle());
        // Painting is sent through WM_PRINT, so that the screen and a caller that prints the
        // window into its own device context share one drawing routine.
        Send(WM_PRINT, reinterpret_cast<WPARAM>(paint.DC()), PRF_CLIENT);
        return true;
    }
    case WM_PRINT:
    case WM_PRINTCLIENT: Paint(Handle(), reinterpret_cast<HDC>(message.wParam)); return true;
    // Paint fills the whole client area itself; reporting the background as erased avoids flicker.
    case WM_ERASEBKGND: message.result = 1; return true;
    default: return false;
    }
}

void CSeparator::Paint(HWND window, HDC dc)
{
    RECT rect{};
    GetClientRect(window, &rect);
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    // The line is two pixels high, shadow above highlight. In a client area 20 high, y is (20 - 1)
    // / 2 = 9, so the rows used are 9 and 10. LineTo leaves out its end point: at width 100 the
    // columns are 2 to 97.
    const int y = rect.top + (rect.bottom - rect.top - 1) / 2;
    window::Pen shadow(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
    window::Pen highlight(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)));
    // Declared after the pens and therefore destroyed before them, so the device context can drop
    // them before they are deleted.
    window::Selection selected(dc, shadow.Get());
    MoveToEx(dc, rect.left + 2, y, nullptr);
    LineTo(dc, rect.right - 2, y);
    SelectObject(dc, highlight.Get());
    MoveToEx(dc, rect.left + 2, y + 1, nullptr);
    LineTo(dc, rect.right - 2, y + 1);
}

CFdtCaptionControl::CFdtCaptionControl(int controlId, IApplicationView* view, IUIController* controller)
    : CFdtControlBase(controlId, view, controller, false)
{
    m_geometry.controlWidth = 400;
    m_geometry.controlHeight = 20;
}

void CFdtCaptionControl::CreateControlWindow()
{
    if (m_keepWindows)
        return;
    HWND caption =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | SS_ENDELLIPSIS, 0, 0,
                        m_geometry.controlWidth, m_geometry.controlHeight, ViewWindow(), nullptr, nullptr, nullptr);
    // Has to come before the Send below, which goes to the bound window.
    Subclass(caption);
    LOGFONTW description{};
    GetObjectW(GuiFont(), sizeof description, &description);
    description.lfWeight = FW_BOLD;
    // A window does not copy the font it is given, so m_font must keep it for as long as the
    // caption uses it.
    m_font.Reset(CreateFontIndirectW(&description));
    Send(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE);
}

void CFdtCaptionControl::DestroyControlWindow()
{
    if (!m_keepWindows)
        DestroyWindow();
}

void CFdtCaptionControl::SetLabel(std::wstring_view text)
{
    SetWindowTextOf(Handle(), text);
    PlaceSeparator();
}

void CFdtCaptionControl::UpdateFromXml(IXMLDOMNode* controlData)
{
    ReadLabel(controlData, Handle());
    PlaceSeparator();
}

void CFdtCaptionControl::SetPosition(int x, int y)
{
    MoveWindowTo(Handle(), x, y);
    PlaceSeparator();
}

void CFdtCaptionControl::SetLayoutWidth(int width)
{
    // The base class stores the width first, because PlaceSeparator reads it back through
    // LayoutWidth().
    CFdtControlBase::SetLayoutWidth(width);
    PlaceSeparator();
}

void CFdtCaptionControl::PlaceSeparator()
{
    // The old line goes in every case, so repeated calls never leave two; an unbound caption ends
    // up with none.
    m_separator.DestroyWindow();
    if (!IsBound())
        return;
    RECT rect = ClientRect();
    std::wstring text = Text();
    if (!text.empty())
        text += L' ';
    int textWidth = 0;
    {
        window::WindowDC dc(Handle());
        // Measured with the caption's own bold font. The normal GUI font would usually give a
        // smaller width, and the line would run into the text.
        window::Selection font(dc.Get(), reinterpret_cast<HGDIOBJ>(Send(WM_GETFONT)));
        SIZE size{};
        GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
        textWidth = size.cx;
    }
    // A layout width of 0 means none was set, and the line runs to the client edge. With a width
    // of 400 and a text of 80 pixels, blank included, the line covers x from 80 to 400; without
    // text it starts at 0.
    if (LayoutWidth() > 0)
        rect.right = LayoutWidth();
    rect.left += textWidth;
    m_separator.Create(Handle(), rect, WS_CHILD | WS_VISIBLE);
}
