#include "online_ui/shell/UIController.h"

#include "online_ui/editing/IUIEditModel.h"
#include "online_ui/shell/MessageHooks.h"
#include "online_ui/shell/XmlHelpers.h"
#include "online_ui/views/ApplicationView.h"
#include "online_ui/views/LayoutDescriptionParser.h"
#include "online_ui/views/NavigationArea.h"

#include "foundation/errors/ScopeExit.h"
#include "platform/window/Splitter.h"

#include <utility>

CUIController::~CUIController() = default;

bool CUIController::SendEvent(CUIEventBase& event)
{
    const auto finished = [this] {
        if (!m_sendingEvent && m_sendFinished)
        {
            m_sendFinished();
        }
    };
    bool handled = false;
    try
    {
        // The flag gets back its previous value, so that a nested send does not end the outer one early.
        const bool outerSending = std::exchange(m_sendingEvent, true);
        const CScopeExit sent([&] { m_sendingEvent = outerSending; });
        handled = m_editModel != nullptr && m_editModel->HandleEvent(event);
    }
    catch (...)
    {
        finished();
        throw;
    }
    finished();
    return handled;
}

void CUIController::ActivateApplicationView(ViewId id)
{
    if (m_splitter == nullptr)
    {
        return;
    }
    IApplicationView* view = FindApplicationView(id);
    if (view == nullptr)
    {
        // Straight to the edit model: the view is built as part of this activation, not as a
        // user's event, so notifications are not held back.
        if (m_editModel != nullptr)
        {
            CViewRequestEvent request(id);
            m_editModel->HandleEvent(request);
        }
        view = FindApplicationView(id);
        if (view == nullptr)
        {
            return;
        }
    }
    if (HWND shown = m_splitter->GetPane(window::Splitter::Pane::Right))
    {
        IApplicationView* showing = nullptr;
        for (const auto& [viewId, candidate] : m_views)
        {
            if (candidate->GetHwnd() == shown)
            {
                showing = candidate.get();
            }
        }
        if (showing != nullptr)
        {
            showing->Deactivate();
        }
        ShowWindow(shown, SW_HIDE);
    }
    HWND window = view->GetHwnd();
    if (window == nullptr || !IsWindow(window))
    {
        return;
    }
    m_splitter->SetPane(window::Splitter::Pane::Right, window);
    m_splitter->UpdateLayout();
    ShowWindow(window, SW_SHOW);
    if (m_tabNavigation != nullptr)
    {
        m_tabNavigation->Register(TabPane::ApplicationView, window);
    }
    m_activeView = id;
    view->Activate();
    CViewActivatedEvent activated(m_activeView);
    SendEvent(activated);
}

void CUIController::UpdateViewControls(ViewId id, std::wstring_view controlData)
{
    if (IApplicationView* view = FindApplicationView(id))
    {
        view->UpdateControls(controlData);
    }
}

void CUIController::LoadLayoutDescription(std::wstring_view layout)
{
    auto* navigation = dynamic_cast<CNavigationArea*>(m_navigation);
    if (layout.empty() || navigation == nullptr)
    {
        return;
    }
    CLayoutDescriptionParser parser;
    parser.Initialize(GetApplicationAreaWindow(), this, navigation, m_texts);
    parser.Parse(layout);
}

bool CUIController::AddApplicationView(ViewId id, std::unique_ptr<IApplicationView> view)
{
    if (view == nullptr)
    {
        return false;
    }
    if (m_views.contains(id))
    {
        DestroyApplicationView(std::move(view));
        return false;
    }
    m_views.emplace(id, std::move(view));
    return true;
}

bool CUIController::AddTabbedPage(int pageId, std::unique_ptr<ITabbedPage> page)
{
    if (page == nullptr)
    {
        return false;
    }
    if (m_pages.contains(pageId))
    {
        DestroyWindowObject(std::move(page));
        return false;
    }
    m_pages.emplace(pageId, std::move(page));
    return true;
}

HWND CUIController::GetApplicationAreaWindow() const
{
    return m_splitter != nullptr ? m_splitter->Handle() : nullptr;
}

void CUIController::RemoveAllApplicationViews()
{
    auto views = std::exchange(m_views, {});
    for (auto& [id, view] : views)
    {
        DestroyApplicationView(std::move(view));
    }
}

void CUIController::DestroyApplicationView(std::unique_ptr<IApplicationView> view)
{
    if (view == nullptr)
    {
        return;
    }
    HWND window = view->GetHwnd();
    if (m_splitter != nullptr && window != nullptr && m_splitter->GetPane(window::Splitter::Pane::Right) == window)
    {
        m_splitter->SetPane(window::Splitter::Pane::Right, nullptr);
    }
    view->OnDestroy();
    if (window != nullptr && IsWindow(window))
    {
        ::DestroyWindow(window);
    }
}

void CUIController::RemoveApplicationView(ViewId id)
{
    const auto found = m_views.find(id);
    if (found == m_views.end())
    {
        return;
    }
    std::unique_ptr<IApplicationView> view = std::move(found->second);
    m_views.erase(found);
    DestroyApplicationView(std::move(view));
}

IApplicationView* CUIController::FindApplicationView(ViewId id) const
{
    const auto found = m_views.find(id);
    return found != m_views.end() ? found->second.get() : nullptr;
}

ITabbedPage* CUIController::FindTabbedPage(int pageId) const
{
    const auto found = m_pages.find(pageId);
    return found != m_pages.end() ? found->second.get() : nullptr;
}

