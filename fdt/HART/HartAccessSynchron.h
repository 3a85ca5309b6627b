#pragma once
// Blocking HART access over the asynchronous FDT communication: each call builds its request,
// sends it through the communication provider, waits in the provider's mailbox for the answer
// to its invoke id, checks the answer and returns or throws.
//
// No lock of its own: users keep one exchange at a time with the HART access lock
// (ObtainOwnership/ReleaseOwnership around each command).
#include "fdt/HART/HartXMLBuilder.h"
#include "fdt/HART/HartXMLExtractor.h"

#include "fdt/communication/SchemaVersion.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

class CCommunicationProvider;

class CHartAccessSynchron
{
public:
    // The FDT HART protocol, the protocol id of every connect request.
    static constexpr wchar_t hartProtocolId[] = L"036D1498-387B-11D4-86E1-00E0987270B9";

    CHartAccessSynchron() = default;
    virtual ~CHartAccessSynchron() = default;

    // Not owned; set once the provider is initialized.
    void SetCommunicationProvider(CCommunicationProvider* provider) { m_provider = provider; }
    void SetConnectionSettings(const std::wstring& tag, std::uint8_t shortAddress, const std::wstring& systemTag,
                               const SchemaVersion& version = {});
    // The address of later connects, when the frame moves the device while the communication is
    // set; a connection already open stays where it is. Any thread.
    void SetShortAddress(std::uint8_t shortAddress) { m_shortAddress = shortAddress; }

    // Without a provider these throw 528.
    bool ObtainOwnership(DWORD milliseconds);
    void ReleaseOwnership();
    bool IsConnected();

    void Connect(const std::wstring& tag, std::uint8_t shortAddress, const std::wstring& systemTag,
                 const SchemaVersion& version);
    void Reconnect();
    void Disconnect();
    // The reply data as hex text (empty when the answer has none); `result` gets the status.
    std::wstring DataExchange(std::uint8_t commandNumber, const std::wstring& requestData,
                              CHARTDataExchangeResult& result);
    // Never throws; a failure is logged.
    void Abort();
    // 563 with the answer as details for an FDT communication error; else the answer is loaded.
    void ValidateResponseXML(const std::wstring& response);
    // The version of the HART communication schema in use; 0.0.0.0 when the frame's schemas
    // cannot tell.
    SchemaVersion GetSchemaVersion() const;

private:
    CCommunicationProvider& Provider() const;
    // The answer to `invokeId`, or 568 with the wait result as details. A wait cut short by the
    // DTM's release aborts the connection first: the parent has not answered in time.
    std::wstring AwaitResponse(const std::wstring& invokeId, DWORD milliseconds);

    CCommunicationProvider* m_provider = nullptr;
    std::wstring m_tag;
    std::atomic<std::uint8_t> m_shortAddress = 0;
    std::wstring m_systemTag;
    SchemaVersion m_version;
    DWORD m_dataExchangeTimeout = INFINITE;
    DWORD m_connectTimeout = INFINITE;
    DWORD m_disconnectTimeout = INFINITE;
    CHartXMLExtractor m_extractor;
    CHartXMLBuilder m_builder;
};
