/*
 * Turns the selection functions and DOM accessors into plain vectors, strings and flags, so that a
 * missing node reads as empty or false.
 */
#include "fdt/documents/DocumentXml.h"

#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

namespace DocumentXml
{
std::vector<XmlNodePtr> SelectAll(IXMLDOMNode& context, std::wstring_view query)
{
    std::vector<XmlNodePtr> nodes;
    const XmlNodeListPtr list = SelectNodes(context, query);
    for (long i = 0, count = XmlDom::Length(*list.Get()); i < count; ++i)
        nodes.push_back(XmlDom::Item(*list.Get(), i));
    return nodes;
}

std::wstring Attribute(IXMLDOMNode& context, std::wstring_view query, std::wstring_view name)
{
    // An empty query becomes "./@name", the context's own attribute. The suffix goes on the end of
    // the text, so the query must be a single path, not a union.
    std::wstring path = query.empty() ? std::wstring(L".") : std::wstring(query);
    path.append(L"/@").append(name);
    const XmlNodePtr attribute = SelectNode(context, path);
    return attribute ? XmlDom::NodeValue(*attribute.Get()) : std::wstring();
}

bool HasAttribute(IXMLDOMNode& element, std::wstring_view name)
{
    return SelectNode(element, L"@" + std::wstring(name)) != nullptr;
}
} // namespace DocumentXml
