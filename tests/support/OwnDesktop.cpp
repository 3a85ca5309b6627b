// Runs one test executable on a desktop of its own and ends with its exit code:
//
//   quolan_own_desktop.exe TEST.exe [ARGUMENTS...]
//
// The foreground window, the active window and so the keyboard focus belong to a desktop, not
// to an X display: whenever a program shows a window on the shared desktop, the program that
// held the foreground there is deactivated, and its focused control gets WM_KILLFOCUS in the
// middle of a test. On a desktop of its own a test sees only its own windows come and go. The
// desktop is named in the process's start-up information, so every thread of the test, not only
// its first one, lives on it.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

namespace
{
struct DesktopCloser
{
    void operator()(HDESK desktop) const { CloseDesktop(desktop); }
};
struct HandleCloser
{
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Desktop = std::unique_ptr<std::remove_pointer_t<HDESK>, DesktopCloser>;
using Handle = std::unique_ptr<void, HandleCloser>;

// What follows this program's own name on its command line, quoted as the caller quoted it.
const wchar_t* CommandLineAfterOwnName()
{
    const wchar_t* at = GetCommandLineW();
    if (*at == L'"')
    {
        ++at;
        while (*at != L'\0' && *at != L'"')
            ++at;
        if (*at == L'"')
            ++at;
    }
    else
    {
        while (*at != L'\0' && *at != L' ' && *at != L'\t')
            ++at;
    }
    while (*at == L' ' || *at == L'\t')
        ++at;
    return at;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "own desktop: %s failed, error %lu\n", what, GetLastError());
    return 125;
}
} // namespace

int main()
{
    std::wstring command = CommandLineAfterOwnName();
    if (command.empty())
    {
        std::fprintf(stderr, "usage: quolan_own_desktop TEST.exe [ARGUMENTS...]\n");
        return 125;
    }
    std::wstring name = L"quolan-test-" + std::to_wstring(GetCurrentProcessId());
    const Desktop desktop(CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr));
    if (!desktop)
        return Fail("CreateDesktop");

    // A test that outlives this launcher (its runner stops the launcher at a time-out) would go
    // on holding the runner's output: the job ends it together with the launcher.
    const Handle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!job || !SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
        return Fail("CreateJobObject");

    std::wstring station = L"WinSta0\\" + name;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.lpDesktop = station.data();
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &started))
        return Fail("CreateProcess");
    const Handle process(started.hProcess);
    const Handle thread(started.hThread);
    if (!AssignProcessToJobObject(job.get(), process.get()))
    {
        TerminateProcess(process.get(), 125);
        return Fail("AssignProcessToJobObject");
    }
    ResumeThread(thread.get());

    // The runner's time-out bounds this wait.
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 125;
    GetExitCodeProcess(process.get(), &code);
    return static_cast<int>(code);
}
