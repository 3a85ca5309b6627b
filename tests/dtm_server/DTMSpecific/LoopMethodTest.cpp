// The methods of the current loop against the simulated transmitter: whatever way a run ends,
// the output must not stay fixed.
#include "FamilyDeviceSupport.h"

#include "dtm_server/DTMSpecific/FamilyIds.h"

using namespace quolan;

namespace
{
using Bytes = std::vector<std::uint8_t>;
// 0.0 as a float: in HART command 40 a current of zero ends the fixed current mode.
const Bytes Released = {0x00, 0x00, 0x00, 0x00};

// Starts each test in the middle of the range, 4 + 16 * 50 / 100 = 12 mA, so that an output left
// at 4 or 20 mA differs from normal operation.
class LoopMethodTest : public FamilyDevice
{
protected:
    LoopMethodTest()
    {
        // 50 kPa of the range 0 to 100 kPa: 12 mA in normal operation.
        device.SetPressure(50.0);
    }
    // The data of each command 40 the device has logged since the last ClearRequests, in the order
    // sent. Refused requests are included.
    std::vector<Bytes> FixedCurrents() const
    {
        std::vector<Bytes> currents;
        for (const LoggedRequest& request : Sent(40))
            currents.push_back(request.data);
        return currents;
    }
    // Checks the current itself and, if a current was ever requested, that the last request was
    // the release. A run that ended before fixing anything has no request to look at.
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
        EXPECT_EQ(
            Answer(L"ok"),
            StartPage(L"Fixes the analog output at a current you choose, to check the loop and its instruments."));
        EXPECT_EQ(Answer(L"ok"), L"Set the control loop to manual before you go on.");
    }
    // The closing pages of leave_fixed_current_mode.
    void ReleaseOutput()
    {
        // The delay runs out by itself; only the closing message takes an answer.
        EXPECT_EQ(Wait(), L"Returning the device output to normal operation.");
        EXPECT_EQ(Answer(L"ok"), L"The control loop may be returned to automatic control.");
    }
};
} // namespace

TEST_F(LoopMethodTest, FourMilliampereIsFixedThenReleasedWhenTheTestEnds)
{
    auto run = Start(L"loop_test");
    Begin();
    // The choices are positions in the list: 0 fixes 4 mA, 1 fixes 20 mA, 2 asks for a current,
    // and 3 ends the test.
    EXPECT_EQ(Answer(L"ok", L"0"), L"Choose the analog output level.");
    EXPECT_EQ(Answer(L"ok"), L"The device output is fixed at 4.000 mA.");
    // The current can be read at leisure: it stays fixed until the choice on the next page is
    // answered.
    EXPECT_NEAR(device.LoopCurrent(), 4.0, 1e-6);
    EXPECT_EQ(Answer(L"ok", L"3"), L"Choose the analog output level.");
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
    // Text that is no number brings the same entry page back. 25 is a number, so it passes the
    // entry and is left to the device to refuse.
    EXPECT_EQ(Answer(L"ok", L"twelve"), L"Output current in mA");
    EXPECT_EQ(Answer(L"ok", L"25"), L"Output current in mA");
    // 25 mA is beyond what the device drives: it says so, and the test goes on with a new choice.
    EXPECT_EQ(Answer(L"ok"), L"The device answered: Passed parameter too large");
    Answer(L"ok", L"2");
    Answer(L"ok", L"12");
    EXPECT_EQ(Answer(L"ok"), L"The device output is fixed at 12.000 mA.");
    Answer(L"ok", L"3");
    ReleaseOutput();
    ExpectFinished(run);
    // The refused 25 mA (41 C8 00 00) is listed too, ahead of the accepted 12 mA (41 40 00 00).
    EXPECT_EQ(FixedCurrents(), (std::vector<Bytes>{{0x41, 0xC8, 0x00, 0x00}, {0x41, 0x40, 0x00, 0x00}, Released}));
    // Normal operation is 12 mA as well, so here the released request, not the current, shows that
    // the output was freed.
    ExpectOutputNormal();
}

