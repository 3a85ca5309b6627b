#include "online_ui/validators/ControlDataXml.h"

#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

namespace ControlDataXml
{
std::wstring Value(IXMLDOMNode& context, std::wstring_view query, std::wstring_view defaultText)
{
    const XmlNodePtr node = SelectNode(context, query);
    return node ? XmlDom::NodeValue(*node.Get()) : std::wstring(defaultText);
}

bool Has(IXMLDOMNode& context, std::wstring_view query)
{
    return SelectNode(context, query) != nullptr;
}

std::optional<std::wstring> Find(IXMLDOMNode& context, std::wstring_view query)
{
    const XmlNodePtr node = SelectNode(context, query);
    if (!node)
        return std::nullopt;
    return XmlDom::NodeValue(*node.Get());
}
} // namespace ControlDataXml
