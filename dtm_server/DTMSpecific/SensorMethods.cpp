// The methods of the pressure input: the sensor zero trim, the range set from the applied
// pressure or from a wanted output percentage, the input corrections with their reset, and the
// return to the factory's settings. Each warns that the loop must leave automatic control first
// and so ends with the message that it may be returned.
#include "dtm_server/DTMSpecific/Methods.h"

using namespace quolan;

namespace
{
constexpr std::int16_t DictionaryLength = 60;
// A reading further than 5 % of the upper sensor limit from where it should be.
constexpr float Deviation = 0.05F;
constexpr int pressureAndUnit[] = {SensorValue, SensorUnits};
constexpr int outputAndUnit[] = {SetOutputValue, SensorUnits};

bool Deviates(float ratio)
{
    return ratio > static_cast<double>(Deviation) || ratio < -static_cast<double>(Deviation);
}

float Rounded(double value)
{
    return static_cast<float>(value);
}

// A sensor mounted with a remote seal (type code bits 0x30 = 0x20) is refused while a seal
// height is set. An unset height that reads as NaN counts as set.
void TypeCheck(CQuolanMethod& method, CInt16Parameter& typeCode, CFloatParameter& height)
{
    method.GuardedSend(command::ReadTypeCode, method.PageText(1));
    method.GuardedSend(command::ReadHeight, method.PageText(2));
    typeCode.SetValue(static_cast<std::int16_t>(method.CodeOf(TypeCode)));
    height.SetValue(method.FloatOf(Height));
    if ((typeCode.GetValue() & 0x30) == 0x20 && !(height.GetValue() == 0.0F))
    {
        method.Delay(5, method.PageText(3));
        method.End();
    }
}

// Sets the upper (36) or lower (37) range value from the pressure applied now, once the user
// agrees with the pressure read.
void AppliedRange(CQuolanMethod& method, int setCommand, CInt16Parameter& slen)
{
    slen.SetValue(DictionaryLength);
    method.ClearAllMasks();
    method.LoopWarning();
    method.Acknowledge(method.PageText(1));
    method.Acknowledge(method.Dictionary(L"press_ok_when_pressure_stable", slen.GetValue()));
    int choice = 0;
    do
    {
        method.GuardedSend(command::ReadPrimaryVariable, method.PageText(2));
        choice = method.Select(method.PageText(3), method.PageText(4), pressureAndUnit);
    } while (choice == 1);
    if (choice == 0)
    {
        method.GuardedSend(setCommand, method.PageText(5));
        const std::wstring remove = method.Dictionary(L"remove_pressure", slen.GetValue());
        method.SendCommand(command::ReadOutputInformation);
        method.Delay(3, remove);
    }
    method.End();
}

// The start of both input corrections: the loop warning, the remote-seal check and the request
// to apply the pressure of the point.
void StartCorrection(CQuolanMethod& method, CInt16Parameter& slen, CInt16Parameter& typeCode, CFloatParameter& height)
{
    slen.SetValue(DictionaryLength);
    method.ClearAllMasks();
    method.LoopWarning();
    TypeCheck(method, typeCode, height);
    method.Acknowledge(method.PageText(4));
    method.Acknowledge(method.Dictionary(L"press_ok_when_pressure_stable", slen.GetValue()));
}

// The first point of the input correction (131, lower) or the second (130, upper), taken at the
// pressure applied now.
void CorrectInput(CQuolanMethod& method, int correctCommand, int errorText, CInt16Parameter& slen)
{
    const std::wstring remove = method.Dictionary(L"remove_pressure", slen.GetValue());
    const int code = method.Send(correctCommand);
    method.Delay(3, remove);
    if (code != 0)
    {
        method.DisplayResponseStatus(correctCommand, code);
        method.Delay(3, method.PageText(errorText));
    }
}
} // namespace

