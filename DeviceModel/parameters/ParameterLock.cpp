#include "DeviceModel/parameters/ParameterLock.h"

#include "foundation/errors/BaseException.h"

CParameterLock::CParameterLock()
{
    InitializeCriticalSection(&m_section);
}

CParameterLock::~CParameterLock()
{
    DeleteCriticalSection(&m_section);
}

void CParameterLock::lock()
{
    EnterCriticalSection(&m_section);
    if (m_depth++ == 0)
        m_owner = GetCurrentThreadId();
}

void CParameterLock::unlock()
{
    if (--m_depth > 0)
    {
        LeaveCriticalSection(&m_section);
        return;
    }
    m_owner = 0;
    std::vector<std::function<void()>> deferred;
    deferred.swap(m_deferred);
    LeaveCriticalSection(&m_section);
    for (auto& work : deferred)
    {
        try
        {
            work();
        }
        catch (...)
        {
            LogCurrent(L"", FormatSourceLocation());
        }
    }
}

bool CParameterLock::IsHeldByCurrentThread() const
{
    // Only the holder writes m_owner, so this thread sees its own id or another value.
    return m_owner == GetCurrentThreadId();
}

void CParameterLock::RunAfterUnlock(std::function<void()> work)
{
    if (IsHeldByCurrentThread())
        m_deferred.push_back(std::move(work));
    else
        work();
}
