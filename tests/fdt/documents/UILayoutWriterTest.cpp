#include "fdt/documents/UILayoutWriter.h"

#include "DocumentTestSupport.h"

#include "fdt/documents/DocumentXml.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <gtest/gtest.h>

namespace
{
XmlDocumentPtr Empty()
{
    return XmlDom::CreateDocument();
}

std::wstring At(const XmlDocumentPtr& document, std::wstring_view query, std::wstring_view attribute)
{
    return DocumentXml::Attribute(*document.Get(), query, attribute);
}

bool Has(const XmlDocumentPtr& document, std::wstring_view query)
{
    return SelectNode(*document.Get(), query) != nullptr;
}

TEST(UILayoutWriter, BuildsTheLayoutOfAnEmptyPage)
{
    const XmlDocumentPtr page = Empty();
    CUILayoutWriter writer(page);
    writer.AddGenericView(1, ELayoutKind::SingleColumn, false, 0);
    writer.AddStaticTextControl(2, L"static_control", L"");
    EXPECT_TRUE(Has(page, L"/UILayoutDescription/ApplicationArea/GenericView/FdtStaticTextControl"));
    EXPECT_EQ(At(page, L"//GenericView", L"layoutManager"), L"SingleColumnLayout");
    EXPECT_EQ(At(page, L"//GenericView", L"viewId"), L"1");
    EXPECT_FALSE(Has(page, L"//GenericView/@autoSizeLables"));
    EXPECT_FALSE(Has(page, L"//GenericView/@helpContextId"));
    EXPECT_EQ(At(page, L"//FdtStaticTextControl", L"controlId"), L"2");
    EXPECT_TRUE(Has(page, L"//FdtStaticTextControl/@label"));
    EXPECT_EQ(At(page, L"//FdtStaticTextControl", L"tag"), L"static_control");
}

TEST(UILayoutWriter, AppendsToTheAreaThatThePageHolds)
{
    const XmlDocumentPtr page =
        LoadXml(L"<MethodPage><UILayoutDescription><ApplicationArea><GenericView viewId='9'/></ApplicationArea>"
                L"</UILayoutDescription><ControlData/></MethodPage>");
    CUILayoutWriter writer(page);
    struct Case
    {
        ELayoutKind kind;
        const wchar_t* manager;
    };
    const Case cases[] = {{ELayoutKind::Dummy, L"DummyLayout"},
                          {ELayoutKind::SingleColumn, L"SingleColumnLayout"},
                          {static_cast<ELayoutKind>(2), L"SingleColumnLayout"},
                          {static_cast<ELayoutKind>(-1), L"SingleColumnLayout"}};
    for (const auto& c : cases)
    {
        const XmlNodePtr view = writer.AddGenericView(3, c.kind, true, 77);
        EXPECT_EQ(DocumentXml::Attribute(*view.Get(), L"layoutManager"), c.manager);
        EXPECT_EQ(DocumentXml::Attribute(*view.Get(), L"autoSizeLables"), L"1");
        EXPECT_EQ(DocumentXml::Attribute(*view.Get(), L"helpContextId"), L"77");
    }
    EXPECT_EQ(XmlDom::Length(*SelectNodes(*page.Get(), L"//ApplicationArea").Get()), 1);
    EXPECT_EQ(XmlDom::Length(*SelectNodes(*page.Get(), L"//ApplicationArea/GenericView").Get()), 5);
}

TEST(UILayoutWriter, RefinesTheControlItJustAdded)
{
    const XmlDocumentPtr page = Empty();
    CUILayoutWriter writer(page);
    EXPECT_FALSE(writer.AddChoice(L"c", L"t"));
    EXPECT_FALSE(writer.SetGroupType(1));
    writer.SetOverwriteSize(1, 1);
    writer.AddGenericView(1, ELayoutKind::SingleColumn, false, 0);

    writer.AddButtonControl(4, L"ok", L"A<&'B", 0);
    writer.SetOverwriteSize(400, 100);
    writer.SetOverwriteSize(0, -5);
    EXPECT_TRUE(writer.SetGroupType(2));
    EXPECT_EQ(At(page, L"//FdtButtonControl", L"actionId"), L"0");
    EXPECT_EQ(At(page, L"//FdtButtonControl", L"groupType"), L"2");
    EXPECT_EQ(At(page, L"//FdtButtonControl/OverwriteSize[0]", L"controlWidth"), L"400");
    EXPECT_EQ(At(page, L"//FdtButtonControl/OverwriteSize[0]", L"controlHeight"), L"100");
    EXPECT_FALSE(Has(page, L"//FdtButtonControl/OverwriteSize[1]/@*"));
    EXPECT_EQ(At(LoadXml(XmlOf(page.Get())), L"//FdtButtonControl", L"label"), L"A<&'B");

    writer.AddTextControl(5, L"", L"Text", 0);
    EXPECT_TRUE(Has(page, L"//FdtTextControl/@tag"));
    EXPECT_FALSE(Has(page, L"//FdtTextControl/@stringLength"));
    EXPECT_FALSE(writer.AddChoice(L"c", L"t"));
    EXPECT_FALSE(writer.AddBitEnumerator(L"b", 1, L""));
    EXPECT_FALSE(Has(page, L"//Choice"));
    writer.SetOverwriteLabelLines(0);
    EXPECT_FALSE(Has(page, L"//OverwriteLabelLines/@labelLines"));

    writer.AddComboBoxControl(6, L"unit", L"Unit");
    writer.AddGenericView(2, ELayoutKind::SingleColumn, false, 0);
    EXPECT_TRUE(writer.AddChoice(L"bar", L"7"));
    EXPECT_EQ(At(page, L"//FdtComboBoxControl/ChoiceCollection/Choice", L"caption"), L"bar");

    writer.AddBitEnumeratedControl(7, L"flags", L"Flags");
    EXPECT_TRUE(writer.AddBitEnumerator(L"Fault", 4294967295u, L"tip"));
    EXPECT_EQ(At(page, L"//BitEnumeratorList/BitEnumerator", L"status"), L"ok");
    EXPECT_EQ(At(page, L"//BitEnumeratorList/BitEnumerator", L"value"), L"4294967295");

    writer.AddPackedAsciiControl(8, L"tag", L"Tag", 8);
    EXPECT_EQ(At(page, L"//FdtPackedAsciiControl", L"stringLength"), L"8");
    const XmlNodePtr control = SelectNode(*page.Get(), L"//FdtPackedAsciiControl");
    CUILayoutWriter::AddValidator(control.Get(), EValidatorKind::NumericRange, L"0", L"1");
    CUILayoutWriter::AddValidator(control.Get(), EValidatorKind::NumericRangeDouble, L"-1.5", L"2.5");
    EXPECT_EQ(XmlDom::Length(*SelectNodes(*control.Get(), L"Validator").Get()), 1);
    EXPECT_EQ(DocumentXml::Attribute(*control.Get(), L"Validator", L"type"), L"numericRange_double");
    EXPECT_EQ(DocumentXml::Attribute(*control.Get(), L"Validator", L"max"), L"2.5");
    EXPECT_THROW(CUILayoutWriter::AddChoiceElement(nullptr, L"c", L"t"), _com_error);
}

TEST(UILayoutWriter, AControlNeedsAView)
{
    const XmlDocumentPtr page = Empty();
    CUILayoutWriter writer(page);
    EXPECT_THROW(writer.AddCaptionControl(1, L"c"), _com_error);
    EXPECT_THROW(CUILayoutWriter{XmlDocumentPtr{}}, _com_error);
}
} // namespace
