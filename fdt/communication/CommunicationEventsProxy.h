#pragma once
// The COM sink that the DTM hands its parent with every connect request, and the thread whose
// single-threaded apartment it lives in. The parent's calls are marshalled into that thread's
// message loop, so every answer is processed there, one after the other.
//
// Provider, thread and proxy share one CEventsLink, so that whichever of them goes last can: the
// provider may be freed while the parent still holds the sink, and the parent may release the sink
// after the thread has ended.
#include "fdt/communication/CommunicationEvents.h"

#include "foundation/errors/ScopeExit.h"
#include "foundation/threads/Handle.h"

#include <Fdt.h>

#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CEventsLink
{
public:
    // Set by the events thread before it is ready.
    void SetOwners(_IFdtCommunicationEvents* owner, _IFdtCommunicationEvents2* owner2);
    // Clears both owners so that no later event reaches them, then waits (dispatching window
    // messages, since a running event may call into this thread) until no event runs any more.
    // After the return the owners may be freed. Connects given up stay to be ended.
    void Detach();

    // Runs `call` with the owners when they are set. The owners stay valid until it returns. A
    // call that throws has ended all the same: Detach must not wait for it.
    template <class Call>
    void Forward(Call&& call)
    {
        _IFdtCommunicationEvents* owner = nullptr;
        _IFdtCommunicationEvents2* owner2 = nullptr;
        if (!Enter(owner, owner2))
            return;
        const CScopeExit running([this] { Leave(); });
        call(owner, owner2);
    }

    // Set by the proxy's destructor.
    void SetGone();
    HANDLE GoneEvent() const { return m_gone.get(); }

    // The thread's report once it is ready: the cookie of the sink in the global interface table,
    // 0 when it could not be registered.
    void SetReady(DWORD cookie);
    HANDLE ReadyEvent() const { return m_ready.get(); }
    DWORD GetCookie() const { return m_cookie; }

    // A connect whose waiter gave up before its answer came (the DTM's end, a time-out): the
    // parent may still open that connection, and nobody else would end it. The link takes over
    // the parent's registration in the global interface table (`parentCookie`) and revokes it
    // once the answer has come, or at the first connect answer after `limit` ms, at the latest
    // when the events thread ends. False, and nothing taken, for an invoke id given up before.
    // Any thread; it calls nobody.
    bool AbandonConnect(const std::wstring& invokeId, DWORD parentCookie, DWORD limit);
    // On the events thread, once the owner has seen a connect answer: when its connect was given
    // up and the answer opened a connection, that connection is aborted at once with the
    // reference the answer carries, through the parent's interface fetched for this thread.
    void EndIfAbandoned(const std::wstring& invokeId, const std::wstring& response);
    // Lets go of every parent kept for a late answer; the events thread's end.
    void ForgetAbandoned();

private:
    struct CAbandonedConnect
    {
        DWORD parentCookie;
        DWORD givenUpAt;
        DWORD limit;
    };

    bool Enter(_IFdtCommunicationEvents*& owner, _IFdtCommunicationEvents2*& owner2);
    void Leave();
    // Under the lock: takes out the entries whose time has passed, for their cookies to be
    // revoked outside it.
    void TakeExpired(std::vector<DWORD>& cookies);

    std::mutex m_lock;
    _IFdtCommunicationEvents* m_owner = nullptr;
    _IFdtCommunicationEvents2* m_owner2 = nullptr;
    unsigned m_running = 0;
    Threading::CUniqueHandle m_idle = Threading::CreateManualResetEvent();
    Threading::CUniqueHandle m_gone = Threading::CreateManualResetEvent();
    Threading::CUniqueHandle m_ready = Threading::CreateManualResetEvent();
    std::atomic<DWORD> m_cookie{0};
    // Keyed by the invoke id in lower case, as the provider's pending requests are.
    std::map<std::wstring, CAbandonedConnect> m_abandoned;
};

// E_POINTER for a null out argument, E_OUTOFMEMORY when it cannot be made; else S_OK and a proxy
// with one reference, owned by the caller.
HRESULT CreateEventsProxy(std::shared_ptr<CEventsLink> link, IFdtCommunicationEvents** proxy);

struct CEventsThreadStart
{
    std::shared_ptr<CEventsLink> link;
    _IFdtCommunicationEvents* owner = nullptr;
    _IFdtCommunicationEvents2* owner2 = nullptr;
};

// The thread routine; takes ownership of a new-allocated CEventsThreadStart. The thread keeps its
// own copy of the cookie and a reference on its module, so it can end after the provider is gone.
unsigned __stdcall EventsThreadProc(void* start);
