/*
 * Turns selections into plain strings and vectors; a null node or context goes through
 * XmlDom::Required before it is used.
 */
#include "foundation/xml/PlainXml.h"

#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

namespace PlainXml
{
std::optional<std::wstring> SelectText(IXMLDOMNode* context, const std::wstring& query)
{
    const XmlNodePtr node = SelectNode(XmlDom::Required(context), query);
    if (!node)
        return std::nullopt;
    return NodeText(node.Get());
}

std::vector<XmlNodePtr> SelectNodes(IXMLDOMNode* context, const std::wstring& query)
{
    const XmlNodeListPtr list = ::SelectNodes(XmlDom::Required(context), query);
    std::vector<XmlNodePtr> nodes;
    // At the end nextNode yields S_FALSE and a null node; either one stops the loop.
    for (XmlNodePtr node; list->nextNode(node.ReleaseAndGetAddressOf()) == S_OK && node;)
        nodes.push_back(node);
    return nodes;
}

std::wstring NodeText(IXMLDOMNode* node)
{
    BSTR text = nullptr;
    XmlDom::Check(XmlDom::Required(node).get_text(&text));
    // The false makes the wrapper take over the BSTR instead of copying it, so it is freed here.
    return XmlDom::ToText(_bstr_t(text, false));
}

std::wstring NodeName(IXMLDOMNode* node)
{
    return XmlDom::NodeName(XmlDom::Required(node));
}
} // namespace PlainXml
