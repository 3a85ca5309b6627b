#pragma once
// The boundary between command execution and the device: one HART data exchange at a time,
// under an ownership that serialises every user of the device. The product runs it over the
// blocking HART access (CHartAccessTransport); tests run it straight against a simulated device.
#include "fdt/HART/HartXMLExtractor.h"

#include <windows.h>

#include <cstdint>
#include <string>

class CHartAccessSynchron;

class IHartTransport
{
public:
    virtual ~IHartTransport() = default;

    // False when another user holds the device for longer than `milliseconds`.
    virtual bool ObtainOwnership(DWORD milliseconds) = 0;
    virtual void ReleaseOwnership() = 0;
    virtual bool IsConnected() = 0;
    virtual void Reconnect() = 0;
    // Sends the request (hexadecimal text) and blocks until the answer: the reply data as
    // hexadecimal text, the status in `result`. Throws when no valid answer arrives.
    virtual std::wstring DataExchange(std::uint8_t commandNumber, const std::wstring& requestData,
                                      CHARTDataExchangeResult& result) = 0;
};

class CHartAccessTransport final : public IHartTransport
{
public:
    explicit CHartAccessTransport(CHartAccessSynchron& access) : m_access(access) {}

    bool ObtainOwnership(DWORD milliseconds) override;
    void ReleaseOwnership() override;
    bool IsConnected() override;
    void Reconnect() override;
    std::wstring DataExchange(std::uint8_t commandNumber, const std::wstring& requestData,
                              CHARTDataExchangeResult& result) override;

private:
    CHartAccessSynchron& m_access;
};

// The device ownership for one scope.
class CAutoHARTAccessRelease
{
public:
    // Throws 512 "Timeout on Device Access object occured." when the ownership is not obtained.
    CAutoHARTAccessRelease(IHartTransport& access, DWORD milliseconds);
    virtual ~CAutoHARTAccessRelease() { Release(); }
    CAutoHARTAccessRelease(const CAutoHARTAccessRelease&) = delete;
    CAutoHARTAccessRelease& operator=(const CAutoHARTAccessRelease&) = delete;

    bool IsOwned() const { return m_owned; }
    void Release();

private:
    IHartTransport& m_access;
    bool m_owned = false;
};
