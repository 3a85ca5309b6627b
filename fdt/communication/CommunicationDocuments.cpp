/*
 * Builds two small XML texts as strings and pulls single values out of received documents with
 * XPath queries. The wrapper text has the element and namespace that ReadParentVersion looks for,
 * so both kinds of connect answer can go through the same reading. ReadFirstValue loads the
 * document anew on each call and leaves load errors to its caller.
 */
#include "fdt/communication/CommunicationDocuments.h"

#include "foundation/text/Conversions.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

std::wstring BuildPlainAbort(std::wstring_view communicationReference)
{
    // Escaping keeps a quote or an ampersand in the reference from ending the attribute or
    // breaking the document.
    return L"<?xml version='1.0' ?><FDT>\t<Abort communicationReference='" +
           EscapeXmlAttribute(communicationReference) + L"' /></FDT>";
}

std::wstring BuildConnectResponseWrapper()
{
    return L"<FDT xmlns='x-schema:FDTConnectResponseSchema.xml' xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
           L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml'>"
           L"<ParentVersion><dtmInfo:FDTVersion major='0' minor='0' release='0' build='0'/></ParentVersion></FDT>";
}

SchemaVersion ReadParentVersion(std::wstring_view parentInformation)
{
    CNamespaceManager namespaces;
    namespaces.AddNamespace(L"dtmInfo", L"x-schema:DTMInformationSchema.xml");
    const auto document = GetXMLLoader().LoadFromString(parentInformation, false, namespaces);
    const auto part = [&](const wchar_t* name) {
        // An attribute that is not there reaches the number conversion as empty text.
        const auto node = SelectNode(*document.Get(), std::wstring(L"//dtmInfo:FDTVersion/@") + name);
        return static_cast<int>(CConversions::to_unsigned_long(node ? XmlDom::NodeValue(*node.Get()) : L""));
    };
    SchemaVersion version;
    version.Set(part(L"major"), part(L"minor"), part(L"release"), part(L"build"));
    return version;
}

std::wstring ReadFirstValue(std::wstring_view document, std::wstring_view query)
{
    const auto loaded = GetXMLLoader().LoadFromString(document, false, g_NullNamespaceManager);
    const auto node = SelectNode(*loaded.Get(), query);
    return node ? XmlDom::NodeValue(*node.Get()) : std::wstring();
}

std::wstring ReadCommunicationReference(std::wstring_view response)
{
    constexpr std::wstring_view noReference = L"00000000-0000-0000-0000-000000000000";
    std::wstring value = ReadFirstValue(response, L"//@communicationReference");
    // The prefixed attribute is looked up only when the plain one is missing or empty; this loads
    // the document a second time.
    if (value.empty())
        value = ReadFirstValue(response, L"//@fftypes:communicationReference");
    return value == noReference ? std::wstring() : value;
}
