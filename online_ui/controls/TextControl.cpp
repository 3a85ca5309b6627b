#include "online_ui/controls/TextControl.h"

#include "online_ui/shell/IUIController.h"
#include "online_ui/shell/UIEvents.h"
#include "online_ui/validators/ControlDataXml.h"

#include "foundation/text/Conversions.h"

#include <algorithm>

using ControlDataXml::Find;

namespace
{
void AddStyle(HWND window, LONG_PTR style)
{
    if (window != nullptr)
        SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | style);
}
} // namespace

CFdtTextControl::CFdtTextControl(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips)
    : CFdtRowFieldControl(controlId, view, controller, iconTooltips)
{
    m_geometry = {s_LabelWidth, 32, 0, 10, 150, 24, 10, 40, 24};
}

CFdtTextControl::~CFdtTextControl() = default;

void CFdtTextControl::CreateControlWindow()
{
    if (IsAttached())
        return;
    if (m_autoSize && m_stringLength > 0)
    {
        const int wanted = GetTextWidth(L"W", GuiFont()) * m_stringLength + 6;
        m_geometry.controlWidth = std::max(m_geometry.controlWidth, wanted);
    }
    CreateRowAndField(L"EDIT", WS_CLIPCHILDREN | WS_TABSTOP | ES_AUTOHSCROLL | ExtraEditStyle(), true);
    if (m_stringLength >= 0)
        Send(EM_LIMITTEXT, static_cast<WPARAM>(m_stringLength));
    SetWindowContextHelpId(Handle(), GetHelpContextId());
}

void CFdtTextControl::AttachWindows(HWND label, HWND icon, HWND edit, HWND unit)
{
    SetAttached(true);
    if (label != nullptr && IsWindow(label))
    {
        m_row.label = label;
        AddStyle(label, SS_NOTIFY);
    }
    if (icon != nullptr && IsWindow(icon))
    {
        m_row.icon = icon;
        AddStyle(icon, SS_NOTIFY);
    }
    if (edit != nullptr && IsWindow(edit))
    {
        if ((GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) != 0 || !IsWindowEnabled(edit))
            SetReadOnly(true);
        Subclass(edit);
        AddStyle(edit, ES_AUTOHSCROLL);
        if (m_stringLength >= 0)
        {
            Send(EM_LIMITTEXT, static_cast<WPARAM>(m_stringLength));
            TruncateToLimit();
        }
    }
    if (unit != nullptr && IsWindow(unit))
        m_row.unit = unit;
}

void CFdtTextControl::UnsubclassControl()
{
    if (IsAttached())
        Unsubclass();
}

void CFdtTextControl::SetValidator(std::unique_ptr<IValidator> validator)
{
    m_validator = std::move(validator);
}

void CFdtTextControl::SetStringLength(int length)
{
    if (length < 0)
        return;
    m_stringLength = length;
    if (!IsBound())
        return;
    Send(EM_LIMITTEXT, static_cast<WPARAM>(length));
    TruncateToLimit();
}

void CFdtTextControl::TruncateToLimit()
{
    const std::wstring text = Text();
    const auto limit = static_cast<std::size_t>(m_stringLength);
    if (m_stringLength < 0 || text.size() <= limit)
        return;
    SetWindowTextW(Handle(), text.substr(0, limit).c_str());
    Send(EM_SETSEL, limit, static_cast<LPARAM>(limit));
    Send(EM_SCROLLCARET);
}

void CFdtTextControl::UpdateEditableState()
{
    if (!IsReadOnly() && IsBound())
        Send(EM_SETREADONLY, IsEditable() ? FALSE : TRUE);
}

bool CFdtTextControl::ValidateText(std::wstring_view text)
{
    return Validate(m_validator.get(), text, m_validationMessage);
}

bool CFdtTextControl::IsValid()
{
    return ValidateText(Text());
}

