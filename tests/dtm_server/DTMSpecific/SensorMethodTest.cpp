// The methods of the pressure input against the simulated transmitter (range 0 to 100 kPa,
// upper sensor limit 200 kPa).
#include "FamilyDeviceSupport.h"

#include "DeviceModel/parameters/ParameterLock.h"
#include "dtm_server/DTMSpecific/FamilyIds.h"

#include <limits>

using namespace quolan;

namespace
{
// Answer returns the text of the page it answers, so each expectation names the page on display
// before the press. Its second argument is the entry or the number of the choice. Wait returns the
// text of a page that the test does not answer. The pages must be taken in the order in which the
// method shows them.
class SensorMethodTest : public FamilyDevice
{
protected:
    // The primary variable as the device reports it now (command 1: unit, value).
    float PrimaryValue() { return FloatAt(Ask(1), 1); }
    // Range values as the device reports them (command 15).
    float UpperRange() { return FloatAt(Ask(15), 3); }
    // The floats of this reply follow each other in steps of four bytes: upper range value at 3,
    // lower at 7, damping at 11.
    float LowerRange() { return FloatAt(Ask(15), 7); }
    float Damping() { return FloatAt(Ask(15), 11); }
    void LoopWarningAccepted() { EXPECT_EQ(Answer(L"ok"), L"Set the control loop to manual before you go on."); }
    // The message of return_to_normal, which every method here ends with.
    void LoopMayReturn() { EXPECT_EQ(Answer(L"ok"), L"The control loop may be returned to automatic control."); }
};
} // namespace

TEST_F(SensorMethodTest, ZeroTrimRetriesAfterTooMuchPressureAndThenZeroesTheSensor)
{
    device.SetPressure(30.0);
    auto run = Start(L"zero_trim");
    EXPECT_EQ(Answer(L"ok"), StartPage(L"Trims the sensor so that it reads zero at the zero pressure applied now."));
    LoopWarningAccepted();
    EXPECT_EQ(Answer(L"ok"), L"This procedure changes the sensor calibration.");
    EXPECT_EQ(Answer(L"ok"), L"Apply zero pressure to the sensor.");
    // 30 kPa is 15 % of the upper sensor limit: the user is warned, the trim goes on.
    EXPECT_EQ(Answer(L"ok"),
              L"The reading is more than 5 % of the upper sensor limit away from zero. Check the applied pressure.");
    EXPECT_EQ(Wait(), L"Waiting for the sensor input to settle.");
    EXPECT_EQ(Answer(L"ok"), L"The device answered: Applied process too high");
    EXPECT_EQ(Answer(L"ok", L"0"), L"Apply zero pressure again and retry the trim?");
    // The pressure changes before the page is answered, so the second attempt reads the new one.
    // 1.5 kPa is 0.75 % of the upper sensor limit, below the 5 % of the warning, so that page does
    // not come again.
    device.SetPressure(1.5);
    EXPECT_EQ(Answer(L"ok"), L"Apply zero pressure to the sensor.");
    EXPECT_EQ(Wait(), L"Waiting for the sensor input to settle.");
    EXPECT_EQ(Wait(), L"The sensor zero trim is done.");
    LoopMayReturn();
    ExpectFinished(run);
    // One command 43 was refused at 30 kPa, the other accepted at 1.5 kPa.
    EXPECT_EQ(Sent(43).size(), 2u);
    // 1.5 kPa is still applied; the reading is zero because the trim took that pressure as the new
    // zero.
    EXPECT_NEAR(PrimaryValue(), 0.0F, 1e-4);
}

TEST_F(SensorMethodTest, ZeroTrimEndsWhenTheUserDoesNotRetry)
{
    device.SetPressure(-30.0);
    auto run = Start(L"zero_trim");
    // The five pages are the start page, the loop warning, the calibration notice, the request for
    // zero pressure and the 5 % warning, since -30 kPa is as far from zero as 30 kPa.
    for (int page = 0; page < 5; ++page)
        Answer(L"ok");
    Wait();
    EXPECT_EQ(Answer(L"ok"), L"The device answered: Applied process too low");
    // Choice 1 declines the retry. The method still ends with the loop message, and no second
    // command 43 goes out.
    Answer(L"ok", L"1");
    LoopMayReturn();
    ExpectFinished(run);
    EXPECT_EQ(Sent(43).size(), 1u);
}

