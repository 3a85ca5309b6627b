#pragma once
// Builds one documentation document (DTMDocumentationSchema): nested lists of documented
// variables with their displayed values, units, ranges and status flags. Made per request by
// the documentation service.
#include "fdt/documents/FdtEnumerations.h"
#include "foundation/xml/MsXml.h"

#include <source_location>
#include <string>
#include <string_view>

class CDocumentation
{
public:
    virtual ~CDocumentation() = default;

    // Starts the document; the top list becomes current.
    void Create(std::wstring_view title, std::wstring_view name, std::wstring_view vendor, std::wstring_view version,
                std::wstring_view date, std::wstring_view listName);
    // Opens a nested list in the current one; nested lists come before the entries. 528 before Create.
    void PushVariableList(std::wstring_view listName);
    // Closes the current list; never goes above the top list, and is harmless before Create.
    void PopVariableList();
    void AddDocumentVariables() { PopVariableList(); }
    // The entry becomes the current variable; a status flag 0 writes none. 528 before Create.
    void AddDocumentVariable(std::wstring_view name, std::wstring_view display,
                             EStatusFlag statusFlag = static_cast<EStatusFlag>(0));
    // These need a current variable (528 otherwise).
    void SetStatusFlag(EStatusFlag statusFlag);
    // An empty unit adds nothing; the unit always stands before a range.
    void AddUnit(std::wstring_view unit);
    // Two empty bounds add nothing.
    void AddRange(std::wstring_view lower, std::wstring_view upper);
    // Empty before Create.
    std::wstring GetXML() const;

private:
    IXMLDOMNode& CurrentVariable(const std::source_location& where = std::source_location::current()) const;
    XmlNodePtr CreateElement(std::wstring_view name, std::wstring_view namespaceUri) const;

    XmlDocumentPtr m_document;
    XmlNodePtr m_currentList;
    XmlNodePtr m_currentVariable;
};
