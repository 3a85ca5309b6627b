// The methods of the pressure input against the simulated transmitter (range 0 to 100 kPa,
// upper sensor limit 200 kPa).
#include "FamilyDeviceSupport.h"

#include "DeviceModel/parameters/ParameterLock.h"
#include "dtm_server/DTMSpecific/FamilyIds.h"

#include <limits>

using namespace quolan;

namespace
{
class SensorMethodTest : public FamilyDevice
{
protected:
    // The primary variable as the device reports it now (command 1: unit, value).
    float PrimaryValue() { return FloatAt(Ask(1), 1); }
    // Range values as the device reports them (command 15).
    float UpperRange() { return FloatAt(Ask(15), 3); }
    float LowerRange() { return FloatAt(Ask(15), 7); }
    float Damping() { return FloatAt(Ask(15), 11); }
    void LoopWarningAccepted() { EXPECT_EQ(Answer(L"ok"), Text(L"remove_loop_from_auto")); }
    // The message of return_to_normal, which every method here ends with.
    void LoopMayReturn() { EXPECT_EQ(Answer(L"ok"), Text(L"loop_may_be_returned_to_auto")); }
};
} // namespace

TEST_F(SensorMethodTest, ZeroTrimRetriesAfterTooMuchPressureAndThenZeroesTheSensor)
{
    device.SetPressure(30.0);
    auto run = Start(L"zero_trim");
    EXPECT_EQ(Answer(L"ok"), StartPage(L"zero_trim_help"));
    LoopWarningAccepted();
    EXPECT_EQ(Answer(L"ok"), Text(L"this_will_affect_snsr_cal"));
    EXPECT_EQ(Answer(L"ok"), Text(L"apply_0_input_to_snsr"));
    // 30 kPa is 15 % of the upper sensor limit: the user is warned, the trim goes on.
    EXPECT_EQ(Answer(L"ok"), Text(L"zero_trim_6"));
    EXPECT_EQ(Wait(), Text(L"snsr_input_stabilizing"));
    EXPECT_EQ(Answer(L"ok"), Text(L"DISPLAY_RESPONSE_STATUS") + L": " + Text(L"applied_process_too_high"));
    EXPECT_EQ(Answer(L"ok", L"0"), Text(L"zero_the_input_and_try_again"));
    device.SetPressure(1.5);
    EXPECT_EQ(Answer(L"ok"), Text(L"apply_0_input_to_snsr"));
    EXPECT_EQ(Wait(), Text(L"snsr_input_stabilizing"));
    EXPECT_EQ(Wait(), Text(L"snsr_zero_succeeded"));
    LoopMayReturn();
    ExpectFinished(run);
    EXPECT_EQ(Sent(43).size(), 2u);
    EXPECT_NEAR(PrimaryValue(), 0.0F, 1e-4);
}

TEST_F(SensorMethodTest, ZeroTrimEndsWhenTheUserDoesNotRetry)
{
    device.SetPressure(-30.0);
    auto run = Start(L"zero_trim");
    for (int page = 0; page < 5; ++page)
        Answer(L"ok");
    Wait();
    EXPECT_EQ(Answer(L"ok"), Text(L"DISPLAY_RESPONSE_STATUS") + L": " + Text(L"applied_process_too_low"));
    Answer(L"ok", L"1");
    LoopMayReturn();
    ExpectFinished(run);
    EXPECT_EQ(Sent(43).size(), 1u);
}

TEST_F(SensorMethodTest, AppliedSpanReadsAgainOnRequestThenSetsTheUpperRangeValue)
{
    device.SetPressure(80.0);
    auto run = Start(L"applied_span_method");
    EXPECT_EQ(Answer(L"ok"), StartPage(L"applied_span_method_Help"));
    LoopWarningAccepted();
    EXPECT_EQ(Answer(L"ok"), Text(L"applied_span_method_1"));
    EXPECT_EQ(Answer(L"ok"), Text(L"press_ok_when_pressure_stable"));
    // The pressure moves while the page shows what was read before; reading again takes the new one.
    EXPECT_EQ(Answer(L"ok",
                     [&] {
                         device.SetPressure(90.0);
                         return std::wstring(L"1");
                     }),
              L"The applied pressure reads 80.0000 kPa. Set the upper range value to it?");
    EXPECT_EQ(Answer(L"ok", L"0"), L"The applied pressure reads 90.0000 kPa. Set the upper range value to it?");
    EXPECT_EQ(Wait(), Text(L"remove_pressure"));
    LoopMayReturn();
    ExpectFinished(run);
    EXPECT_EQ(Sent(1).size(), 2u);
    EXPECT_EQ(Sent(36).size(), 1u);
    EXPECT_FLOAT_EQ(UpperRange(), 90.0F);
    EXPECT_FLOAT_EQ(Online(InputUpperValue).GetValueWrapper().GetFloat(), 90.0F); // read back by command 15
}

