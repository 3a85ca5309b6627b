#include "online_ui/controls/ControlBase.h"

#include "online_ui/shell/IUIController.h"
#include "online_ui/shell/IconStore.h"
#include "online_ui/validators/ControlDataXml.h"
#include "online_ui/validators/TextResource.h"
#include "online_ui/validators/Validator.h"
#include "online_ui/validators/ValidatorFactory.h"
#include "online_ui/views/ApplicationView.h"

#include "foundation/text/Conversions.h"
#include "platform/window/Gdi.h"

#include <comdef.h>

using ControlDataXml::Find;

int CFdtControlBase::s_LabelWidth = 160;

namespace
{
IXMLDOMNode& Required(IXMLDOMNode* node)
{
    if (node == nullptr)
        throw _com_error(E_POINTER);
    return *node;
}

HWND MakeStatic(HWND parent, DWORD style, int x, int y, int width, int height)
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                                  nullptr, nullptr, nullptr);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    return window;
}

} // namespace

// The row ------------------------------------------------------------------------------------

void CControlRow::Create(HWND parent, const CRowGeometry& geometry, bool withUnit)
{
    label = MakeStatic(parent, WS_CLIPCHILDREN | SS_NOTIFY, 0, 0, geometry.labelWidth, geometry.labelHeight);
    icon = MakeStatic(parent, SS_ICON | SS_NOTIFY, geometry.IconX(), 0, CRowGeometry::IconSize, CRowGeometry::IconSize);
    // An icon static sizes itself to its icon; the state icons are 16 x 16 anyway.
    SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(GetGlobalIcon(StateIcon::Normal)), 0);
    SetWindowPos(icon, nullptr, 0, 0, CRowGeometry::IconSize, CRowGeometry::IconSize,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (withUnit)
        unit = MakeStatic(parent, WS_CLIPCHILDREN, geometry.UnitX(), 0, geometry.unitWidth, geometry.unitHeight);
}

HWND CControlRow::CreateField(HWND parent, const CRowGeometry& geometry, const wchar_t* className, DWORD style,
                              DWORD exStyle)
{
    HWND field = CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | style, geometry.FieldX(), 0,
                                 geometry.controlWidth, geometry.controlHeight, parent, nullptr, nullptr, nullptr);
    SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    return field;
}

