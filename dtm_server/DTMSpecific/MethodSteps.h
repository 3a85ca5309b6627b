#pragma once
// The base of the Quolan family's compiled methods: the few steps that every procedure is made
// of (guarded send, loop warning, fixed-current hand-over, end) over the HART built-ins.
//
// Bodies run on the command worker thread inside CMethodBase::Execute; every page blocks there
// until the user answers or the run is cancelled. A body ends through End() on every path, so that
// the abort methods it installed always run: the loop goes back to automatic control only once
// the installed abort method has returned the output to normal.
#include "DeviceModel/methods/Method.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "dtm_server/DTMSpecific/FamilyIds.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

namespace quolan
{

namespace method
{
enum Id : std::int32_t
{
    ResetChangflg = 20000,
    CorrectInpLrv = 20001,
    CorrectInpUrv = 20002,
    ResetCorrect = 20003,
    DisplayType = 20004,
    CutoffMode = 20005,
    AppliedZero = 20006,
    AppliedSpan = 20007,
    RestoreFactorySetting = 20008,
    ClearStatusRecord = 20009,
    SetLrvActual = 20010,
    LoopTest = 20011,
    DacTrim = 20012,
    ScaledDacTrim = 20013,
    LeaveFixedCurrentMode = 20014,
    ZeroTrim = 20015,
    ReturnToNormal = 20016,
};
} // namespace method

// HART commands that the methods send.
namespace command
{
enum Number : std::int32_t
{
    ReadPrimaryVariable = 1,
    ReadCurrentAndPercent = 2,
    ReadSensorInformation = 14,
    ReadOutputInformation = 15,
    WriteRangeValues = 35,
    SetUpperRangeValue = 36,
    SetLowerRangeValue = 37,
    ResetConfigurationChanged = 38,
    FixCurrent = 40, // with 0 mA it leaves fixed current mode
    ZeroSensor = 43,
    TrimCurrentZero = 45,
    TrimCurrentGain = 46,
    CorrectUpperInput = 130,
    CorrectLowerInput = 131,
    ResetInputCorrection = 133,
    ReadTypeCode = 134,
    ReadCutoff = 176,
    WriteCutoff = 177,
    ReadHeight = 178,
    ReadDisplay = 180,
    WriteDisplay = 181,
    ReadStatusRecord = 190,
    ClearStatusRecord = 191,
    RestoreFactorySettings = 192,
};
} // namespace command

// Response codes that the bodies act on besides success.
inline constexpr int PassedParameterTooLarge = 3;
inline constexpr int PassedParameterTooSmall = 4;

class CQuolanMethod : public CHARTMethodBase
{
public:
    CQuolanMethod(CMethodEnvironment* environment, int id, std::wstring name, std::wstring label);

    // Every body returns the empty text and takes no argument.
    std::wstring Run(const std::wstring& argument, IMethod* calling) final;

    // The steps that the bodies are written in; only for use inside a run.

    // The largest dictionary string, terminating zero included.
    static constexpr int DictionaryLength = 60;

    // Texts: a language text of the method's own keys, and a dictionary string of at most
    // maxLength - 1 characters.
    static std::wstring Text(const std::wstring& key);
    std::wstring Dictionary(const wchar_t* key, int maxLength = DictionaryLength);
    // The language text of the method's own page key: its name, "_" and the number.
    std::wstring PageText(int number) const;

    // Local variables, created in the run's memory in the order of the calls: ids count from 0.
    CInt16Parameter& LocalInt16(const wchar_t* name);
    CFloatParameter& LocalFloat(const wchar_t* name);

    // Device parameters of the working data set. A missing parameter throws and ends the run.
    float FloatOf(ParameterId id) const;
    std::uint32_t CodeOf(ParameterId id) const;
    void Assign(ParameterId id, double value);

    // Pages.
    void Acknowledge(const std::wstring& message, std::span<const int> ids = {});
    void PutMessage(const std::wstring& message, std::span<const int> ids = {});
    void Delay(int seconds, const std::wstring& message);
    int Select(const std::wstring& prompt, const std::wstring& options, std::span<const int> ids = {});
    // Input pages that ask again while the entered text is refused, so that nothing goes to the
    // device with a value the user did not enter.
    void EnterDeviceValue(const std::wstring& prompt, ParameterId id);
    void EnterLocalValue(const std::wstring& prompt, const wchar_t* name);

    // Commands, always transaction 0.
    // The response code; a failed exchange throws and ends the run.
    int Send(int number);
    void SendCommand(int number);
    void DisplayResponseStatus(int number, int code);
    // Send; a refusal shows its response status and `errorText` for three seconds and ends.
    void GuardedSend(int number, const std::wstring& errorText);
    // A refusal: its response status, `text` for `seconds`, then End().
    [[noreturn]] void Refused(int number, int code, int seconds, const std::wstring& text);

    void ClearAllMasks();
    // Whether the run was cancelled: from then on no page that waits for an answer gets one.
    bool IsCancelled() const { return BuiltIns().GetCancellation().IsSet(); }
    // The warning to take the loop out of automatic control; from here on an abort returns it.
    void LoopWarning();
    // Command 40 with the present `analog_value`. The first accepted current hands the abort over
    // to leave_fixed_current_mode; so does a command whose answer never came, since the device
    // may have fixed the current all the same.
    int SendFixedCurrent();
    // Command 40; a refusal shows its response status and "abort_last_error" for two seconds and
    // ends. The output is fixed afterwards.
    void OutputSendFixedCurrent();
    bool IsOutputFixed() const { return m_outputFixed; }
    // The verdict on a trim command's answer: 1 (trim again) after a value the device found too
    // large or too small, else the user's answer to `question` with the options "yes_no"; any
    // other refusal ends the run.
    int CheckTrimPoint(int number, int code, const std::wstring& question, std::span<const int> ids = {});

    [[noreturn]] void End() { MethodAbort(); }

protected:
    virtual void Body() = 0;

private:
    void HandOverToFixedCurrent();
    IMethod& StoredMethod(int id) const;

    std::optional<CParameterFactory> m_locals;
    int m_nextLocal = 0;
    bool m_outputFixed = false;
};

} // namespace quolan
