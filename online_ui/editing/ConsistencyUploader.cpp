#include "online_ui/editing/ConsistencyUploader.h"

#include "online_ui/controls/ControlBase.h"
#include "online_ui/editing/EditModel.h"
#include "online_ui/validators/TextResource.h"
#include "online_ui/views/NavigationArea.h"

#include "platform/com/Guard.h"

#include <algorithm>

namespace
{
constexpr wchar_t EmptyLayout[] =
    L"<UILayoutDescription><NavigationArea/><ApplicationArea enableIconTooltip='1' /></UILayoutDescription>";
constexpr int LineHeight = 20;
constexpr int Margin = 20;

// The root item of the tree behind the navigation area, null when it has none.
HTREEITEM RootItem(INavigationArea& navigation)
{
    auto* tree = dynamic_cast<CNavigationArea*>(&navigation);
    return tree != nullptr && tree->IsBound() ? tree->FirstItem() : nullptr;
}
} // namespace

CConsistencyView::CConsistencyView() : CApplicationViewBase(DialogId::GenericView) {}

void CConsistencyView::PlaceWindows()
{
    if (m_progress == nullptr || m_message == nullptr)
    {
        return;
    }
    const RECT client = ClientRect();
    const int top = (client.top + client.bottom - LineHeight) / 2;
    const int width = std::max<int>(0, client.right - client.left - 2 * Margin);
    MoveWindow(m_progress, client.left + Margin, top, width, LineHeight, TRUE);
    MoveWindow(m_message, client.left + Margin, top - LineHeight, width, LineHeight, TRUE);
}

bool CConsistencyView::ProcessMessage(window::Message& message)
{
    switch (message.id)
    {
    case WM_INITDIALOG:
    {
        const bool handled = CApplicationViewBase::ProcessMessage(message);
        const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(Handle(), GWLP_HINSTANCE));
        m_progress = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, Handle(), nullptr,
                                     instance, nullptr);
        m_message =
            CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, Handle(), nullptr, instance, nullptr);
        SendMessageW(m_progress, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
        SendMessageW(m_progress, PBM_SETPOS, 0, 0);
        SendMessageW(m_message, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
        PlaceWindows();
        InvalidateRect(Handle(), nullptr, TRUE);
        return handled;
    }
    case WM_SIZE: PlaceWindows(); break;
    case WM_DESTROY:
        for (HWND* child : {&m_progress, &m_message})
        {
            if (*child != nullptr)
            {
                ::DestroyWindow(*child);
                *child = nullptr;
            }
        }
        break;
    default: break;
    }
    return CApplicationViewBase::ProcessMessage(message);
}

void CConsistencyView::SetMessage(std::wstring_view text)
{
    if (m_message != nullptr)
    {
        SetWindowTextW(m_message, std::wstring(text).c_str());
    }
}

