#include "online_ui/editing/EditModel.h"

#include "online_ui/areas/IdentificationArea.h"
#include "online_ui/controls/AlarmIconControl.h"
#include "online_ui/controls/ControlFactory.h"
#include "online_ui/controls/ParameterDescriptors.h"
#include "online_ui/controls/TextControl.h"
#include "online_ui/resources/OnlineUIArtIds.h"
#include "online_ui/shell/IconStore.h"
#include "online_ui/shell/XmlHelpers.h"
#include "online_ui/validators/TextResource.h"
#include "online_ui/views/NavigationArea.h"
#include "online_ui/views/TabbedViews.h"

#include "foundation/text/Conversions.h"
#include "platform/com/Guard.h"
#include "platform/com/Module.h"
#include "platform/window/Window.h"

#include <algorithm>

namespace
{
constexpr std::size_t RecentViewsKept = 6;
constexpr std::size_t RecentViewsLimit = 19;
// How long a frame may take to follow a close request before Close can be clicked again.
constexpr UINT CloseFollowUpDelay = 2000;

// The window's rectangle in the client coordinates of the parent.
RECT RectIn(HWND window, HWND parent)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}
} // namespace

// ---- CEditModelBase -------------------------------------------------------------------------

void CEditModelBase::Initialize(IUIController& controller, ITextResource& texts, IUnknown& dtm,
                                std::wstring_view invokeId, std::wstring_view progId)
{
    m_controller = &controller;
    m_texts = &texts;
    m_dtm = &dtm;
    m_invokeId = invokeId;
    m_progId = progId;
    for (const HRESULT result :
         {dtm.QueryInterface(IID_PPV_ARGS(m_services2.Out())), dtm.QueryInterface(IID_PPV_ARGS(m_services.Out()))})
    {
        if (FAILED(result) && result != E_NOINTERFACE)
        {
            com::Throw(result);
        }
    }
}

void CEditModelBase::Stop()
{
    m_services2.Reset();
    m_services.Reset();
    m_dtm.Reset();
}

bool CEditModelBase::IsEditingAllowed() const
{
    return m_controller != nullptr && m_controller->GetUserLevel() != L"observer" && m_controller->HasDataLock();
}

IUIController& CEditModelBase::Controller() const
{
    return *m_controller;
}

ITextResource& CEditModelBase::Texts() const
{
    return *m_texts;
}

IDTMBaseServices& CEditModelBase::BaseServices() const
{
    if (!m_services)
    {
        com::Throw(E_POINTER);
    }
    return *m_services.Get();
}

std::wstring CEditModelBase::GetDtmInfo() const
{
    com::Bstr info;
    if (m_services2)
    {
        com::Check(m_services2->GetDTMInfo(info.Out()));
    }
    else
    {
        com::Check(BaseServices().GetDTMInfo(info.Out()));
    }
    return info.Text();
}

std::optional<std::wstring> CEditModelBase::GetItemText(std::wstring_view name) const
{
    if (!m_services)
    {
        return std::nullopt;
    }
    com::Variant value;
    if (FAILED(m_services->GetItem(com::Bstr(name).Get(), value.Out())))
    {
        return std::nullopt;
    }
    com::Variant text;
    if (FAILED(VariantChangeType(text.Out(), value.Get(), 0, VT_BSTR)))
    {
        return std::nullopt;
    }
    return std::wstring(text.Get()->bstrVal, SysStringLen(text.Get()->bstrVal));
}

// ---- CEditModel: life cycle ------------------------------------------------------------------

CEditModel::CEditModel() = default;

CEditModel::~CEditModel()
{
    if (m_tagControl)
    {
        m_tagControl->DestroyControlWindow();
    }
}

IParameterAccess& CEditModel::Access() const
{
    if (!m_access)
    {
        com::Throw(E_POINTER);
    }
    return *m_access.Get();
}

