#pragma once
// Reading helpers shared by the documents, on top of the one selection function.
#include "foundation/xml/MsXml.h"

#include <string>
#include <string_view>
#include <vector>

namespace DocumentXml
{
// The nodes that the query selects, in document order.
std::vector<XmlNodePtr> SelectAll(IXMLDOMNode& context, std::wstring_view query);
// The value of the attribute (its name as the document spells it) of the element that the query
// selects from the context (the context itself for an empty query); empty when either is missing.
// Reads through a selection rather than the attribute map, whose namespace declarations Wine's
// engine cannot hand out.
std::wstring Attribute(IXMLDOMNode& context, std::wstring_view query, std::wstring_view name);
inline std::wstring Attribute(IXMLDOMNode& element, std::wstring_view name)
{
    return Attribute(element, {}, name);
}
bool HasAttribute(IXMLDOMNode& element, std::wstring_view name);
} // namespace DocumentXml
