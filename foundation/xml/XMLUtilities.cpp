/*
 * Reads and edits DOM nodes picked by a query relative to a context node, and writes a subtree out
 * as XML that carries its own namespace declarations. The attribute functions first settle on an
 * element through SelectElement, then look for the attribute by selection or by scanning the
 * attribute map. The insert, remove, replace and clone functions work on the live tree and report
 * failure by throwing. StandAloneXml walks the serialised text and the tree side by side to find
 * prefixes that the text uses without declaring.
 */
#include "foundation/xml/XMLUtilities.h"

#include "foundation/errors/BaseException.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"
#include "foundation/xml/XmlText.h"

#include <algorithm>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace
{
// The default argument is evaluated at the call, so the error names the function that was given
// the null node.
IXMLDOMNode& Argument(IXMLDOMNode* node, const std::source_location& where = std::source_location::current())
{
    if (!node)
        ThrowError(EFrameworkError::InvalidArgument, {}, where);
    return *node;
}

// The element that an attribute operation works on: the context for an empty query.
XmlNodePtr SelectElement(IXMLDOMNode& context, std::wstring_view xpath)
{
    return xpath.empty() ? XmlNodePtr(&context) : SelectNode(context, xpath);
}

// The first attribute of the element that `matches`. An entry that the engine cannot hand out is
// skipped: Wine's refuses some namespace declarations, which no caller asks for.
template <class Matches>
XmlNodePtr FindAttribute(IXMLDOMNode& element, Matches matches)
{
    const ComPtr<IXMLDOMNamedNodeMap> attributes = XmlDom::Attributes(element);
    const long count = attributes ? XmlDom::Length(*attributes.Get()) : 0;
    for (long i = 0; i < count; ++i)
    {
        XmlNodePtr attribute;
        if (SUCCEEDED(attributes->get_item(i, attribute.ReleaseAndGetAddressOf())) && attribute &&
            matches(*attribute.Get()))
            return attribute;
    }
    return {};
}
} // namespace

// With mustExist false, a missing node and an empty value look the same to the caller: both give
// an empty string.
std::wstring CXMLUtilities::GetNodeValue(IXMLDOMNode* context, std::wstring_view xpath, bool mustExist)
{
    const XmlNodePtr node = SelectNode(Argument(context), xpath);
    if (node)
        return XmlDom::NodeValue(*node.Get());
    if (mustExist)
        ThrowError(EFrameworkError::InvalidXPath, std::wstring(xpath));
    return {};
}

// A null context or a query without a match changes nothing and raises no error; no node is
// created.
void CXMLUtilities::SetNodeValue(IXMLDOMNode* context, std::wstring_view xpath, std::wstring_view value)
{
    if (!context)
        return;
    if (const XmlNodePtr node = SelectNode(*context, xpath))
        XmlDom::SetNodeValue(*node.Get(), value);
}

std::wstring CXMLUtilities::GetAttributeValue(IXMLDOMNode* context, std::wstring_view xpath, std::wstring_view name,
                                              bool mustExist)
{
    const XmlNodePtr element = SelectElement(Argument(context), xpath);
    if (!element)
    {
        if (mustExist)
            ThrowError(EFrameworkError::InvalidXPath, std::wstring(xpath));
        return {};
    }
    // The name's form picks the lookup: "fdt:id" is selected as "@fdt:id", so its prefix must be
    // bound on the document, while "id" and "xmlns:fdt" are compared with the names in the
    // attribute map.
    if (name.find(L':') != std::wstring_view::npos && !name.starts_with(L"xmlns:"))
    {
        // A prefixed name means the namespace that the document binds the prefix to, as in a
        // selection; the frame may spell that namespace with another prefix. A namespace
        // declaration is no attribute to a selection, so it is looked up by its name below.
        if (const XmlNodePtr attribute = SelectNode(*element.Get(), L"@" + std::wstring(name)))
            return XmlDom::NodeValue(*attribute.Get());
    }
    else if (const XmlNodePtr attribute = FindAttribute(*element.Get(), [&](IXMLDOMNode& candidate) {
                 // The local name suffices, so "id" also finds "x:id" if that comes first in the
                 // map. The full name is what matches "xmlns:fdt", whose local name is just "fdt".
                 return XmlDom::BaseName(candidate) == name || XmlDom::NodeName(candidate) == name;
             }))
    {
        return XmlDom::NodeValue(*attribute.Get());
    }
    if (mustExist)
        ThrowError(EFrameworkError::MissingXmlAttribute, std::wstring(name));
    return {};
}

