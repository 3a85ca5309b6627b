/*
 * Shows an IPv4 address in the system's address control and sends it once the focus has left all
 * four fields. UpdateFromXml writes the received address and stores its text in m_lastAddress;
 * OnFieldKillFocus compares the shown address with that text and calls CommitAddress on a
 * difference. m_eventsBlocked keeps CommitAddress quiet while an update is being applied.
 */
#include "online_ui/controls/IPAddressControl.h"

#include "online_ui/shell/IUIController.h"
#include "online_ui/shell/ShellText.h"
#include "online_ui/shell/UIEvents.h"
#include "online_ui/validators/ControlDataXml.h"

#include "foundation/text/Conversions.h"

#include <vector>

using ControlDataXml::Find;

namespace
{
window::ContainedWindow::Handler RefusePaste()
{
    // Returning true marks WM_PASTE as handled, so the field never sees it.
    return [](window::Message& message) { return message.id == WM_PASTE; };
}

BOOL CALLBACK CollectChild(HWND child, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}
} // namespace

CFdtIPAddressControl::CFdtIPAddressControl(int controlId, IApplicationView* view, IUIController* controller,
                                           bool iconTooltips)
    : CFdtRowFieldControl(controlId, view, controller, iconTooltips), m_fields{window::ContainedWindow(RefusePaste()),
                                                                               window::ContainedWindow(RefusePaste()),
                                                                               window::ContainedWindow(RefusePaste()),
                                                                               window::ContainedWindow(RefusePaste())}
{
    m_geometry = {s_LabelWidth, 32, 0, 10, 150, 24, 0, 0, 0};
}

void CFdtIPAddressControl::CreateControlWindow()
{
    CreateRowAndField(WC_IPADDRESSW, WS_TABSTOP, false);
}

void CFdtIPAddressControl::AttachWindows(HWND label, HWND icon, HWND address)
{
    SetAttached(true);
    // Without SS_NOTIFY a static lets the mouse through to the window beneath it and gets no mouse
    // messages itself.
    for (HWND window : {label, icon})
        if (window != nullptr)
            SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | SS_NOTIFY);
    m_row.label = label;
    m_row.icon = icon;
    if (address == nullptr || !IsWindow(address))
        return;
    // A window that arrives disabled is taken as read-only, which keeps UpdateEditableState from
    // enabling it later.
    if (!IsWindowEnabled(address))
        SetReadOnly(true);
    Subclass(address);
    std::vector<HWND> children;
    EnumChildWindows(address, CollectChild, reinterpret_cast<LPARAM>(&children));
    // The address control holds its four edit fields as child windows; both limits matter, as the
    // enumeration may return fewer or more than m_fields can take.
    for (std::size_t index = 0; index < children.size() && index < m_fields.size(); ++index)
        m_fields[index].Subclass(children[index]);
}

std::wstring CFdtIPAddressControl::GetAddressText() const
{
    // Stays 0 without a window, which reads as 0.0.0.0. The control also reports blank fields as
    // 0. The first byte is the highest: 0xC0A80001 becomes 192.168.0.1.
    DWORD address = 0;
    if (IsBound())
        Send(IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    return std::to_wstring(FIRST_IPADDRESS(address)) + L"." + std::to_wstring(SECOND_IPADDRESS(address)) + L"." +
           std::to_wstring(THIRD_IPADDRESS(address)) + L"." + std::to_wstring(FOURTH_IPADDRESS(address));
}

void CFdtIPAddressControl::SetAddressText(std::wstring_view text)
{
    DWORD address = 0;
    std::vector<std::wstring> parts;
    ShellText::Split(text, L".", parts);
    if (parts.size() == 4)
    {
        // One part that does not convert clears the whole address, not just its own field, and so
        // does any count of parts other than four, such as 1.2.3.
        try
        {
            address = MAKEIPADDRESS(
                CConversions::to_unsigned_char(parts[0], 10), CConversions::to_unsigned_char(parts[1], 10),
                CConversions::to_unsigned_char(parts[2], 10), CConversions::to_unsigned_char(parts[3], 10));
        }
        catch (const std::exception&)
        {
            address = 0;
        }
    }
    if (IsBound())
        Send(IPM_SETADDRESS, 0, static_cast<LPARAM>(address));
}

void CFdtIPAddressControl::UpdateEditableState()
{
    if (!IsReadOnly() && IsBound())
        EnableWindow(Handle(), IsEditable());
}

void CFdtIPAddressControl::UpdateStateIcon()
{
    ShowState(m_row.icon, {IsRefreshing(), std::nullopt, IsModifiedFlag()});
}

void CFdtIPAddressControl::CommitAddress()
{
    if (Controller() == nullptr || m_eventsBlocked)
        return;
    // Recorded before the event goes out, so a focus loss while it is being handled finds no
    // change and sends nothing more. The early return above records nothing, which leaves the
    // change pending.
    m_lastAddress = GetAddressText();
    CTextDataSetEvent event(static_cast<ViewId>(GetViewId()), GetControlId(), GetTag(), m_lastAddress, true);
    if (!SendEvent(event))
        UpdateStateIcon();
}

void CFdtIPAddressControl::OnFieldKillFocus()
{
    // A move to a neighbouring field gives the focus to another child of the address control and
    // does not count as leaving. A null focus, as when another application takes it, does.
    HWND focus = GetFocus();
    const bool stillInside = focus != nullptr && (focus == Handle() || IsChild(Handle(), focus));
    if (IsChanged() && !stillInside)
    {
        CommitAddress();
        UpdateStateIcon();
    }
}

void CFdtIPAddressControl::UpdateFromXml(IXMLDOMNode* controlData)
{
    CBlockEvents block(m_eventsBlocked);
    m_lastAddress = L"0.0.0.0";
    if (controlData == nullptr)
        throw _com_error(E_POINTER);
    IXMLDOMNode& node = *controlData;
    ReadAvailable(&node);
    ReadSemanticError(&node);
    ReadLabel(&node, m_row.label);
    ReadTooltip(&node, m_row.label);
    ReadRefreshing(&node);
    ReadModified(&node);
    SetAddressText(Find(node, L"./@value").value_or(L"0.0.0.0"));
    // What is shown is what counts as received: a malformed value shows 0.0.0.0, and merely
    // leaving the control must not send that.
    m_lastAddress = GetAddressText();
    ReadEnabled(&node);
    UpdateEditableState();
    ReadVisible(node);
    UpdateStateIcon();
}

bool CFdtIPAddressControl::ProcessMessage(window::Message& message)
{
    // The address control reports a field's focus loss to its parent as WM_COMMAND; it arrives
    // here reflected.
    if (message.id == window::Reflected(WM_COMMAND) && HIWORD(message.wParam) == EN_KILLFOCUS)
    {
        OnFieldKillFocus();
        return true;
    }
    return false;
}