HWND CControlRow::CreateStatic(HWND parent, DWORD style, RECT rect, std::wstring_view text)
{
    HWND window = MakeStatic(parent, style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (!text.empty())
        SetWindowTextW(window, std::wstring(text).c_str());
    return window;
}

void CControlRow::Destroy()
{
    for (HWND* window : {&label, &icon, &unit})
        CFdtControlBase::DestroyWindowOf(*window);
}

void CControlRow::Show(bool visible) const
{
    for (HWND window : {label, icon, unit})
        if (window != nullptr && IsWindow(window))
            ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
}

RECT CControlRow::Bounds(HWND field) const
{
    RECT bounds{};
    for (HWND window : {label, icon, field, unit})
        CFdtControlBase::UniteWindowRect(bounds, window);
    return bounds;
}

// The base -----------------------------------------------------------------------------------

CFdtControlBase::CFdtControlBase(int controlId, IApplicationView* view, IUIController* controller, bool iconTooltips)
    : m_controlId(controlId), m_view(view), m_controller(controller), m_iconTooltips(iconTooltips)
{}

void CFdtControlBase::SetLabelLines(unsigned lines)
{
    m_labelLines = lines;
    if (lines > 1)
        m_geometry.labelHeight = static_cast<int>(lines) * GetTextHeight(L"(", nullptr);
}

void CFdtControlBase::SetSemanticError(std::wstring_view message)
{
    m_semanticError = true;
    m_semanticErrorMessage = message;
}

void CFdtControlBase::ClearSemanticError()
{
    m_semanticError = false;
    m_semanticErrorMessage.clear();
}

std::wstring CFdtControlBase::GetStateTooltip(int state) const
{
    // UI texts 30, 29 and 28 of the text source.
    int textId = 0;
    switch (static_cast<EControlState>(state))
    {
    case EControlState::Modified: textId = 30; break;
    case EControlState::Refreshing: textId = 29; break;
    case EControlState::NotAvailable: textId = 28; break;
    default: return {};
    }
    ITextResource* texts = m_controller ? m_controller->GetTextResource() : nullptr;
    return texts ? texts->GetTextById(textId) : std::wstring();
}

std::unique_ptr<IValidator> CFdtControlBase::ValidatorFor(IXMLDOMNode& node) const
{
    return CValidatorFactory::GetInstance().CreateValidator(
        node, m_controller ? m_controller->GetTextResource() : nullptr,
        m_controller ? m_controller->GetCustomValidatorFactory() : nullptr);
}

bool CFdtControlBase::Validate(IValidator* validator, std::wstring_view text, std::wstring& message)
{
    message.clear();
    if (validator == nullptr || validator->Validate(text))
        return true;
    message = validator->GetMessage();
    return false;
}

bool CFdtControlBase::IsEditable() const
{
    return m_enabled && (m_controller == nullptr || m_controller->IsEditingAllowed());
}

void CFdtControlBase::SetStateIcon(HWND iconWindow, HICON icon)
{
    if (iconWindow != nullptr && IsWindow(iconWindow))
        SendMessageW(iconWindow, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

void CFdtControlBase::ShowState(HWND iconWindow, const StateFacts& facts, HWND tooltipWindow)
{
    struct Verdict
    {
        EControlState state;
        int icon;
        std::wstring tooltip;
    };
    const Verdict verdict = [&]() -> Verdict {
        if (!m_available)
            return {EControlState::NotAvailable, StateIcon::NotAvailable, {}};
        if (facts.refreshing)
            return {EControlState::Refreshing, StateIcon::Refreshing, {}};
        if (facts.invalid)
            return {EControlState::Invalid, StateIcon::Invalid, *facts.invalid};
        if (m_semanticError)
            return {EControlState::Invalid, StateIcon::Invalid, m_semanticErrorMessage};
        if (facts.modified)
            return {EControlState::Modified, StateIcon::Modified, {}};
        return {EControlState::Normal, StateIcon::Normal, {}};
    }();

    SetStateIcon(iconWindow, GetGlobalIcon(verdict.icon));
    std::wstring tooltip = verdict.tooltip;
    if (m_iconTooltips && verdict.state != EControlState::Normal && verdict.state != EControlState::Invalid)
        tooltip = GetStateTooltip(static_cast<int>(verdict.state));
    HWND tipOwner = tooltipWindow != nullptr ? tooltipWindow : iconWindow;
    if (m_view != nullptr && tipOwner != nullptr && IsWindow(tipOwner))
    {
        if (tooltip.empty())
            m_view->RemoveToolTip(tipOwner);
        else
            m_view->AddToolTip(tipOwner, tooltip);
    }
    if (verdict.state != m_state)
    {
        m_state = verdict.state;
        if (m_view != nullptr)
            m_view->UpdateViewState(static_cast<int>(m_state));
    }
}

HWND CFdtControlBase::ViewWindow() const
{
    return m_view != nullptr ? m_view->GetHwnd() : nullptr;
}

bool CFdtControlBase::SendEvent(CUIEventBase& event)
{
    if (m_controller == nullptr)
        return false;
    m_controller->SendEvent(event);
    if (event.HasFailed())
    {
        SetSemanticError(event.GetErrorText());
        return false;
    }
    return true;
}

// Readers ------------------------------------------------------------------------------------

void CFdtControlBase::ReadModified(IXMLDOMNode* node)
{
    m_modified = Find(Required(node), L"./@modified") == L"1";
}

void CFdtControlBase::ReadAvailable(IXMLDOMNode* node)
{
    m_available = Find(Required(node), L"./@available") != L"0";
}

void CFdtControlBase::ReadRefreshing(IXMLDOMNode* node)
{
    m_refreshing = Find(Required(node), L"./@refreshing") == L"1";
}

void CFdtControlBase::ReadSemanticError(IXMLDOMNode* node)
{
    if (auto message = Find(Required(node), L"./@semanticError"))
        SetSemanticError(*message);
    else
        ClearSemanticError();
}

void CFdtControlBase::ReadHelpContextId(IXMLDOMNode* node)
{
    if (auto text = Find(Required(node), L"./@helpContextID"); text && *text != L"-1")
        m_helpContextId = CConversions::to_unsigned_long(*text, 10);
}

void CFdtControlBase::ReadLabel(IXMLDOMNode* node, HWND labelWindow)
{
    if (auto text = Find(Required(node), L"./@label"))
        SetWindowTextOf(labelWindow, *text);
}

void CFdtControlBase::ReadUnit(IXMLDOMNode* node, HWND unitWindow)
{
    if (auto text = Find(Required(node), L"./@unit"))
        SetWindowTextOf(unitWindow, *text);
}

void CFdtControlBase::ReadTooltip(IXMLDOMNode* node, HWND window)
{
    auto text = Find(Required(node), L"./@tooltip");
    if (!text || window == nullptr || m_view == nullptr)
        return;
    if (text->empty())
        m_view->RemoveToolTip(window);
    else
        m_view->AddToolTip(window, *text);
}

void CFdtControlBase::ReadEnabled(IXMLDOMNode* node)
{
    auto text = Find(Required(node), L"./@enabled");
    m_enabled = text ? CConversions::to_bool(*text) : true;
}

// Window helpers -----------------------------------------------------------------------------

void CFdtControlBase::DestroyWindowOf(HWND& window)
{
    if (window != nullptr && IsWindow(window))
        DestroyWindow(window);
    window = nullptr;
}

void CFdtControlBase::UniteWindowRect(RECT& rect, HWND window)
{
    if (window == nullptr || !IsWindow(window))
        return;
    RECT own{};
    GetWindowRect(window, &own);
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0)
        rect = own;
    else
        UnionRect(&rect, &rect, &own);
}

void CFdtControlBase::MoveWindowBy(HWND window, int dx, int dy)
{
    if (window == nullptr || !IsWindow(window))
        return;
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    MoveWindow(window, rect.left + dx, rect.top + dy, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void CFdtControlBase::SetWindowTextOf(HWND window, std::wstring_view text)
{
    if (window != nullptr && IsWindow(window))
        SetWindowTextW(window, std::wstring(text).c_str());
}

std::wstring CFdtControlBase::GetWindowTextOf(HWND window)
{
    if (window == nullptr || !IsWindow(window))
        return {};
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

SIZE CFdtControlBase::MeasureText(std::wstring_view text, HFONT font) const
{
    HWND view = ViewWindow();
    window::WindowDC dc(view);
    if (dc.Get() == nullptr)
        return {};
    SIZE size{};
    HGDIOBJ previous = font != nullptr ? SelectObject(dc.Get(), font) : nullptr;
    GetTextExtentPoint32W(dc.Get(), text.data(), static_cast<int>(text.size()), &size);
    if (font != nullptr)
        SelectObject(dc.Get(), previous);
    return size;
}

SIZE CFdtControlBase::SizeOf(const RECT& bounds) const
{
    return {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

POINT CFdtControlBase::PositionOf(const RECT& bounds) const
{
    POINT topLeft{bounds.left, bounds.top};
    if (bounds.left == 0 && bounds.top == 0 && bounds.right == 0 && bounds.bottom == 0)
        return topLeft;
    if (HWND view = ViewWindow())
        ScreenToClient(view, &topLeft);
    return topLeft;
}

SIZE CFdtControlBase::SizeOfWindow(HWND window) const
{
    RECT bounds{};
    UniteWindowRect(bounds, window);
    return SizeOf(bounds);
}

POINT CFdtControlBase::PositionOfWindow(HWND window) const
{
    RECT bounds{};
    UniteWindowRect(bounds, window);
    return PositionOf(bounds);
}

void CFdtControlBase::MoveWindowTo(HWND window, int x, int y)
{
    if (window != nullptr && IsWindow(window))
        SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
