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

// The texts of the text provider: by key the DTM's English texts, as the DTM would translate them
// ("##" and the key for a key the language file lacks); by id the texts that the provider has
// without a DTM.
class CEnglishTexts final : public ITextResource
{
public:
    CEnglishTexts();
    std::wstring GetTextByKey(std::wstring_view key) override;
    std::wstring GetTextById(int id) override;
};
