#include "fdt/HART/HartXMLExtractor.h"

#include "foundation/errors/BaseException.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <comdef.h>

namespace
{
struct Prefix
{
    const wchar_t* prefix;
    const wchar_t* uri;
};
constexpr Prefix responsePrefixes[] = {
    {L"fdt", L"x-schema:FDTDataTypesSchema.xml"},       {L"fdthart", L"x-schema:FDTHARTCommunicationSchema.xml"},
    {L"dtmInfo", L"x-schema:DTMInformationSchema.xml"}, {L"dt", L"urn:schemas-microsoft-com:datatypes"},
    {L"hartident", L"x-schema:FDTHARTIdentSchema.xml"}, {L"ident", L"x-schema:DTMIdentSchema.xml"},
    {L"appId", L"x-schema:FDTApplicationIdSchema.xml"},
};
} // namespace

CHartXMLExtractor::CHartXMLExtractor()
{
    for (const auto& [prefix, uri] : responsePrefixes)
        m_namespaces.AddNamespace(prefix, uri);
}

void CHartXMLExtractor::LoadXML(const std::wstring& response)
{
    try
    {
        m_document = GetXMLLoader().LoadFromString(response, false, m_namespaces);
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation("CHartXMLExtractor::LoadXML", __FILE__, __LINE__));
    }
}

IXMLDOMDocument2& CHartXMLExtractor::Document() const
{
    if (!m_document)
        ThrowError(EFrameworkError::NotInitialized);
    return *m_document.Get();
}

XmlNodePtr CHartXMLExtractor::GetNode(std::wstring_view path, bool mustExist) const
{
    auto node = SelectNode(Document(), path);
    if (!node && mustExist)
        ThrowError(EFrameworkError::MissingXmlAttribute, std::wstring(path));
    return node;
}

std::wstring CHartXMLExtractor::GetByteArray() const
{
    const auto node = GetNode(L"//@byteArray", false);
    return node ? XmlDom::NodeValue(*node.Get()) : std::wstring();
}

std::uint8_t CHartXMLExtractor::GetCommandNumber() const
{
    return GetByte(L"//@commandNumber");
}

void CHartXMLExtractor::GetStatus(std::uint8_t& deviceStatus, std::int32_t& isCommandResponse,
                                  std::uint8_t& value) const
{
    deviceStatus = GetByte(L"//Status/@deviceStatus");
    isCommandResponse = GetNode(L"//Status/CommunicationStatus", false) ? 0 : 1;
    if (isCommandResponse == 1)
        GetNode(L"//Status/CommandResponse", true);
    value = GetByte(L"//Status/*/@value");
}

CHARTDataExchangeResult CHartXMLExtractor::GetDataExchangeResult() const
{
    CHARTDataExchangeResult result;
    GetStatus(result.deviceStatus, result.isCommandResponse, result.value);
    return result;
}

std::uint8_t CHartXMLExtractor::GetByte(std::wstring_view path) const
{
    const auto node = GetNode(path, true);
    _variant_t value(XmlDom::NodeValue(*node.Get()).c_str());
    value.ChangeType(VT_UI1); // "300" or "x" is the automation conversion's COM error
    return V_UI1(&value);
}
