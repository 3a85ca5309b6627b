#include "online_ui/shell/XmlHelpers.h"

#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlParse.h"
#include "foundation/xml/XmlSelection.h"

XmlDocumentPtr LoadXmlFromString(std::wstring_view text)
{
    try
    {
        return ParseXml(text);
    }
    catch (...)
    {
        return nullptr; // a text that does not parse, or no engine: the callers take null
    }
}

std::wstring GetXPathValue(IXMLDOMNode& context, std::wstring_view query, std::wstring_view defaultText)
{
    const XmlNodePtr node = SelectNode(context, query);
    return node ? XmlDom::NodeValue(*node.Get()) : std::wstring(defaultText);
}

bool SetXPathValue(IXMLDOMNode& context, std::wstring_view query, std::wstring_view value)
{
    const XmlNodePtr node = SelectNode(context, query);
    if (!node)
    {
        return false;
    }
    XmlDom::SetNodeValue(*node.Get(), value);
    return true;
}

bool SetXPathAttribute(IXMLDOMNode& context, std::wstring_view elementQuery, std::wstring_view name,
                       std::wstring_view value)
{
    XmlNodePtr element = elementQuery.empty() ? XmlNodePtr(&context) : SelectNode(context, elementQuery);
    if (!element)
    {
        return false;
    }
    XmlElementPtr asElement;
    if (FAILED(element.As(&asElement)))
    {
        return false;
    }
    XmlDom::Check(asElement->setAttribute(XmlDom::ToBstr(name), _variant_t(std::wstring(value).c_str())));
    return true;
}

std::wstring XmlText(IXMLDOMNode& node)
{
    return XmlDom::Xml(node);
}