TEST_F(LoopMethodTest, UnknownResponseCodeShowsItsNumberAndEndsWithoutFixingTheOutput)
{
    // Injected before the start, so the first command 40 of the run already meets it.
    device.Inject(40, {.responseCode = 99});
    auto run = Start(L"loop_test");
    Begin();
    Answer(L"ok", L"1");
    EXPECT_EQ(Answer(L"ok"), L"The device answered: 99");
    EXPECT_EQ(Wait(), L"Ending the procedure after the last error.");
    // Only return_to_normal was installed: its message, and no command to release the output.
    EXPECT_EQ(Answer(L"ok"), L"The control loop may be returned to automatic control.");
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
    // Answer keeps the countdown in the text, unlike Wait; the cancel goes to the first tick.
    EXPECT_EQ(Answer(L"cancel"), L"Returning the device output to normal operation.\nDelay for 3 s");
    ExpectFinished(run);
    // Exactly one release after the 20 mA (41 A0 00 00): leaving the delay early neither skips nor
    // doubles it.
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
        // The cases share one device, so the log must start empty for the counts below.
        device.ClearRequests();
        auto run = Start(L"loop_test");
        for (const PageAnswer& answer : test.before)
            Answer(answer.clicked, answer.value);
        // Takes the page without answering it, so the method is known to be waiting there when the
        // cancellation comes.
        NextPage();
        ASSERT_TRUE(operations.CancelMethod());
        ExpectFinished(run);
        // Nothing was sent if no current was fixed. Otherwise there are two requests, 4 mA and the
        // release, or three in the case with six answers, where the refused 25 mA lies between
        // them.
        EXPECT_EQ(FixedCurrents().size(), test.fixed ? test.before.size() >= 6 ? 3u : 2u : 0u);
        ExpectOutputNormal();

        // A second run must start and show its page, which proves that the cancelled one left the
        // operations free.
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
    EXPECT_EQ(Wait(), L"Returning the device output to normal operation.");
    EXPECT_EQ(Answer(L"ok"), L"The device answered: Access restricted");
    // The retry comes after another delay, so the refusal has to be lifted before that delay runs
    // out.
    device.ClearInjection(40);
    ReleaseOutput();
    ExpectFinished(run);
    // The 4 mA, the refused release and the accepted one.
    EXPECT_EQ(Sent(40).size(), 3u);
    ExpectOutputNormal();
}

TEST_F(LoopMethodTest, ACancelledRunTriesARefusedReleaseAgainAndThenEnds)
{
    // Nobody answers the page that says why after the cancellation: the release is tried three
    // times in all before the run gives up on a device that keeps refusing it.
    struct Case
    {
        const char* device;
        int refusals;
        // With one refusal the second release succeeds and the output returns to 12 mA. Ten
        // refusals are never reached: after three attempts the run ends with the output still at 4
        // mA.
        std::size_t releasesSent;
        double current;
    };
    const Case cases[] = {
        {"refuses once", 1, 2, 12.0},
        {"refuses throughout", 10, 3, 4.0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.device);
        device.ClearRequests();
        int refused = 0;
        // Runs on the method's thread after each exchange and lifts the injected refusal once the
        // device has refused often enough.
        channel.afterExchange = [&](int command) {
            if (command == 40 && ++refused >= test.refusals)
                device.ClearInjection(40);
        };
        auto run = Start(L"loop_test");
        Begin();
        Answer(L"ok", L"0");
        // The page stays unanswered, so the method sends nothing while the counter and the
        // injection are set below.
        EXPECT_EQ(MessageOf(NextPage()), L"The device output is fixed at 4.000 mA.");
        // The hook has already counted the command that fixed 4 mA; only releases may count from
        // here.
        refused = 0;
        device.Inject(40, {.responseCode = 16});
        ASSERT_TRUE(operations.CancelMethod());
        ExpectFinished(run);
        // The hook refers to locals of this iteration and must not outlive them.
        channel.afterExchange = nullptr;
        device.ClearInjection(40);
        // One entry for the 4 mA and one for each release: two releases give 4 mA, released,
        // released.
        std::vector<Bytes> currents(1 + test.releasesSent, Released);
        currents.front() = {0x40, 0x80, 0x00, 0x00};
        EXPECT_EQ(FixedCurrents(), currents);
        EXPECT_NEAR(device.LoopCurrent(), test.current, 1e-3);
    }
}

