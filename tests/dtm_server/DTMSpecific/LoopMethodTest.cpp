// The methods of the current loop against the simulated transmitter: whatever way a run ends,
// the output must not stay fixed.
#include "FamilyDeviceSupport.h"

#include "dtm_server/DTMSpecific/FamilyIds.h"

using namespace quolan;

namespace
{
using Bytes = std::vector<std::uint8_t>;
const Bytes Released = {0x00, 0x00, 0x00, 0x00};

class LoopMethodTest : public FamilyDevice
{
protected:
    LoopMethodTest()
    {
        // 50 kPa of the range 0 to 100 kPa: 12 mA in normal operation.
        device.SetPressure(50.0);
    }
    std::vector<Bytes> FixedCurrents() const
    {
        std::vector<Bytes> currents;
        for (const LoggedRequest& request : Sent(40))
            currents.push_back(request.data);
        return currents;
    }
    void ExpectOutputNormal()
    {
        EXPECT_NEAR(device.LoopCurrent(), 12.0, 1e-3);
        const auto currents = FixedCurrents();
        if (!currents.empty())
        {
            EXPECT_EQ(currents.back(), Released);
        }
    }
    // The start page and the loop warning of a loop method.
    void Begin()
    {
        EXPECT_EQ(Answer(L"ok"), Text(L"loop_test_Help") + L"\n\n" + Text(L"METHOD_START_SCREEN_NOTE"));
        EXPECT_EQ(Answer(L"ok"), Text(L"remove_loop_from_auto"));
    }
    // The closing pages of leave_fixed_current_mode.
    void ReleaseOutput()
    {
        EXPECT_EQ(Wait(), Text(L"return_fld_dev_to_orig_otpt"));
        EXPECT_EQ(Answer(L"ok"), Text(L"loop_may_be_returned_to_auto"));
    }
};
} // namespace

TEST_F(LoopMethodTest, FourMilliampereIsFixedThenReleasedWhenTheTestEnds)
{
    auto run = Start(L"loop_test");
    Begin();
    EXPECT_EQ(Answer(L"ok", L"0"), Text(L"choose_analog_output_level"));
    EXPECT_EQ(Answer(L"ok"), L"The device output is fixed at 4.000 mA.");
    EXPECT_NEAR(device.LoopCurrent(), 4.0, 1e-6);
    EXPECT_EQ(Answer(L"ok", L"3"), Text(L"choose_analog_output_level"));
    ReleaseOutput();
    ExpectFinished(run);
    EXPECT_EQ(FixedCurrents(), (std::vector<Bytes>{{0x40, 0x80, 0x00, 0x00}, Released}));
    ExpectOutputNormal();
}

TEST_F(LoopMethodTest, RefusedEntryIsAskedAgainAndARefusedCurrentShowsItsResponseText)
{
    auto run = Start(L"loop_test");
    Begin();
    Answer(L"ok", L"2");
    EXPECT_EQ(Answer(L"ok", L"twelve"), Text(L"loop_output"));
    EXPECT_EQ(Answer(L"ok", L"25"), Text(L"loop_output"));
    // 25 mA is beyond what the device drives: it says so, and the test goes on with a new choice.
    EXPECT_EQ(Answer(L"ok"), Text(L"DISPLAY_RESPONSE_STATUS") + L": " + Text(L"passed_parameter_too_large"));
    Answer(L"ok", L"2");
    Answer(L"ok", L"12");
    EXPECT_EQ(Answer(L"ok"), L"The device output is fixed at 12.000 mA.");
    Answer(L"ok", L"3");
    ReleaseOutput();
    ExpectFinished(run);
    EXPECT_EQ(FixedCurrents(), (std::vector<Bytes>{{0x41, 0xC8, 0x00, 0x00}, {0x41, 0x40, 0x00, 0x00}, Released}));
    ExpectOutputNormal();
}

TEST_F(LoopMethodTest, UnknownResponseCodeShowsItsNumberAndEndsWithoutFixingTheOutput)
{
    device.Inject(40, {.responseCode = 99});
    auto run = Start(L"loop_test");
    Begin();
    Answer(L"ok", L"1");
    EXPECT_EQ(Answer(L"ok"), Text(L"DISPLAY_RESPONSE_STATUS") + L": 99");
    EXPECT_EQ(Wait(), Text(L"abort_last_error"));
    // Only return_to_normal was installed: its message, and no command to release the output.
    EXPECT_EQ(Answer(L"ok"), Text(L"loop_may_be_returned_to_auto"));
    ExpectFinished(run);
    EXPECT_EQ(Sent(40).size(), 1u);
}

TEST_F(LoopMethodTest, CancellingTheReleaseDelayStillReleasesTheOutputOnce)
{
    auto run = Start(L"loop_test");
    Begin();
    Answer(L"ok", L"1");
    Answer(L"ok");
    Answer(L"ok", L"3");
    EXPECT_EQ(Answer(L"cancel"), Text(L"return_fld_dev_to_orig_otpt") + L"\nDelay for 3 s");
    ExpectFinished(run);
    EXPECT_EQ(FixedCurrents(), (std::vector<Bytes>{{0x41, 0xA0, 0x00, 0x00}, Released}));
    ExpectOutputNormal();
}

TEST_F(LoopMethodTest, ARunCancelledAtAnyPageFreesTheOutputEndsAndRunsAgain)
{
    // The answers that lead to the page where the user interface cancels and then answers no more.
    struct Case
    {
        const char* page;
        std::vector<PageAnswer> before;
        bool fixed; // the output was fixed when the run was cancelled
    };
    const Case cases[] = {
        {"start page", {}, false},
        {"loop warning", {{L"ok"}}, false},
        {"first choice", {{L"ok"}, {L"ok"}}, false},
        {"fixed message", {{L"ok"}, {L"ok"}, {L"ok", L"0"}}, true},
        {"second choice", {{L"ok"}, {L"ok"}, {L"ok", L"0"}, {L"ok"}}, true},
        {"current entry", {{L"ok"}, {L"ok"}, {L"ok", L"0"}, {L"ok"}, {L"ok", L"2"}}, true},
        {"response status", {{L"ok"}, {L"ok"}, {L"ok", L"0"}, {L"ok"}, {L"ok", L"2"}, {L"ok", L"25"}}, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.page);
        device.ClearRequests();
        auto run = Start(L"loop_test");
        for (const PageAnswer& answer : test.before)
            Answer(answer.clicked, answer.value);
        NextPage();
        ASSERT_TRUE(operations.CancelMethod());
        ExpectFinished(run);
        EXPECT_EQ(FixedCurrents().size(), test.fixed ? test.before.size() >= 6 ? 3u : 2u : 0u);
        ExpectOutputNormal();

        auto again = Start(L"loop_test");
        Answer(L"cancel");
        ExpectFinished(again);
    }
}

TEST_F(LoopMethodTest, LeavingFixedCurrentRetriesUntilTheDeviceTakesTheRelease)
{
    auto run = Start(L"loop_test");
    Begin();
    Answer(L"ok", L"0");
    Answer(L"ok");
    // The device refuses the first release: the method shows why and tries again.
    device.Inject(40, {.responseCode = 16});
    Answer(L"ok", L"3");
    EXPECT_EQ(Wait(), Text(L"return_fld_dev_to_orig_otpt"));
    EXPECT_EQ(Answer(L"ok"), Text(L"DISPLAY_RESPONSE_STATUS") + L": " + Text(L"access_restricted"));
    device.ClearInjection(40);
    ReleaseOutput();
    ExpectFinished(run);
    EXPECT_EQ(Sent(40).size(), 3u);
    ExpectOutputNormal();
}
