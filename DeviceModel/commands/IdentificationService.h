#pragma once
// Checks that the connected device is the device type the DTM was made for: command 0's
// manufacturer identifier (byte 1), device type (byte 2) and device revision (byte 5).
// Runs on the caller's thread and holds the device ownership for the whole exchange.
#include "DeviceModel/commands/HartTransport.h"

#include <cstdint>
#include <string>

class IIdentificationService
{
public:
    virtual ~IIdentificationService() = default;
    virtual bool IsExpectedDeviceTypeConnected() = 0;
};

class CHARTIdentificationService : public IIdentificationService
{
public:
    explicit CHARTIdentificationService(IHartTransport& access);

    void SetExpectedIdentification(std::uint8_t manufacturerId, std::uint8_t deviceType, std::uint8_t deviceRevision);
    // False on any failure, which is logged; the error text tells the last failure that set it.
    bool IsExpectedDeviceTypeConnected() override;
    const std::wstring& GetErrorText() const { return m_errorText; }

protected:
    IHartTransport& GetAccess() const { return m_access; }
    void SetErrorText(std::wstring text) { m_errorText = std::move(text); }
    // The command-0 reply data as hexadecimal text.
    virtual std::wstring PerformDataExchange();
    virtual bool CompareIdentification(const std::wstring& reply);

private:
    IHartTransport& m_access;
    std::uint8_t m_manufacturerId = 0;
    std::uint8_t m_deviceType = 0;
    std::uint8_t m_deviceRevision = 0;
    std::wstring m_errorText;
};