TEST_F(SensorMethodTest, AppliedZeroLeftAtTheQuestionChangesNothing)
{
    device.SetPressure(10.0);
    auto run = Start(L"applied_zero_method");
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
    EXPECT_EQ(Answer(L"ok"), StartPage(L"set_lrv_actual_method_Help"));
    LoopWarningAccepted();
    EXPECT_EQ(Answer(L"ok"), Text(L"set_lrv_actual_method_3"));
    // Outside 0 to 100 the entry is refused and asked for again.
    EXPECT_EQ(Answer(L"ok", L"120"), Text(L"set_lrv_actual_method_4"));
    EXPECT_EQ(Answer(L"ok", L"20"), Text(L"set_lrv_actual_method_4"));
    EXPECT_EQ(Answer(L"ok", L"0"),
              L"With the new range the applied pressure gives 20.00 percent (range unit kPa). Set the new range?");
    LoopMayReturn();
    ExpectFinished(run);
    ASSERT_EQ(Sent(35).size(), 1u);
    EXPECT_FLOAT_EQ(LowerRange(), 30.0F);
    EXPECT_FLOAT_EQ(UpperRange(), 130.0F);
}

TEST_F(SensorMethodTest, SetRangeByOutputValueRefusesASquareRootOutputBeforeTheLoopWarning)
{
    Ask(47, {1});
    auto run = Start(L"set_lrv_actual_method");
    Answer(L"ok");
    EXPECT_EQ(Answer(L"ok"), Text(L"set_lrv_actual_method_2"));
    ExpectFinished(run);
    EXPECT_TRUE(Sent(35).empty());
}

TEST_F(SensorMethodTest, LowerAndUpperInputCorrectionsMakeTheSensorReadTheRangeValues)
{
    // The data set holds the range as an upload leaves it.
    communication.ExecuteCommand(CCommandIdentifier(15, 0));
    device.SetPressure(1.0);
    auto lower = Start(L"correct_inp_lrv_method");
    EXPECT_EQ(Answer(L"ok"), StartPage(L"correct_inp_lrv_method_Help"));
    LoopWarningAccepted();
    EXPECT_EQ(Answer(L"ok"), Text(L"correct_inp_lrv_method_4"));
    EXPECT_EQ(Answer(L"ok"), Text(L"press_ok_when_pressure_stable"));
    EXPECT_EQ(Wait(), Text(L"remove_pressure"));
    LoopMayReturn();
    ExpectFinished(lower);
    EXPECT_NEAR(PrimaryValue(), 0.0F, 1e-3);

    device.SetPressure(101.0);
    auto upper = Start(L"correct_inp_urv_method");
    EXPECT_EQ(Answer(L"ok"), StartPage(L"correct_inp_urv_method_Help"));
    LoopWarningAccepted();
    EXPECT_EQ(Answer(L"ok"), Text(L"correct_inp_urv_method_4"));
    Answer(L"ok");
    EXPECT_EQ(Wait(), Text(L"remove_pressure"));
    LoopMayReturn();
    ExpectFinished(upper);
    EXPECT_NEAR(PrimaryValue(), 100.0F, 1e-3);
    EXPECT_EQ(Sent(130).size(), 1u);

    auto reset = Start(L"reset_correct_method");
    for (int page = 0; page < 3; ++page)
        Answer(L"ok");
    EXPECT_EQ(Wait(), Text(L"reset_correct_method_2"));
    EXPECT_EQ(Answer(L"ok"), Text(L"reset_correct_method_4"));
    LoopMayReturn();
    ExpectFinished(reset);
    EXPECT_NEAR(PrimaryValue(), 101.0F, 1e-3);
}

TEST_F(SensorMethodTest, AFarLowerPointIsReportedAndARefusedCorrectionShowsItsText)
{
    communication.ExecuteCommand(CCommandIdentifier(15, 0));
    device.SetPressure(30.0);
    auto run = Start(L"correct_inp_lrv_method");
    for (int page = 0; page < 4; ++page)
        Answer(L"ok");
    // 30 kPa from the lower range value is 15 % of the upper sensor limit: reported, then tried;
    // the device refuses to move its reading that far.
    EXPECT_EQ(Answer(L"ok"), Text(L"correct_inp_lrv_method_8"));
    EXPECT_EQ(Wait(), Text(L"remove_pressure"));
    EXPECT_EQ(Answer(L"ok"), Text(L"DISPLAY_RESPONSE_STATUS") + L": " + Text(L"passed_parameter_too_small"));
    EXPECT_EQ(Wait(), Text(L"correct_inp_lrv_method_9"));
    LoopMayReturn();
    ExpectFinished(run);
}

