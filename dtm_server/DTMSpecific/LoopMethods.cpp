// The methods of the current loop: the two abort methods that the other bodies install, the loop
// test, and the trims of the output's 4 mA and 20 mA points against a reference meter.
#include "DeviceModel/methods/MethodExceptions.h"
#include "dtm_server/DTMSpecific/Methods.h"

using namespace quolan;

namespace
{
constexpr int analogValue[] = {AnalogValue};

std::int16_t AsInt16(int value)
{
    return static_cast<std::int16_t>(value);
}
} // namespace

void CMethod_return_to_normal::Body()
{
    PutMessage(Dictionary(L"loop_may_be_returned_to_auto"));
}

void CMethod_leave_fixed_current_mode::Body()
{
    // 0 mA takes the device out of fixed current mode.
    Assign(AnalogValue, 0.0);
    ClearAllMasks();
    bool tried = false;
    // After a cancellation nobody answers the page that says why the device refused the release,
    // so a busy device would keep the current fixed: the release is tried a few times first.
    constexpr int UnansweredAttempts = 3;
    int attempts = 0;
    for (;;)
    {
        try
        {
            Delay(3, Dictionary(L"return_fld_dev_to_orig_otpt"));
        }
        catch (const cancel_exception&)
        {
            // Cancelled before the output was released even once: release it all the same.
            if (!tried)
                Send(command::FixCurrent);
            throw;
        }
        tried = true;
        const int code = Send(command::FixCurrent);
        if (code == 0)
            break;
        if (IsCancelled() && ++attempts < UnansweredAttempts)
            continue;
        DisplayResponseStatus(command::FixCurrent, code);
    }
    PutMessage(Dictionary(L"loop_may_be_returned_to_auto"));
}

void CMethod_loop_test::Body()
{
    CInt16Parameter& useAbortMethod = LocalInt16(L"use_abort_method");
    LoopWarning();
    ClearAllMasks();
    useAbortMethod.SetValue(0);
    for (;;)
    {
        switch (Select(Dictionary(L"choose_analog_output_level"), Dictionary(L"choices_4_20_other_end")))
        {
        case 0: Assign(AnalogValue, 4.0); break;
        case 1: Assign(AnalogValue, 20.0); break;
        case 2: EnterDeviceValue(Dictionary(L"loop_output"), AnalogValue); break;
        default: End();
        }
        const int code = SendFixedCurrent();
        useAbortMethod.SetValue(IsOutputFixed() ? 1 : 0);
        if (code == 0)
            Acknowledge(Dictionary(L"fld_dev_otpt_fixed"), analogValue);
        else if (code == PassedParameterTooLarge || code == PassedParameterTooSmall)
            DisplayResponseStatus(command::FixCurrent, code);
        else
            Refused(command::FixCurrent, code, 2, Dictionary(L"abort_last_error"));
    }
}

void CMethod_dac_trim::Body()
{
    CInt16Parameter& retry = LocalInt16(L"retry");
    // The device trims by the meter reading that the user enters into analog_value; the output
    // value goes back to the point at once, whatever was entered.
    const auto trimPoint = [&](int trimCommand, double point) {
        do
        {
            EnterDeviceValue(Dictionary(L"enter_meter_value"), AnalogValue);
            const int code = Send(trimCommand);
            Assign(AnalogValue, point);
            retry.SetValue(
                AsInt16(CheckTrimPoint(trimCommand, code, Dictionary(L"fld_dev_otpt_equal_ref_meter"), analogValue)));
        } while (retry.GetValue() != 0);
    };

    LoopWarning();
    Acknowledge(Dictionary(L"connect_reference_meter"));
    ClearAllMasks();
    Acknowledge(Dictionary(L"setting_fld_dev_4_ma"));
    Assign(AnalogValue, 4.0);
    OutputSendFixedCurrent();
    trimPoint(command::TrimCurrentZero, 4.0);
    Acknowledge(Dictionary(L"setting_fld_dev_20_ma"));
    Assign(AnalogValue, 20.0);
    OutputSendFixedCurrent();
    trimPoint(command::TrimCurrentGain, 20.0);
    End();
}

void CMethod_scaled_dac_trim::Body()
{
    CInt16Parameter& retry = LocalInt16(L"retry");
    CFloatParameter& low = LocalFloat(L"low");
    CFloatParameter& high = LocalFloat(L"high");
    CFloatParameter& reading = LocalFloat(L"tmp_av");
    const auto span = [&] { return static_cast<double>(high.GetValue()) - low.GetValue(); };
    // The reading is entered in the units of the scale and goes to the device in mA.
    const auto trimPoint = [&](int trimCommand, const wchar_t* question) {
        do
        {
            EnterLocalValue(Dictionary(L"enter_meter_value"), L"tmp_av");
            const double factor = 16.0 / span();
            Assign(AnalogValue, static_cast<float>(4.0 + (reading.GetValue() - low.GetValue()) * factor));
            const int code = Send(trimCommand);
            retry.SetValue(AsInt16(CheckTrimPoint(trimCommand, code, Dictionary(question))));
        } while (retry.GetValue() != 0);
    };

    ClearAllMasks();
    low.SetValue(4.0F);
    high.SetValue(20.0F);
    LoopWarning();
    do
    {
        retry.SetValue(AsInt16(Select(Dictionary(L"trim_scaled_from_low_to_high"), Dictionary(L"proceed_change"))));
        if (retry.GetValue() == 0)
            break;
        // A scale without span would divide by zero below.
        for (;;)
        {
            EnterLocalValue(Dictionary(L"set_scale_lo_output_value"), L"low");
            EnterLocalValue(Dictionary(L"set_scale_hi_output_value"), L"high");
            if (span() != 0.0)
                break;
            Acknowledge(Dictionary(L"high_low_0_invalid"));
        }
    } while (retry.GetValue() != 0);

    Acknowledge(Dictionary(L"connect_reference_meter"));
    Acknowledge(Dictionary(L"setting_fld_dev_4_ma"));
    Assign(AnalogValue, 4.0);
    OutputSendFixedCurrent();
    reading.AssignValue(low);
    trimPoint(command::TrimCurrentZero, L"scaled_otpt_low_eq_dev");
    Acknowledge(Dictionary(L"setting_fld_dev_20_ma"));
    Assign(AnalogValue, 20.0);
    OutputSendFixedCurrent();
    reading.AssignValue(high);
    trimPoint(command::TrimCurrentGain, L"scaled_otpt_high_eq_dev");
    End();
}