void CMethod_zero_trim::Body()
{
    CInt16Parameter& retry = LocalInt16(L"retry");
    CInt16Parameter& typeCode = LocalInt16(L"type_cd");
    CFloatParameter& height = LocalFloat(L"height_");
    CFloatParameter& reading = LocalFloat(L"var_pv");
    CFloatParameter& upperLimit = LocalFloat(L"var_url");

    // Only the response codes are the body's own; a device status still aborts in the send.
    Masks().IgnoreAllResponseCodes();
    LoopWarning();
    TypeCheck(*this, typeCode, height);
    Acknowledge(Dictionary(L"this_will_affect_snsr_cal"));
    do
    {
        Acknowledge(Dictionary(L"apply_0_input_to_snsr"));
        GuardedSend(command::ReadPrimaryVariable, PageText(4));
        GuardedSend(command::ReadSensorInformation, PageText(5));
        reading.SetValue(FloatOf(SensorValue));
        upperLimit.SetValue(FloatOf(SensorUpperLimit));
        reading.SetValue(Rounded(static_cast<double>(reading.GetValue()) / upperLimit.GetValue()));
        if (Deviates(reading.GetValue()))
            Acknowledge(PageText(6));
        Delay(3, Dictionary(L"snsr_input_stabilizing"));
        const int code = Send(command::ZeroSensor);
        if (code == 0)
        {
            Delay(3, Dictionary(L"snsr_zero_succeeded"));
            End();
        }
        DisplayResponseStatus(command::ZeroSensor, code);
        constexpr int AppliedProcessTooHigh = 9;
        constexpr int AppliedProcessTooLow = 10;
        if (code != AppliedProcessTooHigh && code != AppliedProcessTooLow)
        {
            Delay(2, Dictionary(L"abort_last_error"));
            End();
        }
        retry.SetValue(
            static_cast<std::int16_t>(Select(Dictionary(L"zero_the_input_and_try_again"), Dictionary(L"yes_no"))));
    } while (retry.GetValue() == 0);
    End();
}

void CMethod_applied_zero_method::Body()
{
    AppliedRange(*this, command::SetLowerRangeValue, LocalInt16(L"slen"));
}

void CMethod_applied_span_method::Body()
{
    AppliedRange(*this, command::SetUpperRangeValue, LocalInt16(L"slen"));
}

void CMethod_set_lrv_actual_method::Body()
{
    CInt16Parameter& slen = LocalInt16(L"slen");
    CFloatParameter& wanted = LocalFloat(L"set_val");
    CFloatParameter& percent = LocalFloat(L"pv_range");
    CFloatParameter& pressure = LocalFloat(L"pv_val");
    CFloatParameter& lower = LocalFloat(L"pv_lrv");
    CFloatParameter& upper = LocalFloat(L"pv_urv");
    CFloatParameter& newLower = LocalFloat(L"new_lrv");
    CFloatParameter& newUpper = LocalFloat(L"new_urv");
    CInt16Parameter& transfer = LocalInt16(L"pv_xfer");
    CInt16Parameter& result = LocalInt16(L"result");

    slen.SetValue(DictionaryLength);
    ClearAllMasks();
    GuardedSend(command::ReadOutputInformation, PageText(1));
    transfer.SetValue(static_cast<std::int16_t>(CodeOf(InputTransferFunction)));
    // The range can be moved this way only while the output is linear.
    if (transfer.GetValue() != 0)
    {
        PutMessage(PageText(2));
        End();
    }
    LoopWarning();
    for (;;)
    {
        Acknowledge(PageText(3));
        EnterDeviceValue(PageText(4), SetOutputValue);
        wanted.SetValue(FloatOf(SetOutputValue));
        if (wanted.GetValue() >= 0.0F && wanted.GetValue() <= 100.0F)
            break;
        Delay(2, PageText(5));
    }
    for (;;)
    {
        GuardedSend(command::ReadPrimaryVariable, PageText(6));
        GuardedSend(command::ReadCurrentAndPercent, PageText(7));
        percent.SetValue(FloatOf(InputPercentRange));
        pressure.SetValue(FloatOf(SensorValue));
        lower.SetValue(FloatOf(InputLowerValue));
        upper.SetValue(FloatOf(InputUpperValue));
        // The new range keeps the span and puts the present input at the wanted percentage; far
        // outside the range the percentage is not trusted and the pressure itself is used.
        const double span = static_cast<double>(upper.GetValue()) - lower.GetValue();
        constexpr float PercentLimit = 199.96F;
        if (percent.GetValue() < -PercentLimit || percent.GetValue() > PercentLimit)
            newLower.SetValue(Rounded(pressure.GetValue() - wanted.GetValue() * span / 100.0));
        else
            newLower.SetValue(Rounded(lower.GetValue() +
                                      (static_cast<double>(percent.GetValue()) - wanted.GetValue()) * span / 100.0));
        newUpper.SetValue(Rounded(span + newLower.GetValue()));

        result.SetValue(static_cast<std::int16_t>(Select(PageText(8), PageText(9), outputAndUnit)));
        if (result.GetValue() == 1)
            continue;
        if (result.GetValue() == 2)
            break;
        if (result.GetValue() == 0)
        {
            Assign(InputLowerValue, newLower.GetValue());
            Assign(InputUpperValue, newUpper.GetValue());
        }
        if (const int code = Send(command::WriteRangeValues); code != 0)
        {
            DisplayResponseStatus(command::WriteRangeValues, code);
            Delay(3, PageText(10));
        }
        break;
    }
    End();
}

