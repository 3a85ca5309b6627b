/*
 * Keeps the list of registered controls and feeds them notifications, each a code and a text,
 * through a queue. A sender finds the control under the lock and queues only its table cookie; the
 * delivery side turns the cookie into a cached reference and calls UpdateUI on it. Removing a
 * control therefore takes ordered steps: out of the list, its queued notifications dropped, its
 * registration revoked, the cached reference discarded. Requests to open or close go to the
 * container given to Initialize and answer false without one.
 */
#include "fdt/base/UIManager.h"

#include "fdt/services/ContainerServices.h"
#include "fdt/services/DTMNotification.h"
#include "foundation/errors/BaseException.h"
#include "foundation/errors/ScopeExit.h"
#include "foundation/log/Logger.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/threads/InvokeDecoupler.h"
#include "foundation/threads/MessagePump.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"

#include <Fdt.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace
{
constexpr std::wstring_view FunctionKeySuffix = L"=FunctionId";

// The function-call document that asks the frame to open a function's control; the misspelt
// namespace of the operation phase is the document's own.
constexpr std::wstring_view FunctionCallTemplate =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
    L"xmlns:func='x-schema:DTMFunctionsSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml' "
    L"xmlns:ops='xschema:FDTOperationPhaseSchema.xml' ><FDTFunctionCall func:functionId='0' /></FDT>";

// How long the frame's thread waits, pumping, for a delivery to end or for controls to close.
constexpr auto CloseWait = std::chrono::milliseconds(100);

void LogTrace(std::wstring_view message, std::wstring source)
{
    GetLogger().Log(ELogLevel::LOG_LEVEL_LIBRARY_TRACE, {}, source, message, {});
}
} // namespace

CUIManager::CCloseRequests::CCloseRequests()
{
    // No request runs yet, so the event starts signalled; otherwise Await would block for good in
    // a manager that has made no close request.
    SetEvent(m_idle.get());
}

void CUIManager::CCloseRequests::Begin()
{
    std::lock_guard lock(m_lock);
    // Count and event change under one lock, so they cannot disagree when one request ends as
    // another begins. Only the steps 0 -> 1 and 1 -> 0 touch the event: after Begin, Begin, End
    // the count is 1 and Await still waits.
    if (m_running++ == 0)
        ResetEvent(m_idle.get());
}

void CUIManager::CCloseRequests::End()
{
    std::lock_guard lock(m_lock);
    if (--m_running == 0)
        SetEvent(m_idle.get());
}

void CUIManager::CCloseRequests::Await()
{
    const HANDLE idle = m_idle.get();
    WaitWithMessagePump(1, &idle, false, INFINITE);
}

CUIManager::~CUIManager()
{
    m_closeRequests->Await();
    if (m_queue.IsStarted())
    {
        // Queued before the stop because the cached references belong to the notification thread
        // and have to be released there; a stopped queue would refuse the item.
        Enqueue(Notification::EKind::DropAll);
        m_queue.Stop(true);
    }
}

void CUIManager::Initialize(IContainerServices& container, IDTMNotification& notification, CFrameCalls* frameCalls)
{
    m_container = &container;
    m_notification = &notification;
    m_frameCalls = frameCalls;
}

