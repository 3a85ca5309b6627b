/*
 * Checks that queries in the selection dialect, where positions count from 0 and names match as
 * spelled, turn into plain XPath and select the right nodes. The first table compares the
 * rewritten text alone; the later ones load small documents, run the queries on them and compare
 * the nodes found. Ids reduces a node list to strings, so that most expectations are plain lists
 * in the order of selection. The last part turns to prefixes: where a document is loaded with the
 * FDT namespaces, a prefixed name must match by namespace, and a name() comparison serves just for
 * nodes that have none.
 */
#include "foundation/xml/XmlSelection.h"

#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"

#include <gmock/gmock.h>

#include <comdef.h>

#include <string>
#include <vector>

namespace
{
// One query in the dialect and the exact text that RewriteSelection must give for it, spaces
// included.
struct RewriteCase
{
    const wchar_t* dialect;
    const wchar_t* xpath;
};

// Positions move from a count that starts at 0 to one that starts at 1: [0] becomes [1], [10]
// becomes [11], and [ 2 ] keeps its spaces as [ 3 ]. Element names turn into name() tests, which
// compare the spelled name and so don't depend on a default namespace. An unprefixed attribute
// such as @key stays as it is, because it is in no namespace and plain XPath finds it.
constexpr RewriteCase rewrites[] = {
    {L"/", L"/"},
    {L".", L"."},
    {L"..", L".."},
    {L"*", L"*"},
    {L"@*", L"@*"},
    {L"//fdt:V", L"//*[name()='fdt:V']"},
    {L"//fdt:V[0]", L"//*[name()='fdt:V'][1]"},
    {L"//@fdt:id", L"//@*[name()='fdt:id']"},
    {L"/FDT/fdt:V[10]/@a", L"/*[name()='FDT']/*[name()='fdt:V'][11]/@a"},
    {L".//Param[ 2 ]", L".//*[name()='Param'][ 3 ]"},
    {L"./@fdt:id", L"./@*[name()='fdt:id']"},
    {L"../*", L"../*"},
    {L"fdt:*", L"*[starts-with(name(),'fdt:')]"},
    {L"@fdt:*", L"@*[starts-with(name(),'fdt:')]"},
    {L"//add[@key='Logger']", L"//*[name()='add'][@key='Logger']"},
    {L"//Configuration/@outFile", L"//*[name()='Configuration']/@outFile"},
    {L"//x[@a='1' and @fdt:b='2']", L"//*[name()='x'][@a='1' and @*[name()='fdt:b']='2']"},
    {L"//x[@a='1' or not(@b)]", L"//*[name()='x'][@a='1' or not(@b)]"},
    {L"//x[child/@a='v']", L"//*[name()='x'][*[name()='child']/@a='v']"},
    {L"//x[b and c]", L"//*[name()='x'][*[name()='b'] and *[name()='c']]"},
    {L"//a | //fdt:b", L"//*[name()='a'] | //*[name()='fdt:b']"},
    {L"//a|//b", L"//*[name()='a']|//*[name()='b']"},
    // Literals pass untouched, whatever they look like.
    {L"//x[@a='fdt:y [0] and']", L"//*[name()='x'][@a='fdt:y [0] and']"},
    {L"//x[@a=\"it's\"][0]", L"//*[name()='x'][@a=\"it's\"][1]"},
    // Only a bare integer is a position; numbers elsewhere keep their value.
    {L"//x[@a=0]", L"//*[name()='x'][@a=0]"},
    {L"//x[count(y) = 0]", L"//*[name()='x'][count(*[name()='y']) = 0]"},
    {L"//x[last()]", L"//*[name()='x'][last()]"},
    {L"//x[y[0]/@a='v']", L"//*[name()='x'][*[name()='y'][1]/@a='v']"},
    // Functions and node tests are no names; operator words are names where a name is due.
    {L"//fdt:V/text()", L"//*[name()='fdt:V']/text()"},
    {L"//and/or", L"//*[name()='and']/*[name()='or']"},
    {L"//div[@a='1' and mod]", L"//*[name()='div'][@a='1' and *[name()='mod']]"},
    {L"//x[@a * 2 = 4]", L"//*[name()='x'][@a * 2 = 4]"},
    {L"child::fdt:V", L"child::*[name()='fdt:V']"},
    {L"attribute::fdt:id", L"attribute::*[name()='fdt:id']"},
    {L"my-name.x", L"*[name()='my-name.x']"},
};

class Rewrite : public testing::TestWithParam<RewriteCase>
{};

TEST_P(Rewrite, GivesPlainXPath)
{
    // No bindings are passed, so each prefix here takes the name() form;
    // ABoundPrefixIsTestedByItsNamespace covers the form with bindings.
    EXPECT_EQ(RewriteSelection(GetParam().dialect), GetParam().xpath);
}

INSTANTIATE_TEST_SUITE_P(DialectForms, Rewrite, testing::ValuesIn(rewrites));

// The default namespace matters: the dialect matches names as spelled, XPath by namespace.
constexpr wchar_t document[] =
    LR"(<FDT xmlns="x-schema:DTMParameterSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml">
  <fdt:V fdt:id="a" kind="1"/>
  <fdt:V fdt:id="b" kind="2"><fdt:V fdt:id="c"/></fdt:V>
  <Group name="g"><!-- note --><fdt:V fdt:id="d" kind="1"/><Item/></Group>
</FDT>)";

