#pragma once
// The message-pumping waits of the DTM server. A thread that owns windows (the frame's thread
// above all) must keep dispatching while it waits: cross-apartment COM calls into it arrive as
// window messages. User input is thrown away meanwhile, so that no new work can start from the
// keyboard or the mouse while the thread waits for the old one.
#include <windows.h>

#include <span>

// Dispatches every waiting window message of the calling thread except keyboard (0x100 to
// 0x108) and mouse (0x200 to 0x20D) messages, which are dropped. Returns when the queue is
// empty. A WM_QUIT met on the way is posted again before returning, so the thread's own loop
// still ends.
void PumpMessages();

// Waits like WaitForMultipleObjects (INFINITE: no time-out) while dispatching as PumpMessages
// does. The time-out counts from the call, however many messages arrive. Returns the wait's
// result: WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i, WAIT_TIMEOUT or WAIT_FAILED. A WM_QUIT
// dispatched during the wait is posted again when the wait ends.
// As with the system's wait, waitAll also waits for a message to arrive.
DWORD WaitWithMessagePump(DWORD count, const HANDLE* handles, bool waitAll, DWORD timeout);
inline DWORD WaitWithMessagePump(std::span<const HANDLE> handles, bool waitAll, DWORD timeout)
{
    return WaitWithMessagePump(static_cast<DWORD>(handles.size()), handles.data(), waitAll, timeout);
}

// Waits for one handle without limit while the calling thread serves only the calls that other
// apartments make into it, as it does during an outgoing COM call: posted window messages (the
// thread's own work, reports waiting for the frame's loop) stay queued. For a wait on the frame's
// thread for a thread that may be inside a call into the frame, where no frame handler may run.
// A thread without a single-threaded apartment simply waits.
DWORD WaitServingCalls(HANDLE handle);