// Overwrites the attribute or creates it. A query that finds no element is ignored, but a selected
// node that cannot carry attributes is an InvalidArgument error.
void CXMLUtilities::SetAttributeValue(IXMLDOMNode* context, std::wstring_view xpath, std::wstring_view name,
                                      std::wstring_view value)
{
    IXMLDOMNode& from = Argument(context);
    const XmlNodePtr element = SelectElement(from, xpath);
    if (!element)
        return;
    if (const XmlNodePtr existing = SelectNode(*element.Get(), L"./@" + std::wstring(name)))
    {
        XmlDom::SetNodeValue(*existing.Get(), value);
        return;
    }
    const ComPtr<IXMLDOMNamedNodeMap> attributes = XmlDom::Attributes(*element.Get());
    if (!attributes)
        ThrowError(EFrameworkError::InvalidArgument);
    const XmlNodePtr attribute = XmlDom::CreateAttribute(*XmlDom::OwnerDocument(from).Get(), name);
    XmlDom::SetNodeValue(*attribute.Get(), value);
    XmlNodePtr added;
    XmlDom::Check(attributes->setNamedItem(attribute.Get(), &added));
}

// Without cloneDeep the child itself goes in, which takes it out of its present place in the tree;
// with it, the child stays where it is and a copy is inserted and returned.
XmlNodePtr CXMLUtilities::InsertChild(IXMLDOMNode* parent, IXMLDOMNode* child, bool cloneDeep, bool asFirstChild)
{
    IXMLDOMNode& to = XmlDom::Required(parent);
    const XmlNodePtr node =
        cloneDeep ? XmlDom::CloneDeep(XmlDom::Required(child)) : XmlNodePtr(&XmlDom::Required(child));
    if (asFirstChild)
        if (const XmlNodePtr first = XmlDom::FirstChild(to))
            return XmlDom::InsertBefore(to, *node.Get(), *first.Get());
    return XmlDom::AppendChild(to, *node.Get());
}

void CXMLUtilities::InsertChildAt(IXMLDOMNode* context, std::wstring_view xpath, IXMLDOMNode* child, bool cloneDeep,
                                  bool asFirstChild)
{
    const XmlNodePtr parent = SelectNode(XmlDom::Required(context), xpath);
    // A query without a match gives a null parent, which InsertChild passes to XmlDom::Required;
    // it is not skipped silently as in SetNodeValue.
    InsertChild(parent.Get(), child, cloneDeep, asFirstChild);
}

// Places the child before the first sibling that is not allowed to precede it. With children a,
// comment, b, c and precedingNames {a, b}, the new node lands between b and c. The scan stops at
// that sibling, so a listed name further on has no effect.
void CXMLUtilities::InsertChildInOrder(IXMLDOMNode* parent, IXMLDOMNode* child,
                                       std::span<const std::wstring_view> precedingNames)
{
    IXMLDOMNode& to = Argument(parent);
    IXMLDOMNode& node = Argument(child);
    const auto precedes = [&](IXMLDOMNode& sibling) {
        // Comments never stop the scan; a text node does, unless its name "#text" is listed.
        if (XmlDom::NodeType(sibling) == NODE_COMMENT)
            return true;
        const std::wstring qualified = XmlDom::NodeName(sibling);
        const std::wstring local = XmlDom::BaseName(sibling);
        return std::ranges::any_of(precedingNames,
                                   [&](std::wstring_view name) { return name == qualified || name == local; });
    };
    for (XmlNodePtr sibling = XmlDom::FirstChild(to); sibling; sibling = XmlDom::NextSibling(*sibling.Get()))
        if (!precedes(*sibling.Get()))
        {
            XmlDom::InsertBefore(to, node, *sibling.Get());
            return;
        }
    XmlDom::AppendChild(to, node);
}

