#include "foundation/xml/XMLUtilities.h"

#include "foundation/errors/BaseException.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLWriter.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"
#include "tests/support/ErrorOf.h"

#include <gmock/gmock.h>

#include <functional>
#include <vector>

namespace
{
constexpr wchar_t parameters[] = LR"(<FDT xmlns:fdt="x-schema:FDTDataTypesSchema.xml">
  <Parameter name="Damping" fdt:code="7" unit="s">1.5</Parameter>
  <Parameter name="Tag"/>
</FDT>)";

XmlDocumentPtr Load(std::wstring_view xml)
{
    return GetXMLLoader().LoadFromString(xml, false, g_NullNamespaceManager);
}

std::wstring DetailsOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const CBaseException& error)
    {
        return error.GetDetails();
    }
    return L"no error";
}

// Element names of the children, comments as "#comment".
std::vector<std::wstring> Children(IXMLDOMNode& parent)
{
    std::vector<std::wstring> names;
    for (XmlNodePtr child = XmlDom::FirstChild(parent); child; child = XmlDom::NextSibling(*child.Get()))
        names.push_back(XmlDom::NodeName(*child.Get()));
    return names;
}

TEST(XMLUtilities, GetNodeValueReadsTheSelectedNode)
{
    const XmlDocumentPtr doc = Load(parameters);
    EXPECT_EQ(CXMLUtilities::GetNodeValue(doc.Get(), L"//Parameter[0]/text()", true), L"1.5");
    EXPECT_EQ(CXMLUtilities::GetNodeValue(doc.Get(), L"//Parameter[@name='Damping']/@fdt:code", true), L"7");
    EXPECT_EQ(CXMLUtilities::GetNodeValue(doc.Get(), L"//Parameter[1]", true), L"");
    EXPECT_EQ(CXMLUtilities::GetNodeValue(doc.Get(), L"//Missing", false), L"");
    EXPECT_EQ(DetailsOf([&] { CXMLUtilities::GetNodeValue(doc.Get(), L"//Missing", true); }), L"//Missing");
    EXPECT_EQ(ErrorOf([&] { CXMLUtilities::GetNodeValue(doc.Get(), L"//Missing", true); }), 558);
    EXPECT_EQ(ErrorOf([&] { CXMLUtilities::GetNodeValue(nullptr, L"//Parameter", false); }), 551);
}

TEST(XMLUtilities, SetNodeValueChangesTheSelectedNodeOnly)
{
    const XmlDocumentPtr doc = Load(parameters);
    CXMLUtilities::SetNodeValue(doc.Get(), L"//Parameter/@unit", L"min");
    EXPECT_EQ(CXMLUtilities::GetNodeValue(doc.Get(), L"//@unit", true), L"min");
    const std::wstring before = XmlDom::Xml(*doc.Get());
    CXMLUtilities::SetNodeValue(doc.Get(), L"//Missing/@unit", L"h");
    CXMLUtilities::SetNodeValue(nullptr, L"//@unit", L"h");
    EXPECT_EQ(XmlDom::Xml(*doc.Get()), before);
}

struct AttributeCase
{
    const wchar_t* xpath;
    const wchar_t* name;
    const wchar_t* value;
};

constexpr AttributeCase attributes[] = {
    {L"//Parameter[0]", L"name", L"Damping"},
    {L"//Parameter[0]", L"code", L"7"},                // by local name
    {L"//Parameter[0]", L"fdt:code", L"7"},            // by qualified name
    {L"//Parameter[1]", L"unit", L""},                 // absent, not required
    {L"//Missing", L"unit", L""},                      // no element, not required
    {L"", L"fdt", L"x-schema:FDTDataTypesSchema.xml"}, // the context itself: the root's declaration
};

class AttributeRead : public testing::TestWithParam<AttributeCase>
{};

TEST_P(AttributeRead, FindsTheFirstMatchingAttribute)
{
    const XmlDocumentPtr doc = Load(parameters);
    const XmlNodePtr root = SelectNode(*doc.Get(), L"/FDT");
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(root.Get(), GetParam().xpath, GetParam().name, false), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, AttributeRead, testing::ValuesIn(attributes));

