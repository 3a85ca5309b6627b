/*
 * Provides the steps from which the method bodies are built: texts, local variables, parameter
 * access, dialogs, commands and the handling of a fixed output current. Run prepares the state of
 * one run and calls Body, which uses these steps; most of them forward to the built-ins.
 * LoopWarning must precede SendFixedCurrent, because the first installs the abort method that the
 * second replaces once the output may be fixed.
 */
#include "dtm_server/DTMSpecific/MethodSteps.h"

#include "DeviceModel/methods/InputBuiltIns.h"
#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/MethodVariableVM.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "foundation/errors/BaseException.h"
#include "foundation/errors/ScopeExit.h"
#include "foundation/text/LanguageSupport.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quolan
{
namespace
{
// Each code belongs to the cast in LocalInt16 or LocalFloat. A static_cast checks nothing, so
// changing one without the other would give a reference of the wrong type.
constexpr int LocalInt16Type = 19;
constexpr int LocalFloatType = 50;
} // namespace

CQuolanMethod::CQuolanMethod(CMethodEnvironment* environment, int id, std::wstring name, std::wstring label)
    : CHARTMethodBase(environment, id, std::move(name), std::move(label), L"", false)
{}

std::wstring CQuolanMethod::Run(const std::wstring&, IMethod*)
{
    // The method object stays in the store between runs, so what an earlier run left behind is
    // cleared first.
    m_outputFixed = false;
    m_nextLocal = 0;
    m_locals.reset();
    if (CMethodVariableVM* variables = GetLocalVariables())
        m_locals.emplace(*variables, nullptr);
    // Also runs when Body leaves by an exception, such as a cancellation. After it, LocalInt16 and
    // LocalFloat throw until the next run.
    const CScopeExit forget([this] { m_locals.reset(); });
    Body();
    return {};
}

std::wstring CQuolanMethod::Text(const std::wstring& key)
{
    return GetLanguageText(key);
}

// The key is the method's name and the page number: page 2 of zero_trim has the key zero_trim_2.
std::wstring CQuolanMethod::PageText(int number) const
{
    return Text(GetName() + L"_" + std::to_wstring(number));
}

std::wstring CQuolanMethod::Dictionary(const wchar_t* key, int maxLength)
{
    // At least one zeroed character exists even for a length of 0 or less, so the result is then
    // an empty string.
    std::vector<wchar_t> buffer(static_cast<unsigned>(std::max(maxLength, 1)), L'\0');
    BuiltIns().GetDictionaryString(key, buffer);
    return buffer.data();
}

CInt16Parameter& CQuolanMethod::LocalInt16(const wchar_t* name)
{
    if (!m_locals)
        ThrowError(EFrameworkError::NotInitialized, L"no local variables outside a run");
    // Both kinds of local share one counter. In scaled_dac_trim retry gets 0, low 1, high 2 and
    // tmp_av 3.
    return static_cast<CInt16Parameter&>(*m_locals->CreateNumericParameter(m_nextLocal++, name, LocalInt16Type));
}

CFloatParameter& CQuolanMethod::LocalFloat(const wchar_t* name)
{
    if (!m_locals)
        ThrowError(EFrameworkError::NotInitialized, L"no local variables outside a run");
    return static_cast<CFloatParameter&>(*m_locals->CreateNumericParameter(m_nextLocal++, name, LocalFloatType));
}

float CQuolanMethod::FloatOf(ParameterId id) const
{
    IVirtualMemory* memory = GetWorkingMemory();
    if (!memory)
        ThrowError(EFrameworkError::NotInitialized, L"no working data set");
    // The lock is held until the value has been read, and released on return.
    CParameterLockHold hold(memory->GetLock());
    return memory->GetPrimitiveParameter(id).GetValueWrapper().GetFloat();
}

std::uint32_t CQuolanMethod::CodeOf(ParameterId id) const
{
    IVirtualMemory* memory = GetWorkingMemory();
    if (!memory)
        ThrowError(EFrameworkError::NotInitialized, L"no working data set");
    CParameterLockHold hold(memory->GetLock());
    return memory->GetPrimitiveParameter(id).GetValueWrapper().GetUInt32();
}

void CQuolanMethod::Assign(ParameterId id, double value)
{
    // The bodies ignore the result: a parameter that takes no number keeps its value.
    BuiltIns().AssignValue(id, value);
}

void CQuolanMethod::Acknowledge(const std::wstring& message, std::span<const int> ids)
{
    BuiltIns().Acknowledge(message, ids);
}

void CQuolanMethod::PutMessage(const std::wstring& message, std::span<const int> ids)
{
    BuiltIns().PutMessage(message, ids);
}

void CQuolanMethod::Delay(int seconds, const std::wstring& message)
{
    BuiltIns().Delay(seconds, message);
}

int CQuolanMethod::Select(const std::wstring& prompt, const std::wstring& options, std::span<const int> ids)
{
    return BuiltIns().SelectFromList(prompt, ids, options);
}

void CQuolanMethod::EnterDeviceValue(const std::wstring& prompt, ParameterId id)
{
    // Asks again until a value is accepted; only an exception from the built-in ends the loop
    // otherwise.
    while (BuiltIns().GetDevVarValue(prompt, {}, id) != InputAccepted)
    {}
}

void CQuolanMethod::EnterLocalValue(const std::wstring& prompt, const wchar_t* name)
{
    while (BuiltIns().GetLocalVarValue(prompt, {}, name) != InputAccepted)
    {}
}

int CQuolanMethod::Send(int number)
{
    std::array<std::uint8_t, 3> status{};
    BuiltIns().Send({number, 0}, status);
    // Callers take 0 as success. The other two status bytes are dropped.
    return status[0];
}

void CQuolanMethod::SendCommand(int number)
{
    BuiltIns().SendCommand({number, 0});
}

void CQuolanMethod::DisplayResponseStatus(int number, int code)
{
    BuiltIns().DisplayResponseStatus(number, code);
}

void CQuolanMethod::Refused(int number, int code, int seconds, const std::wstring& text)
{
    DisplayResponseStatus(number, code);
    Delay(seconds, text);
    // Callers rely on this not returning: CheckTrimPoint would otherwise go on to its question.
    End();
}

void CQuolanMethod::GuardedSend(int number, const std::wstring& errorText)
{
    if (const int code = Send(number); code != 0)
        Refused(number, code, 3, errorText);
}

void CQuolanMethod::ClearAllMasks()
{
    Masks().IgnoreAllResponseCodes();
    Masks().IgnoreAllDeviceStatus();
    Masks().IgnoreAllAdditionalResponseCodes();
    Masks().IgnoreAllAdditionalStatus();
}

void CQuolanMethod::LoopWarning()
{
    Acknowledge(Dictionary(L"remove_loop_from_auto"));
    // Installed only after the acknowledgement, so a run cancelled at the warning does not
    // announce that the loop may return to automatic.
    AddAbortMethod(&StoredMethod(method::ReturnToNormal));
}

int CQuolanMethod::SendFixedCurrent()
{
    int code = 0;
    try
    {
        code = Send(command::FixCurrent);
    }
    catch (const CBuiltInAbortException&)
    {
        // The device may have fixed its output before the abort, so the releasing abort method is
        // installed before the exception travels on.
        if (!m_outputFixed)
            HandOverToFixedCurrent();
        throw;
    }
    // Hands over once per run. A later refused value leaves the flag set, because the output is
    // still fixed at the earlier one.
    if (code == 0 && !m_outputFixed)
        HandOverToFixedCurrent();
    return code;
}

void CQuolanMethod::OutputSendFixedCurrent()
{
    if (const int code = SendFixedCurrent(); code != 0)
        Refused(command::FixCurrent, code, 2, Dictionary(L"abort_last_error"));
}

// Returns 0 when the point is done and anything else to repeat it. A reading out of range gives 1,
// like the answer no; other refusals end the method.
int CQuolanMethod::CheckTrimPoint(int number, int code, const std::wstring& question, std::span<const int> ids)
{
    if (code == PassedParameterTooLarge || code == PassedParameterTooSmall)
    {
        DisplayResponseStatus(number, code);
        return 1;
    }
    if (code != 0)
        Refused(number, code, 2, Dictionary(L"abort_last_error"));
    return Select(question, Dictionary(L"yes_no"), ids);
}

void CQuolanMethod::HandOverToFixedCurrent()
{
    // leave_fixed_current_mode shows the same closing message itself, so keeping both would show
    // it twice.
    RemoveAbortMethod(method::ReturnToNormal);
    AddAbortMethod(&StoredMethod(method::LeaveFixedCurrentMode));
    m_outputFixed = true;
}

IMethod& CQuolanMethod::StoredMethod(int id) const
{
    IMethod* stored = GetEnvironment()->GetMethodStore().GetMethod(id);
    if (!stored)
        ThrowError(EFrameworkError::NotInitialized, L"abort method " + std::to_wstring(id) + L" is not registered");
    return *stored;
}

} // namespace quolan
