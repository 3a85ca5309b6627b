#pragma once
// Thin wrappers over the MSXML DOM calls that this system makes: each one turns a failing
// HRESULT into a COM wrapper error (_com_error, with the thread's error information when the
// engine left one) and hands back owners instead of raw out-parameters. A null result that
// the engine reports with S_FALSE (no parent, no attribute map) comes back as a null pointer.
#include "foundation/xml/MsXml.h"

#include <comdef.h>

#include <string>
#include <string_view>

namespace XmlDom
{
[[noreturn]] void ThrowComError(HRESULT hr);
inline void Check(HRESULT hr)
{
    if (FAILED(hr))
        ThrowComError(hr);
}
// The invalid-pointer COM wrapper error: a node that an operation needs is missing.
template <typename T>
T& Required(T* pointer)
{
    if (!pointer)
        ThrowComError(E_POINTER);
    return *pointer;
}

_bstr_t ToBstr(std::wstring_view text);
// The whole text, embedded NULs included; null is the empty text.
std::wstring ToText(BSTR text);
// The same for a BSTR handed over by a callee: this frees it.
std::wstring TakeText(BSTR text);

// A new MSXML 3 document ("DOMDocument30"); error 534 "CLSID_DOMDocument30" when it cannot be
// had. Synchronous loading, and XPath as its selection language (see XmlSelection.h).
XmlDocumentPtr CreateDocument();
// The document that owns the node, or the node itself when it is a document.
XmlDocumentPtr OwnerDocument(IXMLDOMNode& node);

DOMNodeType NodeType(IXMLDOMNode& node);
std::wstring NodeName(IXMLDOMNode& node);
std::wstring BaseName(IXMLDOMNode& node);
std::wstring NamespaceUri(IXMLDOMNode& node);
// The node value as text; empty for nodes without one (elements, the document).
std::wstring NodeValue(IXMLDOMNode& node);
void SetNodeValue(IXMLDOMNode& node, std::wstring_view value);
// The engine's text of the node, its namespace declarations escaped (see XmlText.h).
std::wstring Xml(IXMLDOMNode& node);

XmlNodePtr Parent(IXMLDOMNode& node);
XmlNodePtr FirstChild(IXMLDOMNode& node);
XmlNodePtr NextSibling(IXMLDOMNode& node);
Microsoft::WRL::ComPtr<IXMLDOMNamedNodeMap> Attributes(IXMLDOMNode& node);
long Length(IXMLDOMNamedNodeMap& map);
XmlNodePtr Item(IXMLDOMNamedNodeMap& map, long index);
long Length(IXMLDOMNodeList& list);
XmlNodePtr Item(IXMLDOMNodeList& list, long index);

XmlNodePtr CreateNode(IXMLDOMDocument& document, DOMNodeType type, std::wstring_view name,
                      std::wstring_view namespaceUri);
XmlNodePtr CreateAttribute(IXMLDOMDocument& document, std::wstring_view name);
XmlNodePtr AppendChild(IXMLDOMNode& parent, IXMLDOMNode& child);
XmlNodePtr InsertBefore(IXMLDOMNode& parent, IXMLDOMNode& child, IXMLDOMNode& reference);
XmlNodePtr CloneDeep(IXMLDOMNode& node);

void SetProperty(IXMLDOMDocument2& document, std::wstring_view name, std::wstring_view value);
} // namespace XmlDom
