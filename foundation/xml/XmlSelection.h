#pragma once
// Every XPath selection of the system passes through SelectNode or SelectNodes.
//
// Queries are written in MSXML 3's default dialect: names match as the document spells them
// (prefix included, with no namespace lookup, so "R" also finds an element of a default
// namespace) and a numeric predicate counts from 0. Wine's engine gets that dialect wrong for
// prefixed attributes ("//@fdt:id" fails), so the dialect is rewritten into plain XPath 1.0,
// which both engines evaluate alike: an element name test Q becomes *[name()='Q'], a prefixed
// attribute @p:a becomes @*[name()='p:a'], p:* becomes *[starts-with(name(),'p:')], and a
// predicate that is a bare integer n becomes [n+1]. String literals pass untouched.
//
// A prefix that the document's selection namespaces bind (the namespace manager of its load)
// means that namespace, not that spelling: a frame may write the FDT namespace as the default
// namespace or under a prefix of its own, and may bind "fdt" to a namespace of its own. So a
// bound element test p:Q becomes *[self::p:Q or namespace-uri()='' and name()='p:Q'], and a
// bound attribute test @p:Q compares the local name and the namespace (the self axis holds no
// attributes); the second half of each finds the nodes that this system created by qualified
// name alone, which have no namespace until their text is read again.
// A prefix that nothing binds keeps the dialect's match by spelling.
#include "foundation/xml/MsXml.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct NamespaceBinding
{
    std::wstring_view prefix;
    std::wstring_view uri;
};

// The bindings of a "SelectionNamespaces" text ("xmlns:p='uri' xmlns:q=\"uri\" "), as views into
// it; a default namespace declaration binds no prefix and is left out.
std::vector<NamespaceBinding> ParseSelectionNamespaces(std::wstring_view declarations);

std::wstring RewriteSelection(std::wstring_view query, std::span<const NamespaceBinding> bindings = {});

// The first node that the query selects from the context node, or null. A query that the
// engine rejects is a COM wrapper error.
XmlNodePtr SelectNode(IXMLDOMNode& context, std::wstring_view query);
XmlNodeListPtr SelectNodes(IXMLDOMNode& context, std::wstring_view query);