void CEditModel::Start()
{
    m_dataSet = OnlineDataSet;
    m_methodProxy.Init(Controller(), *m_dtm.Get(), *this);
    m_methodProxy.SetProgId(m_progId);
    m_consistencyProxy.Init(Controller(), *m_dtm.Get(), Texts(), m_progId, *this);

    const HRESULT found = BaseServices().QueryInterface(IID_PPV_ARGS(m_access.Out()));
    if (FAILED(found) && found != E_NOINTERFACE)
    {
        com::Throw(found);
    }
    if (m_access)
    {
        m_descriptionFactory = std::make_unique<CParameterDescriptionFactory>(m_access);
        m_controlFactory = std::make_unique<CCustomControlFactory>();
        Controller().SetCustomControlFactory(m_controlFactory.get());
    }
    Controller().SetNavigationWidthRatio(0.25);

    HWND applicationArea = Controller().GetApplicationAreaWindow();
    auto page = std::make_unique<CConsistencyView>();
    page->CreateView(applicationArea);
    page->SetUIController(&Controller());
    page->SetTextResource(&Texts());
    page->SetViewId(ViewIds::ConsistencyPage);
    Controller().AddApplicationView(ViewIds::ConsistencyPage, std::move(page));

    ReadCyclicInterval();

    m_timerView = std::make_unique<CTimerView>([this](UINT_PTR id) { OnTimer(id); });
    m_timerView->CreateView(applicationArea);
    m_timerView->SetUIController(&Controller());

    m_statusPeriod = 5000;
    if (const std::optional<std::wstring> cycle = GetItemText(L"StatusParametersUpdateCycle"); cycle && !cycle->empty())
    {
        try
        {
            m_statusPeriod = std::clamp<std::uint32_t>(CConversions::to_unsigned_long(*cycle), 5000, 60000);
        }
        catch (...)
        {
            m_statusPeriod = 5000; // no number
        }
    }
    m_timerView->StartTimer(m_statusPeriod, StatusTimer);

    if (INavigationArea* navigation = Controller().GetNavigationArea())
    {
        navigation->SetPopupHandler(std::make_unique<CDefaultPopupHandler>(*navigation, &Texts()));
    }
    // Read and not used: reading it lets the DTM reset a failed identity check.
    GetItemText(L"IsIdentityCheckNeeded");
    ReloadLayout();
    StartupChecks();
}

void CEditModel::ReadCyclicInterval()
{
    m_cyclicPeriod = 5000;
    if (const std::optional<std::wstring> interval = GetItemText(L"CyclicTimeInterval"))
    {
        try
        {
            m_cyclicPeriod = static_cast<UINT>(CConversions::to_long(*interval));
        }
        catch (...)
        {
            m_cyclicPeriod = 5000;
        }
    }
}

void CEditModel::StartupChecks()
{
    bool identity = true;
    bool consistency = true;
    if (const auto value = GetItemText(L"IsIdentityCheckNeeded"); value && !value->empty())
    {
        identity = CConversions::to_bool(*value);
    }
    if (const auto value = GetItemText(L"IsConsistencyUploadNeeded"); value && !value->empty())
    {
        consistency = CConversions::to_bool(*value);
    }
    if (identity || consistency)
    {
        Controller().HideNavigationArea(true);
        Controller().HideToolbarArea(true);
        m_consistencyProxy.HandleUpdateUI(ENotifyLoading, L"");
        return;
    }
    m_consistencyProxy.EndPage();
    ApplyDtmState();
}

void CEditModel::Stop()
{
    if (m_controller == nullptr)
    {
        return; // never started
    }
    if (m_timerView)
    {
        m_timerView->StopTimer(CyclicReadTimer);
        m_timerView->StopTimer(StatusTimer);
    }
    if (m_methodProxy.IsInMethodMode())
    {
        m_methodProxy.CancelMethod();
    }
    StopCyclicRead();
    if (m_access)
    {
        VARIANT_BOOL done = VARIANT_FALSE;
        m_access->ManageEditSession(m_dataSet, EditSessionAction::Cancel, com::Bstr(L"CancelConsistencyUpload").Get(),
                                    &done);
    }
    // Every reference to the DTM goes now: the DTM's release must not wait for this control.
    m_methodProxy.Release();
    m_consistencyProxy.Release();
    Controller().SetCustomControlFactory(nullptr);
    m_descriptionFactory.reset();
    m_access.Reset();
    CEditModelBase::Stop();
    m_controller = nullptr;
}

// ---- layout, areas, DTM state --------------------------------------------------------------

