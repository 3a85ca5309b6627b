/*
 * Switches the user interface between normal use and a running device method, and carries the
 * user's entries on a method page back to the DTM. StartMethod and EnterMethodMode save the view
 * and the user level and lock the surroundings; LeaveMethodMode puts them back, so entering has to
 * save before anything is changed. In between, ShowMethodPage stores the page document in m_page,
 * HandlePageEvent writes entries into it and returns it on a page button. m_methodMode and
 * m_editAction together tell a device method from edit actions, which end through different
 * notifications.
 */
#include "online_ui/editing/MethodProxy.h"

#include "online_ui/editing/IUIEditModel.h"
#include "online_ui/shell/XmlHelpers.h"
#include "online_ui/views/ApplicationView.h"
#include "online_ui/views/ApplicationViews.h"
#include "online_ui/views/NavigationArea.h"

#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include "platform/com/Guard.h"
#include "platform/window/Focus.h"

namespace
{
// The level while a page waits for entries, whatever level the user has; the user's own level
// waits in m_userLevel until LeaveMethodMode.
constexpr std::wstring_view MethodLevel = L"PlanningEngineer";
constexpr std::wstring_view ReadOnlyLevel = L"observer";

// Action ids that are the user interface's own commands, not buttons of a page.
bool IsOwnCommand(int actionId)
{
    switch (actionId)
    {
    case 10:
    case 11:
    case 100:
    case 200:
    case 300: return true;
    default: return false;
    }
}

void Focus(IUIController& controller, ViewId id)
{
    if (IApplicationView* view = controller.FindApplicationView(id))
    {
        window::FocusWithinActiveWindow(view->GetHwnd());
    }
}
} // namespace

CMethodProxy::~CMethodProxy() = default;

void CMethodProxy::Init(IUIController& controller, IUnknown& dtm, IUIEditModel& editModel)
{
    m_controller = &controller;
    m_editModel = &editModel;
    // A DTM without IMethodInteraction is accepted: m_methods stays empty, and StartMethod then
    // does nothing. Other failures are thrown.
    const HRESULT result = dtm.QueryInterface(IID_PPV_ARGS(m_methods.Out()));
    if (FAILED(result) && result != E_NOINTERFACE)
    {
        com::Throw(result);
    }
    m_methodMode = false;
    m_editAction = false;
}

// LeaveMethodMode holds the counterpart of each step, so a change here needs one there.
void CMethodProxy::Disable()
{
    if (INavigationArea* navigation = m_controller->GetNavigationArea())
    {
        navigation->Enable(false);
    }
    if (IActionArea* actions = m_controller->GetActionArea())
    {
        actions->EnableAllActions(false);
    }
    m_controller->HideToolbarArea(true);
}

void CMethodProxy::StartMethod(std::wstring_view methodName)
{
    // A second start during a method would overwrite the saved view and user level with those of
    // method mode.
    if (m_methodMode || !m_methods)
    {
        return;
    }
    VARIANT_BOOL accepted = VARIANT_FALSE;
    com::Check(m_methods->ExecuteMethod(com::Bstr(m_progId).Get(), com::Bstr(methodName).Get(), &accepted));
    // The flag starts as false, so a DTM that leaves it untouched counts as refusing; nothing has
    // been saved or locked by then.
    if (accepted != VARIANT_TRUE)
    {
        return;
    }
    m_methodMode = true;
    // Saved before view 0 is activated below, since the active view is then no longer the one to
    // return to.
    m_savedView = m_controller->GetActiveViewId();
    m_savedHelpContext = 0;
    if (IApplicationView* active = m_controller->FindApplicationView(m_savedView);
        active != nullptr && active->GetHwnd() != nullptr)
    {
        // Kept so that help on a method page is the help of the view from which the method was
        // started; 0 means that the window has no context id.
        m_savedHelpContext = GetWindowContextHelpId(active->GetHwnd());
    }
    m_savedNavigationHidden = m_controller->IsNavigationAreaHidden();
    m_userLevel = m_controller->GetUserLevel();
    Disable();
    m_controller->ActivateApplicationView(0); // the layout's view 0 until the first page comes
}

void CMethodProxy::EnterMethodMode()
{
    // Both a write and a refresh can lead here; the state saved by the first entry has to survive
    // a second one.
    if (m_methodMode || m_editAction)
    {
        return;
    }
    m_methodMode = true;
    m_editAction = true;
    m_savedView = m_controller->GetActiveViewId();
    m_savedNavigationHidden = m_controller->IsNavigationAreaHidden();
    m_userLevel = m_controller->GetUserLevel();
    Disable();
}

