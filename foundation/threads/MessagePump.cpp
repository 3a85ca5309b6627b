#include "foundation/threads/MessagePump.h"

#include <objbase.h>

#include <optional>

namespace
{
constexpr bool IsUserInput(UINT message)
{
    return (message >= 0x100 && message <= 0x108) || (message >= 0x200 && message <= 0x20D);
}

// Drains the queue; a WM_QUIT is taken out, not dispatched, and its exit code returned so that
// the caller can post it again once it stops pumping (posting it at once would wake every
// further wait immediately).
std::optional<WPARAM> DrainQueue()
{
    std::optional<WPARAM> quit;
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        if (message.message == WM_QUIT)
        {
            quit = message.wParam;
        }
        else if (!IsUserInput(message.message))
        {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return quit;
}

void PostAgain(const std::optional<WPARAM>& quit)
{
    if (quit)
    {
        PostQuitMessage(static_cast<int>(*quit));
    }
}
} // namespace

void PumpMessages()
{
    PostAgain(DrainQueue());
}

DWORD WaitWithMessagePump(DWORD count, const HANDLE* handles, bool waitAll, DWORD timeout)
{
    const ULONGLONG start = GetTickCount64();
    DWORD remaining = timeout;
    std::optional<WPARAM> quit;
    DWORD result = WAIT_FAILED;
    for (;;)
    {
        // Without MWMO_INPUTAVAILABLE only input that arrived since the thread last looked at its
        // queue would end the wait: a message that stood behind the WM_QUIT of the thread's own
        // loop would stay undispatched, and a COM call posted that way would never return.
        result = MsgWaitForMultipleObjectsEx(count, handles, remaining, QS_ALLINPUT,
                                             MWMO_INPUTAVAILABLE | (waitAll ? MWMO_WAITALL : 0));
        if (result != WAIT_OBJECT_0 + count)
        {
            break;
        }
        if (auto taken = DrainQueue())
        {
            quit = taken;
        }
        if (timeout == INFINITE)
        {
            continue;
        }
        const ULONGLONG elapsed = GetTickCount64() - start;
        if (elapsed >= timeout)
        {
            result = WAIT_TIMEOUT;
            break;
        }
        remaining = timeout - static_cast<DWORD>(elapsed);
    }
    PostAgain(quit);
    return result;
}

DWORD WaitServingCalls(HANDLE handle)
{
    // The system's wait may look only for input that arrived since the thread last looked at its
    // queue (Wine's does): a call posted to the apartment before the message whose handler waits
    // here was taken, or left behind by a handler's filtered peek, would then never be served,
    // and its caller is the thread waited for. A thread message of our own makes each slice of
    // the wait look at the queue at once; it is taken out again before anything else can see it.
    constexpr DWORD slice = 100;
    for (;;)
    {
        PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
        DWORD index = 0;
        const HRESULT waited = CoWaitForMultipleHandles(0, slice, 1, &handle, &index);
        MSG kick{};
        while (PeekMessageW(&kick, reinterpret_cast<HWND>(-1), WM_NULL, WM_NULL, PM_REMOVE))
        {}
        if (waited == CO_E_NOTINITIALIZED)
        {
            return WaitForSingleObject(handle, INFINITE);
        }
        if (waited != RPC_S_CALLPENDING)
        {
            return SUCCEEDED(waited) ? WAIT_OBJECT_0 + index : WAIT_FAILED;
        }
    }
}
