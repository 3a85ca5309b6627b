/*
 * Tests CMessageDecoupler, which brings posted messages through a window to the thread that
 * created it. Receiver notes each delivery with its thread and sets events that the tests pump
 * for, since posted messages arrive only while this thread's loop runs. Each test ends its
 * decoupler itself, by PostClose or Destroy, while the receiver is still alive.
 */
#include "ThreadTestSupport.h"

#include "foundation/threads/MessageDecoupler.h"

#include <vector>

using namespace ThreadTest;

namespace
{
class Receiver final : public IDecoupledMessages
{
public:
    struct Delivery
    {
        WPARAM wParam;
        LPARAM lParam;
        DWORD thread;
    };
    void OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        EXPECT_EQ(message, WM_DECOUPLED_MESSAGE);
        deliveries.push_back({wParam, lParam, GetCurrentThreadId()});
        // Compares for equality, so a test must set expected before its first message is handled.
        if (deliveries.size() == expected)
        {
            delivered.Set();
        }
    }
    void AsynchronousReleaseDTM() override { released.Set(); }

    std::vector<Delivery> deliveries;
    std::size_t expected = 2;
    Event delivered;
    Event released;
};
} // namespace

TEST(MessageDecoupler, PostedWorkArrivesInOrderOnTheOwnersThreadWhenItsLoopRuns)
{
    Receiver receiver;
    auto& decoupler = CMessageDecoupler::Create(receiver);
    EXPECT_TRUE(decoupler.Post(1, 10));
    EXPECT_TRUE(decoupler.Post(2, 20));
    // Both messages are only queued so far; handling them inside Post would fail here.
    EXPECT_TRUE(receiver.deliveries.empty());

    ASSERT_TRUE(receiver.delivered.PumpUntil());
    ASSERT_EQ(receiver.deliveries.size(), 2u);
    EXPECT_EQ(receiver.deliveries[0].wParam, 1u);
    EXPECT_EQ(receiver.deliveries[0].lParam, 10);
    EXPECT_EQ(receiver.deliveries[1].wParam, 2u);
    EXPECT_EQ(receiver.deliveries[0].thread, GetCurrentThreadId());

    // The close is queued like any other message, so the release is reported only once the loop
    // runs again.
    EXPECT_TRUE(decoupler.PostClose());
    EXPECT_FALSE(receiver.released.IsSet());
    EXPECT_TRUE(receiver.released.PumpUntil());
}

TEST(MessageDecoupler, WorkPostedFromAnotherThreadRunsOnTheOwnersThread)
{
    Receiver receiver;
    receiver.expected = 1;
    auto& decoupler = CMessageDecoupler::Create(receiver);
    const HWND window = decoupler.GetWindow();
    // Posting does not wait for the receiver, so this thread need not pump until the post is done.
    WithinDeadline([window] { PostMessageW(window, WM_DECOUPLED_MESSAGE, 5, 6); });

    ASSERT_TRUE(receiver.delivered.PumpUntil());
    EXPECT_EQ(receiver.deliveries[0].thread, GetCurrentThreadId());
    // Destroy works at once: the window is gone when it returns, and the receiver gets no release
    // call, unlike after PostClose.
    decoupler.Destroy();
    EXPECT_FALSE(receiver.released.IsSet());
    EXPECT_FALSE(IsWindow(window));
}

TEST(MessageDecoupler, AnswersItsOwnMessageWithOneAndLeavesOthersToTheDefault)
{
    Receiver receiver;
    receiver.expected = 1;
    auto& decoupler = CMessageDecoupler::Create(receiver);
    const HWND window = decoupler.GetWindow();

    // Sending to a window of the same thread calls its procedure directly, so the answer comes
    // back without pumping.
    EXPECT_EQ(SendMessageW(window, WM_DECOUPLED_MESSAGE, 0, 0), 1);
    // Setting and reading the text are messages that the default procedure handles, so getting
    // "probe" back shows that they were passed on.
    SetWindowTextW(window, L"probe");
    wchar_t text[16] = {};
    GetWindowTextW(window, text, 16);
    EXPECT_STREQ(text, L"probe");

    decoupler.PostClose();
    EXPECT_TRUE(receiver.released.PumpUntil());
    EXPECT_FALSE(IsWindow(window));
}
