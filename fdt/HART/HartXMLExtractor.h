#pragma once
// Reads one response of the parent at a time: reply bytes, command number and HART status.
#include "foundation/xml/MsXml.h"
#include "foundation/xml/NamespaceManager.h"

#include <cstdint>
#include <string>
#include <string_view>

// The outcome of one HART data exchange as the parent reports it.
struct CHARTDataExchangeResult
{
    std::uint8_t deviceStatus = 0;
    // 1: `value` is a command response code; 0: it is a communication status.
    std::int32_t isCommandResponse = 0;
    std::uint8_t value = 0;
};

class CHartXMLExtractor
{
public:
    CHartXMLExtractor();
    virtual ~CHartXMLExtractor() = default;

    // Replaces the document held before; 526 when the text is not well-formed.
    void LoadXML(const std::wstring& response);
    // The response last loaded; 528 before any load.
    IXMLDOMDocument2& Document() const;
    // 528 before any load; 545 with the path as details when a required node is missing.
    XmlNodePtr GetNode(std::wstring_view path, bool mustExist) const;

    // Empty when the response carries no byteArray.
    std::wstring GetByteArray() const;
    std::uint8_t GetCommandNumber() const;
    void GetStatus(std::uint8_t& deviceStatus, std::int32_t& isCommandResponse, std::uint8_t& value) const;
    CHARTDataExchangeResult GetDataExchangeResult() const;

private:
    // The node's value as an unsigned 8-bit number; a COM error when it is none.
    std::uint8_t GetByte(std::wstring_view path) const;

    XmlDocumentPtr m_document;
    CNamespaceManager m_namespaces;
};