void CEditModel::ReloadLayout()
{
    SetupActionArea();
    SetupIdentification();
    ApplyDtmState();
    if (m_access)
    {
        com::Bstr layout;
        com::Check(m_access->GetLayoutDescription(com::Bstr(m_progId).Get(), m_dataSet, layout.Out()));
        if (LoadXmlFromString(layout.View()))
        {
            Controller().LoadLayoutDescription(layout.View());
        }
    }
    Controller().HideToolbarArea(false);
    if (!m_navigationStateSaved)
    {
        m_savedNavigationHidden = Controller().IsNavigationAreaHidden();
        m_navigationStateSaved = true;
    }
    else
    {
        Controller().HideNavigationArea(m_savedNavigationHidden);
    }
    if (INavigationArea* navigation = Controller().GetNavigationArea();
        navigation != nullptr && !Controller().IsNavigationAreaHidden())
    {
        navigation->ExpandAll();
    }
    SetupToolbar();
}

void CEditModel::SetupActionArea()
{
    if (IActionArea* actions = Controller().GetActionArea())
    {
        actions->RemoveAction(400);
        actions->RemoveAction(500);
        actions->AddActionDefaultSize(500, Texts().GetTextByKey(L"BUTTON_LABEL_HELP"), ActionAlignment::Left);
        actions->AddActionDefaultSize(400, Texts().GetTextByKey(L"BUTTON_LABEL_CLOSE"), ActionAlignment::Right);
    }
    if (IStatusArea* status = Controller().GetStatusArea())
    {
        status->SetDataSourceState(DataSourceState::Device);
        status->SetDirectMode(true);
    }
}

void CEditModel::SetupToolbar()
{
    IToolbarArea* toolbar = Controller().GetToolbarArea();
    if (toolbar == nullptr)
    {
        return;
    }
    for (const int command : {10, 11, 13})
    {
        toolbar->RemoveButton(command);
    }
    // Check state 0 is "checked", and a click that leaves it unchecked hides the tree: so the
    // button stands checked while the tree is shown.
    const int treeKind =
        Controller().IsNavigationAreaHidden() ? ToolbarButtonKind::Check : ToolbarButtonKind::CheckedCheck;
    toolbar->AddButtonWithIcon(10, GetGlobalIcon(GlobalIcon::NavigationTree), treeKind,
                               Texts().GetTextByKey(L"TOOLBAR_SHOW_NAV_TREE"));
    window::Icon print(static_cast<HICON>(
        LoadImageW(com::Module::Handle(), MAKEINTRESOURCEW(IDI_ONLINE_UI_PRINT), IMAGE_ICON, 16, 16, 0)));
    toolbar->AddButtonWithIcon(11, print.Get(), ToolbarButtonKind::Push, Texts().GetTextByKey(L"TOOLBAR_PRINT_UI"));
    toolbar->AddButtonWithIcon(13, GetGlobalIcon(GlobalIcon::Refreshing), ToolbarButtonKind::Push,
                               Texts().GetTextByKey(L"TOOLBAR_REFRESH_ACTIVE_PAGE"));
}

