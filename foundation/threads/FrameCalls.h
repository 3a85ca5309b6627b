#pragma once
// The calls that the DTM's own threads (the worker, the shutdown thread, the progress ticker)
// have in flight into the frame's apartment. While one is, the frame's thread may be inside its
// handler of it, and whatever the frame does there (a release, a PrepareToRelease) runs below that
// handler on the frame's own stack: it must not wait for the thread that made the call. The DTM's
// end asks InsideHandlerOfOne before it waits; when it is inside, it leaves the wait to its
// message window, which the end of a call in flight wakes.
//
// COM carries the caller's logical thread with every call, and the thread that handles it takes
// that logical thread on for as long as the handler runs, whatever the handler dispatches or calls
// meanwhile; it takes its own back when the handler returns. So the frame's thread is below its
// handler of one of these calls exactly when its logical thread is that of the call's caller. A
// call that has not reached the frame's thread yet, or that waits to be served there, is not one it
// is inside: a wait that serves calls ends it.
//
// Threads: a CScope on any thread; InsideHandlerOfOne on the frame's thread, which is the thread
// that made this object. Calls that the frame's thread makes itself are not counted: their
// handlers hold up no thread of the DTM.
#include "foundation/threads/AutoLock.h"

#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

class CFrameCalls
{
public:
    CFrameCalls() = default;
    CFrameCalls(const CFrameCalls&) = delete;
    CFrameCalls& operator=(const CFrameCalls&) = delete;

    // Around one call into the frame: from before the frame's interface is fetched until it is let
    // go again.
    class CScope
    {
    public:
        explicit CScope(CFrameCalls& calls) : CScope(&calls) {}
        // None counts nothing.
        explicit CScope(CFrameCalls* calls)
            : m_calls(calls == nullptr || calls->m_frameThread == GetCurrentThreadId() ? nullptr : calls),
              m_caller(m_calls != nullptr ? LogicalThread() : GUID{})
        {
            if (m_calls != nullptr)
                m_calls->Enter(m_caller);
        }
        ~CScope()
        {
            if (m_calls != nullptr)
                m_calls->Leave(m_caller);
        }
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;

    private:
        CFrameCalls* m_calls;
        GUID m_caller;
    };

    // What wakes a waiting end: it runs on the thread whose call ended and must only post.
    void SetWake(std::function<void()> wake)
    {
        CAutoLock lock(m_lock);
        m_wake = std::move(wake);
    }

    // True when the calling thread is inside its handler of one of the calls in flight now; the
    // end of the next call in flight then runs the wake once.
    bool InsideHandlerOfOne()
    {
        const GUID here = LogicalThread();
        CAutoLock lock(m_lock);
        m_wakeWanted = std::find(m_callers.begin(), m_callers.end(), here) != m_callers.end();
        return m_wakeWanted;
    }

private:
    static GUID LogicalThread()
    {
        GUID id{};
        // Fails only without memory; the null id then matches no caller.
        static_cast<void>(CoGetCurrentLogicalThreadId(&id));
        return id;
    }
    void Enter(const GUID& caller)
    {
        CAutoLock lock(m_lock);
        m_callers.push_back(caller);
    }
    void Leave(const GUID& caller)
    {
        std::function<void()> wake;
        {
            CAutoLock lock(m_lock);
            m_callers.erase(std::find(m_callers.begin(), m_callers.end(), caller));
            if (std::exchange(m_wakeWanted, false))
                wake = m_wake;
        }
        if (wake)
            wake();
    }

    const DWORD m_frameThread = GetCurrentThreadId();
    CCriticalSection m_lock;
    std::vector<GUID> m_callers; // the caller's logical thread of each call in flight; under m_lock
    bool m_wakeWanted = false;   // under m_lock
    std::function<void()> m_wake;
};
