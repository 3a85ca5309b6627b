#pragma once
// Ends the process with a failure when its scope is not left within the deadline: for steps that
// would hang forever on a deadlock, where no wait of the test itself can fire any more.
#include <windows.h>

#include <cstdio>

namespace TestSupport
{
class CWatchdog
{
public:
    explicit CWatchdog(const char* what, DWORD milliseconds)
        : m_what(what), m_milliseconds(milliseconds), m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_thread(CreateThread(nullptr, 0, &CWatchdog::Watch, this, 0, nullptr))
    {}
    ~CWatchdog()
    {
        SetEvent(m_done);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        CloseHandle(m_done);
    }
    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;

private:
    static DWORD WINAPI Watch(void* parameter)
    {
        auto& self = *static_cast<CWatchdog*>(parameter);
        if (WaitForSingleObject(self.m_done, self.m_milliseconds) != WAIT_OBJECT_0)
        {
            std::fprintf(stderr, "hang: %s did not end within %lu ms\n", self.m_what, self.m_milliseconds);
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 5);
        }
        return 0;
    }
    const char* m_what;
    DWORD m_milliseconds;
    HANDLE m_done;
    HANDLE m_thread;
};
} // namespace TestSupport
