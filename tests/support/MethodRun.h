#pragma once
// A device method running on a thread of its own, in the multithreaded apartment, while the test
// thread plays the online user interface. A test that leaves early, on a failed assertion, would
// otherwise wait in the future's destructor for a method that waits for an answer, until the
// test runner's time-out: the run cancels such a method, and a method that does not end on the
// cancellation ends the process.
#include "DeviceModel/methods/Operations.h"
#include "tests/support/Watchdog.h"

#include <objbase.h>

#include <chrono>
#include <functional>
#include <future>
#include <utility>

class MethodRun : public std::future<bool>
{
public:
    // `execute` starts the method and returns what the operations answered.
    MethodRun(IMethodOperations& operations, std::function<bool(IMethodOperations&)> execute)
        : std::future<bool>(std::async(std::launch::async,
                                       [&operations, execute = std::move(execute)] {
                                           CoInitializeEx(nullptr, COINIT_MULTITHREADED);
                                           const bool result = execute(operations);
                                           CoUninitialize();
                                           return result;
                                       })),
          m_operations(&operations)
    {}
    MethodRun(MethodRun&&) = default;
    // A run replaced by another is ended first, as if it went out of scope.
    MethodRun& operator=(MethodRun&& other)
    {
        EndUnfinished();
        std::future<bool>::operator=(std::move(other));
        m_operations = other.m_operations;
        return *this;
    }
    ~MethodRun() { EndUnfinished(); }

private:
    void EndUnfinished()
    {
        if (!valid() || wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            return;
        m_operations->CancelMethod();
        const TestSupport::CWatchdog watchdog("the cancelled method", 30000);
        wait();
    }

    IMethodOperations* m_operations;
};
