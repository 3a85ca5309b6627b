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
#include "foundation/xml/MsXml.h"

#include <string>
#include <string_view>

std::wstring RewriteSelection(std::wstring_view query);

// The first node that the query selects from the context node, or null. A query that the
// engine rejects is a COM wrapper error.
XmlNodePtr SelectNode(IXMLDOMNode& context, std::wstring_view query);
XmlNodeListPtr SelectNodes(IXMLDOMNode& context, std::wstring_view query);