// Runs the query from the context node and names each hit by one string: an attribute by its
// value, an element by its fdt:id, and an element without that attribute by its node name. The
// strings keep the order of the node list, so a comparison with the result checks order as well as
// content.
std::vector<std::wstring> Ids(IXMLDOMNode& context, const wchar_t* query)
{
    std::vector<std::wstring> ids;
    const XmlNodeListPtr nodes = SelectNodes(context, query);
    for (long i = 0; i < XmlDom::Length(*nodes.Get()); ++i)
    {
        const XmlNodePtr node = XmlDom::Item(*nodes.Get(), i);
        // Attributes have to leave the loop body here, since an attribute node has no
        // IXMLDOMElement interface and the conversion below would count as a test failure.
        if (XmlDom::NodeType(*node.Get()) == NODE_ATTRIBUTE)
        {
            ids.push_back(XmlDom::NodeValue(*node.Get()));
            continue;
        }
        Microsoft::WRL::ComPtr<IXMLDOMElement> element;
        EXPECT_HRESULT_SUCCEEDED(node.As(&element));
        _variant_t id;
        element->getAttribute(_bstr_t(L"fdt:id"), &id);
        // A missing attribute comes back as a variant that is not VT_BSTR. Group has no fdt:id, so
        // it stands in the lists as "Group".
        ids.push_back(id.vt == VT_BSTR ? std::wstring(id.bstrVal) : XmlDom::NodeName(*node.Get()));
    }
    return ids;
}

struct QueryCase
{
    const wchar_t* query;
    // The strings that Ids must return, in document order; empty when the query matches nothing.
    std::vector<std::wstring> ids;
};

// A position counts within one parent, not over the whole result: //fdt:V[0] gives a (first below
// FDT), c (first below b) and d (first below Group). A union comes back in document order, so
// //Group | //fdt:V[@fdt:id='a'] gives a before Group. The comment node in Group doesn't count for
// *[0], which therefore gives d.
const QueryCase queries[] = {
    {L"//@fdt:id", {L"a", L"b", L"c", L"d"}},
    {L"//fdt:V[0]", {L"a", L"c", L"d"}},
    {L"/FDT/fdt:V[1]", {L"b"}},
    {L"//fdt:V[@kind='1']", {L"a", L"d"}},
    {L"//fdt:V[@fdt:id='c']", {L"c"}},
    {L"//*[fdt:V/@fdt:id='c']", {L"b"}},
    {L"//fdt:V[not(@kind)]", {L"c"}},
    {L"//fdt:V[@kind='2' and fdt:V]", {L"b"}},
    {L"//Group | //fdt:V[@fdt:id='a']", {L"a", L"Group"}},
    {L"/FDT/Group/*[0]", {L"d"}},
    {L"//Group/@*", {L"g"}},
    {L"//fdt:W", {}},
};

