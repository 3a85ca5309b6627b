#include "ThreadTestSupport.h"

#include "foundation/errors/BaseException.h"
#include "foundation/threads/ProgressTicker.h"
#include "tests/support/ErrorOf.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

using namespace ThreadTest;
using namespace std::chrono_literals;

namespace
{
struct Report
{
    int percent;
    bool show;
    bool operator==(const Report&) const = default;
};

class Receiver final : public IProgressReceiver, public IProgressFinishedReceiver
{
public:
    void SignalProgress(const std::wstring& title, int percent, bool show) override
    {
        std::lock_guard lock(m_lock);
        m_titles.push_back(title);
        m_reports.push_back({percent, show});
        if (m_reports.size() == m_wanted)
        {
            m_enough.Set();
        }
        if (percent == 100 && !show)
        {
            if (m_holdEnd)
            {
                m_holdEnd->WaitFor();
            }
            m_ended.Set();
        }
    }
    void OnProgressFinished() override
    {
        std::lock_guard lock(m_lock);
        m_finishedAfter = m_reports.size();
    }

    void WantReports(std::size_t count) { m_wanted = count; }
    // The closing report waits for this event (by a deadline).
    void HoldEnd(const Event& gate) { m_holdEnd = &gate; }
    bool Enough() const { return m_enough.WaitFor(); }
    bool Ended() const { return m_ended.WaitFor(); }
    std::vector<Report> Reports()
    {
        std::lock_guard lock(m_lock);
        return m_reports;
    }
    std::vector<std::wstring> Titles()
    {
        std::lock_guard lock(m_lock);
        return m_titles;
    }
    std::optional<std::size_t> FinishedAfter()
    {
        std::lock_guard lock(m_lock);
        return m_finishedAfter;
    }

private:
    std::mutex m_lock;
    std::vector<Report> m_reports;
    std::vector<std::wstring> m_titles;
    std::optional<std::size_t> m_finishedAfter;
    std::size_t m_wanted = SIZE_MAX;
    Event m_enough, m_ended;
    const Event* m_holdEnd = nullptr;
};

} // namespace

TEST(ProgressTicker, SteppedRunWrapsAfterHundredUntilStopped)
{
    Receiver receiver;
    auto ticker = CProgressTicker::Create();
    ASSERT_TRUE(ticker->Initialize(receiver, nullptr, true));
    EXPECT_EQ(ticker->GetState(), EProgressState::Idle);
    receiver.WantReports(9);

    ASSERT_TRUE(ticker->RunProgress(5ms, std::int16_t{30}, L"Printing"));
    ASSERT_TRUE(receiver.Enough());
    ticker->Stop(false);
    EXPECT_EQ(ticker->GetState(), EProgressState::Idle);

    const auto reports = receiver.Reports();
    const std::vector<Report> opening{{0, true},  {30, true}, {60, true}, {90, true}, {100, true},
                                      {30, true}, {60, true}, {90, true}, {100, true}};
    ASSERT_GE(reports.size(), opening.size() + 1);
    EXPECT_TRUE(std::equal(opening.begin(), opening.end(), reports.begin()));
    EXPECT_EQ(reports.back(), (Report{100, false}));
    EXPECT_EQ(receiver.Titles().front(), L"Printing");
}

TEST(ProgressTicker, TimedRunEstimatesThenTellsTheFinishedReceiverAndReportsHundred)
{
    Receiver receiver;
    auto ticker = CProgressTicker::Create();
    ASSERT_TRUE(ticker->Initialize(receiver, &receiver, true));

    ASSERT_TRUE(ticker->RunProgress(300ms, 1000ms, L"Shutdown"));
    ASSERT_TRUE(receiver.Ended());
    ticker->Stop(false);

    // About 0, 30, 60, 90, then 100 hidden; the middle ones are estimates of elapsed time.
    const auto reports = receiver.Reports();
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front(), (Report{0, true}));
    EXPECT_EQ(reports.back(), (Report{100, false}));
    int previous = 0;
    for (std::size_t i = 1; i + 1 < reports.size(); ++i)
    {
        EXPECT_TRUE(reports[i].show);
        EXPECT_GT(reports[i].percent, previous);
        EXPECT_LT(reports[i].percent, 100);
        previous = reports[i].percent;
    }
    EXPECT_LE(reports.size(), 6u);
    EXPECT_GE(reports[1].percent, 25);
    ASSERT_TRUE(receiver.FinishedAfter());
    EXPECT_EQ(*receiver.FinishedAfter(), reports.size() - 1); // before the closing report
}

