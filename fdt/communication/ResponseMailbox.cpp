#include "fdt/communication/ResponseMailbox.h"

#include "foundation/threads/MessagePump.h"

#include <algorithm>

CResponseMailbox::CResponseMailbox() = default;

void CResponseMailbox::SetEnabled(bool enabled)
{
    CAutoLock lock(m_lock);
    m_enabled = enabled;
    if (enabled)
        ResetEvent(m_abortEvent.get());
    else
        SetEvent(m_abortEvent.get());
}

bool CResponseMailbox::IsEnabled()
{
    CAutoLock lock(m_lock);
    return m_enabled;
}

void CResponseMailbox::SetMessagePumping(bool pumping)
{
    CAutoLock lock(m_lock);
    m_messagePumping = pumping;
}

void CResponseMailbox::SetReleasing(bool releasing)
{
    if (releasing)
        SetEvent(m_releaseEvent.get());
    else
        ResetEvent(m_releaseEvent.get());
}

void CResponseMailbox::SetReleaseWaitLimit(DWORD milliseconds)
{
    CAutoLock lock(m_lock);
    m_releaseWaitLimit = milliseconds;
}

DWORD CResponseMailbox::GetReleaseWaitLimit()
{
    CAutoLock lock(m_lock);
    return m_releaseWaitLimit;
}

EWaitResult CResponseMailbox::Wait(CPendingRequest& record, DWORD milliseconds)
{
    {
        CAutoLock lock(m_lock);
        if (TakeResponse(record))
            return EWaitResult::Response;
        if (!BeginWait(record))
            return EWaitResult::Busy;
    }
    const DWORD signalled = WaitForHandles(milliseconds);
    const bool delivered = EndWait(record);

    CAutoLock lock(m_lock);
    if (!m_enabled)
        return EWaitResult::Aborted;
    // A delivery that raced the end of the wait still counts: the record holds the answer.
    if (delivered)
        return EWaitResult::Response;
    switch (signalled)
    {
    case WAIT_OBJECT_0 + 1: return EWaitResult::Response;
    case WAIT_TIMEOUT: return EWaitResult::Timeout;
    default: return EWaitResult::Aborted;
    }
}

// The abort event first, the response event second, as the results above read them. While the
// DTM is not being released, the release event is watched as a third handle so that a wait
// without limit learns that it has one now.
DWORD CResponseMailbox::WaitForHandles(DWORD milliseconds)
{
    bool pumping = false;
    DWORD limit = 0;
    {
        CAutoLock lock(m_lock);
        pumping = m_messagePumping;
        limit = m_releaseWaitLimit;
    }
    const auto wait = [pumping](std::span<const HANDLE> handles, DWORD timeout) {
        return pumping ? WaitWithMessagePump(handles, false, timeout)
                       : WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, timeout);
    };
    const HANDLE handles[] = {m_abortEvent.get(), m_responseEvent.get(), m_releaseEvent.get()};
    const bool releasing = WaitForSingleObject(m_releaseEvent.get(), 0) == WAIT_OBJECT_0;
    if (releasing)
        return wait(std::span(handles, 2), std::min(milliseconds, limit));

    const DWORD start = GetTickCount();
    const DWORD first = wait(std::span(handles), milliseconds);
    if (first != WAIT_OBJECT_0 + 2)
        return first;
    if (milliseconds == INFINITE)
        return wait(std::span(handles, 2), limit);
    const DWORD spent = GetTickCount() - start;
    return wait(std::span(handles, 2), std::min(milliseconds > spent ? milliseconds - spent : 0, limit));
}

bool CResponseMailbox::Deliver(std::unique_ptr<CPendingRequest> record)
{
    if (!record)
        return false;
    CAutoLock lock(m_lock);
    if (!m_enabled)
        return false;
    if (m_waiter && record->Matches(*m_waiter))
    {
        *m_waiter = *record;
        m_waiter = nullptr;
        SetEvent(m_responseEvent.get());
    }
    else
    {
        m_queue.push_back(std::move(record));
    }
    return true;
}

bool CResponseMailbox::TakeResponse(CPendingRequest& record)
{
    CAutoLock lock(m_lock);
    const auto found = std::ranges::find_if(m_queue, [&](const auto& queued) { return queued->Matches(record); });
    if (found == m_queue.end())
        return false;
    record = **found;
    m_queue.erase(found);
    return true;
}

void CResponseMailbox::RemoveResponse(const std::wstring& invokeId)
{
    CAutoLock lock(m_lock);
    const auto found =
        std::ranges::find_if(m_queue, [&](const auto& queued) { return queued->GetInvokeId() == invokeId; });
    if (found != m_queue.end())
        m_queue.erase(found);
}

void CResponseMailbox::Clear()
{
    CAutoLock lock(m_lock);
    m_queue.clear();
}

bool CResponseMailbox::BeginWait(CPendingRequest& record)
{
    CAutoLock lock(m_lock);
    if (m_waiter && m_waiter != &record)
        return false;
    m_waiter = &record;
    ResetEvent(m_responseEvent.get());
    return true;
}

bool CResponseMailbox::EndWait(const CPendingRequest& record)
{
    CAutoLock lock(m_lock);
    const bool delivered = m_waiter != &record;
    m_waiter = nullptr;
    ResetEvent(m_responseEvent.get());
    return delivered;
}
