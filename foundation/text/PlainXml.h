#pragma once
// MSXML 3 documents for the foundation readers that sit below the XML loader (the language file,
// the logger's configuration, stored string objects): parsed without validation and without
// namespaces, queried in XPath 1.0 (positions count from 1), which means the same on every MSXML 3.
// The calling thread must have entered a COM apartment.
#include <windows.h>

#include <msxml2.h>
#include <wrl/client.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PlainXml
{
using XmlDocumentPtr = Microsoft::WRL::ComPtr<IXMLDOMDocument2>;
using XmlNodePtr = Microsoft::WRL::ComPtr<IXMLDOMNode>;

// Error 526 with the parse-error report as details when the text does not parse; 534 with the
// details "CLSID_DOMDocument30" when no document can be created.
XmlDocumentPtr ParsePlainXml(std::wstring_view text);
// The same for a file, with external entities resolved.
XmlDocumentPtr LoadPlainXmlFile(const std::wstring& path);

// The text of the first node that the XPath selects, or nullopt when it selects none.
std::optional<std::wstring> SelectText(IXMLDOMNode* context, const std::wstring& xpath);
std::vector<XmlNodePtr> SelectNodes(IXMLDOMNode* context, const std::wstring& xpath);
// An attribute's value, an element's text content.
std::wstring NodeText(IXMLDOMNode* node);
std::wstring NodeName(IXMLDOMNode* node);
} // namespace PlainXml
