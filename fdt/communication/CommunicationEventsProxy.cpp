/*
 * Receives the parent's COM events on a thread of its own and passes them to the owners registered
 * in a shared CEventsLink. The thread creates the sink, registers it in the global interface
 * table, reports the cookie and pumps messages until WM_QUIT. The link counts running events, so
 * Detach can wait until the owners are no longer in use. It also keeps connects whose waiter gave
 * up, and aborts the connection when a late answer shows that one was opened. Calls to the table
 * and to the parent are made outside the link's lock.
 */
#include "fdt/communication/CommunicationEventsProxy.h"

#include "fdt/communication/CommunicationDocuments.h"

#include "foundation/errors/BaseException.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/threads/GIT.h"
#include "foundation/threads/MessagePump.h"
#include "foundation/xml/XmlDom.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"
#include "platform/com/Owners.h"

#include <new>
#include <utility>

void CEventsLink::SetOwners(_IFdtCommunicationEvents* owner, _IFdtCommunicationEvents2* owner2)
{
    std::lock_guard lock(m_lock);
    m_owner = owner;
    m_owner2 = owner2;
}

void CEventsLink::Detach()
{
    {
        std::lock_guard lock(m_lock);
        m_owner = nullptr;
        m_owner2 = nullptr;
        // The early return also covers a link on which no event has run yet, where Leave has never
        // set m_idle.
        if (m_running == 0)
            return;
    }
    const HANDLE idle = m_idle.get();
    // Waited for without the lock, because Leave needs it to count the last event down.
    WaitWithMessagePump(1, &idle, false, INFINITE);
}

bool CEventsLink::Enter(_IFdtCommunicationEvents*& owner, _IFdtCommunicationEvents2*& owner2)
{
    std::lock_guard lock(m_lock);
    if (!m_owner && !m_owner2)
        return false;
    owner = m_owner;
    owner2 = m_owner2;
    // Only the first and the last of overlapping events touch m_idle: with two of them the count
    // goes 0, 1, 2, 1, 0, and the event is reset at the first step and set at the last.
    if (m_running++ == 0)
        ResetEvent(m_idle.get());
    return true;
}

void CEventsLink::Leave()
{
    std::lock_guard lock(m_lock);
    if (--m_running == 0)
        SetEvent(m_idle.get());
}

void CEventsLink::SetGone()
{
    SetEvent(m_gone.get());
}

void CEventsLink::SetReady(DWORD cookie)
{
    // Stored before the event is set, so a thread woken by m_ready reads the final cookie.
    m_cookie = cookie;
    SetEvent(m_ready.get());
}

bool CEventsLink::AbandonConnect(const std::wstring& invokeId, DWORD parentCookie, DWORD limit)
{
    std::lock_guard lock(m_lock);
    // try_emplace leaves an existing entry alone. On false the cookie still belongs to the caller,
    // who has to revoke it.
    return m_abandoned
        .try_emplace(CStringUtilities::ToLower(invokeId), CAbandonedConnect{parentCookie, GetTickCount(), limit})
        .second;
}

void CEventsLink::EndIfAbandoned(const std::wstring& invokeId, const std::wstring& response)
{
    std::vector<DWORD> revoked;
    DWORD parentCookie = 0;
    {
        std::lock_guard lock(m_lock);
        // The entry of this answer is taken out before the expired ones are collected, so an
        // answer that comes after its own limit still ends its connection.
        if (auto found = m_abandoned.extract(CStringUtilities::ToLower(invokeId)))
            parentCookie = found.mapped().parentCookie;
        TakeExpired(revoked);
    }
    for (const DWORD cookie : revoked)
        GetGIT().RevokeInterface(cookie);
    if (parentCookie == 0)
        return;
    // Revokes the registration on each way out, also when reading the answer or the abort call
    // throws.
    const CScopeExit revoke([parentCookie] { GetGIT().RevokeInterface(parentCookie); });
    const std::wstring reference = ReadCommunicationReference(response);
    if (reference.empty())
        return; // the parent opened nothing
    if (const auto parent = GetGIT().GetInterface<IFdtCommunication>(parentCookie))
        parent->Abort(com::Bstr(BuildPlainAbort(reference)).Get());
}

void CEventsLink::ForgetAbandoned()
{
    std::map<std::wstring, CAbandonedConnect> abandoned;
    {
        std::lock_guard lock(m_lock);
        // The swap empties the map under the lock, and the revoking then runs without it.
        abandoned.swap(m_abandoned);
    }
    for (const auto& [key, entry] : abandoned)
        GetGIT().RevokeInterface(entry.parentCookie);
}

void CEventsLink::TakeExpired(std::vector<DWORD>& cookies)
{
    const DWORD now = GetTickCount();
    std::erase_if(m_abandoned, [&](const auto& item) {
        const CAbandonedConnect& entry = item.second;
        // Unsigned subtraction stays right when the tick count wraps: given up at 0xFFFFFF00 and
        // now 0x00000100 gives 0x200, that is 512 ms, so an entry with a limit of 1000 ms stays.
        if (now - entry.givenUpAt < entry.limit)
            return false;
        cookies.push_back(entry.parentCookie);
        return true;
    });
}