TEST(XMLUtilities, AttributesAreFoundBesideADefaultNamespaceDeclaration)
{
    const XmlDocumentPtr doc = Load(LR"(<Info xmlns="urn:quolan:info" xmlns:fdt="urn:fdt" fdt:id="5" name="PT"/>)");
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(doc.Get(), L"/Info", L"name", true), L"PT");
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(doc.Get(), L"/Info", L"fdt:id", true), L"5");
}

TEST(XMLUtilities, ARequiredAttributeOrElementThatIsMissingFails)
{
    const XmlDocumentPtr doc = Load(parameters);
    EXPECT_EQ(ErrorOf([&] { CXMLUtilities::GetAttributeValue(doc.Get(), L"//Parameter[1]", L"unit", true); }), 545);
    EXPECT_EQ(DetailsOf([&] { CXMLUtilities::GetAttributeValue(doc.Get(), L"//Parameter[1]", L"unit", true); }),
              L"unit");
    EXPECT_EQ(ErrorOf([&] { CXMLUtilities::GetAttributeValue(doc.Get(), L"//Missing", L"unit", true); }), 558);
    EXPECT_EQ(DetailsOf([&] { CXMLUtilities::GetAttributeValue(doc.Get(), L"//Missing", L"unit", true); }),
              L"//Missing");
    EXPECT_EQ(ErrorOf([&] { CXMLUtilities::GetAttributeValue(nullptr, L"", L"unit", false); }), 551);
}

TEST(XMLUtilities, SetAttributeValueReplacesOrAdds)
{
    const XmlDocumentPtr doc = Load(parameters);
    CXMLUtilities::SetAttributeValue(doc.Get(), L"//Parameter[0]", L"unit", L"min");
    CXMLUtilities::SetAttributeValue(doc.Get(), L"//Parameter[0]", L"fdt:code", L"8");
    CXMLUtilities::SetAttributeValue(doc.Get(), L"//Parameter[1]", L"unit", L"mA");
    const XmlNodePtr tag = SelectNode(*doc.Get(), L"//Parameter[1]");
    CXMLUtilities::SetAttributeValue(tag.Get(), L"", L"fdt:id", L"t");
    EXPECT_EQ(CXMLUtilities::GetNodeValue(doc.Get(), L"//Parameter[0]/@unit", true), L"min");
    EXPECT_EQ(CXMLUtilities::GetNodeValue(doc.Get(), L"//Parameter[0]/@fdt:code", true), L"8");
    EXPECT_EQ(CXMLUtilities::GetNodeValue(doc.Get(), L"//Parameter[@name='Tag']/@unit", true), L"mA");
    EXPECT_EQ(CXMLUtilities::GetNodeValue(doc.Get(), L"//@fdt:id", true), L"t");
    EXPECT_EQ(XmlDom::Length(*XmlDom::Attributes(*SelectNode(*doc.Get(), L"//Parameter[0]").Get()).Get()), 3);
}

TEST(XMLUtilities, SetAttributeValueOnNothingSelectedChangesNothing)
{
    const XmlDocumentPtr doc = Load(parameters);
    const std::wstring before = XmlDom::Xml(*doc.Get());
    CXMLUtilities::SetAttributeValue(doc.Get(), L"//Missing", L"unit", L"h");
    EXPECT_EQ(XmlDom::Xml(*doc.Get()), before);
    EXPECT_EQ(ErrorOf([&] { CXMLUtilities::SetAttributeValue(nullptr, L"//Missing", L"unit", L"h"); }), 551);
}

TEST(XMLUtilities, InsertChildAppendsPrependsAndClones)
{
    const XmlDocumentPtr doc = Load(L"<R><A/></R>");
    const XmlNodePtr root = SelectNode(*doc.Get(), L"/R");
    const XmlNodePtr b = Load(L"<B><C/></B>");
    const XmlNodePtr bElement = SelectNode(*b.Get(), L"/B");
    const XmlNodePtr copy = CXMLUtilities::InsertChild(root.Get(), bElement.Get(), true, true);
    EXPECT_EQ(Children(*root.Get()), (std::vector<std::wstring>{L"B", L"A"}));
    EXPECT_TRUE(SelectNode(*b.Get(), L"/B/C")) << "the source stays where it was";
    EXPECT_TRUE(SelectNode(*copy.Get(), L"C"));
    CXMLUtilities::InsertChildAt(doc.Get(), L"/R/A", SelectNode(*doc.Get(), L"/R/B").Get(), false, false);
    EXPECT_EQ(Children(*root.Get()), std::vector<std::wstring>{L"A"});
    EXPECT_TRUE(SelectNode(*doc.Get(), L"/R/A/B/C"));
    EXPECT_THROW(CXMLUtilities::InsertChild(nullptr, bElement.Get(), false, false), _com_error);
    EXPECT_THROW(CXMLUtilities::InsertChild(root.Get(), nullptr, false, false), _com_error);
    EXPECT_THROW(CXMLUtilities::InsertChildAt(doc.Get(), L"//Missing", bElement.Get(), true, false), _com_error);
}

