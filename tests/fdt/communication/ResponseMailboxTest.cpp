// The response mailbox between the events thread that delivers and the thread that waits.
#include "fdt/communication/ResponseMailbox.h"

#include <gmock/gmock.h>

#include <thread>

namespace
{
std::unique_ptr<CPendingRequest> Answer(const wchar_t* invokeId, const wchar_t* response)
{
    auto record = std::make_unique<CPendingRequest>(EPendingRequestKind::Transaction, invokeId, L"request");
    record->SetResponse(response);
    return record;
}

CPendingRequest Wanted(const wchar_t* invokeId)
{
    CPendingRequest wanted;
    wanted.SetInvokeId(invokeId);
    return wanted;
}

TEST(ResponseMailbox, AnAnswerBeforeItsWaiterIsTakenAtOnce)
{
    // Both answers are delivered on the test's own thread before a wait begins, so a Wait that
    // blocked would have nobody left to wake it.
    CResponseMailbox mailbox;
    ASSERT_TRUE(mailbox.Deliver(Answer(L"b", L"other")));
    ASSERT_TRUE(mailbox.Deliver(Answer(L"a", L"mine")));
    CPendingRequest record = Wanted(L"a");
    EXPECT_EQ(mailbox.Wait(record, INFINITE), EWaitResult::Response);
    EXPECT_EQ(record.GetResponse(), L"mine");

    CPendingRequest any; // no invoke id: the first answer queued
    EXPECT_EQ(mailbox.Wait(any, INFINITE), EWaitResult::Response);
    EXPECT_EQ(any.GetResponse(), L"other");
}

TEST(ResponseMailbox, AWaiterGetsItsOwnAnswerWhileOthersStayQueued)
{
    CResponseMailbox mailbox;
    std::thread events([&] {
        // The answer for b comes first, so it may wake the waiter for a; Wait has to leave it
        // queued and go on waiting.
        mailbox.Deliver(Answer(L"b", L"not mine"));
        mailbox.Deliver(Answer(L"a", L"mine"));
    });
    CPendingRequest record = Wanted(L"a");
    EXPECT_EQ(mailbox.Wait(record, 5000), EWaitResult::Response);
    events.join();
    EXPECT_EQ(record.GetResponse(), L"mine");
    CPendingRequest other = Wanted(L"b");
    // After the join both deliveries are done, so a wait of 0 is enough to fetch b.
    EXPECT_EQ(mailbox.Wait(other, 0), EWaitResult::Response);
    EXPECT_EQ(other.GetResponse(), L"not mine");
}

TEST(ResponseMailbox, DisablingReleasesTheWaiterAndDropsLaterAnswers)
{
    CResponseMailbox mailbox;
    mailbox.SetEnabled(false);
    CPendingRequest record = Wanted(L"a");
    EXPECT_EQ(mailbox.Wait(record, INFINITE), EWaitResult::Aborted);
    EXPECT_FALSE(mailbox.Deliver(Answer(L"a", L"late")));
    mailbox.SetEnabled(true);
    // Timeout rather than Response shows that the late answer was dropped, not queued; that it is
    // not Aborted shows that enabling again lifts the abort.
    EXPECT_EQ(mailbox.Wait(record, 0), EWaitResult::Timeout);
}

TEST(ResponseMailbox, OnceTheReleaseBeginsAWaitWithoutLimitEndsWithinTheBound)
{
    CResponseMailbox mailbox;
    mailbox.SetReleaseWaitLimit(100);
    CPendingRequest record = Wanted(L"a");
    // Starts as Response, so the final check fails unless Wait really returned Timeout.
    EWaitResult result = EWaitResult::Response;
    std::thread waiter([&] { result = mailbox.Wait(record, INFINITE); });
    // Comes before or after the waiter enters Wait, as the threads happen to run; the limit of 100
    // has to end the wait in both cases.
    mailbox.SetReleasing(true);
    waiter.join(); // a hang here is the fault under test; CTest's time-out fails it
    EXPECT_EQ(result, EWaitResult::Timeout);
}
} // namespace