TEST_F(SensorMethodTest, AppliedSpanReadsAgainOnRequestThenSetsTheUpperRangeValue)
{
    device.SetPressure(80.0);
    auto run = Start(L"applied_span_method");
    EXPECT_EQ(Answer(L"ok"), StartPage(L"Sets the upper range value to the pressure applied now."));
    LoopWarningAccepted();
    EXPECT_EQ(Answer(L"ok"), L"Apply the pressure for the upper range value to the sensor.");
    EXPECT_EQ(Answer(L"ok"), L"Press OK when the pressure is stable.");
    // The pressure moves while the page shows what was read before; reading again takes the new one.
    EXPECT_EQ(Answer(L"ok",
                     [&] {
                         // This runs while the page with 80 kPa is open. Choice 1 then asks for a
                         // new reading, so the next page must show 90 kPa.
                         device.SetPressure(90.0);
                         return std::wstring(L"1");
                     }),
              L"The applied pressure reads 80.0000 kPa. Set the upper range value to it?");
    EXPECT_EQ(Answer(L"ok", L"0"), L"The applied pressure reads 90.0000 kPa. Set the upper range value to it?");
    EXPECT_EQ(Wait(), L"You can remove the pressure now.");
    LoopMayReturn();
    ExpectFinished(run);
    // One reading for each time the question was shown. The range is written once, after choice 0.
    EXPECT_EQ(Sent(1).size(), 2u);
    EXPECT_EQ(Sent(36).size(), 1u);
    EXPECT_FLOAT_EQ(UpperRange(), 90.0F);
    EXPECT_FLOAT_EQ(Online(InputUpperValue).GetValueWrapper().GetFloat(), 90.0F); // read back by command 15
}

TEST_F(SensorMethodTest, AppliedZeroLeftAtTheQuestionChangesNothing)
{
    device.SetPressure(10.0);
    auto run = Start(L"applied_zero_method");
    // The four pages are the start page, the loop warning, the request to apply the pressure and
    // the wait for a stable pressure. The next page is the question, where choice 2 leaves without
    // writing.
    for (int page = 0; page < 4; ++page)
        Answer(L"ok");
    Answer(L"ok", L"2");
    LoopMayReturn();
    ExpectFinished(run);
    EXPECT_TRUE(Sent(37).empty());
    EXPECT_FLOAT_EQ(LowerRange(), 0.0F);
}

TEST_F(SensorMethodTest, SetRangeByOutputValueKeepsTheSpanAroundTheAppliedPressure)
{
    device.SetPressure(50.0);
    auto run = Start(L"set_lrv_actual_method");
    EXPECT_EQ(Answer(L"ok"), StartPage(L"Moves the range, keeping its span, so that the pressure applied now gives the "
                                       L"output percentage you enter."));
    LoopWarningAccepted();
    EXPECT_EQ(Answer(L"ok"), L"Enter the output, in percent of range, that the pressure applied now shall give.");
    // Outside 0 to 100 the entry is refused and asked for again.
    EXPECT_EQ(Answer(L"ok", L"120"), L"Output in percent of range (0 to 100)");
    // The same page text comes back after the refused 120, and 20 is then taken.
    EXPECT_EQ(Answer(L"ok", L"20"), L"Output in percent of range (0 to 100)");
    EXPECT_EQ(Answer(L"ok", L"0"),
              L"With the new range the applied pressure gives 20.00 percent (range unit kPa). Set the new range?");
    LoopMayReturn();
    ExpectFinished(run);
    ASSERT_EQ(Sent(35).size(), 1u);
    // The span of 100 kPa stays and 50 kPa shall give 20 %: the lower value is 50 - 0.20 * 100 =
    // 30 and the upper value 30 + 100 = 130.
    EXPECT_FLOAT_EQ(LowerRange(), 30.0F);
    EXPECT_FLOAT_EQ(UpperRange(), 130.0F);
}

