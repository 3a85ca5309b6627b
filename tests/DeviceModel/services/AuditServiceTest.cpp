// The device model's front to the frame's audit trail.
#include "ModelServicesSupport.h"

#include "DeviceModel/services/AuditService.h"
#include "fdt/documents/AuditTrailEvent.h"

#include <thread>

using testing::_;
using testing::InSequence;
using testing::Return;

namespace
{
// Gives the event XML exactly as the document class writes it, so a test can compare whole strings
// with what the frame mock receives.
std::wstring VariableEvent(const wchar_t* name, const wchar_t* from, const wchar_t* to)
{
    CAuditTrailEvent event;
    event.InitVariableEvent(name, from, to);
    return event.GetXML();
}

class AuditServiceTest : public testing::Test
{
protected:
    // The frame agrees to every transaction unless a test overrides this. Without the default the
    // mock would answer false, and no transaction could open.
    AuditServiceTest() { ON_CALL(frame, SignalAuditTrailTransaction(_)).WillByDefault(Return(true)); }

    // These two must stay above audit: members are built in order of declaration, and the service
    // is given their addresses.
    CRecordingServices services;
    testing::NiceMock<MockDTMNotification> frame;
    CAuditService audit{&services, &frame};
};

TEST_F(AuditServiceTest, EventsCachedBeforeTheStartGoOutWithTheCommit)
{
    // The second argument selects the cache, which takes events even before Start. Nothing reaches
    // the frame yet.
    audit.LogEvent(L"<first/>", true);
    audit.Start();
    // Every expectation made from here on must be met in the order written: open, first, second,
    // close.
    InSequence order;
    EXPECT_CALL(frame, SignalAuditTrailTransaction(true)).WillOnce(Return(true));
    EXPECT_CALL(frame, SignalAuditTrailEvent(std::wstring(L"<first/>")));
    EXPECT_CALL(frame, SignalAuditTrailEvent(std::wstring(L"<second/>")));
    EXPECT_CALL(frame, SignalAuditTrailTransaction(false)).WillOnce(Return(true));
    audit.LogEvent(L"<second/>", true);
    ASSERT_TRUE(audit.StartTransaction());
    audit.CommitCachedEvents();
    EXPECT_TRUE(audit.StopTransaction());
    EXPECT_EQ(audit.GetCachedEventCount(), 0u);
    EXPECT_FALSE(audit.IsTransactionOpen());
}

TEST_F(AuditServiceTest, WithoutATransactionNothingIsSent)
{
    audit.Start();
    EXPECT_CALL(frame, SignalAuditTrailEvent(_)).Times(0);
    audit.LogEvent(L"<cached/>", true);
    audit.CommitCachedEvents();
    EXPECT_EQ(audit.GetCachedEventCount(), 0u) << "a failed commit discards the cache";
    // One record stands for the whole failed commit. The direct and the standard event below each
    // leave a record of their own, with different texts.
    EXPECT_EQ(services.Count(L"Fail to commit cached audit trail event: service not started yet. They are discarded."),
              1);
    audit.LogEvent(L"<direct/>", false);
    audit.LogStandardEvent(L"<standard/>");
    EXPECT_EQ(services.Count(L"Fail to log audit event."), 1);
    EXPECT_EQ(services.Count(L"Fail to log standard audit event."), 1);
}

TEST_F(AuditServiceTest, AServiceThatIsNotStartedKeepsAwayFromTheFrame)
{
    EXPECT_CALL(frame, SignalAuditTrailTransaction(_)).Times(0);
    EXPECT_CALL(frame, SignalAuditTrailEvent(_)).Times(0);
    // The refusal comes from the service itself, as the frame would have said yes.
    EXPECT_FALSE(audit.StartTransaction());
    audit.LogStandardEvent(L"<lost/>");
    EXPECT_EQ(services.Count(L"Fail to log audit trail event: service not started yet."), 1);
}

TEST_F(AuditServiceTest, StoppingInsideATransactionRefusesWhatFollows)
{
    audit.Start();
    ASSERT_TRUE(audit.StartTransaction());
    // Stop does not close the transaction. StopTransaction then fails, and the service still
    // reports the transaction as open.
    audit.Stop();
    EXPECT_CALL(frame, SignalAuditTrailEvent(_)).Times(0);
    audit.LogEvent(L"<late/>", false);
    EXPECT_EQ(services.Count(L"Fail to log audit trail event: service not started yet."), 1);
    EXPECT_FALSE(audit.StopTransaction());
    EXPECT_TRUE(audit.IsTransactionOpen());
}

TEST_F(AuditServiceTest, AFrameThatRefusesTheTransactionLeavesItClosed)
{
    audit.Start();
    EXPECT_CALL(frame, SignalAuditTrailTransaction(true)).WillOnce(Return(false));
    EXPECT_FALSE(audit.StartTransaction());
    EXPECT_FALSE(audit.IsTransactionOpen());
}

// An online write's events go out in a transaction of their own and leave the cache alone.
TEST_F(AuditServiceTest, AnOnlineWritesEventsGoOutInTheirOwnTransaction)
{
    audit.Start();
    const std::wstring tag = VariableEvent(L"tag", L"A", L"B");
    const std::vector<std::wstring> damping = {VariableEvent(L"damping", L"1.0", L"2.0"),
                                               VariableEvent(L"damping", L"2.0", L"3.0")};
    // A cached event is waiting while the other two are sent. The count of 1 after CommitEvents
    // shows that it was neither sent nor dropped.
    audit.LogEvent(tag, true);
    {
        InSequence order;
        EXPECT_CALL(frame, SignalAuditTrailTransaction(true)).WillOnce(Return(true));
        EXPECT_CALL(frame, SignalAuditTrailEvent(damping[0]));
        EXPECT_CALL(frame, SignalAuditTrailEvent(damping[1]));
        EXPECT_CALL(frame, SignalAuditTrailTransaction(false)).WillOnce(Return(true));
    }
    EXPECT_TRUE(audit.CommitEvents(damping));
    EXPECT_EQ(audit.GetCachedEventCount(), 1u);
    EXPECT_FALSE(audit.CommitEvents({})) << "no transaction without events";
}

TEST_F(AuditServiceTest, CachingOnOneThreadWhileAnotherCommitsLosesNothing)
{
    audit.Start();
    ASSERT_TRUE(audit.StartTransaction());
    std::atomic<int> sent{0};
    // The action runs on whichever thread commits. The counter is atomic so that it holds even if
    // that is not the test's own thread.
    ON_CALL(frame, SignalAuditTrailEvent(_)).WillByDefault([&](const std::wstring&) { ++sent; });
    constexpr int events = 400;
    std::thread editor([&] {
        for (int i = 0; i < events; ++i)
            audit.LogEvent(L"<edit/>", true);
    });
    // These commits race with the 400 LogEvent calls. An event added during a commit must go out
    // with that one or a later one.
    for (int i = 0; i < 50; ++i)
        audit.CommitCachedEvents();
    editor.join();
    // Events logged after the last racing commit are still cached, so one more commit after the
    // join is needed to reach 400.
    audit.CommitCachedEvents();
    EXPECT_EQ(sent.load(), events);
}
} // namespace
