// The consistency upload of the online data set over a scripted communication service.
#include "ModelServicesSupport.h"
#include "ScriptedOptimizer.h"

#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/services/EnvironmentRecords.h"
#include "DeviceModel/services/OnlineConsistencyService.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/LanguageSupport.h"

#include <functional>
#include <set>

using testing::_;
using testing::ElementsAre;
using testing::Pair;

namespace
{
class CCountingUpdater final : public CUpdaterBase
{
public:
    explicit CCountingUpdater(int& runs) : CUpdaterBase(nullptr, nullptr), m_runs(runs) {}
    void Update() override { ++m_runs; }

private:
    int& m_runs;
};

class CScriptedCommunication final : public ICommunication
{
public:
    bool ReadParameter(int id) override
    {
        reads.push_back(id);
        if (onRead)
            onRead(id);
        if (failing.contains(id))
            ThrowError(EFrameworkError::NoResponse, L"the device kept silent");
        return !refused.contains(id);
    }
    EWriteOutcome WriteParameter(int, bool) override { return EWriteOutcome::Accepted; }
    void HandleCommunicationRequest(const CommunicationRequest*) override {}
    ICommunicationOptimizer* GetCommunicationOptimizer() override { return optimizer.get(); }
    void SetCommunicationOptimizer(std::unique_ptr<ICommunicationOptimizer> replacement) override
    {
        optimizer = std::move(replacement);
    }

    std::vector<int> reads;
    std::set<int> refused;
    std::set<int> failing;
    std::function<void(int)> onRead;
    std::unique_ptr<ICommunicationOptimizer> optimizer;
};

class CRecordingNotifier final : public IUserInterfaceNotifier
{
public:
    void NotifyAll(int code, const std::wstring& text) override { notifications.emplace_back(code, text); }
    std::vector<std::pair<int, std::wstring>> notifications;
};

// The DTM base and the UI manager as the device model's record hands them over.
struct CFrameRecord : CBaseLibraryInterfaces
{
    CFrameRecord(IDTMNotification& frame, IUserInterfaceNotifier& notifier)
    {
        dtmBase = &frame;
        this->notifier = &notifier;
    }
};

class OnlineConsistencyServiceTest : public testing::Test, public SmallDataSets
{
protected:
    OnlineConsistencyServiceTest()
    {
        GetLanguageSupport().SetText(L"ONLINE_CONSISTENCY_LOADING", L"Loading");
        for (const int id : {Mode, Level, Unit})
            Parameter(online, id).AddUpdater(std::make_unique<CCountingUpdater>(updaterRuns));
        updaterRuns = 0;
    }