struct OrderCase
{
    const wchar_t* parent;
    std::vector<std::wstring_view> preceding;
    std::vector<std::wstring> children;
};

const OrderCase orders[] = {
    {L"<R/>", {L"A"}, {L"N"}},
    {L"<R><A/><B/></R>", {L"A", L"B"}, {L"A", L"B", L"N"}},
    {L"<R><A/><C/></R>", {L"A", L"B"}, {L"A", L"N", L"C"}},
    {L"<R><!--x--><A/><!--y--><C/></R>", {L"A"}, {L"#comment", L"A", L"#comment", L"N", L"C"}},
    {L"<R xmlns:fdt='urn:f'><fdt:A/><B/></R>", {L"A"}, {L"fdt:A", L"N", L"B"}},
    {L"<R xmlns:fdt='urn:f'><fdt:A/><B/></R>", {L"fdt:A", L"B"}, {L"fdt:A", L"B", L"N"}},
};

class InsertInOrder : public testing::TestWithParam<OrderCase>
{};

TEST_P(InsertInOrder, LandsAfterTheNamedPredecessors)
{
    const XmlDocumentPtr doc = Load(GetParam().parent);
    const XmlNodePtr root = SelectNode(*doc.Get(), L"/R");
    const XmlNodePtr added = XmlDom::CreateNode(*doc.Get(), NODE_ELEMENT, L"N", L"");
    CXMLUtilities::InsertChildInOrder(root.Get(), added.Get(), GetParam().preceding);
    EXPECT_EQ(Children(*root.Get()), GetParam().children);
}

INSTANTIATE_TEST_SUITE_P(Cases, InsertInOrder, testing::ValuesIn(orders));

TEST(XMLUtilities, RemoveAndReplaceElements)
{
    const XmlDocumentPtr doc = Load(L"<R><A x='1'/><B/></R>");
    const XmlNodePtr root = SelectNode(*doc.Get(), L"/R");
    const XmlNodePtr a = SelectNode(*doc.Get(), L"/R/A");
    CXMLUtilities::RemoveXMLAttribute(a.Get(), L"x");
    CXMLUtilities::RemoveXMLAttribute(a.Get(), L"absent");
    EXPECT_FALSE(SelectNode(*doc.Get(), L"//@x"));
    CXMLUtilities::ReplaceXMLElement(a.Get(), XmlDom::CreateNode(*doc.Get(), NODE_ELEMENT, L"C", L"").Get());
    EXPECT_EQ(Children(*root.Get()), (std::vector<std::wstring>{L"C", L"B"}));
    CXMLUtilities::RemoveXMLElement(SelectNode(*doc.Get(), L"/R/B").Get());
    EXPECT_EQ(Children(*root.Get()), std::vector<std::wstring>{L"C"});

    EXPECT_EQ(ErrorOf([&] { CXMLUtilities::RemoveXMLElement(nullptr); }), 551);
    EXPECT_EQ(ErrorOf([&] { CXMLUtilities::RemoveXMLElement(a.Get()); }), 551) << "a node without parent";
    EXPECT_EQ(ErrorOf([&] { CXMLUtilities::RemoveXMLAttribute(nullptr, L"x"); }), 551);
    EXPECT_EQ(ErrorOf([&] { CXMLUtilities::RemoveXMLAttribute(SelectNode(*doc.Get(), L"/R/C/..").Get(), L"x"); }), 0);
    EXPECT_EQ(ErrorOf([&] { CXMLUtilities::RemoveXMLAttribute(doc.Get(), L"x"); }), 551) << "not an element";
    EXPECT_EQ(ErrorOf([&] { CXMLUtilities::ReplaceXMLElement(a.Get(), root.Get()); }), 551);
    EXPECT_EQ(ErrorOf([&] { CXMLUtilities::ReplaceXMLElement(nullptr, root.Get()); }), 551);
}