void CXMLUtilities::RemoveXMLElement(IXMLDOMNode* node)
{
    IXMLDOMNode& element = Argument(node);
    const XmlNodePtr parent = XmlDom::Parent(element);
    XmlNodePtr removed;
    if (!parent || FAILED(parent->removeChild(&element, &removed)) || !removed)
        ThrowError(EFrameworkError::InvalidArgument);
}

// Only elements offer IXMLDOMElement, so another node type fails at QueryInterface and ends in the
// same error as a null.
void CXMLUtilities::RemoveXMLAttribute(IXMLDOMNode* element, std::wstring_view name)
{
    ComPtr<IXMLDOMElement> asElement;
    if (!element || FAILED(element->QueryInterface(IID_PPV_ARGS(&asElement))) ||
        FAILED(asElement->removeAttribute(XmlDom::ToBstr(name))))
        ThrowError(EFrameworkError::InvalidArgument);
}

void CXMLUtilities::ReplaceXMLElement(IXMLDOMNode* oldNode, IXMLDOMNode* newNode)
{
    IXMLDOMNode& old = Argument(oldNode);
    IXMLDOMNode& replacement = Argument(newNode);
    const XmlNodePtr parent = XmlDom::Parent(old);
    XmlNodePtr replaced;
    if (!parent || FAILED(parent->replaceChild(&replacement, &old, &replaced)) || !replaced)
        ThrowError(EFrameworkError::InvalidArgument);
}

// Builds the copy afresh, as the name of a DOM node cannot be changed. Cloning element a, with
// attribute x and child b, under the name c gives c with the same attribute and child, not yet
// attached to a parent.
XmlNodePtr CXMLUtilities::CloneNode(IXMLDOMNode* node, std::wstring_view newName)
{
    IXMLDOMNode& source = Argument(node);
    const XmlDocumentPtr document = XmlDom::OwnerDocument(source);
    const std::wstring name = newName.empty() ? XmlDom::NodeName(source) : std::wstring(newName);
    const XmlNodePtr copy = XmlDom::CreateNode(*document.Get(), NODE_ELEMENT, name, XmlDom::NamespaceUri(source));
    if (!copy)
        ThrowError(EFrameworkError::UnknownError, L"Fail to create new XML node.");
    if (const ComPtr<IXMLDOMNamedNodeMap> attributes = XmlDom::Attributes(source))
    {
        const ComPtr<IXMLDOMNamedNodeMap> target = XmlDom::Attributes(*copy.Get());
        const long count = XmlDom::Length(*attributes.Get());
        for (long i = 0; i < count; ++i)
        {
            const XmlNodePtr attribute = XmlDom::Item(*attributes.Get(), i);
            const XmlNodePtr added = XmlDom::CreateAttribute(*document.Get(), XmlDom::NodeName(*attribute.Get()));
            XmlDom::SetNodeValue(*added.Get(), XmlDom::NodeValue(*attribute.Get()));
            XmlNodePtr set;
            XmlDom::Check(XmlDom::Required(target.Get()).setNamedItem(added.Get(), &set));
        }
    }
    for (XmlNodePtr child = XmlDom::FirstChild(source); child; child = XmlDom::NextSibling(*child.Get()))
    {
        // MSXML refuses an element named "#text"; other engines would make one. Refuse alike.
        if (XmlDom::NodeType(*child.Get()) != NODE_ELEMENT)
            XmlDom::ThrowComError(E_INVALIDARG);
        // The empty name means that only the top element is renamed; descendants keep theirs.
        XmlDom::AppendChild(*copy.Get(), *CloneNode(child.Get(), {}).Get());
    }
    return copy;
}

