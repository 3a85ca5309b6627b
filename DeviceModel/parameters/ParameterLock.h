#pragma once
// The parameter set's one lock. It guards every data-set buffer, the registries, the enumeration
// lists and the parameters' attributes: whoever stores a reply, invalidates, runs updaters or
// describes a parameter holds it. It is re-entrant for the owning thread.
//
// It is never held across a HART exchange, a wait for a method page or a call into the frame.
// Observers must not run under it either (they call into the DTM core), so work handed to
// RunAfterUnlock waits until the outermost holder on this thread has released the lock.
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class CParameterLock
{
public:
    CParameterLock();
    ~CParameterLock();
    CParameterLock(const CParameterLock&) = delete;
    CParameterLock& operator=(const CParameterLock&) = delete;

    void lock();
    void unlock();
    bool IsHeldByCurrentThread() const;

    // Runs `work` once this thread's outermost unlock has released the lock; at once when this
    // thread does not hold it. A failure of deferred work is logged: the unlocking caller cannot
    // receive it.
    void RunAfterUnlock(std::function<void()> work);

private:
    CRITICAL_SECTION m_section;
    std::atomic<DWORD> m_owner{0}; // written only by the holder
    int m_depth = 0;
    std::vector<std::function<void()>> m_deferred;
};

// A scoped hold that tolerates a data set without a parameter set (no lock to take).
class CParameterLockHold
{
public:
    explicit CParameterLockHold(CParameterLock* lock) : m_lock(lock)
    {
        if (m_lock)
            m_lock->lock();
    }
    ~CParameterLockHold()
    {
        if (m_lock)
            m_lock->unlock();
    }
    CParameterLockHold(const CParameterLockHold&) = delete;
    CParameterLockHold& operator=(const CParameterLockHold&) = delete;

private:
    CParameterLock* m_lock;
};

// Runs `work` after `lock` is released, or at once when there is no lock.
inline void RunAfterUnlock(CParameterLock* lock, std::function<void()> work)
{
    if (lock)
        lock->RunAfterUnlock(std::move(work));
    else
        work();
}
