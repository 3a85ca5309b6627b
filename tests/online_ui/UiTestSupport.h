#pragma once
// Control data as the tests write it, and the built-in English texts of the text source.
#include "online_ui/validators/TextResource.h"

#include "foundation/xml/MsXml.h"

#include <string>
#include <string_view>

// The document of the text; the test fails when it does not parse.
XmlDocumentPtr Document(std::wstring_view xml);
// The first node that the query selects in the document of the text (kept alive with it).
struct SelectedNode
{
    XmlDocumentPtr document;
    XmlNodePtr node;
    IXMLDOMNode& operator*() const { return *node.Get(); }
};
SelectedNode Select(std::wstring_view xml, std::wstring_view query);

// The validation messages of the text provider without a DTM.
class CEnglishTexts final : public ITextResource
{
public:
    std::wstring GetTextByKey(std::wstring_view key) override { return L"##" + std::wstring(key); }
    std::wstring GetTextById(int id) override;
};
