/*
 * Turns XML text into documents for the document tests and reads attributes, node text and
 * exception messages back. The node helpers pass their raw pointer through XmlDom::Required before
 * they use it.
 */
#include "DocumentTestSupport.h"

#include "fdt/documents/DocumentXml.h"

#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"

#include <stdexcept>

XmlDocumentPtr LoadXml(std::wstring_view xml)
{
    return GetXMLLoader().LoadFromString(xml, false, g_FdtNamespaceManager);
}

std::string StandardErrorOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    // Reached when the action returned normally. An exception not derived from std::exception
    // passes on to the caller.
    return {};
}

std::wstring AttributeOf(IXMLDOMNode* context, std::wstring_view xpath, std::wstring_view name)
{
    return DocumentXml::Attribute(XmlDom::Required(context), xpath, name);
}

std::wstring XmlOf(IXMLDOMNode* node)
{
    return XmlDom::Xml(XmlDom::Required(node));
}
