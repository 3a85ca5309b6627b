#pragma once
// Reading and changing documents by query (see XmlSelection.h for the dialect). A null node
// argument is error 551, as is a structural change that the engine refuses; what else the
// engine refuses reaches the caller as a COM wrapper error.
#include "foundation/xml/MsXml.h"

#include <span>
#include <string>
#include <string_view>

class CXMLUtilities
{
public:
    CXMLUtilities() = delete;

    // The selected node's value; empty when nothing is selected, error 558 (the query as
    // details) when the node must exist.
    static std::wstring GetNodeValue(IXMLDOMNode* context, std::wstring_view xpath, bool mustExist);
    // Does nothing when the context is null or nothing is selected.
    static void SetNodeValue(IXMLDOMNode* context, std::wstring_view xpath, std::wstring_view value);
    // The element is the selected node, or the context itself for an empty query. The first
    // attribute whose local or qualified name is the name gives the value; a prefixed name is
    // matched as a selection matches it (by the namespace bound to the prefix). A missing element
    // that must exist is 558 (the query as details), a missing attribute 545 (the name).
    static std::wstring GetAttributeValue(IXMLDOMNode* context, std::wstring_view xpath, std::wstring_view name,
                                          bool mustExist);
    // Replaces the value or adds the attribute; does nothing when the query selects nothing.
    static void SetAttributeValue(IXMLDOMNode* context, std::wstring_view xpath, std::wstring_view name,
                                  std::wstring_view value);

    // A null parent or child is the invalid-pointer COM wrapper error.
    static XmlNodePtr InsertChild(IXMLDOMNode* parent, IXMLDOMNode* child, bool cloneDeep, bool asFirstChild);
    static void InsertChildAt(IXMLDOMNode* context, std::wstring_view xpath, IXMLDOMNode* child, bool cloneDeep,
                              bool asFirstChild);
    // Inserts before the first child that is neither a comment nor named in `precedingNames`
    // (the elements that come before the new one in its schema); appends when there is none.
    static void InsertChildInOrder(IXMLDOMNode* parent, IXMLDOMNode* child,
                                   std::span<const std::wstring_view> precedingNames);

    static void RemoveXMLElement(IXMLDOMNode* node);
    // An attribute that is absent is no error.
    static void RemoveXMLAttribute(IXMLDOMNode* element, std::wstring_view name);
    static void ReplaceXMLElement(IXMLDOMNode* oldNode, IXMLDOMNode* newNode);
    // A detached copy of an element tree (elements and attributes only: a text child makes the
    // engine refuse the copy), its top element renamed when `newName` is not empty.
    static XmlNodePtr CloneNode(IXMLDOMNode* node, std::wstring_view newName);

    // The element's text, parsable on its own: its start tag also declares every namespace
    // that the subtree takes from the element's ancestors (the XML engine writes an inner
    // element without them), the default namespace included; a declaration that the text
    // already makes in scope is not repeated.
    static std::wstring StandAloneXml(IXMLDOMNode& element);
};