namespace
{
// A meter in the loop: what it reads now, as the user types it.
std::wstring MeterReading(const CSimulatedTransmitter& device, double scale = 1.0, double low = 0.0)
{
    // With scale 1 and low 4 the reading is the current itself, 4.1 for 4.1 mA. On a scale of 0 to
    // 100 it is 100 / 16 = 6.25 for each mA above 4, so 4.1 mA reads 0.625.
    return std::to_wstring(low + (device.LoopCurrent() - 4.0) * scale);
}
} // namespace

TEST_F(LoopMethodTest, DacTrimCorrectsAnOutputThatReadsHighAndEndsInNormalOperation)
{
    // The output now reads 4.1 mA where the device means 4 mA.
    device.SetOutputError(0.1, 1.0);
    auto run = Start(L"dac_trim");
    EXPECT_EQ(Answer(L"ok"),
              StartPage(L"Trims the analog output at 4 mA and 20 mA against a reference meter in the loop."));
    EXPECT_EQ(Answer(L"ok"), L"Set the control loop to manual before you go on.");
    EXPECT_EQ(Answer(L"ok"), L"Connect a reference meter to the loop.");
    EXPECT_EQ(Answer(L"ok"), L"The device output will be set to 4 mA.");
    // The reading is taken once the page is there, when the method has already fixed 4 mA. A value
    // computed with the call's arguments would show the current of normal operation.
    EXPECT_EQ(Answer(L"ok", [&] { return MeterReading(device, 1.0, 4.0); }),
              L"Enter the reading of the reference meter.");
    // Whatever was entered, the output value is the trim point again.
    EXPECT_EQ(Answer(L"ok", L"0"), L"Does the meter read 4.000 mA?");
    EXPECT_EQ(Online(AnalogValue).GetValueWrapper().GetFloat(), 4.0F);
    EXPECT_NEAR(device.LoopCurrent(), 4.0, 1e-4);
    EXPECT_EQ(Answer(L"ok"), L"The device output will be set to 20 mA.");
    Answer(L"ok", [&] { return MeterReading(device, 1.0, 4.0); });
    EXPECT_EQ(Answer(L"ok", L"0"), L"Does the meter read 20.000 mA?");
    ReleaseOutput();
    ExpectFinished(run);
    EXPECT_EQ(FixedCurrents(), (std::vector<Bytes>{FloatBytes(4.0F), FloatBytes(20.0F), Released}));
    ASSERT_EQ(Sent(45).size(), 1u);
    // The trim carries what the meter showed, not the nominal 4 mA.
    EXPECT_EQ(Sent(45)[0].data, FloatBytes(4.1F));
    EXPECT_EQ(Sent(46).size(), 1u);
    // Within 0.001 mA of 12, which the output error of 0.1 mA would miss: the trims must have
    // taken effect.
    ExpectOutputNormal();
}

TEST_F(LoopMethodTest, DacTrimRefusedAtTheFirstCurrentEndsWithoutLeavingFixedCurrent)
{
    device.Inject(40, {.responseCode = 11});
    auto run = Start(L"dac_trim");
    // The start page, the loop warning, the meter page and the announcement of 4 mA; the refusal
    // follows them.
    for (int page = 0; page < 4; ++page)
        Answer(L"ok");
    EXPECT_EQ(Answer(L"ok"), L"The device answered: In multidrop mode");
    EXPECT_EQ(Wait(), L"Ending the procedure after the last error.");
    EXPECT_EQ(Answer(L"ok"), L"The control loop may be returned to automatic control.");
    ExpectFinished(run);
    // The refused request is the only one: no release is sent for a current that was never fixed.
    EXPECT_EQ(Sent(40).size(), 1u);
    EXPECT_TRUE(Sent(45).empty());
}