void CFdtTextControl::UpdateStateIcon()
{
    StateFacts facts{IsRefreshing(), std::nullopt, IsModified()};
    if (!IsValid())
        facts.invalid = GetValidationMessage();
    ShowState(m_row.icon, facts);
}

void CFdtTextControl::CommitText()
{
    if (Controller() == nullptr || m_eventsBlocked || !IsBound() || Send(EM_GETMODIFY) == 0)
        return;
    std::wstring text = Text();
    Send(EM_SETMODIFY, FALSE);
    const bool valid = IsValid();
    CTextDataSetEvent event(static_cast<ViewId>(GetViewId()), GetControlId(), GetTag(), std::move(text), valid);
    if (!SendEvent(event))
        UpdateStateIcon();
}

void CFdtTextControl::UpdateFromXml(IXMLDOMNode* controlData)
{
    CBlockEvents block(m_eventsBlocked);
    try
    {
        if (controlData == nullptr)
            return;
        ApplyControlData(*controlData);
    }
    catch (...)
    {
        // A conversion or document error ends the update where it happened; what was applied
        // stays, and nothing is reported.
    }
}

void CFdtTextControl::ApplyControlData(IXMLDOMNode& node)
{
    SetValidator(ValidatorFor(node));
    ReadAvailable(&node);
    if (auto value = Find(node, L"./@value"); value && IsBound())
    {
        SetWindowTextW(Handle(), value->c_str());
        Send(EM_SETMODIFY, FALSE);
    }
    ReadSemanticError(&node);
    ReadUnit(&node, m_row.unit);
    ReadLabel(&node, m_row.label);
    ReadTooltip(&node, m_row.label);
    ReadRefreshing(&node);
    ReadEnabled(&node);
    UpdateEditableState();
    ReadModified(&node);
    if (auto length = Find(node, L"./@stringLength"))
        SetStringLength(CConversions::to_long(*length, 10));
    ReadVisible(node);
    ReadHelpContextId(&node);
    if (IsBound())
        SetWindowContextHelpId(Handle(), GetHelpContextId());
    UpdateStateIcon();
}

bool CFdtTextControl::ProcessMessage(window::Message& message)
{
    switch (message.id)
    {
    case WM_CHAR:
        if (!IsCharAllowed(static_cast<wchar_t>(message.wParam), LOWORD(message.lParam), HIWORD(message.lParam)))
            return true;
        break;
    case WM_KEYUP:
        if (message.wParam == VK_RETURN)
        {
            CommitText();
            UpdateStateIcon();
        }
        return true;
    case WM_KILLFOCUS:
        CommitText();
        UpdateStateIcon();
        break;
    case WM_DESTROY: UnsubclassControl(); break;
    case window::Reflected(WM_COMMAND):
        if (HIWORD(message.wParam) == EN_CHANGE && !m_eventsBlocked)
            UpdateStateIcon();
        return true;
    default: break;
    }
    return Window::ProcessMessage(message);
}

// Packed ASCII -------------------------------------------------------------------------------

bool CFdtPackedAsciiControl::IsPackedAsciiChar(wchar_t c)
{
    // Backspace, space to underscore, and the small letters that the edit turns into capitals.
    return c == 8 || (c >= 32 && c <= 95) || (c >= 97 && c <= 122);
}

void CFdtPackedAsciiControl::AttachWindows(HWND label, HWND icon, HWND edit, HWND unit)
{
    CFdtTextControl::AttachWindows(label, icon, edit, unit);
    AddStyle(EditWindow(), ES_UPPERCASE);
}

// Tag ----------------------------------------------------------------------------------------

CTagTextControl::CTagTextControl(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips)
    : CFdtTextControl(controlId, view, controller, iconTooltips)
{
    m_geometry = {35, 16, 0, 10, 150, 18, 10, 0, 0};
}

void CTagTextControl::CreateControlWindow()
{
    CFdtTextControl::CreateControlWindow();
    if (m_row.label != nullptr)
        MoveWindowBy(m_row.label, 0, 4);
}
