#pragma once
// Where the parent's answers meet the one thread that waits for them. Answers arrive on the
// communication-events thread (Deliver); the requesting thread waits (Wait). An answer that
// comes before its waiter is queued and taken at once.
//
// Thread-safe. The mailbox lock is the innermost lock of the communication provider and is never
// held while waiting.
#include "fdt/communication/PendingRequest.h"

#include "foundation/threads/AutoLock.h"
#include "foundation/threads/Handle.h"

#include <windows.h>

#include <list>
#include <memory>

enum class EWaitResult : int
{
    Timeout = 0,
    // The mailbox was disabled, or the wait itself failed.
    Aborted = 1,
    // Another thread is waiting already; nothing was waited for.
    Busy = 2,
    // The answer is in the caller's record.
    Response = 3,
};

class CResponseMailbox
{
public:
    // The longest wait once the release of the DTM has begun, however long the caller asked for.
    static constexpr DWORD defaultReleaseWaitLimit = 10000;

    CResponseMailbox();
    CResponseMailbox(const CResponseMailbox&) = delete;
    CResponseMailbox& operator=(const CResponseMailbox&) = delete;

    // Disabling releases a waiter with Aborted and makes every later Deliver drop its record.
    void SetEnabled(bool enabled);
    bool IsEnabled();
    // With pumping on, a waiting thread keeps dispatching window messages (input excepted).
    void SetMessagePumping(bool pumping);

    // From the start of the DTM's release on, no wait lasts longer than the limit, also one that
    // is already under way: a parent that keeps silent must not hold the release for ever. Ended
    // by SetReleasing(false), which a new Initialize of the provider calls.
    void SetReleasing(bool releasing);
    void SetReleaseWaitLimit(DWORD milliseconds);
    DWORD GetReleaseWaitLimit();

    // Waits for the record that `record` describes (see CPendingRequest::Matches) and copies it in.
    // INFINITE waits without limit (until release begins).
    EWaitResult Wait(CPendingRequest& record, DWORD milliseconds);
    // Ownership passes to the mailbox. False when there is no record or the mailbox is disabled
    // (the record is dropped then).
    bool Deliver(std::unique_ptr<CPendingRequest> record);
    bool TakeResponse(CPendingRequest& record);
    void RemoveResponse(const std::wstring& invokeId);
    void Clear();

private:
    bool BeginWait(CPendingRequest& record);
    // Whether a delivery completed the record meanwhile.
    bool EndWait(const CPendingRequest& record);
    DWORD WaitForHandles(DWORD milliseconds);

    CCriticalSection m_lock;
    Threading::CUniqueHandle m_abortEvent = Threading::CreateManualResetEvent();
    Threading::CUniqueHandle m_responseEvent = Threading::CreateManualResetEvent();
    Threading::CUniqueHandle m_releaseEvent = Threading::CreateManualResetEvent();
    std::list<std::unique_ptr<CPendingRequest>> m_queue;
    CPendingRequest* m_waiter = nullptr;
    bool m_enabled = true;
    bool m_messagePumping = false;
    DWORD m_releaseWaitLimit = defaultReleaseWaitLimit;
};