namespace
{
using FdtLibrary = com::RegisteredTypeLib<&LIBID_Fdt100, 1, 20100>;

// Each event goes to the provider's operation of the same name; a connect answer then to the
// link, for a connect given up. Always S_OK, so that nothing of the DTM's troubles reaches the
// parent.
class CCommunicationEventsProxy final
    : public com::Object<CCommunicationEventsProxy, com::Dual<IFdtCommunicationEvents, FdtLibrary>,
                         com::Dual<IFdtCommunicationEvents2, FdtLibrary>>
{
public:
    explicit CCommunicationEventsProxy(std::shared_ptr<CEventsLink> link) : m_link(std::move(link)) {}
    // Runs at the last release of the sink, by the table or by the parent, and ends the wait in
    // RunEventsThread.
    ~CCommunicationEventsProxy() { m_link->SetGone(); }

    STDMETHODIMP OnAbort(BSTR reference) override
    {
        return Forward([&](auto* owner, auto*) {
            if (owner)
                owner->OnAbort(reference);
        });
    }
    STDMETHODIMP OnConnectResponse(BSTR invokeId, BSTR response) override
    {
        Forward([&](auto* owner, auto*) {
            if (owner)
                owner->OnConnectResponse(invokeId, response);
        });
        // Reached even when the owner threw, since Forward catches that. The link must see each
        // connect answer, or a connection given up would stay open.
        return EndIfAbandoned(invokeId, response);
    }
    STDMETHODIMP OnDisconnectResponse(BSTR invokeId, BSTR response) override
    {
        return Forward([&](auto* owner, auto*) {
            if (owner)
                owner->OnDisconnectResponse(invokeId, response);
        });
    }
    STDMETHODIMP OnTransactionResponse(BSTR invokeId, BSTR response) override
    {
        return Forward([&](auto* owner, auto*) {
            if (owner)
                owner->OnTransactionResponse(invokeId, response);
        });
    }
    STDMETHODIMP OnConnectResponse2(BSTR invokeId, BSTR parentInformation, BSTR response) override
    {
        Forward([&](auto*, auto* owner2) {
            if (owner2)
                owner2->OnConnectResponse2(invokeId, parentInformation, response);
        });
        return EndIfAbandoned(invokeId, response);
    }

private:
    template <class Call>
    HRESULT Forward(Call&& call)
    {
        // The provider's operations log their own failures; this only keeps anything else in.
        GuardedCall(L"", [&] { m_link->Forward(call); });
        return S_OK;
    }

    // After the owner: a connect that it no longer waits for is the link's, whether the owner is
    // still there or not.
    HRESULT EndIfAbandoned(BSTR invokeId, BSTR response)
    {
        GuardedCall(L"", [&] { m_link->EndIfAbandoned(XmlDom::ToText(invokeId), XmlDom::ToText(response)); });
        return S_OK;
    }

    std::shared_ptr<CEventsLink> m_link;
};

// How long the thread waits, after leaving its loop, for the parent's last release of the sink.
constexpr DWORD proxyReleaseWait = 10000;

void RunEventsThread(CEventsThreadStart& start)
{
    // The apartment is entered before the sink is registered, because the table ties the
    // registration to the registering apartment and calls are marshalled back to it.
    Threading::CApartmentScope apartment(true);
    DWORD cookie = 0;
    try
    {
        com::Ptr<IFdtCommunicationEvents> proxy;
        com::Check(CreateEventsProxy(start.link, &proxy));
        // The owners are set before the sink can be reached through the table, so that no early
        // event finds the link empty.
        start.link->SetOwners(start.owner, start.owner2);
        // From here on the table keeps the proxy alive.
        cookie = GetGIT().RegisterInterface(proxy.Get(), IID_IFdtCommunicationEvents);
    }
    catch (...)
    {
        LogCurrent(L"", FormatSourceLocation());
    }
    // Registration may have failed after the owners were set; this thread then serves no events
    // and takes them out again.
    if (cookie == 0)
        start.link->SetOwners(nullptr, nullptr);
    // Reported on failure too, with cookie 0, so the starter need not sit out its whole time
    // limit.
    start.link->SetReady(cookie);
    if (cookie == 0)
        return;

    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    GetGIT().RevokeInterface(cookie);
    // A parent that still holds the sink may still answer a connect given up: its answers are
    // served meanwhile.
    const HANDLE gone = start.link->GoneEvent();
    // The wait pumps messages because the parent's release arrives as a marshalled call to this
    // apartment. After 10000 ms the thread goes on even if the sink is still held.
    WaitWithMessagePump(1, &gone, false, proxyReleaseWait);
    start.link->ForgetAbandoned();
}
} // namespace

HRESULT CreateEventsProxy(std::shared_ptr<CEventsLink> link, IFdtCommunicationEvents** proxy)
{
    if (!proxy)
        return E_POINTER;
    *proxy = nullptr;
    auto* created = new (std::nothrow) CCommunicationEventsProxy(std::move(link));
    if (!created)
        return E_OUTOFMEMORY;
    *proxy = created; // constructed with its one reference
    return S_OK;
}

unsigned __stdcall EventsThreadProc(void* argument)
{
    HMODULE module = nullptr;
    // The module stays loaded until this thread has left its code, whoever unloads it meanwhile.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&EventsThreadProc), &module);
    {
        // The inner block destroys the start data and its share of the link before
        // FreeLibraryAndExitThread, which does not return and would skip the destructor.
        std::unique_ptr<CEventsThreadStart> start(static_cast<CEventsThreadStart*>(argument));
        GuardedCall(L"", [&] { RunEventsThread(*start); });
    }
    if (module)
        FreeLibraryAndExitThread(module, 0);
    return 0;
}
