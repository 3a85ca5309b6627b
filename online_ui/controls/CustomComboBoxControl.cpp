#include "online_ui/controls/CustomComboBoxControl.h"

#include "online_ui/shell/IUIController.h"
#include "online_ui/validators/ControlDataXml.h"

#include "foundation/text/Conversions.h"

using ControlDataXml::Find;

void CFdtCustomComboBoxControl::CreateControlWindow()
{
    CChoiceComboBase::CreateControlWindow();
    Send(WM_CLEAR);
}

bool CFdtCustomComboBoxControl::IsEditable() const
{
    return !IsReadOnly() && CFdtControlBase::IsEditable();
}

void CFdtCustomComboBoxControl::UpdateEditableState()
{
    // The window stays enabled; the background shows whether it may be edited.
    if (!IsBound())
        return;
    Send(CB_SHOWDROPDOWN, FALSE);
    InvalidateRect(Handle(), nullptr, TRUE);
    UpdateWindow(Handle());
}

bool CFdtCustomComboBoxControl::IsModified() const
{
    if (IsModifiedFlag())
        return true;
    return m_hasValue && IsBound() && static_cast<int>(Send(CB_GETCURSEL)) != m_receivedIndex;
}

void CFdtCustomComboBoxControl::CommitSelection()
{
    if (Controller() == nullptr || m_eventsBlocked || !IsModified())
        return;
    SendSelection();
}

void CFdtCustomComboBoxControl::UpdateFromXml(IXMLDOMNode* controlData)
{
    CBlockEvents block(m_eventsBlocked);
    m_hasValue = false;
    m_receivedIndex = -1;
    m_refreshing = false;
    if (controlData == nullptr)
        throw _com_error(E_POINTER);
    IXMLDOMNode& node = *controlData;
    UpdateChoices(node);
    const bool available = Find(node, L"./@available") != L"0";
    if (!available)
        Send(CB_SETCURSEL, static_cast<WPARAM>(-1));
    SetAvailable(available);
    if (auto value = Find(node, L"./@value"))
    {
        m_receivedIndex = m_choices.SelectByTag(*value);
        m_hasValue = true;
        Send(CB_SETCURSEL, static_cast<WPARAM>(m_receivedIndex));
    }
    else
    {
        Send(CB_SETCURSEL, static_cast<WPARAM>(-1));
    }
    ReadRowState(node);
    UpdateStateIcon();
}

void CFdtCustomComboBoxControl::CommitOrRestore()
{
    if (IsEditable())
    {
        CommitSelection();
        if (!m_eventsBlocked)
            UpdateStateIcon();
    }
    else
    {
        Send(CB_SETCURSEL, static_cast<WPARAM>(m_receivedIndex));
    }
}

LRESULT CFdtCustomComboBoxControl::OnCtlColor(HDC dc) const
{
    const int colour = IsEditable() ? COLOR_WINDOW : COLOR_BTNFACE;
    SetBkColor(dc, GetSysColor(colour));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(colour));
}

bool CFdtCustomComboBoxControl::ProcessMessage(window::Message& message)
{
    switch (message.id)
    {
    case WM_KEYUP:
        if (message.wParam == VK_RETURN && IsEditable())
        {
            CommitSelection();
            UpdateStateIcon();
        }
        return true;
    case WM_DESTROY: return true;
    // The opened list asks its combo box, the selection field asks the view, which reflects.
    case WM_CTLCOLORLISTBOX:
    case window::Reflected(WM_CTLCOLOREDIT):
    case window::Reflected(WM_CTLCOLORSTATIC):
    case window::Reflected(WM_CTLCOLORLISTBOX):
        message.result = OnCtlColor(reinterpret_cast<HDC>(message.wParam));
        return true;
    case window::Reflected(WM_COMMAND):
        switch (HIWORD(message.wParam))
        {
        case CBN_DROPDOWN: OnDropDown(); return true;
        case CBN_SELENDOK:
            if (!IsEditable())
                Send(CB_SETCURSEL, static_cast<WPARAM>(m_receivedIndex));
            return true;
        case CBN_CLOSEUP: CommitOrRestore(); return true;
        case CBN_KILLFOCUS: CommitOrRestore(); break;
        default: break;
        }
        break;
    default: break;
    }
    return Window::ProcessMessage(message);
}
