#pragma once
// Writes a new document element by element. Without a document (the engine could not make
// one) every operation is the invalid-pointer COM wrapper error.
#include "foundation/xml/MsXml.h"

#include <string>
#include <string_view>

class CXMLWriter
{
public:
    CXMLWriter();
    CXMLWriter(XmlDocumentPtr document, XmlNodePtr current);
    virtual ~CXMLWriter() = default;

    // Appends to the current element (the document when there is none); the new element
    // becomes current.
    void AddElement(std::wstring_view name);
    void AddElementNS(std::wstring_view name, std::wstring_view namespaceUri);
    void SetAttribute(std::wstring_view name, std::wstring_view value);
    void MoveToParent();
    std::wstring GetXML() const;
    const XmlDocumentPtr& GetDocument() const { return m_document; }

private:
    void Append(XmlNodePtr element);

    XmlDocumentPtr m_document;
    XmlNodePtr m_current;
};