class Query : public testing::TestWithParam<QueryCase>
{};

TEST_P(Query, SelectsAsTheDialectMeans)
{
    const XmlDocumentPtr doc = GetXMLLoader().LoadFromString(document, false, g_NullNamespaceManager);
    EXPECT_EQ(Ids(*doc.Get(), GetParam().query), GetParam().ids);
}

INSTANTIATE_TEST_SUITE_P(OnADocument, Query, testing::ValuesIn(queries));

TEST(Selection, RelativeQueriesStartAtTheContextAndSlashesAtTheRoot)
{
    const XmlDocumentPtr doc = GetXMLLoader().LoadFromString(document, false, g_FdtNamespaceManager);
    // Group makes a telling context: it holds just d, while a and b are children of FDT and c sits
    // inside b, so a query that starts at the wrong node gives other ids.
    const XmlNodePtr group = SelectNode(*doc.Get(), L"//Group");
    ASSERT_TRUE(group);
    EXPECT_EQ(Ids(*group.Get(), L".//fdt:V"), std::vector<std::wstring>{L"d"});
    EXPECT_EQ(Ids(*group.Get(), L"fdt:V[0]"), std::vector<std::wstring>{L"d"});
    // The leading slashes leave the context and search from the root, so a is found although it
    // lies outside Group.
    EXPECT_EQ(Ids(*group.Get(), L"//fdt:V[@kind='1']"), (std::vector<std::wstring>{L"a", L"d"}));
    // The parent step reaches FDT and then takes its direct children; c is too deep and d belongs
    // to Group, so neither appears.
    EXPECT_EQ(Ids(*group.Get(), L"../fdt:V"), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(XmlDom::NodeName(*SelectNode(*group.Get(), L".").Get()), L"Group");
}

TEST(Selection, FindsNodesCreatedByQualifiedName)
{
    const XmlDocumentPtr doc = GetXMLLoader().LoadFromString(document, false, g_NullNamespaceManager);
    const XmlNodePtr created =
        XmlDom::CreateNode(*doc.Get(), NODE_ELEMENT, L"fdt:New", L"x-schema:FDTDataTypesSchema.xml");
    const XmlNodePtr attribute =
        XmlDom::CreateNode(*doc.Get(), NODE_ATTRIBUTE, L"fdt:id", L"x-schema:FDTDataTypesSchema.xml");
    // The value has to be n, because both queries below identify the new nodes by it: Ids reads it
    // as the element's fdt:id and as the attribute's own value.
    XmlDom::SetNodeValue(*attribute.Get(), L"n");
    XmlNodePtr added;
    ASSERT_HRESULT_SUCCEEDED(XmlDom::Attributes(*created.Get())->setNamedItem(attribute.Get(), &added));
    // A created element has no parent until it is appended; before this step a query from the
    // document would not reach it.
    XmlDom::AppendChild(*SelectNode(*doc.Get(), L"/FDT").Get(), *created.Get());

    EXPECT_EQ(Ids(*doc.Get(), L"//fdt:New"), std::vector<std::wstring>{L"n"});
    // The dot in the predicate is the attribute itself, so the four ids that came with the text
    // drop out and n remains.
    EXPECT_EQ(Ids(*doc.Get(), L"//@fdt:id[.='n']"), std::vector<std::wstring>{L"n"});
}

TEST(Selection, SelectNodeGivesTheFirstInDocumentOrderOrNull)
{
    const XmlDocumentPtr doc = GetXMLLoader().LoadFromString(document, false, g_NullNamespaceManager);
    EXPECT_EQ(XmlDom::NodeValue(*SelectNode(*doc.Get(), L"//@fdt:id").Get()), L"a");
    // No match is an ordinary result and gives a null pointer, unlike a malformed query, which
    // throws.
    EXPECT_FALSE(SelectNode(*doc.Get(), L"//Missing"));
}

TEST(Selection, AQueryTheEngineRejectsIsAComError)
{
    const XmlDocumentPtr doc = GetXMLLoader().LoadFromString(document, false, g_NullNamespaceManager);
    // The predicate is opened and not closed. The failure has to surface as an exception, or a
    // caller could not tell a broken query from one that finds nothing.
    EXPECT_THROW(SelectNode(*doc.Get(), L"//fdt:V[@a='1'"), _com_error);
}

TEST(Selection, WorksOnDocumentsMadeOutsideTheLoader)
{
    const XmlDocumentPtr doc = XmlDom::CreateDocument();
    // XSLPattern is the older query language of MSXML. With the document set to it, the ids below
    // come out right only if SelectNodes does not count on a language chosen by the loader.
    XmlDom::SetProperty(*doc.Get(), L"SelectionLanguage", L"XSLPattern");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_HRESULT_SUCCEEDED(doc->loadXML(_bstr_t(document), &loaded));
    // loadXML answers S_FALSE for text that does not parse, which still passes as success, so the
    // flag has to be checked too.
    ASSERT_EQ(loaded, VARIANT_TRUE);
    EXPECT_EQ(Ids(*doc.Get(), L"//@fdt:id"), (std::vector<std::wstring>{L"a", L"b", L"c", L"d"}));
}

// Documents of other frames: the FDT namespaces as the default namespace, under other prefixes,
// declared on the root or on the element itself, and the usual prefixes bound elsewhere. A
// prefixed name in a query means the namespace that the document's selection namespaces bind
// to that prefix, however the document spells it.
struct ShapeCase
{
    // Names the row in test output, through PrintTo.
    const char* shape;
    const wchar_t* document;
    const wchar_t* query;
    const wchar_t* value; // the selected node's value; null when nothing is selected
};

// Where a document holds both a decoy and the right node, their values differ: "foreign" against
// Q, or 9 against 3. A match by spelling would pick the decoy and show up in the comparison. The
// two rows with a null value hold nothing but the decoy, so there the query must come back empty.
const ShapeCase shapes[] = {
    {"fdt on the root", LR"(<FDT xmlns:fdt="x-schema:FDTDataTypesSchema.xml"><fdt:DtmDeviceType>
       <fdt:VersionInformation name="Q"/></fdt:DtmDeviceType></FDT>)",
     L"//fdt:DtmDeviceType/fdt:VersionInformation/@name", L"Q"},
    {"fdt on the element", LR"(<FDT><fdt:DtmDeviceType xmlns:fdt="x-schema:FDTDataTypesSchema.xml">
       <fdt:VersionInformation name="Q"/></fdt:DtmDeviceType></FDT>)",
     L"//fdt:DtmDeviceType/fdt:VersionInformation/@name", L"Q"},
    {"default namespace on the root", LR"(<FDT xmlns="x-schema:FDTDataTypesSchema.xml"><DtmDeviceType>
       <VersionInformation name="Q"/></DtmDeviceType></FDT>)",
     L"//fdt:DtmDeviceType/fdt:VersionInformation/@name", L"Q"},
    {"default namespace on the element", LR"(<FDT><DtmDeviceType xmlns="x-schema:FDTDataTypesSchema.xml">
       <VersionInformation name="Q"/></DtmDeviceType></FDT>)",
     L"//fdt:DtmDeviceType/fdt:VersionInformation/@name", L"Q"},
    {"other prefix on the root", LR"(<FDT xmlns:d="x-schema:FDTDataTypesSchema.xml"><d:DtmDeviceType>
       <d:VersionInformation name="Q"/></d:DtmDeviceType></FDT>)",
     L"//fdt:DtmDeviceType/fdt:VersionInformation/@name", L"Q"},
    {"other prefix on the element", LR"(<FDT><d:DtmDeviceType xmlns:d="x-schema:FDTDataTypesSchema.xml">
       <d:VersionInformation name="Q"/></d:DtmDeviceType></FDT>)",
     L"//fdt:DtmDeviceType/fdt:VersionInformation/@name", L"Q"},
    {"fdt bound elsewhere", LR"(<FDT xmlns:fdt="x-schema:Other.xml"><fdt:DtmDeviceType>
       <fdt:VersionInformation name="Q"/></fdt:DtmDeviceType></FDT>)",
     L"//fdt:DtmDeviceType", nullptr},
    {"fdt bound elsewhere beside ours",
     LR"(<FDT xmlns:fdt="x-schema:Other.xml" xmlns:t="x-schema:FDTDataTypesSchema.xml">
       <fdt:DtmDeviceType><fdt:VersionInformation name="foreign"/></fdt:DtmDeviceType>
       <t:DtmDeviceType><t:VersionInformation name="Q"/></t:DtmDeviceType></FDT>)",
     L"//fdt:DtmDeviceType/fdt:VersionInformation/@name", L"Q"},
    {"fdt wildcard, other prefix", LR"(<FDT xmlns:fdt="x-schema:Other.xml" xmlns:t="x-schema:FDTDataTypesSchema.xml">
       <fdt:A/><t:B name="Q"/></FDT>)",
     L"/FDT/fdt:*/@name", L"Q"},
    {"func on the root",
     LR"(<FDT xmlns="x-schema:DTMFunctionCallSchema.xml" xmlns:func="x-schema:DTMFunctionsSchema.xml">
       <FDTFunctionCall func:functionId="3"/></FDT>)",
     L"//@func:functionId", L"3"},
    {"func, other prefix on the element", LR"(<FDT xmlns="x-schema:DTMFunctionCallSchema.xml">
       <FDTFunctionCall xmlns:f="x-schema:DTMFunctionsSchema.xml" f:functionId="3"/></FDT>)",
     L"//@func:functionId", L"3"},
    {"func bound elsewhere", LR"(<FDT xmlns="x-schema:DTMFunctionCallSchema.xml" xmlns:func="x-schema:Other.xml">
       <FDTFunctionCall func:functionId="3"/></FDT>)",
     L"//@func:functionId", nullptr},
    {"func bound elsewhere beside ours",
     LR"(<FDT xmlns="x-schema:DTMFunctionCallSchema.xml" xmlns:func="x-schema:Other.xml"
       xmlns:g="x-schema:DTMFunctionsSchema.xml"><FDTFunctionCall func:functionId="9" g:functionId="3"/></FDT>)",
     L"//FDTFunctionCall/@func:functionId", L"3"},
    // Unprefixed names match as spelled, whatever the default namespace.
    {"unprefixed element in a default namespace", LR"(<FDT xmlns="x-schema:DTMFunctionCallSchema.xml">
       <FDTFunctionCall id="3"/></FDT>)",
     L"//FDTFunctionCall/@id", L"3"},
};

