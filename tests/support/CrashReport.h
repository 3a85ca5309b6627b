#pragma once
// What the crash handler of every test executable (TestMain.cpp) says when the process ends on an
// unhandled exception: the exception code, the faulting address with the module it lies in, a
// short stack, and the texts that the tests register here (the seed of a run, the step under
// way), so that the crash can be found in the code and replayed.
namespace TestSupport
{
// Installs the report as the process's unhandled-exception filter; TestMain does, first thing.
void InstallCrashReport();

// Registers a text that the crash handler prints as it reads at the moment of the crash. The text
// must stay valid until the process ends; it is read without a lock, by the crashing thread. At
// most four texts are kept; registering one twice keeps it once.
void PrintOnCrash(const char* liveText);

// A test-only fault: when the environment variable QUOLAN_TEST_FAULT equals `where`, writes
// through a null pointer, which raises an access violation, so that the crash handler's report
// can be seen. Does nothing otherwise.
void FaultIfAsked(const char* where);
} // namespace TestSupport
