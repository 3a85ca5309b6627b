// Entry of every test executable. A crash must end the process with a failure code at once:
// no error box, no debugger attach, so that a broken test fails the run instead of hanging it;
// before it ends, the crash report (CrashReport.h) says where and in which run it happened.
#include "support/CrashReport.h"

#include <windows.h>

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    TestSupport::InstallCrashReport();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