void CMethodProxy::CancelMethod()
{
    if (m_methods)
    {
        VARIANT_BOOL done = VARIANT_FALSE;
        // The flag is not evaluated: the mode ends whatever the DTM answers. HandleUpdateUI also
        // comes here outside method mode, just for this call.
        m_methods->CancelMethod(com::Bstr(L"").Get(), &done);
    }
    m_methodMode = false;
}

bool CMethodProxy::ShowMethodPage(std::wstring_view page)
{
    m_page = LoadXmlFromString(page);
    if (!m_methodMode || !m_page)
    {
        return false;
    }
    m_controller->SetUserLevel(MethodLevel);
    m_controller->UpdateEditableStateOfAllViews();
    // Whatever view id the DTM gave, the page takes the one reserved for method pages. This
    // precedes the serialisation, so that the loaded layout carries the id by which the view is
    // looked up below.
    SetXPathValue(*m_page.Get(), L"//@viewId", L"999999");
    const std::wstring text = XmlText(*m_page.Get());
    m_controller->LoadLayoutDescription(text);
    if (auto* view = dynamic_cast<CGenericApplicationView*>(m_controller->FindApplicationView(ViewIds::MethodPage));
        view != nullptr && view->GetHwnd() != nullptr)
    {
        SetWindowContextHelpId(view->GetHwnd(), m_savedHelpContext);
    }
    // The same text serves twice, as layout and as control data. The layout comes first, since it
    // describes the controls that are updated here.
    m_controller->UpdateViewControls(ViewIds::MethodPage, text);
    m_controller->ActivateApplicationView(ViewIds::MethodPage);
    Focus(*m_controller, ViewIds::MethodPage);
    return true;
}

void CMethodProxy::SetPageValue(std::wstring_view tag, std::wstring_view value)
{
    if (!m_page)
    {
        return;
    }
    // The tag is compared in code: pasted into a query, a quote in it would change the query.
    const XmlNodeListPtr values = SelectNodes(*m_page.Get(), L"//Value");
    const long count = values ? XmlDom::Length(*values.Get()) : 0;
    for (long index = 0; index < count; ++index)
    {
        const XmlNodePtr node = XmlDom::Item(*values.Get(), index);
        if (node && GetXPathValue(*node.Get(), L"@tag") == tag)
        {
            SetXPathAttribute(*node.Get(), L"", L"value", value);
            return;
        }
    }
}

void CMethodProxy::EnableOkButton(bool enable)
{
    m_controller->UpdateViewControls(ViewIds::MethodPage, enable ? L"<ControlData tag='ok' enabled='1'/>"
                                                                 : L"<ControlData tag='ok' enabled='0'/>");
}

void CMethodProxy::LeaveMethodMode()
{
    m_controller->SetUserLevel(m_userLevel);
    m_controller->UpdateEditableStateOfAllViews();
    if (INavigationArea* navigation = m_controller->GetNavigationArea())
    {
        navigation->Enable(true);
    }
    if (IActionArea* actions = m_controller->GetActionArea())
    {
        actions->EnableAllActions(true);
    }
    m_controller->HideToolbarArea(false);
    const bool editAction = m_editAction;
    // Both flags fall before UpdateUI is called: HandleUpdateUI sees notifications first and,
    // still in method mode, would postpone 120 or 130 once more instead of letting the refresh
    // through. The edit flag is therefore copied beforehand for use further down.
    m_methodMode = false;
    m_editAction = false;
    const int pending = std::exchange(m_pendingRefresh, 0);
    if (pending == 2)
    {
        m_editModel->UpdateUI(130, L"");
    }
    else if (pending == 1)
    {
        m_editModel->UpdateUI(120, L"");
    }
    // Set only around the activation: RefreshActiveView takes the flag if the activation refreshes
    // the view, and the reset afterwards keeps it from suppressing the pre-edit actions of a
    // later, unrelated refresh.
    m_skipPreEditActions = editAction;
    m_controller->ActivateApplicationView(m_savedView);
    m_skipPreEditActions = false;
    Focus(*m_controller, m_savedView);
}