void CUIManager::RegisterControl(const std::wstring& key, const std::wstring& invokeId, IDtmActiveXControl* control)
{
    // The entry is completed before the lock is taken, so a failure to park the control leaves the
    // list and the open count untouched. A null control gets no table entry but is still listed
    // and counted as open.
    auto entry = std::make_unique<RegisteredControl>();
    try
    {
        entry->key = key;
        entry->invokeId = invokeId;
        if (control)
            entry->registration = CGITRegistration(control, __uuidof(IDtmActiveXControl));
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
    {
        CAutoLock lock(m_lock);
        // Notifications go to registered controls only: a DTM that never shows one (most of a
        // project's) keeps no delivery thread.
        if (!m_shuttingDown)
            m_queue.Start(*this, &CUIManager::DeliverNotification);
        // Comes after the start of the queue, so a thread that cannot start leaves no entry
        // behind. The count rises last, once the entry is really in the list.
        m_controls.push_back(std::move(entry));
        ++m_openControls;
    }
    if (m_notification)
        m_notification->SignalFunctionChanged();
}

void CUIManager::UnregisterControl(const std::wstring& invokeId)
{
    std::unique_ptr<RegisteredControl> entry;
    {
        CAutoLock lock(m_lock);
        const auto found = std::find_if(m_controls.begin(), m_controls.end(), [&](const auto& control) {
            return CStringUtilities::Equals(control->invokeId, invokeId, true);
        });
        if (found == m_controls.end())
            return;
        // Moved out of the list but kept alive: RemoveNotifications takes a cookie missing from
        // the list as its sign to drop, and DropRevoked finds the reference only after
        // DestroyControl has revoked the registration. Changing this order would leave stale
        // notifications or a stale reference.
        entry = std::move(*found);
        m_controls.erase(found);
    }
    RemoveNotifications(false);
    DestroyControl(std::move(entry));
    Enqueue(Notification::EKind::DropRevoked);
    if (m_notification && !m_shuttingDown)
        m_notification->SignalFunctionChanged();
}

void CUIManager::DestroyControl(std::unique_ptr<RegisteredControl> control)
{
    // Copied because the frame is told the invoke id after the entry has been destroyed.
    const std::wstring invokeId = control->invokeId;
    try
    {
        control.reset(); // revokes its registration
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
    {
        CAutoLock lock(m_lock);
        // Lowered only after the release, and also when the release failed. HasOpenControls thus
        // stays true while a control already out of the list is still being released, and a failed
        // one does not hold up CloseAll.
        --m_openControls;
    }
    if (m_notification)
        m_notification->SingalApplicationClosed(invokeId);
    LogTrace(L"ActiveX is released", FormatSourceLocation());
}

void CUIManager::RemoveNotifications(bool everyControl)
{
    if (!m_queue.IsStarted())
        return;
    // Taken before the lock, since the wait for a running delivery pumps messages and a call let
    // in may need that lock.
    m_queue.Pause(true);
    {
        CAutoLock lock(m_lock);
        std::set<DWORD> registered;
        for (const auto& control : m_controls)
            registered.insert(control->registration.GetCookie());
        // With cookies 5 and 7 queued and only 7 still listed, the items for 5 go and those for 7
        // stay, unless every control is meant. Requests to drop references are kept in both cases.
        m_queue.RemoveIf([&](const Notification& notification) {
            return notification.kind == Notification::EKind::Deliver &&
                   (everyControl || !registered.contains(notification.cookie));
        });
    }
    m_queue.Resume();
}

const CUIManager::RegisteredControl* CUIManager::FindControl(const std::wstring& key, std::int32_t functionId) const
{
    // For key "A.B" and function 12 this gives "A.B.12=FunctionId". An entry under that key
    // matches function 12 only, while an entry under plain "A.B" matches whatever the function id.
    // The first match in registration order wins, and the caller must hold the lock for as long as
    // it uses the returned pointer.
    const std::wstring functionKey = key + L"." + CConversions::to_string(functionId) + std::wstring(FunctionKeySuffix);
    for (const auto& control : m_controls)
    {
        const bool isFunctionKey = CStringUtilities::EndsWith(control->key, FunctionKeySuffix);
        if (control->key == (isFunctionKey ? functionKey : key))
            return control.get();
    }
    return nullptr;
}

bool CUIManager::IsControlRegistered(const std::wstring& key, std::int32_t functionId)
{
    CAutoLock lock(m_lock);
    return FindControl(key, functionId) != nullptr;
}

bool CUIManager::TakeFirstQuestion(const std::wstring& key)
{
    CAutoLock lock(m_lock);
    // Two controls under one key answer true, true, then false. A control registered again is a
    // new entry, so it answers true once more.
    const auto found =
        std::ranges::find_if(m_controls, [&](const auto& control) { return control->key == key && !control->asked; });
    if (found == m_controls.end())
        return false;
    (*found)->asked = true;
    return true;
}

bool CUIManager::HasOpenControls()
{
    CAutoLock lock(m_lock);
    return m_openControls != 0;
}

void CUIManager::NotifyControl(const std::wstring& key, int code, const std::wstring& text)
{
    // Held across the test and the queuing, so Shutdown cannot set its flag in between and have a
    // notification slip in behind its clean-up.
    CAutoLock lock(m_lock);
    if (m_shuttingDown)
        return;
    // With -1 an entry under a function key could match only if it ended in ".-1=FunctionId", so
    // in effect only plain keys are found.
    if (const RegisteredControl* control = FindControl(key, -1))
        Enqueue(Notification::EKind::Deliver, control->registration.GetCookie(), code,
                std::make_shared<const std::wstring>(text));
}

void CUIManager::NotifyAll(int code, const std::wstring& text)
{
    CAutoLock lock(m_lock);
    if (m_shuttingDown || m_controls.empty())
        return;
    // One text is shared by the items of all controls instead of being copied for each.
    const auto shared = std::make_shared<const std::wstring>(text);
    for (const auto& control : m_controls)
        Enqueue(Notification::EKind::Deliver, control->registration.GetCookie(), code, shared);
}

void CUIManager::Enqueue(Notification::EKind kind, DWORD cookie, int code, std::shared_ptr<const std::wstring> text)
{
    // A queue that does not run refuses the item, which is then dropped.
    m_queue.PushBack(std::make_unique<Notification>(Notification{kind, cookie, code, std::move(text)}));
}

bool CUIManager::OpenControlRequest(const IFunction& function)
{
    try
    {
        if (!m_container)
            return false;
        XmlDocumentPtr document = GetXMLLoader().LoadFromString(FunctionCallTemplate, false, g_NullNamespaceManager);
        // Replaces the template's 0: function 12 yields func:functionId='12'.
        CXMLUtilities::SetNodeValue(document.Get(), L"//@func:functionId",
                                    CConversions::to_string(function.GetFunctionId()));
        return m_container->OpenActiveXRequest(XmlDom::Xml(*document.Get()));
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
        return false;
    }
}

bool CUIManager::RequestCloseControl(const std::wstring& invokeId)
{
    if (!m_container)
        return false;
    // Counted before the thread starts, so an Await that follows at once already sees the request.
    m_closeRequests->Begin();
    // Ends the request however the call into the frame leaves; the container stays valid until
    // then, since the manager awaits every request before it goes.
    auto end = [requests = m_closeRequests] { requests->End(); };
    // Shared by all copies of the callable, so End runs once, when the last copy goes, and also
    // when the thread does not start.
    auto ending = std::make_shared<CScopeExit<decltype(end)>>(std::move(end));
    return CInvokeDecoupler::Invoke(
        [container = m_container, invokeId, ending] { container->CloseActiveXRequest(invokeId, false); });
}

void CUIManager::CloseAll()
{
    if (!HasOpenControls())
    {
        LogTrace(L"No ActiveX control is left open!", FormatSourceLocation());
        return;
    }
    // The ids are copied because controls may unregister during the calls below, which changes the
    // list, and the lock must be free then.
    std::vector<std::wstring> invokeIds;
    {
        CAutoLock lock(m_lock);
        for (const auto& control : m_controls)
            invokeIds.push_back(control->invokeId);
    }
    if (m_container)
        for (const std::wstring& invokeId : invokeIds)
            m_container->CloseActiveXRequest(invokeId, false);
    // The controls unregister while the frame closes them; pumping lets those calls in.
    const auto end = std::chrono::steady_clock::now() + CloseWait;
    while (HasOpenControls() && std::chrono::steady_clock::now() <= end)
    {
        PumpMessages();
        // Sleeps at most 10 ms and wakes early for a message, so the loop does not spin and checks
        // the deadline often.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void CUIManager::Shutdown()
{
    {
        CAutoLock lock(m_lock);
        if (m_shuttingDown)
            return;
        m_shuttingDown = true;
    }
    // The flag is set by now, so nothing new refills the queue. The queue must keep running
    // through CloseAll, because controls that unregister there still queue their DropRevoked;
    // DropAll then clears whatever is left before the thread ends.
    RemoveNotifications(true);
    CloseAll();
    Enqueue(Notification::EKind::DropAll);
    // The delivery under way, if any, is a call into this thread's apartment: wait pumping.
    m_queue.Stop(true);
    m_closeRequests->Await();
}

void CUIManager::DeliverNotification(Notification& notification)
{
    try
    {
        Deliver(notification);
    }
    catch (...)
    {
        // Caught for each item, so one failing control does not keep later notifications from
        // being delivered.
        LogCurrent({}, FormatSourceLocation());
    }
}

void CUIManager::Deliver(const Notification& notification)
{
    switch (notification.kind)
    {
    case Notification::EKind::DropAll: m_references.clear(); return;
    case Notification::EKind::DropRevoked:
        std::erase_if(m_references, [](auto& entry) { return !GetGIT().IsRegistered(entry.first); });
        return;
    case Notification::EKind::Deliver: break;
    }
    if (notification.cookie == 0)
        return;
    const CFrameCalls::CScope call(m_frameCalls);
    // The first notification for a cookie creates the reference; later ones reuse it along with
    // the interface already queried.
    ControlReference& reference = m_references.try_emplace(notification.cookie, notification.cookie).first->second;
    IDtmActiveXControl* control = reference.control.Get();
    if (!control)
    {
        m_references.erase(notification.cookie); // revoked: the control has gone
        return;
    }
    if (!reference.queried)
    {
        const HRESULT hr = control->QueryInterface(IID_PPV_ARGS(&reference.update));
        // E_NOINTERFACE is a lasting answer: it is remembered, and later notifications to this
        // control end quietly. Any other failure throws before the flag is set, so the next
        // notification queries again.
        if (FAILED(hr) && hr != E_NOINTERFACE)
            _com_issue_error(hr);
        reference.queried = true;
    }
    if (!reference.update)
        return;
    _variant_t text(notification.text ? notification.text->c_str() : L"");
    reference.update->UpdateUI(notification.code, text);
}
