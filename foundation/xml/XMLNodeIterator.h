#pragma once
// Walks the nodes that one query selects in an XML text.
#include "foundation/xml/MsXml.h"
#include "foundation/xml/XMLLoader.h"

#include <comdef.h>

#include <string>
#include <string_view>

class INamespaceManager;

class CXMLNodeIterator
{
public:
    // Parses the text (error 526 on bad text) and selects the nodes; the walk starts before
    // the first of them.
    void Load(std::wstring_view xml, std::wstring_view xpath, bool validate, INamespaceManager& manager,
              CXMLLoader& loader = GetXMLLoader());
    // The next node becomes current; false at the end.
    bool MoveNext();
    // The current node's value; the invalid-pointer COM wrapper error when there is none.
    _variant_t GetValue() const;

private:
    XmlDocumentPtr m_document;
    XmlNodeListPtr m_nodes;
    XmlNodePtr m_current;
    std::wstring m_xpath;
};