    int updaterRuns = 0;
    CScriptedCommunication communication;
    CRecordingNotifier notifier;
    testing::NiceMock<MockDTMNotification> frame;
    CFrameRecord record{frame, notifier};
    COnlineConsistencyService consistency{communication, online, record};
};

TEST_F(OnlineConsistencyServiceTest, ReadsTheParametersWithUpdatersAndReportsEachStep)
{
    EXPECT_CALL(frame, SignalProgress(_, _, _)).Times(testing::AnyNumber());
    EXPECT_CALL(frame, SignalProgress(std::wstring(L"Loading"), 33, true));
    EXPECT_CALL(frame, SignalProgress(std::wstring(L"Loading"), 66, true));
    EXPECT_CALL(frame, SignalProgress(std::wstring(L"Loading"), 100, true));
    EXPECT_CALL(frame, SignalProgress(std::wstring(), 100, false));
    EXPECT_TRUE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_THAT(communication.reads, ElementsAre(Mode, Level, Unit));
    EXPECT_THAT(notifier.notifications, ElementsAre(Pair(141, L""), Pair(140, L"0"), Pair(140, L"33"), Pair(140, L"66"),
                                                    Pair(140, L"100"), Pair(140, L"100"), Pair(142, L"success")));
    EXPECT_TRUE(consistency.IsOnlineDataSetConsistent());
    EXPECT_EQ(updaterRuns, 3);
}

TEST_F(OnlineConsistencyServiceTest, ReadModeOtherThanZeroReadsEveryReadableParameter)
{
    CParameterFactory(online, nullptr).CreateNumericParameter(20, L"plain", 10);
    consistency.SetReadMode(1);
    EXPECT_TRUE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_THAT(communication.reads, ElementsAre(Mode, Level, Unit, 20));
}

TEST_F(OnlineConsistencyServiceTest, AParameterBroughtByAnEarlierCommandIsNotReadAgain)
{
    auto optimizer = std::make_unique<CScriptedOptimizer>();
    optimizer->brings[Mode] = {Level, Unit};
    communication.SetCommunicationOptimizer(std::move(optimizer));
    EXPECT_TRUE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_THAT(communication.reads, ElementsAre(Mode));
    EXPECT_THAT(notifier.notifications, ElementsAre(Pair(141, L""), Pair(140, L"0"), Pair(140, L"100"),
                                                    Pair(140, L"100"), Pair(142, L"success")));
}

TEST_F(OnlineConsistencyServiceTest, AnEmptyListSucceedsAtOnce)
{
    SmallDataSets bare;
    CParameterFactory(bare.online, nullptr).CreateNumericParameter(20, L"plain", 10);
    COnlineConsistencyService empty{communication, bare.online, record};
    EXPECT_TRUE(empty.CreateConsistentOnlineDataSet());
    EXPECT_TRUE(communication.reads.empty());
    EXPECT_THAT(notifier.notifications,
                ElementsAre(Pair(141, L""), Pair(140, L"0"), Pair(140, L"100"), Pair(142, L"success")));
    EXPECT_TRUE(empty.IsOnlineDataSetConsistent());
}

TEST_F(OnlineConsistencyServiceTest, AnAbortWhileIdleStopsTheNextRunAtItsStart)
{
    consistency.Abort();
    EXPECT_FALSE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_TRUE(communication.reads.empty());
    EXPECT_THAT(notifier.notifications, ElementsAre(Pair(140, L"100"), Pair(142, L"canceled")));
    EXPECT_FALSE(consistency.IsOnlineDataSetConsistent());
    // The abort is used up.
    EXPECT_TRUE(consistency.CreateConsistentOnlineDataSet());
}

TEST_F(OnlineConsistencyServiceTest, AnAbortDuringTheRunStopsBeforeTheNextRead)
{
    communication.onRead = [&](int id) {
        if (id == Level)
            consistency.Abort();
    };
    EXPECT_FALSE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_THAT(communication.reads, ElementsAre(Mode, Level));
    EXPECT_EQ(notifier.notifications.back(), std::make_pair(142, std::wstring(L"canceled")));
    EXPECT_FALSE(consistency.IsOnlineDataSetConsistent());
    EXPECT_EQ(updaterRuns, 0) << "an aborted run leaves the updaters alone";
}

TEST_F(OnlineConsistencyServiceTest, ALostDeviceEndsTheRunAndForgetsWhatWasRead)
{
    auto optimizer = std::make_unique<CScriptedOptimizer>();
    CScriptedOptimizer& used = *optimizer;
    communication.SetCommunicationOptimizer(std::move(optimizer));
    communication.failing = {Mode};
    EXPECT_FALSE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_THAT(communication.reads, ElementsAre(Mode));
    EXPECT_EQ(notifier.notifications.back(), std::make_pair(142, std::wstring(L"error")));
    EXPECT_FALSE(consistency.IsOnlineDataSetConsistent());
    EXPECT_TRUE(used.current.empty());
    EXPECT_GE(used.clears, 1);
}

TEST_F(OnlineConsistencyServiceTest, ARefusedValueEndsInErrorButTheRestIsRead)
{
    communication.refused = {Level};
    EXPECT_FALSE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_THAT(communication.reads, ElementsAre(Mode, Level, Unit));
    EXPECT_EQ(notifier.notifications.back(), std::make_pair(142, std::wstring(L"error")));
    EXPECT_TRUE(consistency.IsOnlineDataSetConsistent()) << "the refusal does not start the run again";
    communication.reads.clear();
    consistency.CreateConsistentOnlineDataSet();
    EXPECT_TRUE(communication.reads.empty());
}

TEST_F(OnlineConsistencyServiceTest, AConsistentDataSetIsNotReadUntilInvalidated)
{
    consistency.SetOnlineDataSetConsistent();
    EXPECT_TRUE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_TRUE(communication.reads.empty());
    consistency.InvalidateOnlineDataSet();
    EXPECT_TRUE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_THAT(communication.reads, ElementsAre(Mode, Level, Unit));
}
} // namespace