namespace
{
// Namespace declarations of a text of its own; the prefix "" stands for the default namespace.
struct Declaration
{
    std::wstring prefix;
    std::wstring uri;
};

// Lists a parent before its children, which is the order of the start tags in the serialised text;
// StandAloneXml relies on this to pair the two.
void PreorderElements(IXMLDOMNode& element, std::vector<XmlNodePtr>& elements)
{
    elements.emplace_back(&element);
    for (auto child = XmlDom::FirstChild(element); child; child = XmlDom::NextSibling(*child.Get()))
        if (XmlDom::NodeType(*child.Get()) == NODE_ELEMENT)
            PreorderElements(*child.Get(), elements);
}

// Gives "fdt" for "fdt:FDT" and an empty view for "FDT". The result points into the argument,
// which must outlive it.
std::wstring_view PrefixOf(std::wstring_view name)
{
    const std::size_t colon = name.find(L':');
    return colon == std::wstring_view::npos ? std::wstring_view() : name.substr(0, colon);
}

std::wstring AttributeNamespace(IXMLDOMNode& element, std::wstring_view name)
{
    const XmlNodePtr attribute =
        FindAttribute(element, [&](IXMLDOMNode& candidate) { return XmlDom::NodeName(candidate) == name; });
    return attribute ? XmlDom::NamespaceUri(*attribute.Get()) : std::wstring();
}

// The first namespace that a node of the subtree with the prefix carries: for a node that this
// system made by qualified name alone, which has none of its own.
std::wstring AnyNamespaceOf(std::span<const XmlNodePtr> elements, std::wstring_view prefix)
{
    for (const XmlNodePtr& element : elements)
    {
        const std::wstring name = XmlDom::NodeName(*element.Get());
        if (PrefixOf(name) == prefix && !XmlDom::NamespaceUri(*element.Get()).empty())
            return XmlDom::NamespaceUri(*element.Get());
        if (const XmlNodePtr attribute = FindAttribute(*element.Get(), [&](IXMLDOMNode& candidate) {
                return PrefixOf(XmlDom::NodeName(candidate)) == prefix && !XmlDom::NamespaceUri(candidate).empty();
            }))
            return XmlDom::NamespaceUri(*attribute.Get());
    }
    return {};
}

} // namespace

// Serialises the element and adds to its root tag the declarations that the text lacks. A root a:x
// with the attribute b:y, neither prefix declared in the text, gets xmlns:a and xmlns:b.
std::wstring CXMLUtilities::StandAloneXml(IXMLDOMNode& element)
{
    std::wstring text = XmlDom::Xml(element);
    std::vector<XmlNodePtr> elements;
    PreorderElements(element, elements);
    std::vector<Declaration> needed;
    // Records a prefix once, with the first URI found for it; xml and xmlns are built into XML and
    // need no declaration. An unprefixed name in no namespace needs none either.
    const auto need = [&](std::wstring_view prefix, std::wstring uri) {
        if (prefix == L"xml" || prefix == L"xmlns" ||
            std::ranges::any_of(needed, [&](const Declaration& d) { return d.prefix == prefix; }))
            return;
        if (uri.empty() && !prefix.empty())
            uri = AnyNamespaceOf(elements, prefix);
        if (!uri.empty())
            needed.push_back({std::wstring(prefix), std::move(uri)});
    };
    CStartTagReader reader(text);
    CStartTagReader::Tag tag;
    std::size_t rootNameEnd = std::wstring::npos;
    // The text's start tags come in the order of the tree's elements.
    for (std::size_t index = 0; index < elements.size() && reader.Next(tag); ++index)
    {
        if (index == 0)
            rootNameEnd = tag.nameEnd;
        IXMLDOMNode& node = *elements[index].Get();
        if (const std::wstring_view prefix = PrefixOf(tag.name); !reader.Declared(prefix))
            need(prefix, XmlDom::NamespaceUri(node));
        // An attribute without a prefix is in no namespace, whatever the default one is, so only
        // prefixed attributes can need a declaration.
        for (const CStartTagReader::Attribute& attribute : tag.attributes)
            if (const std::wstring_view prefix = PrefixOf(attribute.name);
                !attribute.declaration && !prefix.empty() && !reader.Declared(prefix))
                need(prefix, AttributeNamespace(node, attribute.name));
    }
    if (rootNameEnd == std::wstring::npos)
        return text;
    std::wstring declarations;
    // The entry {"", "u"} yields xmlns="u" and the entry {"b", "v"} yields xmlns:b="v"; the
    // leading space parts each from what stands before it.
    for (const Declaration& declaration : needed)
        declarations += (declaration.prefix.empty() ? L" xmlns" : L" xmlns:" + declaration.prefix) + L"=\"" +
                        EscapeXmlAttribute(declaration.uri) + L"\"";
    // The text is changed only after the walk, so the offset still points just behind the root's
    // name, at 4 for a root named a:x.
    return text.insert(rootNameEnd, declarations);
}
