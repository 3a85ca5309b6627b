#pragma once
// Reading the attributes of control elements and ControlData nodes, the way every control reads
// them: the value of the first node that the query selects, or a default when it selects none.
// Queries are meant for attributes; an element's value reads as the empty text.
#include "foundation/xml/MsXml.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <optional>
#include <string>
#include <string_view>

namespace ControlDataXml
{
std::wstring Value(IXMLDOMNode& context, std::wstring_view query, std::wstring_view defaultText = {});
// Whether the query selects any node (an attribute that is present, also with an empty value).
bool Has(IXMLDOMNode& context, std::wstring_view query);
// The value of the first selected node; nullopt when the query selects none.
std::optional<std::wstring> Find(IXMLDOMNode& context, std::wstring_view query);

// Calls `visit` with every node that the query selects, in document order.
template <class Visit>
void ForEachNode(IXMLDOMNode& context, std::wstring_view query, Visit visit)
{
    const XmlNodeListPtr nodes = SelectNodes(context, query);
    if (!nodes)
        return;
    const long count = XmlDom::Length(*nodes.Get());
    for (long index = 0; index < count; ++index)
    {
        const XmlNodePtr node = XmlDom::Item(*nodes.Get(), index);
        if (node)
            visit(*node.Get());
    }
}
} // namespace ControlDataXml