TEST(XMLUtilities, CloneNodeCopiesElementsAndAttributesAndRenamesTheTop)
{
    const XmlDocumentPtr doc = Load(L"<R xmlns:fdt='urn:f'><fdt:V fdt:id='1' a='x'><fdt:W b='2'/><X/></fdt:V></R>");
    const XmlNodePtr v = SelectNode(*doc.Get(), L"//fdt:V");
    const XmlNodePtr copy = CXMLUtilities::CloneNode(v.Get(), L"fdt:Copy");
    EXPECT_FALSE(XmlDom::Parent(*copy.Get()));
    EXPECT_EQ(XmlDom::NodeName(*copy.Get()), L"fdt:Copy");
    EXPECT_EQ(XmlDom::NamespaceUri(*copy.Get()), L"urn:f");
    EXPECT_EQ(Children(*copy.Get()), (std::vector<std::wstring>{L"fdt:W", L"X"}));
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(copy.Get(), L"", L"fdt:id", true), L"1");
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(copy.Get(), L"", L"a", true), L"x");
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(copy.Get(), L"fdt:W", L"b", true), L"2");
    EXPECT_EQ(XmlDom::NodeName(*CXMLUtilities::CloneNode(v.Get(), L"").Get()), L"fdt:V");
    EXPECT_EQ(ErrorOf([] { CXMLUtilities::CloneNode(nullptr, L""); }), 551);
    EXPECT_THROW(CXMLUtilities::CloneNode(SelectNode(*Load(L"<T>text</T>").Get(), L"/T").Get(), L""), _com_error);
}

TEST(XMLWriter, BuildsNestedElementsWithAttributes)
{
    CXMLWriter writer;
    writer.AddElement(L"FDT");
    writer.AddElement(L"A");
    writer.SetAttribute(L"x", L"1");
    writer.AddElement(L"B");
    writer.MoveToParent();
    writer.MoveToParent();
    writer.AddElementNS(L"fdt:C", L"x-schema:FDTDataTypesSchema.xml");
    writer.SetAttribute(L"tag", L"T");
    const XmlDocumentPtr doc = Load(writer.GetXML());
    EXPECT_TRUE(SelectNode(*doc.Get(), L"/FDT/A[@x='1']/B"));
    EXPECT_TRUE(SelectNode(*doc.Get(), L"/FDT/fdt:C[@tag='T']"));
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(doc.Get(), L"/FDT/fdt:C", L"xmlns:fdt", true),
              L"x-schema:FDTDataTypesSchema.xml");
}

TEST(XMLWriter, WithoutADocumentEveryOperationIsAPointerError)
{
    CXMLWriter writer(nullptr, nullptr);
    EXPECT_THROW(writer.AddElement(L"A"), _com_error);
    EXPECT_THROW(writer.SetAttribute(L"x", L"1"), _com_error);
    EXPECT_THROW(writer.MoveToParent(), _com_error);
    EXPECT_THROW(writer.GetXML(), _com_error);
}
// Element and attribute names by namespace and local name, with the attributes' values, in
// document order; namespace declarations left out.
std::vector<std::wstring> NamesIn(IXMLDOMNode& element)
{
    std::vector<std::wstring> names{L"{" + XmlDom::NamespaceUri(element) + L"}" + XmlDom::BaseName(element)};
    const auto attributes = XmlDom::Attributes(element);
    for (long i = 0; attributes && i < XmlDom::Length(*attributes.Get()); ++i)
    {
        XmlNodePtr attribute;
        if (FAILED(attributes->get_item(i, &attribute)) || !attribute ||
            XmlDom::NodeName(*attribute.Get()).starts_with(L"xmlns"))
            continue;
        names.push_back(L"@{" + XmlDom::NamespaceUri(*attribute.Get()) + L"}" + XmlDom::BaseName(*attribute.Get()) +
                        L"=" + XmlDom::NodeValue(*attribute.Get()));
    }
    for (auto child = XmlDom::FirstChild(element); child; child = XmlDom::NextSibling(*child.Get()))
        if (XmlDom::NodeType(*child.Get()) == NODE_ELEMENT)
            for (std::wstring& name : NamesIn(*child.Get()))
                names.push_back(std::move(name));
    return names;
}

