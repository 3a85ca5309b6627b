#include "UiTestSupport.h"

#include "foundation/xml/XmlParse.h"
#include "foundation/xml/XmlSelection.h"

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

std::wstring CEnglishTexts::GetTextById(int id)
{
    switch (id)
    {
    case 20: return L"Numeric value must be within {min} and {max}";
    case 22: return L"Input is not a valid whole number";
    case 23: return L"Input is not a valid floating number";
    case 24: return L"Input value must be divisible by {step}";
    default: return L"##UI_TEXT_" + std::to_wstring(id);
    }
}
