#pragma once
// The thread tests' log: levels 1 and 2, in one file.
#include "support/TestLog.h"

namespace ThreadTest
{
inline const std::wstring& TestLogFile()
{
    static const std::wstring path = TestLog::Configure(L"quolan_threads_test.log", L"2");
    return path;
}

inline int CountInLog(const std::string& text)
{
    return TestLog::Count(TestLogFile(), text);
}
} // namespace ThreadTest
