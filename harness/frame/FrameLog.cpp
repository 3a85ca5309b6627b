/*
 * Collects calls from whichever thread makes them and lets a test wait on them while its own
 * messages keep running. One mutex guards the list, and readers get copies. Record appends and
 * then signals; WaitUntil alternates between pumping, testing its condition and waiting for that
 * signal.
 */
#include "harness/frame/FrameLog.h"

#include "foundation/threads/MessagePump.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

CFrameLog::CFrameLog() : m_recorded(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    if (m_recorded == nullptr)
    {
        throw std::runtime_error("the frame log cannot create its event");
    }
}

CFrameLog::~CFrameLog()
{
    CloseHandle(m_recorded);
}

void CFrameLog::Record(std::wstring method, std::vector<std::wstring> arguments)
{
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back({std::move(method), std::move(arguments), GetCurrentThreadId()});
    }
    // The call is already in the list when the event is set, so a waiter that wakes finds it. The
    // lock is released first, so that the waiter does not run into it.
    SetEvent(m_recorded);
}

void CFrameLog::Clear()
{
    std::lock_guard lock(m_lock);
    m_calls.clear();
}

std::vector<FrameCall> CFrameLog::Calls() const
{
    std::lock_guard lock(m_lock);
    return m_calls;
}

std::vector<FrameCall> CFrameLog::CallsOf(std::wstring_view method) const
{
    std::lock_guard lock(m_lock);
    std::vector<FrameCall> found;
    std::ranges::copy_if(m_calls, std::back_inserter(found),
                         [&](const FrameCall& call) { return call.method == method; });
    return found;
}

std::size_t CFrameLog::Count(std::wstring_view method) const
{
    std::lock_guard lock(m_lock);
    return static_cast<std::size_t>(
        std::ranges::count_if(m_calls, [&](const FrameCall& call) { return call.method == method; }));
}

std::vector<std::wstring> CFrameLog::Methods() const
{
    std::lock_guard lock(m_lock);
    std::vector<std::wstring> methods;
    std::ranges::transform(m_calls, std::back_inserter(methods), &FrameCall::method);
    return methods;
}

bool CFrameLog::WaitFor(std::wstring_view method, DWORD deadline, std::size_t count) const
{
    return WaitUntil([&] { return Count(method) >= count; }, deadline);
}

bool CFrameLog::WaitUntil(const std::function<bool()>& condition, DWORD deadline) const
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        // Messages run before the test, because a call marshalled to this thread is recorded only
        // once it is dispatched. Even a deadline of 0 pumps and tests once.
        PumpMessages();
        if (condition())
        {
            return true;
        }
        // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 it
        // gives 32 ms.
        const DWORD spent = GetTickCount() - start;
        if (spent >= deadline)
        {
            return false;
        }
        WaitWithMessagePump(1, &m_recorded, false, deadline - spent);
    }
}

std::wstring ArgumentText(BSTR text)
{
    // The length comes from the BSTR, so embedded null characters are kept.
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

std::wstring ArgumentText(VARIANT_BOOL value)
{
    switch (value)
    {
    case VARIANT_TRUE: return L"true";
    case VARIANT_FALSE: return L"false";
    default: return std::to_wstring(value);
    }
}
