#pragma once
// Small readers for the foundation's own documents that sit below the XML loader (the language
// file, the logger's configuration, stored string objects): parsed without validation, queried
// through the one selection function like every other document.
// The calling thread must have entered a COM apartment.
#include "foundation/xml/MsXml.h"
#include "foundation/xml/XmlParse.h"

#include <optional>
#include <string>
#include <vector>

namespace PlainXml
{
// Error 526 with the parse-error report as details when the text does not parse; 534 with the
// details "CLSID_DOMDocument30" when no document can be created.
inline XmlDocumentPtr ParsePlainXml(std::wstring_view text)
{
    return ParseXml(text);
}
// The same for a file, with external entities resolved.
inline XmlDocumentPtr LoadPlainXmlFile(const std::wstring& path)
{
    return LoadXmlFile(path);
}

// The text of the first node that the query selects, or nullopt when it selects none.
std::optional<std::wstring> SelectText(IXMLDOMNode* context, const std::wstring& query);
std::vector<XmlNodePtr> SelectNodes(IXMLDOMNode* context, const std::wstring& query);
// An attribute's value, an element's text content.
std::wstring NodeText(IXMLDOMNode* node);
std::wstring NodeName(IXMLDOMNode* node);
} // namespace PlainXml
