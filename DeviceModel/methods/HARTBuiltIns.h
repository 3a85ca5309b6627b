#pragma once
// HART commands sent by method bodies, judged by the method's status masks: a status that hits
// an abort mask aborts the method, one that hits a retry mask is sent again after 200 ms.
#include "DeviceModel/methods/MethodServices.h"

#include <array>
#include <cstdint>
#include <span>

class IBuiltInMasks
{
public:
    virtual ~IBuiltInMasks() = default;
    virtual void ResetMasks() = 0;
};

// The masks persist between runs of the method; the body sets them as it needs.
class CHARTBuiltInMasks : public IBuiltInMasks
{
public:
    CHARTBuiltInMasks() { ResetMasks(); }
    // Every mask to its default; the retry limit stays.
    void ResetMasks() override;
    void IgnoreAllResponseCodes() { m_responseAbort = m_responseRetry = 0; }
    void IgnoreAllDeviceStatus() { m_deviceAbort = m_deviceRetry = 0; }
    void IgnoreAllAdditionalResponseCodes() { m_additionalResponseAbort = m_additionalResponseRetry = 0; }
    void IgnoreAllAdditionalStatus() { m_command48Abort = m_further12 = 0; }

    std::uint8_t ResponseCodeAbort() const { return m_responseAbort; }
    std::uint8_t ResponseCodeRetry() const { return m_responseRetry; }
    std::uint8_t DeviceStatusAbort() const { return m_deviceAbort; }
    std::uint8_t DeviceStatusRetry() const { return m_deviceRetry; }
    std::uint8_t Command48Abort() const { return m_command48Abort; }
    std::uint8_t Command48Retry() const { return m_command48Retry; }
    std::uint8_t CommunicationStatusAbort() const { return m_communicationAbort; }
    std::uint8_t CommunicationStatusRetry() const { return m_communicationRetry; }
    int RetryLimit() const { return m_retryLimit; }
    void SetResponseCodeRetry(std::uint8_t mask) { m_responseRetry = mask; }

private:
    std::uint8_t m_responseAbort = 0;
    std::uint8_t m_responseRetry = 0;
    std::uint8_t m_additionalResponseAbort = 0;
    std::uint8_t m_additionalResponseRetry = 0;
    std::uint8_t m_deviceAbort = 0;
    std::uint8_t m_deviceRetry = 0;
    std::uint8_t m_command48Abort = 0;
    std::uint8_t m_command48Retry = 0;
    std::uint8_t m_communicationRetry = 0;
    std::uint8_t m_further12 = 0; // cleared with the additional status; nothing reads it
    std::uint8_t m_communicationAbort = 0;
    int m_retryLimit = 3;
};

// One call of Send or SendCommand. A new object per call, so the retries start at 0.
class CBuiltInSend
{
public:
    // `status`, when not empty, receives the newest reply's value byte twice and its device status.
    CBuiltInSend(IMethodCommandChannel* communication, CHARTBuiltInMasks& masks, MethodCommand command,
                 std::span<std::uint8_t> status, bool followWithoutStatus);
    // 0 after a normal end; every failure throws CBuiltInAbortException.
    int Execute();

private:
    // True when the exchange is done, false when it must be repeated.
    bool Exchange();
    void CheckAbortMasks(const MethodExchangeStatus& status) const;
    bool HitsRetryMasks(const MethodExchangeStatus& status) const;

    IMethodCommandChannel* m_communication;
    CHARTBuiltInMasks& m_masks;
    MethodCommand m_command;
    std::span<std::uint8_t> m_status;
    // SendCommand asks command 48 without a status buffer; Send only with one.
    bool m_followWithoutStatus;
    int m_retries = 0;
    int m_result = 0;
};
