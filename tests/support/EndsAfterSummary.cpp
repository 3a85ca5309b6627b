// A test program whose one case passes and whose end, after GoogleTest's summary, goes as its
// argument asks: "exit" ends the process with exit code 3; "hang" blocks until the watchdog ends
// it ("hang: ...", exit 5), as a release that never returns would. With no argument it returns
// its cases' result. CI must count the first two as failed runs (tests/CMakeLists.txt).
#include "support/Watchdog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string_view>

TEST(EndsAfterSummary, Passes)
{
    SUCCEED();
}

int main(int argc, char** argv)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const std::string_view end = argc > 1 ? argv[1] : "";
    if (end == "exit")
        return 3;
    if (end == "hang")
    {
        const TestSupport::CWatchdog watchdog("the exit after the summary", 1000);
        Sleep(INFINITE);
    }
    return result;
}