void CUIController::PostSizeToControl() const
{
    if (m_splitter != nullptr && m_splitter->IsBound())
    {
        if (HWND control = GetParent(m_splitter->Handle()))
        {
            PostMessageW(control, WM_SIZE, 0, 0);
        }
    }
}

void CUIController::HideActionArea(bool hide)
{
    if (m_action.area != nullptr)
    {
        if (auto* window = dynamic_cast<window::Window*>(m_action.area); window != nullptr && window->IsBound())
        {
            ShowWindow(window->Handle(), hide ? SW_HIDE : SW_SHOW);
        }
    }
    if (m_action.visibility != nullptr)
    {
        m_action.visibility->SetVisible(!hide);
    }
    PostSizeToControl();
}

void CUIController::HideToolbarArea(bool hide)
{
    if (m_toolbar.visibility != nullptr)
    {
        m_toolbar.visibility->SetVisible(!hide);
    }
    PostSizeToControl();
}

void CUIController::HideNavigationArea(bool hide)
{
    if (m_editModel == nullptr || m_splitter == nullptr)
    {
        return;
    }
    if (hide)
    {
        if (HWND right = m_splitter->GetPane(window::Splitter::Pane::Right);
            right != nullptr && !IsWindowVisible(right))
        {
            ShowWindow(right, SW_SHOW);
        }
        if (HWND left = m_splitter->GetPane(window::Splitter::Pane::Left))
        {
            ShowWindow(left, SW_HIDE);
        }
        m_splitter->SetSinglePaneMode(window::Splitter::SinglePane::Right);
    }
    else
    {
        if (HWND left = m_splitter->GetPane(window::Splitter::Pane::Left))
        {
            ShowWindow(left, SW_SHOW);
        }
        m_splitter->SetSinglePaneMode(window::Splitter::SinglePane::None);
    }
    m_splitter->UpdateLayout();
}

bool CUIController::IsNavigationAreaHidden() const
{
    return m_splitter != nullptr && m_splitter->SinglePaneMode() == window::Splitter::SinglePane::Right;
}

void CUIController::ShowHelp(ViewId id, std::uint32_t helpContextId)
{
    if (m_editModel != nullptr)
    {
        m_editModel->ShowHelp(id, helpContextId);
    }
}

void CUIController::SetUserLevel(std::wstring_view level)
{
    if (level == m_userLevel)
    {
        return;
    }
    m_userLevel = level;
    UpdateEditableStateOfAllViews();
}

bool CUIController::IsEditingAllowed() const
{
    return m_editModel == nullptr || m_editModel->IsEditingAllowed();
}

void CUIController::UpdateEditableStateOfAllViews()
{
    for (const auto& [id, view] : m_views)
    {
        view->UpdateEditableState();
    }
}

void CUIController::OnViewStateChanged(ViewId id)
{
    if (m_navigation != nullptr)
    {
        m_navigation->RefreshViewState(id);
    }
    if (m_editModel != nullptr)
    {
        m_editModel->OnViewStateChanged(id);
    }
}

void CUIController::DestroyWindowObject(std::unique_ptr<IWindowObject> object)
{
    if (object == nullptr)
    {
        return;
    }
    if (HWND window = object->GetHwnd(); window != nullptr && IsWindow(window))
    {
        ::DestroyWindow(window);
    }
}

void CUIController::UpdateUI(int code, std::wstring_view text)
{
    if (code == ENotifyDTMInfo)
    {
        if (const XmlDocumentPtr fragment = LoadXmlFromString(text))
        {
            const std::wstring privateDialog = GetXPathValue(*fragment.Get(), L"//@isPrivateDialogEnabled");
            if (!privateDialog.empty())
            {
                m_privateDialog = privateDialog == L"1";
            }
            const std::wstring level = GetXPathValue(*fragment.Get(), L"//@userLevel");
            if (!level.empty())
            {
                SetUserLevel(level);
            }
        }
    }
    for (IInternalUpdateUI* receiver : {m_action.updates, static_cast<IInternalUpdateUI*>(m_editModel),
                                        m_identification.updates, m_status.updates, m_toolbar.updates})
    {
        if (receiver != nullptr)
        {
            receiver->UpdateUI(code, text);
        }
    }
    if (m_updateAllViews)
    {
        for (const auto& [id, view] : m_views)
        {
            view->UpdateUI(code, text);
        }
    }
    else if (IApplicationView* active = FindApplicationView(m_activeView))
    {
        active->UpdateUI(code, text);
    }
    for (const auto& [id, page] : m_pages)
    {
        page->UpdateUI(code, text);
    }
}

void CUIController::Teardown()
{
    if (m_tabNavigation != nullptr)
    {
        m_tabNavigation->Unregister(TabPane::ApplicationView);
    }
    auto pages = std::exchange(m_pages, {});
    for (auto& [id, page] : pages)
    {
        try
        {
            if (page->IsActive())
            {
                page->Deactivate();
            }
            DestroyWindowObject(std::move(page));
        }
        catch (...)
        {
            // one page's failure does not keep the others alive
        }
    }
    auto views = std::exchange(m_views, {});
    for (auto& [id, view] : views)
    {
        try
        {
            if (view->IsActive())
            {
                view->Deactivate();
            }
            DestroyApplicationView(std::move(view));
        }
        catch (...)
        {
            // as above
        }
    }
    m_splitter = nullptr;
    m_action = {};
    m_identification = {};
    m_status = {};
    m_toolbar = {};
    m_editModel = nullptr;
}
