#include "online_ui/module/FdtActiveXImpl.h"

#include "online_ui/editing/IUIEditModel.h"
#include "online_ui/shell/IconStore.h"
#include "online_ui/shell/XmlHelpers.h"

#include "platform/com/Guard.h"
#include "platform/window/Focus.h"

#include <Fdt.h>
#include <HalvoxSatellite.h>

#include <algorithm>
#include <utility>

namespace
{
constexpr DWORD SplitterStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP; // 0x56010000
constexpr DWORD SplitterExStyle = WS_EX_CONTROLPARENT | WS_EX_CLIENTEDGE;                               // 0x10200

void AddExStyle(HWND window, DWORD style)
{
    if (window != nullptr)
    {
        SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | style);
    }
}

template <class I>
com::Ptr<I> Ask(IUnknown* object)
{
    com::Ptr<I> found;
    if (object != nullptr)
    {
        object->QueryInterface(IID_PPV_ARGS(found.Out()));
    }
    return found;
}
} // namespace

bool CFdtSplitterWindow::ProcessMessage(window::Message& message)
{
    if (message.id == WM_LBUTTONDBLCLK)
    {
        return true; // no reset of the position
    }
    const bool handled = window::Splitter::ProcessMessage(message);
    if (message.id == WM_LBUTTONUP)
    {
        if (HWND right = GetPane(Pane::Right); right != nullptr && IsWindowVisible(right))
        {
            ShowWindow(right, SW_HIDE);
            ShowWindow(right, SW_SHOW);
        }
    }
    return handled;
}

CFdtActiveXImpl::CFdtActiveXImpl()
{
    m_controller.SetSendFinishedHandler([this] {
        if (!m_queue.empty())
        {
            PostReplay();
        }
    });
}

CFdtActiveXImpl::~CFdtActiveXImpl()
{
    m_controller.SetSendFinishedHandler(nullptr);
}

void CFdtActiveXImpl::WireAreas()
{
    LoadGlobalIcons();
    m_iconsLoaded = true;
    m_windowGone = false;
    // The relay hook lives as long as the window whose tooltips it serves: a container that
    // binds the control and releases it without ever activating it leaves no hook into a
    // module that may unload.
    if (!m_relayHookInstalled)
    {
        InstallTooltipRelayHook();
        m_relayHookInstalled = IsTooltipRelayHookInstalled();
    }
    m_controller.SetTabNavigation(&m_tabNavigation);
    m_controller.SetSplitter(&m_splitter);
    m_controller.SetActionArea(&m_actions);
    m_controller.SetIdentificationArea(&m_identification);
    m_controller.SetStatusArea(&m_status);
    m_controller.SetToolbarArea(&m_toolbar);
    m_controller.SetNavigationArea(&m_navigation);
    m_navigation.SetUIController(&m_controller);
    m_actions.SetUIController(&m_controller);
    m_toolbar.SetUIController(&m_controller);
    LayoutAreas();
}

void CFdtActiveXImpl::LayoutAreas()
{
    HWND control = GetWindowHandle();
    RECT client{};
    GetClientRect(control, &client);
    m_splitter.Create(control, client, SplitterStyle, SplitterExStyle);
    HWND tree = m_navigation.CreateTree(m_splitter.Handle());
    if (tree != nullptr)
    {
        SetWindowLongPtrW(tree, GWL_STYLE,
                          GetWindowLongPtrW(tree, GWL_STYLE) | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                              TVS_SHOWSELALWAYS);
    }
    m_status.Create(control);
    m_status.SetTextResource(&m_texts);
    AddExStyle(m_toolbar.Create(control), WS_EX_CONTROLPARENT);
    m_toolbar.SetTextResource(&m_texts);
    m_identification.CreateArea(control);
    AddExStyle(m_actions.CreateArea(control), WS_EX_CONTROLPARENT);

    m_tabNavigation.Register(TabPane::ActionArea, m_actions.Handle());
    m_tabNavigation.Register(TabPane::Navigation, tree);
    m_tabNavigation.Register(TabPane::IdentificationArea, m_identification.Handle());

    m_splitter.SetPane(window::Splitter::Pane::Left, tree);
    m_splitter.UpdateLayout();
    m_areasCreated = true;
    PostMessageW(control, WM_SIZE, 0, 0);
}

