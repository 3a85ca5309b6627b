/*
 * Turns raw MSXML calls into functions that return owned values or throw. The usual path is an
 * out-parameter that starts out empty, a call whose HRESULT is checked, and a result handed back
 * in an owner that releases it. Strings cross the COM border by length in both directions, so
 * neither side depends on a terminator. New documents leave here synchronous and set to XPath,
 * which the loading and selecting code builds on.
 */
#include "foundation/xml/XmlDom.h"

#include "foundation/errors/BaseException.h"
#include "foundation/xml/XmlText.h"

#include <oleauto.h>

using Microsoft::WRL::ComPtr;

namespace XmlDom
{
void ThrowComError(HRESULT hr)
{
    IErrorInfo* info = nullptr;
    // GetErrorInfo hands over the thread's error object and clears it; S_FALSE means there was
    // none, and the exception then carries the HRESULT alone.
    if (GetErrorInfo(0, &info) != S_OK)
        info = nullptr;
    throw _com_error(hr, info, false); // takes over the reference of GetErrorInfo
}

_bstr_t ToBstr(std::wstring_view text)
{
    // The view need not end in a NUL, hence the explicit length. An empty text still gives an
    // allocated BSTR, so null here can only mean that the allocation failed.
    BSTR raw = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!raw)
        ThrowComError(E_OUTOFMEMORY);
    // Passing false attaches the BSTR instead of copying it, so the returned object frees it.
    return _bstr_t(raw, false);
}

std::wstring ToText(BSTR text)
{
    // SysStringLen reads the length stored in front of a BSTR, so an ordinary wide string must not
    // be passed here.
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

std::wstring TakeText(BSTR raw)
{
    // Takes ownership before the copy is made, so the BSTR is freed even when building the
    // std::wstring throws.
    const _bstr_t owner(raw, false);
    return ToText(raw);
}

XmlDocumentPtr CreateDocument()
{
    ComPtr<IUnknown> object;
    XmlDocumentPtr document;
    // COM must be initialized on the calling thread, or the creation fails and ends in the error
    // below. OleRun brings the object to its running state before the document interface is asked
    // for.
    if (FAILED(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&object))) ||
        FAILED(OleRun(object.Get())) || FAILED(object.As(&document)))
        ThrowError(EFrameworkError::CreateComObjectFailed, L"CLSID_DOMDocument30");
    // With async off, a load returns only when parsing is finished, so its result and the tree can
    // be used at once.
    Check(document->put_async(VARIANT_FALSE));
    SetProperty(*document.Get(), L"SelectionLanguage", L"XPath");
    return document;
}

XmlDocumentPtr OwnerDocument(IXMLDOMNode& node)
{
    XmlDocumentPtr document;
    // A document has no owner document, so the node is first asked whether it is one itself;
    // otherwise Required below would throw for it.
    if (SUCCEEDED(node.QueryInterface(IID_PPV_ARGS(&document))))
        return document;
    ComPtr<IXMLDOMDocument> owner;
    Check(node.get_ownerDocument(&owner));
    Check(Required(owner.Get()).QueryInterface(IID_PPV_ARGS(&document)));
    return document;
}

DOMNodeType NodeType(IXMLDOMNode& node)
{
    DOMNodeType type = NODE_INVALID;
    Check(node.get_nodeType(&type));
    return type;
}

std::wstring NodeName(IXMLDOMNode& node)
{
    BSTR raw = nullptr;
    Check(node.get_nodeName(&raw));
    return TakeText(raw);
}

std::wstring BaseName(IXMLDOMNode& node)
{
    BSTR raw = nullptr;
    Check(node.get_baseName(&raw));
    return TakeText(raw);
}

std::wstring NamespaceUri(IXMLDOMNode& node)
{
    BSTR raw = nullptr;
    Check(node.get_namespaceURI(&raw));
    return TakeText(raw);
}

std::wstring NodeValue(IXMLDOMNode& node)
{
    _variant_t value;
    Check(node.get_nodeValue(&value));
    // This test must come before the conversion: an element's value is VT_NULL, which cannot be
    // changed to a string and would throw.
    if (value.vt == VT_NULL || value.vt == VT_EMPTY)
        return {};
    // A value of another type becomes its text, for example the number 5 becomes "5"; ChangeType
    // throws _com_error by itself when it cannot convert.
    if (value.vt != VT_BSTR)
        value.ChangeType(VT_BSTR);
    return ToText(value.bstrVal);
}

