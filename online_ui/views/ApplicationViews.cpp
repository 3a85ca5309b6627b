/*
 * Holds the controls of one view window and relays between them and the UI controller. The window
 * comes from a dialog template, and WM_INITDIALOG makes its tooltip control during creation,
 * before controls are added. Update texts go to the controls by tag; the worst control state and
 * the list of tags come out of the same map. Activate, Deactivate and the destructor share the
 * relay flag, and OnDestroy has to run while the window still exists. Messages not handled here go
 * to the scroll part.
 */
#include "online_ui/views/ApplicationViews.h"

#include "online_ui/areas/DialogTemplate.h"
#include "online_ui/areas/HelpRequest.h"
#include "online_ui/areas/Tooltips.h"
#include "online_ui/controls/FdtControl.h"
#include "online_ui/shell/IUIController.h"
#include "online_ui/shell/MessageHooks.h"
#include "online_ui/shell/XmlHelpers.h"

#include "foundation/text/StringUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <algorithm>
#include <unordered_map>

namespace
{
const CDialogTemplate& TemplateOf(UINT dialogId)
{
    static const CDialogTemplate generic(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, 230, 131);
    static const CDialogTemplate page(WS_CHILD, WS_EX_CONTROLPARENT, 230, 131);
    static const CDialogTemplate timer(WS_CHILD | WS_CLIPSIBLINGS | WS_SYSMENU | DS_FIXEDSYS, 0, 187, 91);
    switch (dialogId)
    {
    case DialogId::TabbedPage:
    case DialogId::TabbedView: return page;
    case DialogId::TimerView: return timer;
    default: return generic;
    }
}

// The view state that a control state stands for: invalid over not available over refreshing
// over modified over normal.
int ViewStateOf(int controlState)
{
    switch (controlState)
    {
    case 1: return ViewState::Modified;
    case 2: return ViewState::Refreshing;
    case 3: return ViewState::NotAvailable;
    case 4: return ViewState::Invalid;
    default: return ViewState::Normal;
    }
}
} // namespace

HWND CreateViewWindow(window::Window& view, HWND parent, UINT dialogId)
{
    return view.CreateDialogWindow(parent, TemplateOf(dialogId).Get());
}

CApplicationViewBase::~CApplicationViewBase()
{
    // The relay registration names the tooltip window, so it ends before that window is destroyed.
    // The focus guard is a member and outlives this body, so it is still in place while the
    // control windows go.
    if (m_relayRegistered)
        UnregisterRelayTooltip(m_tooltip);
    if (m_tooltip != nullptr)
        ::DestroyWindow(m_tooltip);
    for (auto& [id, control] : m_controls)
        if (control)
            control->DestroyControlWindow();
    m_controls.clear();
    m_layout.reset();
}

HWND CApplicationViewBase::CreateView(HWND parent)
{
    return CreateViewWindow(*this, parent, m_dialogId);
}

bool CApplicationViewBase::AddControl(std::unique_ptr<IFdtControl> control)
{
    if (!control)
        return false;
    const int id = control->GetControlId();
    // Tested before emplace: a refused emplace may already have taken the pointer, and the
    // control's windows could then not be destroyed explicitly.
    if (m_controls.contains(id))
    {
        control->DestroyControlWindow();
        return false;
    }
    IFdtControl& added = *m_controls.emplace(id, std::move(control)).first->second;
    if (m_layout)
    {
        try
        {
            m_layout->AddItem(LayoutItemOf(&added));
        }
        catch (...)
        {
            // A control that cannot be laid out stays where the factory put it.
        }
    }
    // Takes the view id of this moment, so the view's own SetViewId must come before its controls
    // are added.
    added.SetViewId(static_cast<int>(m_viewId));
    return true;
}

IFdtControl* CApplicationViewBase::FindControl(int controlId) const
{
    const auto found = m_controls.find(controlId);
    return found != m_controls.end() ? found->second.get() : nullptr;
}

void CApplicationViewBase::Activate()
{
    if (m_active)
        return;
    // Runs again after a Deactivate, so these controls are attached once per activation, before
    // their OnViewActivated.
    for (auto& [id, control] : m_controls)
    {
        if (control->NeedsViewNotifications())
        {
            control->AttachToView(this);
            control->OnViewActivated();
        }
    }
    m_active = true;
    if (m_tooltip != nullptr && !m_relayRegistered)
        m_relayRegistered = RegisterRelayTooltip(Handle(), m_tooltip);
}

void CApplicationViewBase::Deactivate()
{
    if (!m_active)
        return;
    if (m_relayRegistered)
        UnregisterRelayTooltip(m_tooltip);
    m_relayRegistered = false;
    m_active = false;
}

