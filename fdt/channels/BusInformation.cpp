/*
 * Holds the protocol-independent part of bus information: restoring an item from stored XML, and
 * text helpers with which derived classes write their BusInformation element and turn it into a
 * node.
 */
#include "fdt/channels/BusInformation.h"

#include "foundation/errors/BaseException.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

void CBusInformation::ReadFromXML(const std::wstring& xml)
{
    try
    {
        Parse(xml);
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation("CBusInformation::ReadFromXML", __FILE__, __LINE__));
    }
    // Parse marks the object as modified when it takes values over, so the flag is cleared only
    // afterwards: values just read from storage need no saving.
    ClearModified();
}

namespace BusInformationXml
{
void AppendAttribute(std::wstring& text, std::wstring_view name, std::wstring_view value)
{
    // The trailing blank lets calls follow one another and lets Closing come directly after the
    // last attribute.
    text.append(name).append(L"='").append(EscapeXmlAttribute(value));
    text += L"' ";
}

void AppendAccess(std::wstring& text, std::wstring_view readAccess, std::wstring_view writeAccess)
{
    if (!readAccess.empty())
        AppendAttribute(text, L"fdt:readAccess", readAccess);
    if (!writeAccess.empty())
        AppendAttribute(text, L"fdt:writeAccess", writeAccess);
}

XmlNodePtr CloneElement(std::wstring_view written)
{
    const XmlDocumentPtr document = GetXMLLoader().LoadFromString(written, false, g_NullNamespaceManager);
    const XmlNodePtr element = SelectNode(XmlDom::Required(document.Get()), L"//BusInformation");
    return XmlDom::CloneDeep(XmlDom::Required(element.Get()));
}
} // namespace BusInformationXml
