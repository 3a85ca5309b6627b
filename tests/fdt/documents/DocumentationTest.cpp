/*
 * Builds documentation and audit trail documents, parses the XML they give and checks its
 * structure, order and attributes with XPath. A CDocumentation is driven through Create, then
 * pushes and pops of variable lists, with the Add calls acting on the list or variable that is
 * current at that moment. An audit trail event is set up by an Init call and then written. Error
 * 528 is expected where a call lacks the state it needs, such as a push before Create.
 */
#include "fdt/documents/Documentation.h"
#include "fdt/documents/AuditTrailEvent.h"

#include "DocumentTestSupport.h"

#include "fdt/documents/DocumentXml.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Walks the direct children in document order and skips nodes that are not elements. Each name is
// the node name, a colon and the fdt:name attribute, so an element without that attribute ends in
// a bare colon, as in "fdt:Unit:".
std::vector<std::wstring> Children(IXMLDOMNode& parent)
{
    std::vector<std::wstring> names;
    for (XmlNodePtr child = XmlDom::FirstChild(parent); child; child = XmlDom::NextSibling(*child.Get()))
        if (XmlDom::NodeType(*child.Get()) == NODE_ELEMENT)
            names.push_back(XmlDom::NodeName(*child.Get()) + L":" + DocumentXml::Attribute(*child.Get(), L"fdt:name"));
    return names;
}

TEST(Documentation, NestedListsComeBeforeTheEntriesOfTheirParent)
{
    CDocumentation documentation;
    // Before Create the text is empty and a pop is tolerated, while a push is refused.
    EXPECT_EQ(documentation.GetXML(), L"");
    documentation.PopVariableList();
    EXPECT_EQ(ErrorOf([&] { documentation.PushVariableList(L"A"); }), 528);

    // The title holds markup characters. They must be escaped on writing, or LoadXml below could
    // not give the same text back.
    documentation.Create(L"A<&'B", L"Quolan 20", L"Orvex", L"1.0", L"2024-01-01", L"Top");
    documentation.AddDocumentVariable(L"Tag", L"PT<1>", EStatusFlag::Error);
    documentation.PushVariableList(L"A");
    documentation.AddDocumentVariable(L"Damping", L"1.5");
    documentation.PopVariableList();
    documentation.PushVariableList(L"B");
    documentation.PopVariableList();
    // One pop more than there were pushes, as A and B are closed already. Unit still lands in the
    // top list afterwards, so the surplus pop must not leave it.
    documentation.PopVariableList();
    documentation.AddDocumentVariables();
    documentation.AddDocumentVariable(L"Unit", L"bar");

    const XmlDocumentPtr result = LoadXml(documentation.GetXML());
    EXPECT_EQ(DocumentXml::Attribute(*result.Get(), L"/FDT", L"title"), L"A<&'B");
    EXPECT_EQ(DocumentXml::Attribute(*result.Get(), L"/FDT/fdt:VersionInformation", L"vendor"), L"Orvex");
    const XmlNodePtr top = SelectNode(*result.Get(), L"/FDT/DocumentVariables");
    // Tag was added before A and B were pushed but stands after them, so a nested list goes in
    // ahead of the variables already there. Unit, added last, follows Tag.
    EXPECT_EQ(Children(*top.Get()), (std::vector<std::wstring>{L"DocumentVariables:A", L"DocumentVariables:B",
                                                               L"DocumentVariable:Tag", L"DocumentVariable:Unit"}));
    // The index in these queries counts from 0: DocumentVariable[0] is Tag, the first of the two
    // variables.
    EXPECT_EQ(DocumentXml::Attribute(*top.Get(), L"DocumentVariable[0]", L"fdt:statusFlag"), L"error");
    EXPECT_EQ(DocumentXml::Attribute(*top.Get(), L"DocumentVariable[0]", L"fdt:display"), L"PT<1>");
    // Damping was added without a status flag, so the attribute must be missing altogether.
    EXPECT_FALSE(SelectNode(*top.Get(), L"DocumentVariables[0]/DocumentVariable/@fdt:statusFlag"));
}

