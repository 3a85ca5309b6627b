// The focus of a test stays where the test put it while other programs show windows. CTest runs
// several test executables at a time; one that relies on the focus runs on a desktop of its own
// (OWN_DESKTOP), where a window shown on the shared desktop takes nothing from it.
#include "TestWindows.h"

#include "platform/com/Pump.h"
#include "support/TestThread.h"

#include <chrono>

using window_test::CreateChild;
using window_test::Host;

TEST(Focus, StaysWhenAWindowOnTheSharedDesktopTakesTheForeground)
{
    Host host;
    const HWND edit = CreateChild(L"EDIT", host.Handle(), RECT{10, 10, 200, 34}, WS_TABSTOP);
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);

    HANDLE shown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CTestThread other([&] {
        // What another test program does: show a window on the shared desktop, which makes it
        // the foreground window there. A thread without windows may change its desktop.
        HDESK shared = OpenDesktopW(L"Default", 0, FALSE, GENERIC_ALL);
        SetThreadDesktop(shared);
        const HWND window = CreateWindowExW(0, L"STATIC", L"Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 40,
                                            200, 100, nullptr, nullptr, nullptr, nullptr);
        SetEvent(shown);
        WaitForSingleObject(done, 10000);
        DestroyWindow(window);
        CloseDesktop(shared);
    });
    // A deactivation is sent to this thread before the window's creation returns there: the
    // pumping wait and one more pump deliver it, if it comes.
    ASSERT_TRUE(testing_support::WaitPumping(shown, std::chrono::seconds(10)));
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);

    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(GetActiveWindow(), window_test::TopLevel());
    SetEvent(done);
    EXPECT_TRUE(other.Join(10000));
    CloseHandle(done);
    CloseHandle(shown);
}