void SetNodeValue(IXMLDOMNode& node, std::wstring_view value)
{
    Check(node.put_nodeValue(_variant_t(ToBstr(value))));
}

std::wstring Xml(IXMLDOMNode& node)
{
    BSTR raw = nullptr;
    Check(node.get_xml(&raw));
    return WithEscapedDeclarations(TakeText(raw));
}

XmlNodePtr Parent(IXMLDOMNode& node)
{
    XmlNodePtr parent;
    // An attribute has no parent in the DOM, even while it belongs to an element, so the result is
    // null for it too.
    Check(node.get_parentNode(&parent));
    return parent;
}

XmlNodePtr FirstChild(IXMLDOMNode& node)
{
    XmlNodePtr child;
    Check(node.get_firstChild(&child));
    return child;
}

XmlNodePtr NextSibling(IXMLDOMNode& node)
{
    XmlNodePtr sibling;
    Check(node.get_nextSibling(&sibling));
    return sibling;
}

ComPtr<IXMLDOMNamedNodeMap> Attributes(IXMLDOMNode& node)
{
    ComPtr<IXMLDOMNamedNodeMap> map;
    Check(node.get_attributes(&map));
    return map;
}

long Length(IXMLDOMNamedNodeMap& map)
{
    long length = 0;
    Check(map.get_length(&length));
    return length;
}

XmlNodePtr Item(IXMLDOMNamedNodeMap& map, long index)
{
    XmlNodePtr item;
    // Indexes are zero-based: with a Length of 3 the valid ones are 0 to 2.
    Check(map.get_item(index, &item));
    return item;
}

long Length(IXMLDOMNodeList& list)
{
    long length = 0;
    Check(list.get_length(&length));
    return length;
}

XmlNodePtr Item(IXMLDOMNodeList& list, long index)
{
    XmlNodePtr item;
    Check(list.get_item(index, &item));
    return item;
}

XmlNodePtr CreateNode(IXMLDOMDocument& document, DOMNodeType type, std::wstring_view name,
                      std::wstring_view namespaceUri)
{
    XmlNodePtr node;
    // The type travels as a VT_I4 variant, and an empty URI makes a node in no namespace. The new
    // node belongs to the document but has no place in its tree until it is inserted.
    Check(document.createNode(_variant_t(static_cast<long>(type)), ToBstr(name), ToBstr(namespaceUri), &node));
    return node;
}

XmlNodePtr CreateAttribute(IXMLDOMDocument& document, std::wstring_view name)
{
    ComPtr<IXMLDOMAttribute> attribute;
    Check(document.createAttribute(ToBstr(name), &attribute));
    XmlNodePtr node;
    Check(Required(attribute.Get()).QueryInterface(IID_PPV_ARGS(&node)));
    return node;
}

XmlNodePtr AppendChild(IXMLDOMNode& parent, IXMLDOMNode& child)
{
    XmlNodePtr inserted;
    // A child that already sits elsewhere in a tree is moved, not copied; clone it first to keep
    // the original in place.
    Check(parent.appendChild(&child, &inserted));
    return inserted;
}

XmlNodePtr InsertBefore(IXMLDOMNode& parent, IXMLDOMNode& child, IXMLDOMNode& reference)
{
    // A plain VARIANT has no destructor, so the reference count of the node stays untouched; a
    // _variant_t would release it on leaving. The reference node must be a child of the parent, or
    // the engine refuses the call.
    VARIANT before;
    before.vt = VT_DISPATCH;
    before.pdispVal = &reference; // borrowed for the call; not cleared
    XmlNodePtr inserted;
    Check(parent.insertBefore(&child, before, &inserted));
    return inserted;
}

XmlNodePtr CloneDeep(IXMLDOMNode& node)
{
    XmlNodePtr copy;
    // The copy includes the whole subtree and has no parent.
    Check(node.cloneNode(VARIANT_TRUE, &copy));
    return copy;
}

void SetProperty(IXMLDOMDocument2& document, std::wstring_view name, std::wstring_view value)
{
    Check(document.setProperty(ToBstr(name), _variant_t(ToBstr(value))));
}
} // namespace XmlDom
