#pragma once
// The four HART communication requests (connect, disconnect, data exchange, abort) as XML text.
// Every value is escaped as an attribute value must be.
#include "fdt/communication/SchemaVersion.h"

#include <cstdint>
#include <string>

class CHartXMLBuilder
{
public:
    virtual ~CHartXMLBuilder() = default;

    // From 1.2.1.0 on, a connect request carries the system tag (when there is one).
    void SetSchemaVersion(const SchemaVersion& version) { m_version = version; }

    std::wstring BuildConnectRequest(const std::wstring& tag, std::uint8_t shortAddress,
                                     const std::wstring& systemTag) const;
    std::wstring BuildDisconnectRequest(const std::wstring& communicationReference) const;
    // `requestData` is upper-case hex as the command layer makes it; none gives no
    // fdt:CommunicationData element at all.
    std::wstring BuildDataExchangeRequest(std::uint8_t commandNumber, const std::wstring& communicationReference,
                                          const std::wstring& requestData) const;
    std::wstring BuildAbort(const std::wstring& communicationReference) const;

private:
    SchemaVersion m_version;
};