// GoogleTest finds this function through the namespace of ShapeCase, so both must stay in the same
// one. Without it a failing row would be printed as raw bytes.
void PrintTo(const ShapeCase& shape, std::ostream* out)
{
    *out << shape.shape;
}

class Shape : public testing::TestWithParam<ShapeCase>
{};

TEST_P(Shape, APrefixedNameMatchesByTheNamespaceItIsBoundTo)
{
    // The queries need fdt and func to stand for the FDT namespaces even where the document binds
    // these prefixes to something else, hence this manager and not the null one.
    const XmlDocumentPtr doc = GetXMLLoader().LoadFromString(GetParam().document, false, g_FdtNamespaceManager);
    const XmlNodePtr node = SelectNode(*doc.Get(), GetParam().query);
    if (GetParam().value == nullptr)
        EXPECT_FALSE(node);
    else
    {
        ASSERT_TRUE(node);
        // The rows that expect a value select an attribute. An element would not do here, as its
        // nodeValue is null in the DOM.
        EXPECT_EQ(XmlDom::NodeValue(*node.Get()), GetParam().value);
    }
}

INSTANTIATE_TEST_SUITE_P(FrameDocuments, Shape, testing::ValuesIn(shapes));

TEST(Selection, ANodeTheSystemMadeByQualifiedNameAloneIsFoundByItsPrefix)
{
    // createAttribute and createElement with a qualified name give the node no namespace; the
    // text they write reads back in the namespace that the document binds the prefix to.
    const XmlDocumentPtr doc = GetXMLLoader().LoadFromString(
        LR"(<FDT xmlns:fdt="x-schema:FDTDataTypesSchema.xml"><fdt:V/></FDT>)", false, g_FdtNamespaceManager);
    const XmlNodePtr element = SelectNode(*doc.Get(), L"//fdt:V");
    ASSERT_TRUE(element);
    // The node gets the full name fdt:id and an empty namespace, although the document binds the
    // prefix.
    const XmlNodePtr attribute = XmlDom::CreateAttribute(*doc.Get(), L"fdt:id");
    XmlDom::SetNodeValue(*attribute.Get(), L"n");
    XmlNodePtr added;
    ASSERT_HRESULT_SUCCEEDED(XmlDom::Attributes(*element.Get())->setNamedItem(attribute.Get(), &added));
    // A test by namespace alone would miss this attribute. It is found through the second half of
    // the rewritten condition, which accepts an empty namespace-uri() together with
    // name()='fdt:id'.
    const XmlNodePtr found = SelectNode(*doc.Get(), L"//fdt:V/@fdt:id");
    ASSERT_TRUE(found);
    EXPECT_EQ(XmlDom::NodeValue(*found.Get()), L"n");
}