void CFdtActiveXImpl::OnSize()
{
    if (!m_areasCreated)
    {
        return;
    }
    RECT client{};
    GetClientRect(GetWindowHandle(), &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const int status = std::min(height, m_status.GetHeight());
    const int rest = height - status;
    const int toolbar = m_toolbar.IsVisible() ? std::min(rest, m_toolbar.GetHeight()) : 0;
    const int actions = m_actions.IsVisible() ? std::min(rest - toolbar, m_actions.GetHeight()) : 0;
    const int identification = std::max(0, std::min(rest - toolbar - actions, m_identification.GetHeight()));
    const int splitter = std::max(0, rest - toolbar - actions - identification);

    int top = 0;
    MoveWindow(m_identification.Handle(), 0, top, width, identification, TRUE);
    top += identification;
    MoveWindow(m_toolbar.Handle(), 0, top, width, toolbar, TRUE);
    ShowWindow(m_toolbar.Handle(), toolbar > 0 ? SW_SHOWNA : SW_HIDE);
    top += toolbar;
    MoveWindow(m_splitter.Handle(), 0, top, width, splitter, TRUE);
    top += splitter;
    MoveWindow(m_actions.Handle(), 0, top, width, actions, TRUE);
    top += actions;
    m_status.Move(0, top, width, status, true);

    InvalidateRect(m_actions.Handle(), nullptr, TRUE);
    UpdateWindow(m_actions.Handle());
    m_splitter.UpdateLayout();
    ShowWindow(m_splitter.Handle(), SW_HIDE);
    ShowWindow(m_splitter.Handle(), SW_SHOW);
}

void CFdtActiveXImpl::ApplySplitterPosition()
{
    const double ratio = m_controller.GetNavigationWidthRatio();
    if (ratio == 0.0)
    {
        m_splitter.SetPosition(m_controller.GetNavigationWidth());
        return;
    }
    RECT client{};
    GetClientRect(GetWindowHandle(), &client);
    m_splitter.SetPosition(static_cast<int>(ratio * (client.right - client.left)));
}

bool CFdtActiveXImpl::ProcessFrameMessage(window::Message& message)
{
    switch (message.id)
    {
    case WM_DESTROY: OnDestroy(); return false; // default processing continues
    case WM_SIZE: OnSize(); return true;
    case WM_ERASEBKGND: message.result = 1; return true;
    case WM_NOTIFY:
    {
        auto* header = reinterpret_cast<NMHDR*>(message.lParam);
        if (header != nullptr && header->code == TTN_GETDISPINFOW)
        {
            auto* request = reinterpret_cast<NMTTDISPINFOW*>(header);
            message.result =
                m_toolbar.IsBound() && m_toolbar.GetButtonTooltip(static_cast<int>(header->idFrom), *request);
            return true;
        }
        return false;
    }
    case WM_INITDIALOG:
        WireAreas();
        // No default focus: a control that is being created takes no keyboard from the window
        // the user works in; it gets the focus when it is activated.
        message.result = FALSE;
        return true;
    case QueuedUpdateMessage: OnQueuedUpdateUI(); return true;
    default: return false;
    }
}

void CFdtActiveXImpl::Register(IDtmActiveXControl* self, VARIANT_BOOL* accepted)
{
    VARIANT_BOOL granted = VARIANT_FALSE;
    HRESULT result = E_NOINTERFACE;
    if (const auto registration = Ask<IActiveXControlRegistration>(m_dtm.Get()))
    {
        m_texts.SetTextSource(Ask<IDTMBaseServices2>(registration.Get()).Get());
        if (self == nullptr)
        {
            return;
        }
        result = registration->RegisterActiveXControl(com::Bstr(m_progId).Get(), com::Bstr(m_invokeId).Get(), self,
                                                      VARIANT_TRUE, &granted);
    }
    else if (const auto services = Ask<IDTMBaseServices>(m_dtm.Get()))
    {
        m_texts.SetBaseServices(services.Get());
        if (self == nullptr)
        {
            return;
        }
        result = services->RegisterActiveXControl(com::Bstr(m_progId).Get(), com::Bstr(m_invokeId).Get(), self,
                                                  VARIANT_TRUE, &granted);
    }
    else
    {
        return;
    }
    // A refused registration is no registration: neither accepted nor the data lock.
    m_registered = SUCCEEDED(result);
    m_dataLock = m_registered && granted == VARIANT_TRUE;
    m_controller.SetDataLock(m_dataLock);
    *accepted = m_registered ? VARIANT_TRUE : VARIANT_FALSE;
}

bool CFdtActiveXImpl::IsBoundTo(BSTR invokeId, IUnknown& dtm) const
{
    if (std::wstring_view(invokeId != nullptr ? invokeId : L"", SysStringLen(invokeId)) != m_invokeId)
    {
        return false;
    }
    com::Ptr<IUnknown> identity;
    return SUCCEEDED(dtm.QueryInterface(IID_PPV_ARGS(identity.Out()))) && identity.Get() == m_dtm.Get();
}

HRESULT CFdtActiveXImpl::Init(BSTR invokeId, BSTR functionCall, IUnknown* dtm, VARIANT_BOOL* accepted)
{
    if (accepted == nullptr)
    {
        return E_POINTER;
    }
    *accepted = VARIANT_FALSE;
    if (dtm == nullptr)
    {
        return S_OK;
    }
    // Bound already: the control keeps its one registration, since a second one would stay with
    // the DTM for good (PrepareToRelease unregisters only the invoke id it holds). The same call
    // again answers as the first did; another invoke id or another DTM is refused and changes
    // nothing.
    if (m_dtm)
    {
        *accepted = m_registered && IsBoundTo(invokeId, *dtm) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    const std::wstring_view call(functionCall != nullptr ? functionCall : L"", SysStringLen(functionCall));
    if (call.find(FunctionCallSchema) == call.npos)
    {
        return S_OK;
    }
    // Nothing of the start-up may leave the COM call, and its failure does not fail Init: the
    // answer is whether the control registered; a user interface that could not start shows
    // less, and can be released as usual.
    com::Guard([&] {
        m_invokeId.assign(invokeId != nullptr ? invokeId : L"", SysStringLen(invokeId));
        com::Ptr<IUnknown> identity;
        const HRESULT found = dtm->QueryInterface(IID_PPV_ARGS(identity.Out()));
        if (FAILED(found) && found != E_NOINTERFACE)
        {
            com::Throw(found);
        }
        m_dtm = identity;
        m_functionCall = call;
        if (m_dtm)
        {
            const auto self = Ask<IDtmActiveXControl>(GetControlUnknown());
            Register(self.Get(), accepted);
        }
        m_controller.SetTextResource(&m_texts);
        m_controller.SetProgId(m_progId);
        OnInitialize();
    });
    return S_OK;
}

void CFdtActiveXImpl::OnInitialize()
{
    RefreshDtmState();
    if (m_editModel != nullptr && m_dtm)
    {
        m_editModel->Initialize(m_controller, m_texts, *m_dtm.Get(), m_invokeId, m_progId);
        m_editModel->SetFunctionCall(m_functionCall);
        m_controller.SetEditModel(m_editModel);
        m_editModel->Start();
    }
    OnSize();
    ApplySplitterPosition();
    if (m_navigation.IsBound())
    {
        if (const LPARAM root = m_navigation.Send(TVM_GETNEXTITEM, TVGN_ROOT, 0))
        {
            m_navigation.Send(TVM_SELECTITEM, TVGN_CARET, root);
        }
        window::FocusWithinActiveWindow(m_navigation.Handle());
    }
}

void CFdtActiveXImpl::RefreshDtmState()
{
    try
    {
        com::Bstr info;
        if (const auto services2 = Ask<IDTMBaseServices2>(m_dtm.Get()))
        {
            com::Check(services2->GetDTMInfo(info.Out()));
        }
        else if (const auto services = Ask<IDTMBaseServices>(m_dtm.Get()))
        {
            com::Check(services->GetDTMInfo(info.Out()));
        }
        const XmlDocumentPtr document = LoadXmlFromString(info.View());
        if (!document)
        {
            return;
        }
        IXMLDOMNode& root = *document.Get();
        m_identification.SetFirstLine(m_texts.Translate(GetXPathValue(root, L"//@name")));
        m_status.SetConnectionStateFromText(GetXPathValue(root, L"//@state"));
        m_status.SetDataSetStateFromText(GetXPathValue(root, L"//@dataSetState"));
        const std::wstring level = GetXPathValue(root, L"//@userLevel");
        m_controller.SetUserLevel(level);
        if (m_editModel != nullptr)
        {
            m_editModel->SetUserLevel(level);
        }
        m_controller.SetPrivateDialogEnabled(GetXPathValue(root, L"//@isPrivateDialogEnabled", L"0") == L"1");
    }
    catch (...)
    {
        // the areas keep what they showed
    }
}

HRESULT CFdtActiveXImpl::OnUpdateUI(long code, const VARIANT& value)
{
    // Whatever failed, the DTM learns only that the notification was not applied.
    const HRESULT result = com::Guard([&] {
        // Without a window no view is left to change, and nothing would replay a waiting record.
        if (m_windowGone)
        {
            UpdateWithoutWindow(code);
            return;
        }
        // Behind waiting records, and while an event is being sent, a notification waits its turn:
        // it must neither overtake nor change the views in the middle of an event.
        if (m_queueWhileSending && (m_controller.IsSendingEvent() || !m_queue.empty()))
        {
            CQueuedUpdate record{code, {}};
            com::Check(VariantCopy(record.value.Get(), const_cast<VARIANT*>(&value)));
            m_queue.push_back(std::move(record));
            PostReplay();
            return;
        }
        com::Check(Apply(code, value));
    });
    return SUCCEEDED(result) ? S_OK : E_FAIL;
}

HRESULT CFdtActiveXImpl::Apply(long code, const VARIANT& value)
{
    return com::Guard([&] {
        std::wstring text;
        if (value.vt == VT_BSTR)
        {
            text.assign(value.bstrVal != nullptr ? value.bstrVal : L"", SysStringLen(value.bstrVal));
        }
        else
        {
            com::Variant converted;
            com::Check(VariantChangeType(converted.Out(), const_cast<VARIANT*>(&value), 0, VT_BSTR));
            text.assign(converted.Get()->bstrVal, SysStringLen(converted.Get()->bstrVal));
        }
        m_controller.UpdateUI(static_cast<int>(code), text);
    });
}

void CFdtActiveXImpl::UpdateWithoutWindow(long code)
{
    if (m_editModel != nullptr)
    {
        m_editModel->UpdateWithoutWindow(static_cast<int>(code));
    }
}

void CFdtActiveXImpl::PostReplay()
{
    if (!m_replayPosted && GetWindowHandle() != nullptr)
    {
        m_replayPosted = PostMessageW(GetWindowHandle(), QueuedUpdateMessage, 0, 0) != FALSE;
    }
}

void CFdtActiveXImpl::OnQueuedUpdateUI()
{
    m_replayPosted = false;
    if (m_queue.empty() || m_controller.IsSendingEvent())
    {
        return; // kept: the end of the send posts the replay again
    }
    CQueuedUpdate record = std::move(m_queue.front());
    m_queue.pop_front();
    Apply(record.code, *record.value.Get());
    if (!m_queue.empty())
    {
        PostReplay();
    }
}

HRESULT CFdtActiveXImpl::PrepareToRelease(VARIANT_BOOL* ready)
{
    if (ready == nullptr)
    {
        return E_POINTER;
    }
    return com::Guard([&] {
        if (m_editModel != nullptr && !m_editModel->CanClose())
        {
            *ready = VARIANT_FALSE;
            return;
        }
        if (m_dtm)
        {
            const VARIANT_BOOL unlock = m_dataLock ? VARIANT_TRUE : VARIANT_FALSE;
            if (m_editModel != nullptr)
            {
                try
                {
                    m_editModel->Stop();
                }
                catch (...)
                {
                    // the DTM is released all the same
                }
                m_controller.SetEditModel(nullptr);
                m_editModel = nullptr;
            }
            VARIANT_BOOL done = VARIANT_FALSE;
            if (const auto registration = Ask<IActiveXControlRegistration>(m_dtm.Get()))
            {
                registration->UnregisterActiveXControl(com::Bstr(m_invokeId).Get(), unlock, &done);
            }
            else if (const auto services = Ask<IDTMBaseServices>(m_dtm.Get()))
            {
                services->UnregisterActiveXControl(com::Bstr(m_invokeId).Get(), unlock, &done);
            }
            m_texts.Reset();
            m_dtm.Reset();
            m_registered = false;
            m_queue.clear();
        }
        *ready = VARIANT_TRUE;
    });
}

void CFdtActiveXImpl::OnDestroy()
{
    if (m_editModel != nullptr)
    {
        try
        {
            m_editModel->OnControlWindowDestroyed();
        }
        catch (...)
        {
            // the window goes all the same
        }
    }
    // The records still waiting would never be replayed: a method page among them is answered
    // now, and what comes later is answered at once.
    m_windowGone = true;
    for (CQueuedUpdate& record : std::exchange(m_queue, {}))
    {
        try
        {
            UpdateWithoutWindow(record.code);
        }
        catch (...)
        {
            // as above
        }
    }
    for (const int pane : {TabPane::ActionArea, TabPane::Navigation, TabPane::IdentificationArea})
    {
        m_tabNavigation.Unregister(pane);
    }
    m_controller.Teardown();
    if (m_iconsLoaded)
    {
        ReleaseGlobalIcons();
        m_iconsLoaded = false;
    }
    // Only the control that installed the relay hook releases it: another control's count
    // must not drop.
    if (m_relayHookInstalled)
    {
        ReleaseTooltipRelayHook();
        m_relayHookInstalled = false;
    }
    m_areasCreated = false;
}
