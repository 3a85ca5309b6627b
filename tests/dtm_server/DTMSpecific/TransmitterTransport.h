#pragma once
// A HART transport that hands each exchange straight to a simulated transmitter; a test may
// rewrite a reply on its way back, to play a device that the simulated one cannot be.
#include "DeviceModel/commands/CommunicationService.h"
#include "harness/transmitter/SimulatedTransmitter.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

class CTransmitterTransport final : public IHartTransport
{
public:
    // `connected`: whether the connection is open before the first exchange; a closed one is
    // opened by Reconnect, which counts.
    explicit CTransmitterTransport(CSimulatedTransmitter& device, bool connected = true)
        : connected(connected), m_device(device)
    {}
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
    std::wstring DataExchange(std::uint8_t command, const std::wstring& request,
                              CHARTDataExchangeResult& result) override;

    bool connected;
    int reconnects = 0;
    std::function<void(TransmitterReply&)> rewrite;
    std::timed_mutex m_ownership;

private:
    CSimulatedTransmitter& m_device;
};
