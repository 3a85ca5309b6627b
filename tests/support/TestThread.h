#pragma once
// A thread for tests that runs a callable. Windows thread entries are __stdcall, to which a
// lambda does not convert on x86, so every test thread starts here. The destructor waits for the
// thread; a test bounds its own waits with Join.
#include <windows.h>

#include <functional>
#include <utility>

class CTestThread
{
public:
    explicit CTestThread(std::function<void()> body) : m_body(std::move(body))
    {
        m_handle = CreateThread(nullptr, 0, &CTestThread::Run, this, 0, nullptr);
    }
    CTestThread(const CTestThread&) = delete;
    CTestThread& operator=(const CTestThread&) = delete;
    ~CTestThread()
    {
        if (m_handle)
        {
            WaitForSingleObject(m_handle, INFINITE);
            CloseHandle(m_handle);
        }
    }

    HANDLE Handle() const { return m_handle; }
    bool Join(DWORD milliseconds) const { return WaitForSingleObject(m_handle, milliseconds) == WAIT_OBJECT_0; }

private:
    static DWORD WINAPI Run(void* self)
    {
        static_cast<CTestThread*>(self)->m_body();
        return 0;
    }

    std::function<void()> m_body;
    HANDLE m_handle = nullptr;
};