TEST_F(SensorMethodTest, SetRangeByOutputValueRefusesASquareRootOutputBeforeTheLoopWarning)
{
    // Sets transfer function 1 in the device before the method starts.
    Ask(47, {1});
    auto run = Start(L"set_lrv_actual_method");
    Answer(L"ok");
    // The refusal follows the start page directly. The user was never told to set the loop to
    // manual, so the message about returning it to automatic control is not expected either.
    EXPECT_EQ(Answer(L"ok"), L"This procedure works only with the linear transfer function.");
    ExpectFinished(run);
    EXPECT_TRUE(Sent(35).empty());
}

TEST_F(SensorMethodTest, LowerAndUpperInputCorrectionsMakeTheSensorReadTheRangeValues)
{
    // The data set holds the range as an upload leaves it.
    communication.ExecuteCommand(CCommandIdentifier(15, 0));
    device.SetPressure(1.0);
    auto lower = Start(L"correct_inp_lrv_method");
    EXPECT_EQ(
        Answer(L"ok"),
        StartPage(L"Corrects the sensor input at the pressure applied now, which should be the lower range value."));
    LoopWarningAccepted();
    EXPECT_EQ(Answer(L"ok"), L"Apply the pressure of the lower range value to the sensor.");
    EXPECT_EQ(Answer(L"ok"), L"Press OK when the pressure is stable.");
    EXPECT_EQ(Wait(), L"You can remove the pressure now.");
    LoopMayReturn();
    ExpectFinished(lower);
    // 1 kPa is still applied, but the sensor now reads the lower range value, 0.
    EXPECT_NEAR(PrimaryValue(), 0.0F, 1e-3);

    // The upper correction comes second, as its start page asks. 101 kPa must then read as the
    // upper range value, 100.
    device.SetPressure(101.0);
    auto upper = Start(L"correct_inp_urv_method");
    EXPECT_EQ(Answer(L"ok"), StartPage(L"Corrects the sensor input at the pressure applied now, which should be the "
                                       L"upper range value. Do the lower correction first."));
    LoopWarningAccepted();
    EXPECT_EQ(Answer(L"ok"), L"Apply the pressure of the upper range value to the sensor.");
    Answer(L"ok");
    EXPECT_EQ(Wait(), L"You can remove the pressure now.");
    LoopMayReturn();
    ExpectFinished(upper);
    EXPECT_NEAR(PrimaryValue(), 100.0F, 1e-3);
    // The reading alone does not tell that the upper correction was sent; the count does.
    EXPECT_EQ(Sent(130).size(), 1u);

    auto reset = Start(L"reset_correct_method");
    for (int page = 0; page < 3; ++page)
        Answer(L"ok");
    EXPECT_EQ(Wait(), L"Removing the input corrections.");
    EXPECT_EQ(Answer(L"ok"), L"The input corrections are removed.");
    LoopMayReturn();
    ExpectFinished(reset);
    // The pressure is still 101 kPa, so reading 101 again instead of 100 shows that the
    // corrections no longer act.
    EXPECT_NEAR(PrimaryValue(), 101.0F, 1e-3);
}

TEST_F(SensorMethodTest, AFarLowerPointIsReportedAndARefusedCorrectionShowsItsText)
{
    // Fills the range values of the data set before the method starts, as in the test above.
    communication.ExecuteCommand(CCommandIdentifier(15, 0));
    device.SetPressure(30.0);
    auto run = Start(L"correct_inp_lrv_method");
    for (int page = 0; page < 4; ++page)
        Answer(L"ok");
    // 30 kPa from the lower range value is 15 % of the upper sensor limit: reported, then tried;
    // the device refuses to move its reading that far.
    EXPECT_EQ(Answer(L"ok"), L"The reading is more than 5 % of the upper sensor limit away from the lower range value. "
                             L"Check the applied pressure.");
    // This page comes before the device's answer is shown, so it does not mean that the correction
    // was taken.
    EXPECT_EQ(Wait(), L"You can remove the pressure now.");
    EXPECT_EQ(Answer(L"ok"), L"The device answered: Passed parameter too small");
    EXPECT_EQ(Wait(), L"The device did not take the lower input correction.");
    LoopMayReturn();
    ExpectFinished(run);
}

