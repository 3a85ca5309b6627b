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
#include <memory>
#include <mutex>

class CEventsLink
{
public:
    // Set by the events thread before it is ready.
    void SetOwners(_IFdtCommunicationEvents* owner, _IFdtCommunicationEvents2* owner2);
    // Clears both owners so that no later event reaches them, then waits (dispatching window
    // messages, since a running event may call into this thread) until no event runs any more.
    // After the return the owners may be freed.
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

private:
    bool Enter(_IFdtCommunicationEvents*& owner, _IFdtCommunicationEvents2*& owner2);
    void Leave();

    std::mutex m_lock;
    _IFdtCommunicationEvents* m_owner = nullptr;
    _IFdtCommunicationEvents2* m_owner2 = nullptr;
    unsigned m_running = 0;
    Threading::CUniqueHandle m_idle = Threading::CreateManualResetEvent();
    Threading::CUniqueHandle m_gone = Threading::CreateManualResetEvent();
    Threading::CUniqueHandle m_ready = Threading::CreateManualResetEvent();
    std::atomic<DWORD> m_cookie{0};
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
