#include "ThreadTestSupport.h"

#include "foundation/threads/GIT.h"
#include "foundation/threads/MessagePump.h"

#include <wrl/client.h>

#include <atomic>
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

// A call into the apartment that arrived while the thread was busy, and that the thread has seen
// in its queue already (its loop took the message in front of it, a peek or a status query looked),
// must still be served by the wait: its caller is what the thread waits for. The thread's own
// messages stay queued, and the wait leaves nothing of its own behind.
TEST(WaitServingCalls, ServesACallThatStoodInTheQueueBeforeTheWaitAndNothingElse)
{
    Apartment apartment;
    TestWindow window;
    Microsoft::WRL::ComPtr<ApartmentObject> object;
    object.Attach(new ApartmentObject);
    const DWORD cookie = GetGIT().RegisterInterface<IDispatch>(object.Get());
    ASSERT_NE(cookie, 0u);
    PostMessageW(window.Get(), Done, 0, 0);
    static_cast<void>(GetQueueStatus(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE));

    Event finished;
    Event callerEnded;
    std::atomic<bool> served = false;
    std::thread caller([&] {
        {
            Apartment callerApartment(COINIT_MULTITHREADED);
            // The fetch itself is a call into the apartment (it adds the proxy's reference there).
            auto proxy = GetGIT().GetInterface<IDispatch>(cookie);
            UINT count = 1;
            served = proxy && SUCCEEDED(proxy->GetTypeInfoCount(&count));
            finished.Set();
        }
        callerEnded.Set();
    });
    const ULONGLONG start = GetTickCount64();
    while ((LOWORD(GetQueueStatus(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) & QS_POSTMESSAGE) == 0 &&
           GetTickCount64() - start < Deadline)
    {
        Sleep(1);
    }
    std::thread watchdog([&] {
        if (!finished.WaitFor())
        {
            finished.Set();
        }
    });

    EXPECT_EQ(WaitServingCalls(finished.Get()), WAIT_OBJECT_0);
    EXPECT_TRUE(served) << "the call that stood in the queue was not served";
    EXPECT_FALSE(window.HasReceived(Done)) << "the thread's own message was dispatched";
    MSG message{};
    EXPECT_FALSE(PeekMessageW(&message, reinterpret_cast<HWND>(-1), 0, 0, PM_NOREMOVE)) << "a thread message was left";

    EXPECT_TRUE(callerEnded.PumpUntil());
    caller.join();
    watchdog.join();
    EXPECT_HRESULT_SUCCEEDED(GetGIT().RevokeInterface(cookie));
}
