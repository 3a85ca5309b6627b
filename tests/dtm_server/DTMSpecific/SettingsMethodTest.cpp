// The methods that change settings away from the loop, against the simulated transmitter.
#include "FamilyDeviceSupport.h"

namespace
{
// Each test sends its preparation, starts a method by name and then walks through its pages:
// Answer replies to the page that is open and returns that page's text, so the order of the calls
// is the order of the pages.
class SettingsMethodTest : public FamilyDevice
{
protected:
    SettingsMethodTest()
    {
        // The type code as an upload leaves it in the data set: the device has a display.
        communication.ExecuteCommand(CCommandIdentifier(134, 0));
    }
    // Has to run before Start; without it the output stays linear and the cutoff method ends on
    // its refusal page.
    void SquareRootOutput() { Ask(47, {1}); }
};
} // namespace

TEST_F(SettingsMethodTest, CutoffModeIsOnlyForTheSquareRootOutput)
{
    auto run = Start(L"cutoff_mode_method");
    EXPECT_EQ(
        Answer(L"ok"),
        StartPage(
            L"Chooses how the output behaves below the dropout point. Only with the square root transfer function."));
    EXPECT_EQ(Answer(L"ok"), L"The cutoff mode applies only to the square root transfer function.");
    ExpectFinished(run);
    // The refusal must come before any write, so command 177 may not appear at all.
    EXPECT_TRUE(Sent(177).empty());
}

TEST_F(SettingsMethodTest, CutoffModeChosenFromTheListIsWrittenToTheDevice)
{
    SquareRootOutput();
    auto run = Start(L"cutoff_mode_method");
    Answer(L"ok");
    // The device starts with mode 255; the third option is mode 1.
    EXPECT_EQ(Answer(L"ok", L"2"), L"The present cutoff mode is 255. Choose the new cutoff mode.");
    EXPECT_EQ(Answer(L"ok"), L"The cutoff mode will be written to the device.");
    EXPECT_EQ(Answer(L"ok"), L"The cutoff mode is written.");
    ExpectFinished(run);
    // The reply "2" is a position counted from zero, not a mode: it picks the third option, and
    // the byte sent must be that option's value, 1.
    ASSERT_EQ(Sent(177).size(), 1u);
    EXPECT_EQ(Sent(177)[0].data[0], 1);
    EXPECT_EQ(Ask(176)[0], 1);
}

TEST_F(SettingsMethodTest, CancellingTheCutoffListEndsBeforeAnythingIsWritten)
{
    SquareRootOutput();
    auto run = Start(L"cutoff_mode_method");
    Answer(L"ok");
    // The start page is already confirmed here, so the cancel falls on the list itself.
    Answer(L"cancel");
    ExpectFinished(run);
    EXPECT_TRUE(Sent(177).empty());
}

TEST_F(SettingsMethodTest, DisplayTypeFromTheListForALinearOutput)
{
    auto run = Start(L"display_type_method");
    EXPECT_EQ(Answer(L"ok"), StartPage(L"Chooses what the local display shows."));
    // The device shows display type 255; the fourth option is 253.
    EXPECT_EQ(Answer(L"ok", L"3"), L"The present display type is 255. Choose the new display type.");
    EXPECT_EQ(Answer(L"ok"), L"The display type will be written to the device.");
    EXPECT_EQ(Answer(L"ok"), L"The display type is written.");
    ExpectFinished(run);
    ASSERT_EQ(Sent(181).size(), 1u);
    EXPECT_EQ(Sent(181)[0].data[0], 253);
    EXPECT_EQ(Ask(180)[0], 253);
}

TEST_F(SettingsMethodTest, DisplayTypeForASquareRootOutputOffersTwoChoices)
{
    SquareRootOutput();
    // Moves the display type away from its initial 255, so that choosing option 0, which is 255,
    // makes a change that the final read can show.
    Ask(181, {253, 0, 0, 0, 0, 0x42, 0xC8, 0, 0});
    auto run = Start(L"display_type_method");
    Answer(L"ok");
    EXPECT_EQ(Answer(L"ok", L"0"), L"The present display type is 253. Choose the new display type.");
    Answer(L"ok");
    Answer(L"ok");
    ExpectFinished(run);
    EXPECT_EQ(Ask(180)[0], 255);
}

TEST_F(SettingsMethodTest, ClearStatusRecordClearsWhatTheDeviceRecorded)
{
    device.SetAdditionalStatus(0x00000001);
    // The condition is gone again, but the device keeps its record of it, which the next check
    // needs to be nonzero.
    device.SetAdditionalStatus(0);
    ASSERT_NE(Ask(190), std::vector<std::uint8_t>(Ask(190).size(), 0));
    // The check above used command 190 itself; forgetting those requests leaves only the method's
    // own for the counts below.
    device.ClearRequests();
    auto run = Start(L"clear_status_record_method");
    EXPECT_EQ(Answer(L"ok"), StartPage(L"Clears the status conditions that the device has recorded."));
    EXPECT_EQ(Answer(L"ok"), L"The status record of the device will be cleared.");
    EXPECT_EQ(Answer(L"ok"), L"The status record is cleared.");
    ExpectFinished(run);
    EXPECT_EQ(Sent(191).size(), 1u);
    // Counted before the last line, which asks with command 190 again.
    EXPECT_EQ(Sent(190).size(), 1u);
    EXPECT_EQ(Ask(190), std::vector<std::uint8_t>(Ask(190).size(), 0));
}

TEST_F(SettingsMethodTest, ResetChangedFlagOpensWithTheNoHelpPageAndSendsCommand38)
{
    Ask(34, FloatBytes(1.0F)); // any change raises the flag
    auto run = Start(L"reset_changflg");
    EXPECT_EQ(Answer(L"ok"), StartPage(nullptr));
    EXPECT_EQ(Answer(L"ok"), L"The configuration changed flag of the device will be reset.");
    ExpectFinished(run);
    EXPECT_EQ(Sent(38).size(), 1u);
    // The flag is bit 0x40 of the device status that comes with a reply, so a plain read is enough
    // to see it.
    const auto reply = device.Exchange(1, {});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->deviceStatus & 0x40, 0);
}
