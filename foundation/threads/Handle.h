#pragma once
// Owners of kernel handles and of a thread's COM apartment.
#include <windows.h>

#include <objbase.h>

#include <memory>

namespace Threading
{
struct HandleCloser
{
    void operator()(HANDLE handle) const
    {
        if (handle && handle != INVALID_HANDLE_VALUE)
        {
            CloseHandle(handle);
        }
    }
};

// A kernel handle (event, thread) closed when its owner goes.
using CUniqueHandle = std::unique_ptr<void, HandleCloser>;

inline CUniqueHandle CreateManualResetEvent()
{
    return CUniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr));
}
inline CUniqueHandle CreateAutoResetEvent()
{
    return CUniqueHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr));
}

// A single-threaded apartment for the lifetime of the scope, when asked for one. Ends the
// apartment only when this scope began it, so a thread never uninitializes COM it did not own.
class CApartmentScope
{
public:
    explicit CApartmentScope(bool enter) : m_entered(enter && SUCCEEDED(CoInitialize(nullptr))) {}
    ~CApartmentScope()
    {
        if (m_entered)
        {
            CoUninitialize();
        }
    }
    CApartmentScope(const CApartmentScope&) = delete;
    CApartmentScope& operator=(const CApartmentScope&) = delete;

private:
    bool m_entered;
};

// The C run-time thread start (_beginthreadex with default security and stack, running at
// once). Returns no handle when the thread could not be started.
CUniqueHandle BeginThread(unsigned(__stdcall* routine)(void*), void* argument, unsigned* threadId = nullptr);
} // namespace Threading
