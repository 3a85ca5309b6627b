#include "DeviceModel/methods/HARTBuiltIns.h"

#include "DeviceModel/methods/MethodExceptions.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/TextFormat.h"

#include <windows.h>

namespace
{
constexpr std::uint8_t MoreStatusAvailable = 0x10;
constexpr DWORD RetryDelayMs = 200;
constexpr MethodCommand ReadAdditionalStatus{48, 0};
} // namespace

void CHARTBuiltInMasks::ResetMasks()
{
    m_responseAbort = 0x50;
    m_responseRetry = 0x00;
    m_additionalResponseAbort = 0x50;
    m_additionalResponseRetry = 0x00;
    m_deviceAbort = 0x80;
    m_deviceRetry = 0x00;
    m_command48Abort = 0x80;
    m_command48Retry = 0x00;
    m_communicationRetry = 0xFF;
    m_further12 = 0xFF;
    m_communicationAbort = 0xFF;
}

CBuiltInSend::CBuiltInSend(IMethodCommandChannel* communication, CHARTBuiltInMasks& masks, MethodCommand command,
                           std::span<std::uint8_t> status, bool followWithoutStatus)
    : m_communication(communication), m_masks(masks), m_command(command), m_status(status),
      m_followWithoutStatus(followWithoutStatus)
{}

int CBuiltInSend::Execute()
{
    if (!m_communication)
    {
        m_result = 2;
        throw CBuiltInAbortException(1, L"Wrong communication protocol selected");
    }
    try
    {
        for (;;)
        {
            // With the limit 3 the command goes out at most four times.
            if (m_retries > m_masks.RetryLimit())
                throw CBuiltInAbortException(
                    3, FormatText(L"The number of retries is %d, it is exceeded", m_masks.RetryLimit()));
            ++m_retries;
            if (Exchange())
                break;
            Sleep(RetryDelayMs);
        }
    }
    catch (...)
    {
        // Every failure, an abort mask's included, reaches the body as reason 5 with the display
        // message of the converted exception (an abort exception of our own is "unknown" there).
        m_result = 2;
        const CaughtException caught = ClassifyCurrentException(FormatSourceLocation());
        throw CBuiltInAbortException(5, caught.error.GetMessage());
    }
    m_result = 0;
    return m_result;
}

bool CBuiltInSend::Exchange()
{
    const MethodExchangeStatus reply = m_communication->ExecuteCommand(m_command);
    CheckAbortMasks(reply);
    if (HitsRetryMasks(reply))
        return false;
    if (m_status.size() >= 3)
    {
        m_status[0] = reply.value;
        m_status[1] = reply.value;
        m_status[2] = reply.deviceStatus;
    }
    const bool follow = m_followWithoutStatus || m_status.size() >= 3;
    if (follow && m_communication->GetReadAdditionalStatus() && (reply.deviceStatus & MoreStatusAvailable))
    {
        const MethodExchangeStatus additional = m_communication->ExecuteCommandRaw(ReadAdditionalStatus);
        if (additional.deviceStatus & m_masks.Command48Abort())
            throw CBuiltInAbortException(2, {});
        if (additional.deviceStatus & m_masks.Command48Retry())
            return false;
    }
    return true;
}

void CBuiltInSend::CheckAbortMasks(const MethodExchangeStatus& status) const
{
    const std::uint8_t valueMask =
        status.isResponseCode ? m_masks.ResponseCodeAbort() : m_masks.CommunicationStatusAbort();
    if ((status.deviceStatus & m_masks.DeviceStatusAbort()) || (status.value & valueMask))
        throw CBuiltInAbortException(2, {});
}

bool CBuiltInSend::HitsRetryMasks(const MethodExchangeStatus& status) const
{
    const std::uint8_t valueMask =
        status.isResponseCode ? m_masks.ResponseCodeRetry() : m_masks.CommunicationStatusRetry();
    return (status.deviceStatus & m_masks.DeviceStatusRetry()) || (status.value & valueMask);
}