void CEditModel::SetupIdentification()
{
    IIdentificationArea* area = Controller().GetIdentificationArea();
    if (area == nullptr)
    {
        return;
    }
    const std::wstring logo = GetItemText(L"CompanyLogoPath").value_or(L"");
    const std::wstring image = GetItemText(L"DeviceImagePath").value_or(L"");
    const std::wstring category = GetItemText(L"DeviceCategory").value_or(L"");
    const std::wstring manufacturer = GetItemText(L"Manufacturer").value_or(L"");
    area->SetCompanyLogoFromFile(logo);
    area->SetDeviceImageFromFile(image);
    std::wstring name;
    if (const XmlDocumentPtr info = LoadXmlFromString(GetDtmInfo()))
    {
        name = GetXPathValue(*info.Get(), L"//@name");
    }
    area->SetFirstLine(name + L" ( " + category + L" ) - " + manufacturer);

    auto* identification = dynamic_cast<CIdentificationArea*>(area);
    if (identification != nullptr && identification->IsBound() && m_alarmIcon == nullptr)
    {
        HWND areaWindow = identification->Handle();
        HWND tagLine = GetDlgItem(areaWindow, CIdentificationArea::SecondLineId);
        HWND alarmLine = GetDlgItem(areaWindow, CIdentificationArea::ThirdLineId);
        const RECT tagRect = tagLine != nullptr ? RectIn(tagLine, areaWindow) : RECT{};
        const RECT alarmRect = alarmLine != nullptr ? RectIn(alarmLine, areaWindow) : RECT{};
        m_viewAdapter.SetWindow(areaWindow);
        m_tagControl = std::make_unique<CTagTextControl>(1, &m_viewAdapter, &Controller(), false);
        m_tagControl->SetViewId(static_cast<int>(ViewIds::TagControl));
        m_tagControl->SetTag(L"2");
        m_tagControl->CreateControlWindow();
        m_tagControl->SetPosition(tagRect.left, tagRect.top);
        identification->SetTagWindows(m_tagControl->GetLabelWindow(), m_tagControl->GetIconWindow());

        m_alarmIcon = std::make_unique<CAlarmIconControl>();
        m_alarmIcon->Create(areaWindow, alarmRect.left - 32, alarmRect.top);
        m_alarmIcon->Initialize(&Controller(), &m_consistencyProxy, &m_methodProxy);
        for (HWND line : {tagLine, alarmLine})
        {
            if (line != nullptr)
            {
                ShowWindow(line, SW_HIDE);
            }
        }
    }
    RefreshTagControl();
}

void CEditModel::ApplyDtmState()
{
    if (!m_services && !m_services2)
    {
        return;
    }
    std::wstring state;
    if (const XmlDocumentPtr info = LoadXmlFromString(GetDtmInfo()))
    {
        state = GetXPathValue(*info.Get(), L"//@state");
    }
    OnDtmStateText(state);
}

void CEditModel::OnDtmStateText(std::wstring_view state)
{
    m_online = state == L"Online";
    if (state == L"CommunicationSet" && m_access)
    {
        VARIANT_BOOL done = VARIANT_FALSE;
        m_access->ManageEditSession(m_dataSet, EditSessionAction::StartOnlineChecks, com::Bstr(L"").Get(), &done);
    }
    if (m_alarmIcon)
    {
        m_alarmIcon->SetActive(m_online);
    }
}

void CEditModel::OnDtmStateFragment(std::wstring_view fragment)
{
    const XmlDocumentPtr document = LoadXmlFromString(fragment);
    if (!document)
    {
        return;
    }
    const std::wstring state = GetXPathValue(*document.Get(), L"//@state");
    if (!state.empty())
    {
        OnDtmStateText(state);
        if (IApplicationView* active = Controller().FindApplicationView(Controller().GetActiveViewId()))
        {
            active->UpdateEditableState();
        }
        RefreshActiveView(true);
    }
    if (GetXPathValue(*document.Get(), L"/DTMInfo/@languageChanged", L"0") == L"1")
    {
        if (m_methodProxy.IsInMethodMode())
        {
            m_reloadAfterMethod = true;
            return;
        }
        if (IActionArea* actions = Controller().GetActionArea())
        {
            actions->RemoveAction(400);
        }
        ReloadLayout();
    }
}

// ---- notifications -------------------------------------------------------------------------

void CEditModel::UpdateUI(int code, std::wstring_view text)
{
    try
    {
        if (IActionArea* actions = Controller().GetActionArea())
        {
            actions->EnableAction(500, Controller().IsPrivateDialogEnabled());
        }
        const bool wasInMethod = m_methodProxy.IsInMethodMode();
        const bool taken = m_consistencyProxy.HandleUpdateUI(code, text) || m_methodProxy.HandleUpdateUI(code, text);
        if (wasInMethod && !m_methodProxy.IsInMethodMode() && std::exchange(m_reloadAfterMethod, false))
        {
            if (IActionArea* actions = Controller().GetActionArea())
            {
                actions->RemoveAction(400);
            }
            ReloadLayout();
        }
        if (!taken)
        {
            switch (code)
            {
            case ENotifyDTMInfo: OnDtmStateFragment(text); return;
            case ENotifyParameterInvalidated:
                if (text == L"2")
                {
                    RefreshTagControl();
                }
                if (const auto id = CConversions::to_unsigned_long(text); id == FixedIds::AlarmStatus)
                {
                    UpdateAlarmIcon();
                }
                UpdateParameterControls(text);
                return;
            case ENotifyParameterAttributeChanged: UpdateParameterControls(text); return;
            case ENotifyReloadView: ReloadActiveView(); return;
            case ENotifyParameterValueChanged: RebuildUI(); return;
            case ENotifyDownloadFinished:
            case ENotifyUploadFinished: RefreshActiveView(true); return;
            case ENotifyParameterChanged: RefreshTagControl(); return;
            default: break;
            }
        }
        switch (code)
        {
        case ENotifyConsistencyResult:
            RequestRead(FixedIds::DeviceTag);
            RequestRead(FixedIds::AlarmStatus);
            break;
        case ENotifyLoading:
        case ENotifyMethodFinished:
            RequestRead(FixedIds::DeviceTag);
            RefreshTagControl();
            break;
        default: break;
        }
    }
    catch (...)
    {
        // A notification that cannot be applied leaves the user interface as it was.
    }
}