bool CMethodProxy::HandleUpdateUI(int code, std::wstring_view text)
{
    switch (code)
    {
    case ENotifyParameterInvalidated: return m_methodMode; // the page must not be rebuilt while the method runs
    case ENotifyReloadView:
        // A rebuild outranks a reload: 120, 130, 120 make the pending value 1, 2, 2, and
        // LeaveMethodMode then sends 130 alone.
        if (m_methodMode && m_pendingRefresh != 2)
        {
            m_pendingRefresh = 1;
        }
        return m_methodMode;
    case ENotifyParameterValueChanged:
        if (m_methodMode)
        {
            m_pendingRefresh = 2;
        }
        return m_methodMode;
    case ENotifyEditSession:
        if (m_editAction)
        {
            ShowMethodPage(text);
        }
        return true;
    case ENotifyEditAction:
        if (m_methodMode && m_editAction)
        {
            LeaveMethodMode();
        }
        return true;
    case ENotifyMethodPage:
        if (m_methodMode)
        {
            ShowMethodPage(text);
        }
        else
        {
            // A page of a method that this window no longer waits for: it cancelled the method
            // while it was queued (a cancel takes no method off the DTM's queue), or its window
            // closed. Nobody would answer the page, and the DTM's worker would wait for ever.
            CancelMethod();
        }
        return true;
    case ENotifyMethodFinished:
        // Edit actions have an end notification of their own, so this one leaves their mode
        // untouched.
        if (m_methodMode && !m_editAction)
        {
            LeaveMethodMode();
        }
        return true;
    default: return false;
    }
}

bool CMethodProxy::HandleEvent(CUIEventBase& event)
{
    // The controller is null until Init. While another view is active, such as view 0 before the
    // first page, events are left to the edit model.
    if (m_controller == nullptr || m_controller->GetActiveViewId() != ViewIds::MethodPage)
    {
        return false;
    }
    return HandlePageEvent(event);
}

bool CMethodProxy::HandlePageEvent(CUIEventBase& event)
{
    switch (event.GetKind())
    {
    case EUIEventKind::ViewActivated:
        return static_cast<CViewActivatedEvent&>(event).GetViewId() == ViewIds::MethodPage;
    case EUIEventKind::ComboBoxSet:
    {
        auto& choice = static_cast<CComboBoxSetEvent&>(event);
        if (const CChoiceEntry entry = choice.GetChoice(); !entry.IsEmpty())
        {
            SetPageValue(choice.GetTag(), entry.GetTag());
        }
        return true;
    }
    case EUIEventKind::Action:
    {
        auto& action = static_cast<CActionEvent&>(event);
        const int id = action.GetActionId();
        // False passes the command on to the edit model. The help ids 12 and 500 are not among
        // these commands, because the page answers them itself.
        if (IsOwnCommand(id))
        {
            return false;
        }
        if (id == 12 || id == 500)
        {
            m_editModel->ShowHelp(m_savedView, m_savedHelpContext);
            return true;
        }
        // A page button: read-only until the next page or the end of the method.
        m_controller->SetUserLevel(ReadOnlyLevel);
        m_controller->UpdateEditableStateOfAllViews();
        if (m_page)
        {
            // The button has to be in the document before it is serialised for the DTM. If the
            // first call finds no clicked attribute to set, the second puts one on the Response
            // element.
            SetXPathValue(*m_page.Get(), L"//@clicked", action.GetTag()) ||
                SetXPathAttribute(*m_page.Get(), L"//Response", L"clicked", action.GetTag());
            if (m_methods)
            {
                VARIANT_BOOL done = VARIANT_FALSE;
                com::Check(m_methods->SetMethodResponse(com::Bstr(XmlText(*m_page.Get())).Get(), &done));
            }
        }
        return true;
    }
    case EUIEventKind::TextDataSet:
    {
        auto& text = static_cast<CTextDataSetEvent&>(event);
        // Invalid text is consumed as well but not stored, so the page document keeps the last
        // valid value.
        if (text.IsValid())
        {
            SetPageValue(text.GetTag(), text.GetText());
        }
        return true;
    }
    case EUIEventKind::BitEnumSet:
    {
        auto& bits = static_cast<CBitEnumSetEvent&>(event);
        // The mask travels as a decimal number: bits 0 and 2 set give "5".
        SetPageValue(bits.GetTag(), std::to_wstring(bits.GetBitValue()));
        return true;
    }
    case EUIEventKind::GenericSet:
    {
        auto& generic = static_cast<CGenericSetEvent&>(event);
        SetPageValue(generic.GetTag(), generic.GetText());
        return true;
    }
    default: return false;
    }
}