TEST(Selection, ABoundPrefixIsTestedByItsNamespace)
{
    // An XPath 1.0 literal has no escape for its own quote. The first namespace has a single quote
    // and fits between double quotes; the second has both kinds and must be put together with
    // concat.
    const NamespaceBinding bindings[] = {{L"p", L"u'v"}, {L"q", L"a'b\"c"}};
    // Elements can be tested with self::p:x, but on the self axis a name test matches elements
    // alone, so attributes need the longer condition on local-name() and namespace-uri(). Both
    // forms also accept a node without a namespace whose full name is spelled p:x or p:y.
    EXPECT_EQ(RewriteSelection(L"//p:x/@p:y", bindings),
              L"//*[self::p:x or namespace-uri()='' and name()='p:x']/@*[(local-name()='y' or local-name()='p:y') "
              L"and (namespace-uri()=\"u'v\" or namespace-uri()='' and name()='p:y')]");
    // The pieces 'a', "'" and 'b"c' join to a'b"c, the namespace bound to q. A wildcard has no
    // local name to compare, so the fallback checks that the name starts with q:.
    EXPECT_EQ(RewriteSelection(L"q:*/@q:*", bindings),
              L"*[self::q:* or namespace-uri()='' and starts-with(name(),'q:')]/@*[(namespace-uri()="
              L"concat('a',\"'\",'b\"c') or namespace-uri()='' and starts-with(name(),'q:'))]");
    // The prefix r is missing from the bindings, so the name is compared as spelled, as in the
    // first table.
    EXPECT_EQ(RewriteSelection(L"//r:x", bindings), L"//*[name()='r:x']");
}

TEST(Selection, APrefixedAttributeNameIsReadByItsNamespace)
{
    struct Call
    {
        const wchar_t* document;
        const wchar_t* id;
    };
    // The two documents pull spelling and meaning apart. In the first the attribute is written
    // f:functionId but lies in the functions namespace, so it is read as 3. In the second it is
    // written just as asked for but lies in another namespace, so the answer is the empty string.
    const Call calls[] = {
        {LR"(<FDT xmlns="x-schema:DTMFunctionCallSchema.xml"><FDTFunctionCall
             xmlns:f="x-schema:DTMFunctionsSchema.xml" f:functionId="3"/></FDT>)",
         L"3"},
        {LR"(<FDT xmlns="x-schema:DTMFunctionCallSchema.xml" xmlns:func="x-schema:Other.xml"><FDTFunctionCall
             func:functionId="3"/></FDT>)",
         L""},
    };
    for (const Call& call : calls)
    {
        const XmlDocumentPtr doc = GetXMLLoader().LoadFromString(call.document, false, g_FdtNamespaceManager);
        EXPECT_EQ(CXMLUtilities::GetAttributeValue(doc.Get(), L"//FDTFunctionCall", L"func:functionId", false), call.id)
            << call.document;
    }
}
} // namespace
