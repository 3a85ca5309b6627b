#pragma once
// The HART transport of tests that drive the device model without a channel: each exchange goes
// straight to the simulated transmitter, and a test may rewrite a reply on its way back or hand
// the connection over to another transmitter.
#include "DeviceModel/commands/HartTransport.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/Conversions.h"
#include "harness/transmitter/SimulatedTransmitter.h"

#include <chrono>
#include <functional>
#include <mutex>

class CTransmitterTransport final : public IHartTransport
{
public:
    // `connected`: whether the connection counts as open before the first Reconnect.
    explicit CTransmitterTransport(CSimulatedTransmitter& device, bool connected = false)
        : connected(connected), m_device(&device)
    {}
    // Later exchanges go to `device`.
    void Connect(CSimulatedTransmitter& device) { m_device = &device; }
    bool ObtainOwnership(DWORD milliseconds) override
    {
        return m_ownership.try_lock_for(std::chrono::milliseconds(milliseconds));
    }
    void ReleaseOwnership() override { m_ownership.unlock(); }
    bool IsConnected() override { return connected; }
    void Reconnect() override
    {
        ++reconnects;
        connected = true;
    }
    // A silent device throws 'no response', as the blocking access does.
    std::wstring DataExchange(std::uint8_t command, const std::wstring& request,
                              CHARTDataExchangeResult& result) override
    {
        auto reply = m_device->Exchange(command, CConversions::to_byte_array(request, false));
        if (!reply)
            ThrowError(EFrameworkError::NoResponse, L"the device kept silent");
        if (rewrite)
            rewrite(*reply);
        result.deviceStatus = reply->deviceStatus;
        result.isCommandResponse = reply->IsCommunicationError() ? 0 : 1;
        result.value = reply->status;
        return CConversions::to_hex_string(reply->data);
    }

    bool connected;
    int reconnects = 0;
    std::function<void(TransmitterReply&)> rewrite;
    // Held by a test that plays another user of the device.
    std::timed_mutex m_ownership;

private:
    CSimulatedTransmitter* m_device;
};