void CConsistencyView::SetProgress(int percent)
{
    if (m_progress != nullptr)
    {
        SendMessageW(m_progress, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    }
}

std::wstring CConsistencyView::Message() const
{
    if (m_message == nullptr)
    {
        return {};
    }
    wchar_t text[256]{};
    GetWindowTextW(m_message, text, 256);
    return text;
}

int CConsistencyView::Progress() const
{
    return m_progress != nullptr ? static_cast<int>(SendMessageW(m_progress, PBM_GETPOS, 0, 0)) : -1;
}

CConsistencyUploaderProxy::~CConsistencyUploaderProxy() = default;

void CConsistencyUploaderProxy::Init(IUIController& controller, IUnknown& dtm, ITextResource& texts,
                                     std::wstring_view progId, CEditModel& editModel)
{
    m_controller = &controller;
    m_texts = &texts;
    m_progId = progId;
    m_editModel = &editModel;
    const HRESULT result = dtm.QueryInterface(IID_PPV_ARGS(m_userInteraction.Out()));
    if (FAILED(result) && result != E_NOINTERFACE)
    {
        com::Throw(result);
    }
}

std::wstring CConsistencyUploaderProxy::Text(std::wstring_view key) const
{
    return m_texts->GetTextByKey(key);
}

void CConsistencyUploaderProxy::Show(std::wstring_view key, int percent)
{
    if (m_view == nullptr)
    {
        return;
    }
    m_view->SetMessage(Text(key));
    if (percent >= 0)
    {
        m_view->SetProgress(percent);
    }
}

void CConsistencyUploaderProxy::ShowPage()
{
    m_controller->HideNavigationArea(true);
    m_controller->HideToolbarArea(true);
    m_controller->LoadLayoutDescription(EmptyLayout);
    auto* view = dynamic_cast<CConsistencyView*>(m_controller->FindApplicationView(ViewIds::ConsistencyPage));
    if (view == nullptr)
    {
        auto created = std::make_unique<CConsistencyView>();
        created->CreateView(m_controller->GetApplicationAreaWindow());
        created->SetUIController(m_controller);
        created->SetTextResource(m_texts);
        created->SetViewId(ViewIds::ConsistencyPage);
        view = created.get();
        if (!m_controller->AddApplicationView(ViewIds::ConsistencyPage, std::move(created)))
        {
            view = nullptr;
        }
    }
    m_controller->ActivateApplicationView(ViewIds::ConsistencyPage);
    m_view = view;
}

void CConsistencyUploaderProxy::EndPage()
{
    // Rebuilding the tree selects items of its own accord; the view to come back to is the one
    // chosen before.
    const ViewId chosen = m_currentView;
    m_editModel->ReloadLayout();
    if (INavigationArea* navigation = m_controller->GetNavigationArea())
    {
        if (m_controller->FindApplicationView(chosen) != nullptr)
        {
            navigation->SelectView(chosen);
            if (m_controller->GetActiveViewId() != chosen)
            {
                m_controller->ActivateApplicationView(chosen); // its item was selected already
            }
        }
        else if (HTREEITEM root = RootItem(*navigation))
        {
            // An empty tree has no root entry: nothing is selected then.
            if (const CNavigationEntry* entry = navigation->GetEntry(root))
            {
                navigation->SelectView(entry->viewId);
            }
        }
    }
    m_view = nullptr;
}

void CConsistencyUploaderProxy::Finish()
{
    EndPage();
    m_busy = EBusy::Idle;
    const int pending = std::exchange(m_pendingRefresh, 0);
    if (pending == 2)
    {
        m_editModel->RebuildUI();
    }
    else if (pending == 1)
    {
        m_editModel->ReloadActiveView();
    }
}

bool CConsistencyUploaderProxy::HandleUpdateUI(int code, std::wstring_view text)
{
    switch (code)
    {
    case ENotifyReloadView:
        if (m_busy != EBusy::Idle && m_pendingRefresh != 2)
        {
            m_pendingRefresh = 1;
        }
        return m_busy != EBusy::Idle;
    case ENotifyParameterValueChanged:
        if (m_busy != EBusy::Idle)
        {
            m_pendingRefresh = 2;
        }
        return m_busy != EBusy::Idle;
    case ENotifyConsistencyProgress:
    {
        m_busy = EBusy::Running;
        const int percent = static_cast<int>(std::stoul(std::wstring(text))); // no number: the caller drops it
        Show(L"ONLINE_CONSISTENCY_INPROGRESS", percent);
        return true;
    }
    case ENotifyConsistencyStarted:
        if (m_busy == EBusy::Idle)
        {
            ShowPage();
            m_busy = EBusy::PageShown;
        }
        Show(L"ONLINE_CONSISTENCY_START", 0);
        return true;
    case ENotifyConsistencyResult:
        m_busy = EBusy::PageShown;
        if (text == L"success")
        {
            Show(L"ONLINE_CONSISTENCY_SUCCESS");
        }
        else if (text == L"error")
        {
            Show(L"ONLINE_CONSISTENCY_FAILURE");
            if (m_userInteraction)
            {
                const std::wstring message = Text(L"ERROR_CREATING_ONLINE_CONSISTENCY");
                m_userInteraction->ShowMessage(0, com::Bstr(Text(L"ONLINEUI_MSGBOX_TITLE")).Get(),
                                               com::Bstr(message).Get());
                com::Ptr<IParameterAccess> access;
                if (SUCCEEDED(m_userInteraction->QueryInterface(IID_PPV_ARGS(access.Out()))))
                {
                    VARIANT_BOOL done = VARIANT_FALSE;
                    access->ManageEditSession(CEditModel::OnlineDataSet, EditSessionAction::ConsistencyFailed,
                                              com::Bstr(message).Get(), &done);
                }
            }
        }
        Finish();
        return true;
    case ENotifyIdentityCheck:
        if (m_busy == EBusy::Idle)
        {
            ShowPage();
        }
        m_busy = EBusy::Running;
        Show(L"ONLINE_CHECKING_IDENTITY_START", 0);
        return true;
    case ENotifyIdentityCheckResult:
        Show(L"ONLINE_CHECKING_IDENTITY_END", 100);
        Finish();
        return true;
    case ENotifyLoading:
        if (m_busy == EBusy::Idle)
        {
            m_busy = EBusy::PageShown;
            ShowPage();
            Show(L"ONLINE_CONSISTENCY_LOADING");
        }
        return true;
    default: return false;
    }
}