TEST(Documentation, UnitsStandBeforeRanges)
{
    CDocumentation documentation;
    documentation.Create(L"T", L"N", L"V", L"1", L"", L"Top");
    documentation.AddDocumentVariable(L"Upper", L"10");
    // The range is added before any unit on purpose: the order Unit, Ranges checked below must
    // come from the class and not from the order of the calls.
    documentation.AddRange(L"", L"100");
    documentation.AddUnit(L"");
    documentation.AddRange(L"", L"");
    documentation.AddUnit(L"bar");
    const XmlDocumentPtr result = LoadXml(documentation.GetXML());
    const XmlNodePtr variable = SelectNode(*result.Get(), L"//DocumentVariable");
    EXPECT_EQ(Children(*variable.Get()), (std::vector<std::wstring>{L"fdt:Unit:", L"fdt:Ranges:"}));
    EXPECT_EQ(DocumentXml::Attribute(*variable.Get(), L"fdt:Unit//fdt:EnumeratorEntry", L"name"), L"bar");
    EXPECT_EQ(DocumentXml::Attribute(*variable.Get(), L"fdt:Unit//fdt:EnumeratorEntry", L"index"), L"1");
    // Attribute gives empty text for a missing attribute as well as for an empty one, so the
    // presence of the lower number is checked first and its empty value after that.
    EXPECT_TRUE(SelectNode(*variable.Get(), L"fdt:Ranges/fdt:Range/fdt:LowerRange/fdt:NumberData/@number"));
    EXPECT_EQ(DocumentXml::Attribute(*variable.Get(), L"fdt:Ranges//fdt:LowerRange/fdt:NumberData", L"number"), L"");
    EXPECT_EQ(DocumentXml::Attribute(*variable.Get(), L"fdt:Ranges//fdt:UpperRange/fdt:NumberData", L"number"), L"100");

    // A newly pushed list has no variable yet. The unit, the range and the flag then have nothing
    // to attach to, although the variable Upper exists in the parent list.
    documentation.PushVariableList(L"Empty");
    EXPECT_EQ(ErrorOf([&] { documentation.AddUnit(L"bar"); }), 528);
    EXPECT_EQ(ErrorOf([&] { documentation.AddRange(L"0", L"1"); }), 528);
    EXPECT_EQ(ErrorOf([&] { documentation.SetStatusFlag(EStatusFlag::Ok); }), 528);
}

TEST(AuditTrailEvent, FunctionAndVariableEventsCarryTheirTexts)
{
    CAuditTrailEvent event;
    EXPECT_EQ(ErrorOf([&] { event.GetXML(); }), 528);
    event.InitFunctionEvent(L"Download started.");
    const std::wstring function = event.GetXML();
    // The temporary document lives until the end of the full expression, which is long enough for
    // the query.
    EXPECT_EQ(DocumentXml::Attribute(*LoadXml(function).Get(), L"//AuditTrailFunctionEvent", L"fdt:display"),
              L"Download started.");

    // The same object is used again, so the function event written before must be gone from the
    // new text.
    event.InitVariableEvent(L"Damping", L"A<&'B", L"2 \"s\"");
    const XmlDocumentPtr variable = LoadXml(event.GetXML());
    EXPECT_FALSE(SelectNode(*variable.Get(), L"//AuditTrailFunctionEvent"));
    EXPECT_EQ(DocumentXml::Attribute(*variable.Get(), L"//AuditTrailVariableEvent", L"fdt:name"), L"Damping");
    EXPECT_EQ(DocumentXml::Attribute(*variable.Get(), L"//ChangedFrom/AuditTrailVariable", L"fdt:display"), L"A<&'B");
    EXPECT_EQ(DocumentXml::Attribute(*variable.Get(), L"//ChangedTo/AuditTrailVariable", L"fdt:display"), L"2 \"s\"");

    // Create accepts the number 5 without throwing. The error comes when the XML is requested.
    event.Create(static_cast<EAuditTrailEventType>(5));
    EXPECT_EQ(ErrorOf([&] { event.GetXML(); }), 528);
}
} // namespace
