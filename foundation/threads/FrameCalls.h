#pragma once
// The calls that the DTM's own threads (the worker, the shutdown thread, the progress ticker)
// have in flight into the frame's apartment. While one is, the frame's thread may be inside its
// handler of it, and whatever the frame does there (a release, a PrepareToRelease) runs below that
// handler on the frame's own stack: it must not wait for the thread that made the call. The DTM's
// end asks NoneInFlight before it waits; when a call is in flight it leaves the wait to its
// message window, which the end of the last such call wakes.
//
// Threads: a CScope on any thread; NoneInFlight on the frame's thread, which is the thread that
// made this object. Calls that the frame's thread makes itself are not counted: their handlers
// hold up no thread of the DTM.
#include "foundation/threads/AutoLock.h"

#include <windows.h>

#include <functional>
#include <utility>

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
        explicit CScope(CFrameCalls& calls) : m_calls(calls.m_frameThread == GetCurrentThreadId() ? nullptr : &calls)
        {
            if (m_calls != nullptr)
                m_calls->Enter();
        }
        ~CScope()
        {
            if (m_calls != nullptr)
                m_calls->Leave();
        }
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;

    private:
        CFrameCalls* m_calls;
    };

    // What wakes a waiting end: it runs on the thread whose call ended last and must only post.
    void SetWake(std::function<void()> wake)
    {
        CAutoLock lock(m_lock);
        m_wake = std::move(wake);
    }

    // True when no call is in flight now. False otherwise, and the end of the last call in flight
    // then runs the wake once.
    bool NoneInFlight()
    {
        CAutoLock lock(m_lock);
        m_wakeWanted = m_inFlight > 0;
        return !m_wakeWanted;
    }

private:
    void Enter()
    {
        CAutoLock lock(m_lock);
        ++m_inFlight;
    }
    void Leave()
    {
        std::function<void()> wake;
        {
            CAutoLock lock(m_lock);
            if (--m_inFlight == 0 && std::exchange(m_wakeWanted, false))
                wake = m_wake;
        }
        if (wake)
            wake();
    }

    const DWORD m_frameThread = GetCurrentThreadId();
    CCriticalSection m_lock;
    unsigned m_inFlight = 0;   // under m_lock
    bool m_wakeWanted = false; // under m_lock
    std::function<void()> m_wake;
};