struct StandAloneCase
{
    const char* shape;
    const wchar_t* document; // the element is the first fdt:DtmDeviceType
};

const StandAloneCase standAlone[] = {
    {"a child redeclares the prefix",
     LR"(<FDT xmlns:fdt="x-schema:FDTDataTypesSchema.xml"><fdt:DtmDeviceType><fdt:VersionInformation
        xmlns:fdt="x-schema:FDTDataTypesSchema.xml" name="Q"/><fdt:DeviceIcon path="p"/></fdt:DtmDeviceType></FDT>)"},
    {"a child binds the prefix elsewhere",
     LR"(<FDT xmlns:fdt="x-schema:FDTDataTypesSchema.xml" xmlns:x="urn:one"><fdt:DtmDeviceType x:a="1"><fdt:V
        xmlns:x="urn:two" x:b="2"/><fdt:W x:c="3"/></fdt:DtmDeviceType></FDT>)"},
    {"default namespace on the root",
     LR"(<FDT xmlns="x-schema:FDTDataTypesSchema.xml"><DtmDeviceType><VersionInformation name="Q"/></DtmDeviceType></FDT>)"},
    {"default namespace on the element",
     LR"(<FDT><DtmDeviceType xmlns="x-schema:FDTDataTypesSchema.xml"><VersionInformation name="Q"/></DtmDeviceType></FDT>)"},
    {"an ampersand in a namespace declared on the root",
     LR"(<FDT xmlns:fdt="x-schema:FDTDataTypesSchema.xml" xmlns:x="urn:a&amp;b&lt;c"><fdt:DtmDeviceType x:note="n"/></FDT>)"},
    {"an ampersand in a namespace declared on the element",
     LR"(<FDT xmlns:fdt="x-schema:FDTDataTypesSchema.xml"><fdt:DtmDeviceType xmlns:x="urn:a&amp;b" x:note="n"/></FDT>)"},
};

void PrintTo(const StandAloneCase& standAloneCase, std::ostream* out)
{
    *out << standAloneCase.shape;
}

class StandAlone : public testing::TestWithParam<StandAloneCase>
{};

TEST_P(StandAlone, TheElementsTextParsesOnItsOwnWithTheSameNamespaces)
{
    const XmlDocumentPtr doc = GetXMLLoader().LoadFromString(GetParam().document, false, g_FdtNamespaceManager);
    const XmlNodePtr element = SelectNode(*doc.Get(), L"//fdt:DtmDeviceType");
    ASSERT_TRUE(element);
    const std::wstring text = CXMLUtilities::StandAloneXml(*element.Get());
    XmlDocumentPtr alone;
    ASSERT_NO_THROW(alone = Load(text)) << text;
    const XmlNodePtr root = SelectNode(*alone.Get(), L"/*");
    ASSERT_TRUE(root);
    EXPECT_EQ(NamesIn(*root.Get()), NamesIn(*element.Get())) << text;
}

INSTANTIATE_TEST_SUITE_P(Shapes, StandAlone, testing::ValuesIn(standAlone));

TEST(XMLUtilities, StandAloneXmlDeclaresThePrefixOfANodeMadeByQualifiedNameAlone)
{
    const XmlDocumentPtr doc = Load(LR"(<FDT xmlns:fdt="x-schema:FDTDataTypesSchema.xml"><fdt:DtmDeviceType/></FDT>)");
    const XmlNodePtr element = SelectNode(*doc.Get(), L"//fdt:DtmDeviceType");
    ASSERT_TRUE(element);
    CXMLUtilities::SetAttributeValue(element.Get(), L"", L"fdt:extra", L"e");
    const XmlDocumentPtr alone = Load(CXMLUtilities::StandAloneXml(*element.Get()));
    EXPECT_EQ(NamesIn(*SelectNode(*alone.Get(), L"/*").Get()),
              (std::vector<std::wstring>{L"{x-schema:FDTDataTypesSchema.xml}DtmDeviceType",
                                         L"@{x-schema:FDTDataTypesSchema.xml}extra=e"}));
}
} // namespace