TEST_F(LoopMethodTest, ScaledDacTrimRefusesAScaleWithoutSpanAndSendsTheReadingInMilliamperes)
{
    device.SetOutputError(0.1, 1.0);
    auto run = Start(L"scaled_dac_trim");
    EXPECT_EQ(Answer(L"ok"), StartPage(L"Trims the analog output against a reference meter that reads in a scale of "
                                       L"your own, such as volts across a resistor."));
    Answer(L"ok");
    // 1 changes the scale and 0 goes on with it as it is.
    EXPECT_EQ(Answer(L"ok", L"1"), L"Trim with the output scale as it is, or change it?");
    EXPECT_EQ(Answer(L"ok", L"10"), L"Meter reading at the low end of the scale (4 mA)");
    EXPECT_EQ(Answer(L"ok", L"10"), L"Meter reading at the high end of the scale (20 mA)");
    EXPECT_EQ(Answer(L"ok"), L"The high and the low end of the scale must differ.");
    // The scale is entered anew as 0 to 100, then accepted with 0 when the question returns.
    Answer(L"ok", L"0");
    Answer(L"ok", L"100");
    Answer(L"ok", L"0");
    EXPECT_EQ(Answer(L"ok"), L"Connect a reference meter to the loop.");
    Answer(L"ok");
    // Half the scale is 12 mA, which the device does not take at its 4 mA point.
    EXPECT_EQ(Answer(L"ok", L"50"), L"Enter the reading of the reference meter.");
    EXPECT_EQ(Answer(L"ok"), L"The device answered: Passed parameter too large");
    // The meter shows 0.625, which the method turns back into 4 + 16 * 0.625 / 100 = 4.1 mA.
    Answer(L"ok", [&] { return MeterReading(device, 100.0 / 16.0); });
    EXPECT_EQ(Answer(L"ok", L"0"), L"Does the meter show the low end of the scale?");
    EXPECT_EQ(Answer(L"ok"), L"The device output will be set to 20 mA.");
    Answer(L"ok", [&] { return MeterReading(device, 100.0 / 16.0); });
    EXPECT_EQ(Answer(L"ok", L"0"), L"Does the meter show the high end of the scale?");
    ReleaseOutput();
    ExpectFinished(run);
    // The refused 12 mA and the accepted reading.
    ASSERT_EQ(Sent(45).size(), 2u);
    EXPECT_EQ(Sent(45)[0].data, FloatBytes(12.0F));
    // Compared with a tolerance, since the reading went through six decimals of text and two
    // conversions of scale.
    EXPECT_NEAR(FloatAt(Sent(45)[1].data, 0), 4.1F, 1e-5);
    ExpectOutputNormal();
}

TEST_F(LoopMethodTest, ACurrentWhoseAnswerWasLostIsReleasedAllTheSame)
{
    auto run = Start(L"loop_test");
    Begin();
    // The device may have fixed the current although no answer came back.
    device.Inject(40, {.silent = true});
    Answer(L"ok", L"0");
    // No page with a response text comes first: without a reply the method goes straight to the
    // release.
    EXPECT_EQ(Wait(), L"Returning the device output to normal operation.");
    // Lifted while the delay runs, so that the release itself is answered.
    device.ClearInjection(40);
    EXPECT_EQ(Answer(L"ok"), L"The control loop may be returned to automatic control.");
    ExpectFinished(run);
    // Only the last request is checked; how often the unanswered one was sent is left open.
    EXPECT_EQ(FixedCurrents().back(), Released);
    ExpectOutputNormal();
}

TEST_F(LoopMethodTest, TheAbortMethodsAlsoRunOnTheirOwn)
{
    // Fixes the output without any method, so the release below cannot depend on an earlier
    // loop_test.
    Ask(40, FloatBytes(8.0F));
    ASSERT_NEAR(device.LoopCurrent(), 8.0, 1e-6);
    auto leave = Start(L"leave_fixed_current_mode");
    EXPECT_EQ(Answer(L"ok"), StartPage(L"Returns the analog output from a fixed current to normal operation."));
    ReleaseOutput();
    ExpectFinished(leave);
    ExpectOutputNormal();

    // Emptied so that the last check can show that return_to_normal sends no command of any kind.
    device.ClearRequests();
    auto back = Start(L"return_to_normal");
    EXPECT_EQ(Answer(L"ok"), StartPage(nullptr));
    EXPECT_EQ(Answer(L"ok"), L"The control loop may be returned to automatic control.");
    ExpectFinished(back);
    EXPECT_TRUE(device.Requests().empty());
}
