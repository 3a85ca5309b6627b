#include "UiTestSupport.h"

#include "foundation/xml/XmlParse.h"
#include "foundation/xml/XmlSelection.h"
#include "online_ui/shell/TextProvider.h"
#include "tests/support/ProductTexts.h"

#include <gtest/gtest.h>

XmlDocumentPtr Document(std::wstring_view xml)
{
    return ParseXml(xml);
}

SelectedNode Select(std::wstring_view xml, std::wstring_view query)
{
    SelectedNode selected{Document(xml), nullptr};
    selected.node = SelectNode(*selected.document.Get(), query);
    EXPECT_TRUE(selected.node) << "nothing selected by the query";
    return selected;
}

CEnglishTexts::CEnglishTexts()
{
    UseProductTexts();
}

std::wstring CEnglishTexts::GetTextByKey(std::wstring_view key)
{
    return GetLanguageText(key);
}

std::wstring CEnglishTexts::GetTextById(int id)
{
    return CTextProvider::GetBuiltInText(id);
}
