#pragma once
// Shared by the DTM base tests: a log file to count records in, apartments, and waits that fail
// by a deadline instead of hanging.
#include "foundation/log/Logger.h"
#include "foundation/threads/MessagePump.h"

#include "support/TestLog.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace BaseTest
{
constexpr DWORD Deadline = 5000;

// Levels 1 to 5 go to one file; tests count what a step added to it.
inline const std::wstring& TestLogFile()
{
    static const std::wstring path = TestLog::Configure(L"quolan_fdt_base_test.log", L"5");
    return path;
}

inline int CountInLog(const std::string& text)
{
    return TestLog::Count(TestLogFile(), text);
}

class Apartment
{
public:
    explicit Apartment(DWORD model = COINIT_APARTMENTTHREADED)
    {
        EXPECT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, model));
    }
    ~Apartment() { CoUninitialize(); }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
};

// Dispatches this thread's messages until the condition holds; false when the deadline passed.
inline bool PumpUntil(const std::function<bool()>& condition, DWORD milliseconds = Deadline)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        PumpMessages();
    }
    return true;
}
} // namespace BaseTest

namespace BaseTest
{
// Ends the process with a failure when its scope is not left within the deadline.
class Watchdog : public TestSupport::CWatchdog
{
public:
    explicit Watchdog(const char* what, DWORD milliseconds = Deadline) : CWatchdog(what, milliseconds) {}
};
} // namespace BaseTest
