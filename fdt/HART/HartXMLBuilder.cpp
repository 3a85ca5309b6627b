#include "fdt/HART/HartXMLBuilder.h"

#include "foundation/text/Conversions.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

namespace
{
constexpr wchar_t connectTemplate[] =
    L"<?xml version='1.0'?>"
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<ConnectRequest fdt:tag=''><ShortAddress shortAddress=''/></ConnectRequest></FDT>";
constexpr wchar_t disconnectTemplate[] =
    L"<?xml version='1.0'?>"
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<DisconnectRequest communicationReference=''/></FDT>";
constexpr wchar_t abortTemplate[] =
    L"<?xml version='1.0' ?>"
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<Abort communicationReference=''/></FDT>";

XmlDocumentPtr Load(const wchar_t* text)
{
    return GetXMLLoader().LoadFromString(text, false, g_NullNamespaceManager);
}

// The template's attribute must be there: a missing one is the document model's error.
void Fill(IXMLDOMDocument2& document, const wchar_t* element, const wchar_t* attribute, const std::wstring& value)
{
    const auto node = SelectNode(document, std::wstring(element) + L"/@" + attribute);
    XmlDom::SetNodeValue(XmlDom::Required(node.Get()), value);
}
} // namespace

std::wstring CHartXMLBuilder::BuildConnectRequest(const std::wstring& tag, std::uint8_t shortAddress,
                                                  const std::wstring& systemTag) const
{
    const auto document = Load(connectTemplate);
    Fill(*document.Get(), L"//ConnectRequest", L"fdt:tag", tag);
    Fill(*document.Get(), L"//ConnectRequest/ShortAddress", L"shortAddress", CConversions::to_string(shortAddress));
    if (m_version.Compare(1, 2, 1, 0) >= 0 && !systemTag.empty())
        CXMLUtilities::SetAttributeValue(document.Get(), L"//ConnectRequest", L"fdt:systemTag", systemTag);
    return XmlDom::Xml(*document.Get());
}

std::wstring CHartXMLBuilder::BuildDisconnectRequest(const std::wstring& communicationReference) const
{
    const auto document = Load(disconnectTemplate);
    Fill(*document.Get(), L"//DisconnectRequest", L"communicationReference", communicationReference);
    return XmlDom::Xml(*document.Get());
}

// Written as text, not through the document model as the other requests are: it goes out with
// every HART command, and parsing a template for it cost a read about a tenth of its time. The
// document is the template's with its values set, escaped as attribute values must be.
std::wstring CHartXMLBuilder::BuildDataExchangeRequest(std::uint8_t commandNumber,
                                                       const std::wstring& communicationReference,
                                                       const std::wstring& requestData) const
{
    std::wstring request = L"<?xml version='1.0'?>"
                           L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' "
                           L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DataExchangeRequest commandNumber='";
    request += CConversions::to_string(commandNumber);
    request += L"' communicationReference='";
    request += EscapeXmlAttribute(communicationReference);
    if (requestData.empty())
        return request + L"'/></FDT>";
    request += L"'><fdt:CommunicationData byteArray='";
    request += EscapeXmlAttribute(requestData);
    return request + L"'/></DataExchangeRequest></FDT>";
}

std::wstring CHartXMLBuilder::BuildAbort(const std::wstring& communicationReference) const
{
    const auto document = Load(abortTemplate);
    Fill(*document.Get(), L"//Abort", L"communicationReference", communicationReference);
    return XmlDom::Xml(*document.Get());
}
