#include "ThreadTestSupport.h"

#include "foundation/threads/MessagePump.h"

#include <thread>

using namespace ThreadTest;

namespace
{
constexpr UINT Done = WM_APP + 1;

// A window whose Done message sets the event: the wait can only end once the pump ran.
struct PumpedWindow
{
    Event done;
    TestWindow window{[this](UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message == Done)
        {
            done.Set();
        }
        return false;
    }};
};

// Posts from another thread, after the wait has begun (the poster is started from inside it).
void PostFromElsewhere(std::function<void()> post)
{
    std::thread(std::move(post)).detach();
}
} // namespace

TEST(WaitWithMessagePump, DispatchesMessagePostedDuringTheWaitOnTheWaitingThread)
{
    PumpedWindow pumped;
    const HWND window = pumped.window.Get();
    PostFromElsewhere([window] { PostMessageW(window, Done, 0, 0); });
    const HANDLE done = pumped.done.Get();

    EXPECT_EQ(WaitWithMessagePump(1, &done, false, Deadline), WAIT_OBJECT_0);
    EXPECT_EQ(pumped.window.LastThread(), GetCurrentThreadId());
}

// A message that the thread has looked at already (its own loop, a peek, a status query) no longer
// counts as new input, yet the wait must dispatch it: left in the queue, it may be a call into the
// thread's apartment whose caller waits for ever once the thread ends.
TEST(WaitWithMessagePump, DispatchesWhatStoodInTheQueueBeforeTheWait)
{
    PumpedWindow pumped;
    PostMessageW(pumped.window.Get(), Done, 0, 0);
    ASSERT_NE(HIWORD(GetQueueStatus(QS_ALLINPUT)), 0u);
    const HANDLE done = pumped.done.Get();

    EXPECT_EQ(WaitWithMessagePump(1, &done, false, Deadline), WAIT_OBJECT_0);
}

TEST(WaitWithMessagePump, PostsTheQuitAgainWhenTheWaitEnds)
{
    PumpedWindow pumped;
    const HWND window = pumped.window.Get();
    const DWORD thread = GetCurrentThreadId();
    PostFromElsewhere([window, thread] {
        PostThreadMessageW(thread, WM_QUIT, 7, 0);
        PostMessageW(window, Done, 0, 0);
    });
    const HANDLE done = pumped.done.Get();

    ASSERT_EQ(WaitWithMessagePump(1, &done, false, Deadline), WAIT_OBJECT_0);

    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
}

TEST(PumpMessages, PostsTheQuitAgain)
{
    PostQuitMessage(3);
    PumpMessages();
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 3u);
}

struct InputCase
{
    UINT message;
    bool dispatched;
};
constexpr InputCase inputCases[] = {
    {WM_KEYDOWN, false},     {WM_CHAR, false},       {0x108, false},   {WM_MOUSEMOVE, false},
    {WM_LBUTTONDOWN, false}, {WM_MOUSEWHEEL, false}, {0x20D, false},   {0x0FF, true},
    {0x109, true},           {WM_MOUSEHWHEEL, true}, {WM_TIMER, true}, {WM_APP + 5, true},
};

TEST(WaitWithMessagePump, DropsKeyboardAndMouseInputAndDispatchesTheRest)
{
    for (const auto& row : inputCases)
    {
        PumpedWindow pumped;
        const HWND window = pumped.window.Get();
        const UINT message = row.message;
        PostFromElsewhere([window, message] {
            PostMessageW(window, message, 0, 0);
            PostMessageW(window, Done, 0, 0);
        });
        const HANDLE done = pumped.done.Get();

        ASSERT_EQ(WaitWithMessagePump(1, &done, false, Deadline), WAIT_OBJECT_0) << std::hex << row.message;
        EXPECT_EQ(pumped.window.HasReceived(row.message), row.dispatched) << std::hex << row.message;
    }
}

TEST(PumpMessages, DropsInputAndDispatchesTheRest)
{
    TestWindow window;
    PostMessageW(window.Get(), WM_KEYUP, 0, 0);
    PostMessageW(window.Get(), WM_RBUTTONUP, 0, 0);
    PostMessageW(window.Get(), WM_APP + 9, 0, 0);

    PumpMessages();

    EXPECT_FALSE(window.HasReceived(WM_KEYUP));
    EXPECT_FALSE(window.HasReceived(WM_RBUTTONUP));
    EXPECT_TRUE(window.HasReceived(WM_APP + 9));
}

TEST(WaitWithMessagePump, TimeOutCountsFromTheStartWhileMessagesKeepArriving)
{
    TestWindow window;
    ASSERT_NE(SetTimer(window.Get(), 1, 20, nullptr), 0u);
    Event never;
    const HANDLE handle = never.Get();

    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(WaitWithMessagePump(1, &handle, false, 500), static_cast<DWORD>(WAIT_TIMEOUT));
    const ULONGLONG elapsed = GetTickCount64() - start;

    KillTimer(window.Get(), 1);
    EXPECT_TRUE(window.HasReceived(WM_TIMER));
    EXPECT_GE(elapsed, 490u);
    EXPECT_LT(elapsed, 1500u);
}

TEST(WaitWithMessagePump, ReturnsTheIndexOfTheSignalledHandle)
{
    Event first, second;
    second.Set();
    const HANDLE handles[] = {first.Get(), second.Get()};
    EXPECT_EQ(WaitWithMessagePump(handles, false, Deadline), WAIT_OBJECT_0 + 1);
}
