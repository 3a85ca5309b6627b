#pragma once
// The XML helpers through which the online user interface reads every DTM answer: a document
// from a text, and the value of the first node that a query selects. Queries are those of
// SelectNode (MSXML 3's default dialect) and are meant for attributes and text nodes.
#include "foundation/xml/MsXml.h"

#include <string>
#include <string_view>

// A DOMDocument 3.0 without validation or external resolution; null when the text does not
// parse or no document can be made.
XmlDocumentPtr LoadXmlFromString(std::wstring_view text);
// The value of the first selected node; the default when nothing is selected.
std::wstring GetXPathValue(IXMLDOMNode& context, std::wstring_view query, std::wstring_view defaultText = {});
// Sets the value of the first selected node; false when nothing is selected.
bool SetXPathValue(IXMLDOMNode& context, std::wstring_view query, std::wstring_view value);
// Sets (or adds) the attribute of the first element the query selects, or of the context node
// for an empty query; false when there is no such element.
bool SetXPathAttribute(IXMLDOMNode& context, std::wstring_view elementQuery, std::wstring_view name,
                       std::wstring_view value);
// The document's text.
std::wstring XmlText(IXMLDOMNode& node);
