#pragma once
// Waits for an event while the calling thread keeps serving its apartment's messages, as a
// frame's thread must while another thread calls into it.
#include <windows.h>

#include <chrono>

namespace testing_support
{
inline bool WaitPumping(HANDLE event, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
        {
            return false;
        }
        const DWORD woken =
            MsgWaitForMultipleObjectsEx(1, &event, static_cast<DWORD>(left.count()), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_OBJECT_0)
        {
            return true;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}
} // namespace testing_support