void CMethod_correct_inp_lrv_method::Body()
{
    CInt16Parameter& slen = LocalInt16(L"slen");
    CInt16Parameter& typeCode = LocalInt16(L"type_cd");
    CFloatParameter& height = LocalFloat(L"height_");
    CFloatParameter& reading = LocalFloat(L"var_pv");
    CFloatParameter& upperLimit = LocalFloat(L"var_url");
    CFloatParameter& lower = LocalFloat(L"var_lrv");

    StartCorrection(*this, slen, typeCode, height);
    GuardedSend(command::ReadPrimaryVariable, PageText(5));
    GuardedSend(command::ReadSensorInformation, PageText(6));
    GuardedSend(command::ReadOutputInformation, PageText(7));
    reading.SetValue(FloatOf(SensorValue));
    upperLimit.SetValue(FloatOf(SensorUpperLimit));
    lower.SetValue(FloatOf(InputLowerValue));
    reading.SetValue(Rounded(static_cast<double>(reading.GetValue()) - lower.GetValue()));
    reading.SetValue(Rounded(static_cast<double>(reading.GetValue()) / upperLimit.GetValue()));
    // The applied pressure is far from the lower range value: the user is told, the method goes on.
    if (Deviates(reading.GetValue()))
        Acknowledge(PageText(8));
    CorrectInput(*this, command::CorrectLowerInput, 9, slen);
    End();
}

void CMethod_correct_inp_urv_method::Body()
{
    CInt16Parameter& slen = LocalInt16(L"slen");
    CInt16Parameter& typeCode = LocalInt16(L"type_cd");
    CFloatParameter& height = LocalFloat(L"height_");

    StartCorrection(*this, slen, typeCode, height);
    // The device gets the unit and upper range value that the data set holds.
    CorrectInput(*this, command::CorrectUpperInput, 5, slen);
    End();
}

void CMethod_reset_correct_method::Body()
{
    CInt16Parameter& slen = LocalInt16(L"slen");

    slen.SetValue(DictionaryLength);
    ClearAllMasks();
    LoopWarning();
    Acknowledge(PageText(1));
    const int code = Send(command::ResetInputCorrection);
    Delay(3, PageText(2));
    if (code != 0)
        Refused(command::ResetInputCorrection, code, 3, PageText(3));
    PutMessage(PageText(4));
    End();
}

void CMethod_restore_factory_setting_method::Body()
{
    CInt16Parameter& slen = LocalInt16(L"slen");

    slen.SetValue(DictionaryLength);
    ClearAllMasks();
    LoopWarning();
    Acknowledge(PageText(1));
    GuardedSend(command::RestoreFactorySettings, PageText(2));
    Delay(3, PageText(3));
    PutMessage(PageText(4));
    End();
}