void CApplicationViewBase::UpdateControls(std::wstring_view controlData)
{
    const XmlDocumentPtr document = LoadXmlFromString(controlData);
    if (!document)
        return;
    // Tags are compared here rather than pasted into a query, so that any tag text is safe.
    std::unordered_map<std::wstring, XmlNodePtr> byTag;
    // The query matches at any depth and includes the root element, so a bare ControlData text
    // works as well as a ViewData text.
    const XmlNodeListPtr nodes = SelectNodes(*document.Get(), L"//ControlData");
    const long count = nodes ? XmlDom::Length(*nodes.Get()) : 0;
    for (long index = 0; index < count; ++index)
    {
        // For a repeated tag try_emplace keeps the first node in document order. The tag can be
        // read in the same call because std::move alone does not empty the pointer.
        XmlNodePtr node = XmlDom::Item(*nodes.Get(), index);
        if (node)
            byTag.try_emplace(GetXPathValue(*node.Get(), L"./@tag"), std::move(node));
    }
    // Controls that share a tag are all updated from the same node; a control whose tag is not in
    // the text stays as it is.
    for (auto& [id, control] : m_controls)
    {
        const auto found = byTag.find(control->GetTag());
        if (found != byTag.end())
            control->UpdateFromXml(found->second.Get());
    }
}

bool CApplicationViewBase::GetScrollOffset(POINT& offset)
{
    offset = m_scroll.Offset();
    return true;
}

void CApplicationViewBase::SetScrollOffset(POINT offset)
{
    m_scroll.SetOffset(offset, true);
}

void CApplicationViewBase::AddToolTip(HWND window, std::wstring_view text)
{
    SetWindowTool(m_tooltip, window, text);
}

void CApplicationViewBase::RemoveToolTip(HWND window)
{
    RemoveWindowTool(m_tooltip, window);
}

void CApplicationViewBase::UpdateViewState(int)
{
    if (m_controller == nullptr)
        return;
    // The ranking is done on the control states and mapped afterwards, because the ViewState
    // numbers are not in rank order: control states 1, 3 and 2 give 3, which becomes NotAvailable
    // (1), although Modified (3) is the larger number.
    int highest = 0;
    for (const auto& [id, control] : m_controls)
        highest = std::max(highest, control->GetState());
    const int state = ViewStateOf(highest);
    if (state != m_viewState)
    {
        // Stored before the call, so a controller that asks GetViewState during the notification
        // gets the new state.
        m_viewState = state;
        m_controller->OnViewStateChanged(m_viewId);
    }
}

std::wstring CApplicationViewBase::GetListOfControls()
{
    std::wstring list = L"<ListOfControls id=\"" + std::to_wstring(m_viewId) + L"\">";
    for (const auto& [id, control] : m_controls)
        list += L"<Control tag=\"" + EscapeXmlAttribute(control->GetTag()) + L"\"/>";
    return list + L"</ListOfControls>";
}

void CApplicationViewBase::UpdateEditableState()
{
    for (auto& [id, control] : m_controls)
        control->UpdateEditableState();
}

void CApplicationViewBase::OnDestroy()
{
    for (auto& [id, control] : m_controls)
        if (control->NeedsViewNotifications())
            control->OnViewDestroying(this);
    // A field that holds the focus commits its text when it loses it, and destroying the view
    // takes it away: that would write half-typed text to the device. Its focus loss is
    // swallowed; leaving the field by hand before still commits.
    HWND focus = GetFocus();
    // IsChild is true for descendants at any depth, so an edit field inside a composite control
    // counts; the view window itself does not.
    if (focus != nullptr && IsChild(Handle(), focus))
    {
        // Returning true ends the handling of the message. The guard is a member because the
        // subclassing has to last until the window is gone.
        m_focusGuard =
            std::make_unique<window::ContainedWindow>([](window::Message& m) { return m.id == WM_KILLFOCUS; });
        m_focusGuard->Subclass(focus);
    }
}

void CApplicationViewBase::SetScrollSize(SIZE size)
{
    m_scroll.SetScrollSize(size, true);
}

void CApplicationViewBase::OnInitDialog()
{
    if (m_tooltip != nullptr || Handle() == nullptr)
        return;
    m_tooltip = CreateTooltipControl(Handle());
}

bool CApplicationViewBase::ProcessMessage(window::Message& message)
{
    switch (message.id)
    {
    case WM_INITDIALOG:
        OnInitDialog();
        // FALSE tells the dialog manager not to set the keyboard focus itself.
        message.result = FALSE;
        return true;
    case ScrollIntoViewMessage:
    {
        const HWND child = reinterpret_cast<HWND>(message.wParam);
        if (IsWindow(child))
        {
            RECT rect{};
            GetWindowRect(child, &rect);
            MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&rect), 2);
            // The mapped rectangle is relative to the visible part; adding the offset gives
            // content coordinates. A child at y 40 in a view scrolled by 200 lies at 240 in the
            // content.
            const POINT offset = m_scroll.Offset();
            OffsetRect(&rect, offset.x, offset.y);
            m_scroll.ScrollToView(rect);
        }
        message.result = 0;
        return true;
    }
    case WM_HELP:
        if (m_controller != nullptr)
            m_controller->ShowHelp(m_viewId, HelpContextOf(message.lParam));
        message.result = TRUE;
        return true;
    case WM_DESTROY: return false;
    default: return m_scroll.ProcessMessage(message);
    }
}

bool CGenericApplicationView::ProcessMessage(window::Message& message)
{
    // Reflection comes first: a notification that a child handles itself does not reach the base
    // view.
    return window::ReflectNotification(message) || CApplicationViewBase::ProcessMessage(message);
}

bool CGenericTabbedPage::ProcessMessage(window::Message& message)
{
    return window::ReflectNotification(message) || CApplicationViewBase::ProcessMessage(message);
}