TEST_F(SensorMethodTest, RestoreFactorySettingsUndoesAChangedDamping)
{
    Ask(34, FloatBytes(2.0F));
    // Makes sure that damping really left its factory value; otherwise the 0.5 at the end would
    // prove nothing.
    ASSERT_FLOAT_EQ(Damping(), 2.0F);
    auto run = Start(L"restore_factory_setting_method");
    EXPECT_EQ(Answer(L"ok"),
              StartPage(L"Returns every setting of the device to the values it had when it left the factory."));
    LoopWarningAccepted();
    EXPECT_EQ(Answer(L"ok"), L"Every setting of the device will return to its factory value.");
    EXPECT_EQ(Wait(), L"Restoring the factory settings.");
    EXPECT_EQ(Answer(L"ok"), L"The factory settings are restored.");
    LoopMayReturn();
    ExpectFinished(run);
    EXPECT_FLOAT_EQ(Damping(), 0.5F);
}

TEST_F(SensorMethodTest, RefusedFactoryRestoreShowsTheResponseAndTheMethodsOwnText)
{
    device.SetWriteProtect(true);
    auto run = Start(L"restore_factory_setting_method");
    for (int page = 0; page < 3; ++page)
        Answer(L"ok");
    // After the three confirmations the device's response comes first, then the method's own text.
    // The page about restoring, seen when the device accepts, does not come between them.
    EXPECT_EQ(Answer(L"ok"), L"The device answered: In write-protect mode");
    EXPECT_EQ(Wait(), L"The device did not restore its factory settings. The procedure ends.");
    LoopMayReturn();
    ExpectFinished(run);
}

TEST_F(SensorMethodTest, AppliedZeroSetsTheLowerRangeValueToTheAppliedPressure)
{
    device.SetPressure(10.0);
    auto run = Start(L"applied_zero_method");
    EXPECT_EQ(Answer(L"ok"), StartPage(L"Sets the lower range value to the pressure applied now."));
    LoopWarningAccepted();
    EXPECT_EQ(Answer(L"ok"), L"Apply the pressure for the lower range value to the sensor.");
    Answer(L"ok");
    // Choice 0 confirms the reading, and this is what sends command 37; the test that leaves with
    // choice 2 sends none.
    EXPECT_EQ(Answer(L"ok", L"0"), L"The applied pressure reads 10.0000 kPa. Set the lower range value to it?");
    EXPECT_EQ(Wait(), L"You can remove the pressure now.");
    LoopMayReturn();
    ExpectFinished(run);
    EXPECT_EQ(Sent(37).size(), 1u);
    EXPECT_FLOAT_EQ(LowerRange(), 10.0F);
}