void CEditModel::RebuildUI()
{
    // The pane stops drawing while its views are replaced (a window of its own: the system-wide
    // update lock would stop other applications' drawing too).
    HWND area = Controller().GetApplicationAreaWindow();
    const bool locked = area != nullptr && IsWindowVisible(area);
    if (locked)
    {
        SendMessageW(area, WM_SETREDRAW, FALSE, 0);
    }
    try
    {
        SetupActionArea();
        SetupIdentification();
        m_savedView = Controller().GetActiveViewId();
        std::optional<POINT> offset;
        if (IApplicationView* view = Controller().FindApplicationView(m_savedView))
        {
            POINT point{};
            if (view->GetScrollOffset(point))
            {
                offset = point;
            }
        }
        Controller().RemoveAllApplicationViews();
        ReloadLayout();
        INavigationArea* navigation = Controller().GetNavigationArea();
        if (navigation != nullptr && navigation->FindItemByViewId(m_savedView) != nullptr)
        {
            Controller().ActivateApplicationView(m_savedView);
            ReloadActiveView();
            if (IApplicationView* view = Controller().FindApplicationView(m_savedView); view != nullptr && offset)
            {
                view->SetScrollOffset(*offset);
            }
        }
        else if (navigation != nullptr)
        {
            // An empty tree has no root entry: nothing is activated then.
            if (const CNavigationEntry* root = navigation->FindEntryByTag(L"RootItem"))
            {
                Controller().ActivateApplicationView(root->viewId);
            }
        }
        Controller().SetNavigationWidthRatio(0.25);
        if (m_access)
        {
            RequestRead(FixedIds::DeviceTag);
        }
    }
    catch (...)
    {
        // as every notification: what could not be rebuilt stays as it was
    }
    if (locked)
    {
        SendMessageW(area, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(area, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

void CEditModel::ReloadActiveView()
{
    const ViewId active = Controller().GetActiveViewId();
    Controller().RemoveApplicationView(active);
    if (m_access)
    {
        com::Bstr layout;
        com::Check(m_access->GetLayoutDescriptionForMenu(com::Bstr(m_progId).Get(), m_dataSet,
                                                         static_cast<long>(active), layout.Out()));
        Controller().LoadLayoutDescription(layout.View());
        Controller().ActivateApplicationView(active);
    }
    m_noRefresh = false;
}

void CEditModel::RequestPrint()
{
    VARIANT value{};
    value.vt = VT_INT;
    value.intVal = 3;
    VARIANT_BOOL done = VARIANT_FALSE;
    com::Check(BaseServices().SetItem(com::Bstr(L"PrintRequest").Get(), value, &done));
}

// ---- events ---------------------------------------------------------------------------------

bool CEditModel::HandleEvent(CUIEventBase& event)
{
    if (m_methodProxy.HandleEvent(event))
    {
        return true;
    }
    const bool handled = event.Accept(*this);
    if (handled && !m_noRefresh)
    {
        RefreshActiveView(true);
    }
    return handled;
}

bool CEditModel::OnViewActivatedEvent(CViewActivatedEvent& event)
{
    const ViewId id = event.GetViewId();
    m_recentViews.push_front(id);
    TrimViewCache();
    StopCyclicRead();
    if (m_timerView)
    {
        m_timerView->StopTimer(CyclicReadTimer);
    }
    m_noRefresh = false;
    if (IApplicationView* view = Controller().FindApplicationView(id))
    {
        view->UpdateEditableState();
    }
    // The page itself is no view to come back to when it ends.
    if (id != ViewIds::ConsistencyPage)
    {
        m_consistencyProxy.SetCurrentView(id);
    }
    return true;
}

bool CEditModel::OnViewRequestEvent(CViewRequestEvent& event)
{
    if (m_access)
    {
        com::Bstr layout;
        com::Check(m_access->GetLayoutDescriptionForMenu(com::Bstr(m_progId).Get(), m_dataSet,
                                                         static_cast<long>(event.GetViewId()), layout.Out()));
        Controller().LoadLayoutDescription(layout.View());
    }
    m_noRefresh = true; // the activation that follows refreshes
    return true;
}

bool CEditModel::OnActionEvent(CActionEvent& event)
{
    m_noRefresh = false;
    switch (event.GetActionId())
    {
    case 10:
        Controller().HideNavigationArea(event.GetCheckState() != 0);
        m_savedNavigationHidden = Controller().IsNavigationAreaHidden();
        m_noRefresh = true;
        return true;
    case 11:
        if (HWND area = Controller().GetApplicationAreaWindow())
        {
            PostMessageW(GetParent(area), PrintMessage, 0, 0);
        }
        event.SetCheckState(CActionEvent::NotCheckable);
        m_noRefresh = true;
        return true;
    case 12:
    case 500: ShowHelp(Controller().GetActiveViewId(), 0); return true;
    case 13: RefreshActiveView(true); return true;
    case 400:
        Close();
        m_noRefresh = true;
        return true;
    default:
        m_noRefresh = false;
        m_methodProxy.StartMethod(event.GetTag());
        return true;
    }
}

void CEditModel::Close()
{
    // Close stays disabled while the frame closes the user interface, so that a second click
    // asks nothing twice. Whatever leaves the control open enables it again: a declined or
    // failed request at once, a frame that ignores the request after a while.
    const auto enableClose = [this](UINT after) {
        if (IActionArea* actions = Controller().GetActionArea())
        {
            actions->EnableActionLater(400, after);
        }
    };
    if (IActionArea* actions = Controller().GetActionArea())
    {
        actions->EnableAction(400, false);
    }
    bool asked = false;
    try
    {
        if (ConfirmClose())
        {
            com::Check(BaseServices().CloseRequest(com::Bstr(m_invokeId).Get()));
            asked = true;
        }
    }
    catch (...)
    {
        enableClose(0);
        throw;
    }
    enableClose(asked ? CloseFollowUpDelay : 0);
}

bool CEditModel::ConfirmClose()
{
    if (!m_methodProxy.IsInMethodMode())
    {
        return true;
    }
    com::Ptr<IUserInteraction> user;
    if (FAILED(BaseServices().QueryInterface(IID_PPV_ARGS(user.Out()))))
    {
        return false;
    }
    long answer = 0;
    com::Check(user->ShowDialog(2, com::Bstr(Texts().GetTextByKey(L"ONLINEUI_MSGBOX_TITLE")).Get(),
                                com::Bstr(Texts().GetTextByKey(L"ONLINEUI_CANNOT_CLOSE_UI")).Get(), 4, 6, &answer));
    return answer == 6;
}

void CEditModel::ShowHelp(ViewId, std::uint32_t helpContextId)
{
    VARIANT value{};
    if (helpContextId != 0)
    {
        value.vt = VT_UI4;
        value.ulVal = helpContextId;
    }
    else
    {
        DWORD own = 0;
        if (IApplicationView* view = Controller().FindApplicationView(Controller().GetActiveViewId());
            view != nullptr && view->GetHwnd() != nullptr)
        {
            own = GetWindowContextHelpId(view->GetHwnd());
        }
        if (own != 0)
        {
            value.vt = VT_UI4;
            value.ulVal = own;
        }
        else
        {
            value.vt = VT_INT;
            value.intVal = 1;
        }
    }
    VARIANT_BOOL done = VARIANT_FALSE;
    com::Check(BaseServices().SetItem(com::Bstr(L"ShowHelp").Get(), value, &done));
}

bool CEditModel::IsEditingAllowed() const
{
    if (!CEditModelBase::IsEditingAllowed())
    {
        return false;
    }
    return m_online || m_methodProxy.IsInMethodMode();
}

bool CEditModel::CanClose()
{
    if (!m_methodProxy.IsInMethodMode())
    {
        return true;
    }
    com::Ptr<IUserInteraction> user;
    if (m_dtm && SUCCEEDED(m_dtm->QueryInterface(IID_PPV_ARGS(user.Out()))))
    {
        user->ShowMessage(1, com::Bstr(Texts().GetTextByKey(L"ONLINEUI_MSGBOX_TITLE")).Get(),
                          com::Bstr(Texts().GetTextByKey(L"ONLINEUI_CANNOT_CLOSE_UI")).Get());
    }
    return false;
}

// The DTM's method waits without time-out for an answer to its page, and the worker with it: a
// frame that closes or destroys the window without asking leaves nobody to give it, so the method
// is cancelled here, queued or running. Method mode ends with it, so a later Stop cancels nothing
// twice and PrepareToRelease no longer refuses.
void CEditModel::OnControlWindowDestroyed()
{
    if (m_methodProxy.IsInMethodMode())
    {
        m_methodProxy.CancelMethod();
    }
}

void CEditModel::UpdateWithoutWindow(int code)
{
    if (code == ENotifyMethodPage)
    {
        m_methodProxy.CancelMethod();
    }
}

void CEditModel::OnViewStateChanged(ViewId)
{
    if (IApplicationView* active = Controller().FindApplicationView(Controller().GetActiveViewId()))
    {
        m_methodProxy.EnableOkButton(active->GetViewState() != ViewState::Invalid);
    }
}

// ---- timers and the view cache --------------------------------------------------------------

void CEditModel::OnTimer(UINT_PTR timerId)
{
    try
    {
        if (m_consistencyProxy.IsBusy() != CConsistencyUploaderProxy::EBusy::Idle || !m_access)
        {
            return;
        }
        if (timerId == CyclicReadTimer)
        {
            for (const std::uint32_t id : m_refreshing)
            {
                RequestRead(id);
            }
        }
        else if (timerId == StatusTimer)
        {
            RequestRead(FixedIds::AlarmStatus);
        }
    }
    catch (...)
    {
        // a tick that fails is tried again at the next one
    }
}

void CEditModel::TrimViewCache()
{
    if (!IsNearHandleLimit())
    {
        return;
    }
    std::vector<ViewId> doomed;
    for (std::size_t index = RecentViewsKept; index < m_recentViews.size(); ++index)
    {
        const ViewId id = m_recentViews[index];
        if (std::find(m_recentViews.begin(), m_recentViews.begin() + RecentViewsKept, id) ==
            m_recentViews.begin() + RecentViewsKept)
        {
            doomed.push_back(id);
        }
    }
    for (const ViewId id : doomed)
    {
        Controller().RemoveApplicationView(id);
    }
    if (m_recentViews.size() >= RecentViewsKept)
    {
        m_recentViews.resize(RecentViewsKept - 1);
    }
}

bool CEditModel::IsNearHandleLimit() const
{
    if (m_recentViews.size() > RecentViewsLimit)
    {
        return true;
    }
    if (m_handleLimitCheck)
    {
        return m_handleLimitCheck();
    }
    const auto quota = [](const wchar_t* name) -> std::optional<DWORD> {
        DWORD value = 0;
        DWORD size = sizeof(value);
        if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows", name,
                         RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        {
            return std::nullopt;
        }
        return value;
    };
    const auto nearLimit = [](DWORD used, std::optional<DWORD> limit) {
        // A quota of 0 says nothing; a count at or above the quota is at the limit.
        if (!limit || *limit == 0)
        {
            return false;
        }
        if (used >= *limit)
        {
            return true;
        }
        return 100 - used * 100 / *limit < 5;
    };
    HANDLE process = GetCurrentProcess();
    return nearLimit(GetGuiResources(process, GR_GDIOBJECTS), quota(L"GDIProcessHandleQuota")) ||
           nearLimit(GetGuiResources(process, GR_USEROBJECTS), quota(L"USERProcessHandleQuota"));
}