TEST_F(SensorMethodTest, RestoreFactorySettingsUndoesAChangedDamping)
{
    Ask(34, FloatBytes(2.0F));
    ASSERT_FLOAT_EQ(Damping(), 2.0F);
    auto run = Start(L"restore_factory_setting_method");
    EXPECT_EQ(Answer(L"ok"), StartPage(L"restore_factory_setting_method_Help"));
    LoopWarningAccepted();
    EXPECT_EQ(Answer(L"ok"), Text(L"restore_factory_setting_method_1"));
    EXPECT_EQ(Wait(), Text(L"restore_factory_setting_method_3"));
    EXPECT_EQ(Answer(L"ok"), Text(L"restore_factory_setting_method_4"));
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
    EXPECT_EQ(Answer(L"ok"), Text(L"DISPLAY_RESPONSE_STATUS") + L": " + Text(L"in_write_protect_mode"));
    EXPECT_EQ(Wait(), Text(L"restore_factory_setting_method_2"));
    LoopMayReturn();
    ExpectFinished(run);
}

TEST_F(SensorMethodTest, AppliedZeroSetsTheLowerRangeValueToTheAppliedPressure)
{
    device.SetPressure(10.0);
    auto run = Start(L"applied_zero_method");
    EXPECT_EQ(Answer(L"ok"), StartPage(L"applied_zero_method_Help"));
    LoopWarningAccepted();
    EXPECT_EQ(Answer(L"ok"), Text(L"applied_zero_method_1"));
    Answer(L"ok");
    EXPECT_EQ(Answer(L"ok", L"0"), L"The applied pressure reads 10.0000 kPa. Set the lower range value to it?");
    EXPECT_EQ(Wait(), Text(L"remove_pressure"));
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
        const wchar_t* refusal; // none: the method goes on to this page instead
        const wchar_t* next;
    };
    const Case cases[] = {
        {L"zero_trim", L"zero_trim_help", 0x20, 1.5F, L"zero_trim_3", nullptr},
        {L"correct_inp_lrv_method", L"correct_inp_lrv_method_Help", 0x2F, 1.5F, L"correct_inp_lrv_method_3", nullptr},
        {L"correct_inp_urv_method", L"correct_inp_urv_method_Help", 0x20, std::numeric_limits<float>::quiet_NaN(),
         L"correct_inp_urv_method_3", nullptr},
        {L"zero_trim", L"zero_trim_help", 0x20, 0.0F, nullptr, L"this_will_affect_snsr_cal"},
        {L"correct_inp_lrv_method", L"correct_inp_lrv_method_Help", 0x30, 1.5F, nullptr, L"correct_inp_lrv_method_4"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(test.method) + L" " + std::to_wstring(test.typeCode)));
        // The simulated device has no remote seal: the data set gets this one's answers.
        channel.afterExchange = [&](int command) {
            if (command != 178)
                return;
            CParameterLockHold hold(online.GetLock());
            Online(TypeCode).GetValueWrapper().SetUInt8(test.typeCode);
            Online(Height).GetValueWrapper().SetFloat(test.height);
        };
        auto run = Start(test.method);
        EXPECT_EQ(Answer(L"ok"), StartPage(test.help));
        LoopWarningAccepted();
        if (test.refusal)
        {
            EXPECT_EQ(Wait(), Text(test.refusal));
            LoopMayReturn();
        }
        else
        {
            EXPECT_EQ(MessageOf(NextPage()), Text(test.next));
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
        if (command != 2)
            return;
        CParameterLockHold hold(online.GetLock());
        Online(InputPercentRange).GetValueWrapper().SetFloat(250.0F);
        Online(SensorValue).GetValueWrapper().SetFloat(60.0F);
    };
    auto run = Start(L"set_lrv_actual_method");
    for (int page = 0; page < 3; ++page)
        Answer(L"ok");
    Answer(L"ok", L"20");
    Answer(L"ok", L"0");
    LoopMayReturn();
    ExpectFinished(run);
    ASSERT_EQ(Sent(35).size(), 1u);
    EXPECT_FLOAT_EQ(FloatAt(Sent(35)[0].data, 1), 140.0F); // upper range value
    EXPECT_FLOAT_EQ(FloatAt(Sent(35)[0].data, 5), 40.0F);  // lower range value
}