TEST_F(SensorMethodTest, ASealedSensorWithAHeightIsRefusedByTheTrimsAndCorrections)
{
    struct Case
    {
        const wchar_t* method;
        const wchar_t* help;
        std::uint8_t typeCode;
        float height;
        // Each row sets either refusal or next and leaves the other null; the loop below chooses
        // its branch by refusal.
        const wchar_t* refusal; // none: the method goes on to this page instead
        const wchar_t* next;
    };
    constexpr const wchar_t* zeroTrimHelp = L"Trims the sensor so that it reads zero at the zero pressure applied now.";
    constexpr const wchar_t* lowerHelp =
        L"Corrects the sensor input at the pressure applied now, which should be the lower range value.";
    constexpr const wchar_t* correctionRefused =
        L"An input correction is not possible on this device while a seal height is set. The correction ends.";
    // A refusal needs both a matching type code and a height. 0x20 and 0x2F with 1.5 are refused,
    // and a height that is not a number counts as set. With 0x20 a height of 0 lets the trim go
    // on, and with 0x30 even 1.5 does not stop the correction.
    const Case cases[] = {
        {L"zero_trim", zeroTrimHelp, 0x20, 1.5F,
         L"A zero trim is not possible on this device while a seal height is set. The zero trim ends.", nullptr},
        {L"correct_inp_lrv_method", lowerHelp, 0x2F, 1.5F, correctionRefused, nullptr},
        {L"correct_inp_urv_method",
         L"Corrects the sensor input at the pressure applied now, which should be the upper range value. Do the "
         L"lower correction first.",
         0x20, std::numeric_limits<float>::quiet_NaN(), correctionRefused, nullptr},
        {L"zero_trim", zeroTrimHelp, 0x20, 0.0F, nullptr, L"This procedure changes the sensor calibration."},
        {L"correct_inp_lrv_method", lowerHelp, 0x30, 1.5F, nullptr,
         L"Apply the pressure of the lower range value to the sensor."},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(test.method) + L" " + std::to_wstring(test.typeCode)));
        // The simulated device has no remote seal: the data set gets this one's answers.
        channel.afterExchange = [&](int command) {
            // The values are put in after the exchange of command 178, so that they replace what
            // the device has just answered. Other commands leave the data set as it is.
            if (command != 178)
                return;
            // The method is running at this point, so the data set is changed under its lock.
            CParameterLockHold hold(online.GetLock());
            Online(TypeCode).GetValueWrapper().SetUInt8(test.typeCode);
            Online(Height).GetValueWrapper().SetFloat(test.height);
        };
        auto run = Start(test.method);
        EXPECT_EQ(Answer(L"ok"), StartPage(test.help));
        LoopWarningAccepted();
        if (test.refusal)
        {
            EXPECT_EQ(Wait(), test.refusal);
            LoopMayReturn();
        }
        else
        {
            // Reaching the next page is proof enough. The method is cancelled there, before it can
            // trim or correct anything, so the counts after the loop hold for these rows too.
            EXPECT_EQ(MessageOf(NextPage()), test.next);
            operations.CancelMethod();
        }
        ExpectFinished(run);
    }
    EXPECT_TRUE(Sent(43).empty());
    EXPECT_TRUE(Sent(131).empty());
    EXPECT_TRUE(Sent(130).empty());
}

TEST_F(SensorMethodTest, SetRangeByOutputValueFarOutsideTheRangeStartsFromThePressureItself)
{
    // 250 % of range: the percentage is not trusted, the new range starts at the pressure less
    // the wanted share of the span.
    channel.afterExchange = [&](int command) {
        // Replaces the percentage and the pressure after each command 2, so the method works with
        // 250 % and 60 kPa whatever the device reported.
        if (command != 2)
            return;
        CParameterLockHold hold(online.GetLock());
        Online(InputPercentRange).GetValueWrapper().SetFloat(250.0F);
        Online(SensorValue).GetValueWrapper().SetFloat(60.0F);
    };
    auto run = Start(L"set_lrv_actual_method");
    // Start page, loop warning and the explanation of the entry. The output of 20 % and the
    // confirmation follow.
    for (int page = 0; page < 3; ++page)
        Answer(L"ok");
    Answer(L"ok", L"20");
    Answer(L"ok", L"0");
    LoopMayReturn();
    ExpectFinished(run);
    // Must stop the test if it fails, because the next lines index the first request.
    ASSERT_EQ(Sent(35).size(), 1u);
    // 20 % of the span of 100 kPa is 20, so the lower value is 60 - 20 = 40 and the upper value 40
    // + 100 = 140.
    EXPECT_FLOAT_EQ(FloatAt(Sent(35)[0].data, 1), 140.0F); // upper range value
    EXPECT_FLOAT_EQ(FloatAt(Sent(35)[0].data, 5), 40.0F);  // lower range value
}