TEST(ProgressTicker, RefusesBeforeInitializeAndRejectsStepsAboveHundred)
{
    Receiver receiver;
    auto ticker = CProgressTicker::Create();
    EXPECT_EQ(ticker->GetState(), EProgressState::NotInitialized);
    EXPECT_EQ(ErrorOf([&] { ticker->RunProgress(10ms, std::int16_t{10}, L""); }), 528);
    EXPECT_EQ(ErrorOf([&] { ticker->RunProgress(10ms, 100ms, L""); }), 528);

    ASSERT_TRUE(ticker->Initialize(receiver, nullptr, true));
    try
    {
        ticker->RunProgress(10ms, std::int16_t{101}, L"");
        ADD_FAILURE() << "step 101 accepted";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetErrorCode(), 551);
        EXPECT_EQ(error.GetDetails(), L"dwPercentStep=101");
    }
    EXPECT_EQ(ticker->GetState(), EProgressState::Idle);
    EXPECT_FALSE(ticker->RunProgress(10ms, 0xFFFFFFFFms, L""));
}

TEST(ProgressTicker, ARunningRunIsLeftAsItIs)
{
    Receiver receiver;
    auto ticker = CProgressTicker::Create();
    ASSERT_TRUE(ticker->Initialize(receiver, nullptr, true));
    receiver.WantReports(3);
    ASSERT_TRUE(ticker->RunProgress(5ms, std::int16_t{50}, L"first"));

    EXPECT_FALSE(ticker->RunProgress(5ms, std::int16_t{10}, L"second"));
    EXPECT_FALSE(ticker->RunProgress(1ms, 50ms, L"third"));
    ASSERT_TRUE(receiver.Enough());
    ticker->Stop(false);

    const auto reports = receiver.Reports();
    EXPECT_EQ(reports[1], (Report{50, true}));
    for (const auto& title : receiver.Titles())
    {
        EXPECT_EQ(title, L"first");
    }
}

TEST(ProgressTicker, StopWithPumpingKeepsTheCallersWindowsServed)
{
    Receiver receiver;
    auto ticker = CProgressTicker::Create();
    ASSERT_TRUE(ticker->Initialize(receiver, nullptr, true));
    receiver.WantReports(2);
    ASSERT_TRUE(ticker->RunProgress(5ms, std::int16_t{1}, L""));
    ASSERT_TRUE(receiver.Enough());

    // The run can only end once the caller's window has had its message.
    Event served;
    receiver.HoldEnd(served);
    TestWindow window([&](UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message == WM_APP + 3)
        {
            served.Set();
        }
        return false;
    });
    PostMessageW(window.Get(), WM_APP + 3, 0, 0);
    ticker->Stop(true);
    EXPECT_TRUE(served.IsSet());
    EXPECT_EQ(ticker->GetState(), EProgressState::Idle);

    ticker->Terminate();
    EXPECT_EQ(ticker->GetState(), EProgressState::NotInitialized);
}

namespace
{
// Shaped like the DTM's notification interface: no IProgressReceiver, a 32-bit percentage.
class FrameProgress
{
public:
    void SignalProgress(const std::wstring& title, std::int32_t percentage, bool show)
    {
        std::lock_guard lock(m_lock);
        m_reports.push_back({percentage, show});
        m_title = title;
        if (percentage == 100 && !show)
        {
            m_ended.Set();
        }
    }
    bool Ended() const { return m_ended.WaitFor(); }
    std::vector<Report> Reports()
    {
        std::lock_guard lock(m_lock);
        return m_reports;
    }
    std::wstring Title()
    {
        std::lock_guard lock(m_lock);
        return m_title;
    }

private:
    std::mutex m_lock;
    std::vector<Report> m_reports;
    std::wstring m_title;
    Event m_ended;
};
} // namespace

TEST(ProgressTicker, ForwarderHandsEveryReportToTheNotificationTarget)
{
    FrameProgress frame;
    CProgressForwarder<FrameProgress> forwarder(frame);
    auto ticker = CProgressTicker::Create();
    ASSERT_TRUE(ticker->Initialize(forwarder, nullptr, true));

    ASSERT_TRUE(ticker->RunProgress(10ms, 60ms, L"Disconnecting"));
    ASSERT_TRUE(frame.Ended());

    const auto reports = frame.Reports();
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front(), (Report{0, true}));
    EXPECT_EQ(reports.back(), (Report{100, false}));
    EXPECT_EQ(frame.Title(), L"Disconnecting");
    ticker->Terminate();
}
