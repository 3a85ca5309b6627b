// The registered DTM server given the documents of frames other than ours: the FDT namespaces as
// the default namespace or under other prefixes, declared on the root or on the element, and the
// usual prefixes bound to namespaces of their own. The DTM reads a name by its namespace, and
// keeps and stores what it accepted so that it reads back the same.
#include "foundation/xml/XmlDom.h"
#include "harness/channel/ParentChannel.h"
#include "harness/frame/FdtLibrary.h"
#include "harness/frame/TestFrame.h"
#include "harness/transmitter/SimulatedTransmitter.h"
#include "platform/com/Owners.h"

#include <Fdt.h>
#include <HalvoxSatellite.h>

#include <gtest/gtest.h>

#include <comdef.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace
{
using Microsoft::WRL::ComPtr;

// Every test here creates its DTM from this name. It must be on the registry the FDT library set
// up before the first test.
constexpr wchar_t progId[] = L"TolvanetQuolan.DTMCore";
// DeviceTypeIn compares against this text, while the documents below spell the same namespace
// inside their literals. A change to one has to be made in the other as well.
constexpr wchar_t fdtUri[] = L"x-schema:FDTDataTypesSchema.xml";

// The DTM's own device type (its name is what the DTM checks), written as each frame might.
struct DeviceTypeShape
{
    // Names the row in the test output, through PrintTo.
    const char* shape;
    const wchar_t* document;
    // The answer expected from InitNew. The test goes on to the stored text only when the DTM
    // really answered yes.
    bool accepted;
};

// Both arguments must be wide string literals, because the text is joined at compile time. The
// prefix p carries its own colon, or is L"" for none; the declaration goes only into the
// DtmDeviceType start tag, from where it covers all the children. With p as L"d:" the text begins
// <d:DtmDeviceType and ends </d:DtmDeviceType>. The slash that ends one literal and the > that
// opens the next together close CommunicationTypeEntry.
#define QUOLAN_DEVICE_TYPE(p, declaration)                                                                             \
    L"<" p L"DtmDeviceType " declaration L" manufacturerId='54' deviceTypeId='2' subDeviceType='2' "                   \
    L"dtmDevTypeID='9A3C5D41-2B7E-4F60-8D13-6E2F4A9B0C75' dtmDevTypeIDVersion='1'>"                                    \
    L"<" p L"VersionInformation name='Quolan 2' vendor='Tolvanet' version='2' date='2026-12-29'/>"                     \
    L"<" p L"BusCategories><" p L"BusCategory busCategory='036D1498-387B-11D4-86E1-00E0987270B9' "                     \
    L"busCategoryName='HART'><" p L"CommunicationTypeEntry "                                                           \
    L"communicationType='required'/"                                                                                   \
    L"></" p L"BusCategory></" p L"BusCategories></" p L"DtmDeviceType>"

// In the accepted rows DtmDeviceType resolves to the FDT data types namespace, whatever its
// prefix. In the last two rows the prefix reads fdt but resolves to x-schema:Other.xml, and the
// nearest declaration wins, so a DTM that matched on the prefix would wrongly accept them.
const DeviceTypeShape deviceTypes[] = {
    {"fdt on the root", L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>" QUOLAN_DEVICE_TYPE(L"fdt:", L"") L"</FDT>",
     true},
    {"fdt on the element",
     L"<FDT>" QUOLAN_DEVICE_TYPE(L"fdt:", L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'") L"</FDT>", true},
    {"default namespace on the root",
     L"<FDT xmlns='x-schema:FDTDataTypesSchema.xml'>" QUOLAN_DEVICE_TYPE(L"", L"") L"</FDT>", true},
    {"default namespace on the element",
     L"<FDT>" QUOLAN_DEVICE_TYPE(L"", L"xmlns='x-schema:FDTDataTypesSchema.xml'") L"</FDT>", true},
    {"other prefix on the root",
     L"<FDT xmlns:d='x-schema:FDTDataTypesSchema.xml'>" QUOLAN_DEVICE_TYPE(L"d:", L"") L"</FDT>", true},
    {"other prefix on the element",
     L"<FDT>" QUOLAN_DEVICE_TYPE(L"d:", L"xmlns:d='x-schema:FDTDataTypesSchema.xml'") L"</FDT>", true},
    // Declared on the root and again on a child: the child's declaration covers only the child.
    {"fdt redeclared by a child",
     L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType manufacturerId='54' deviceTypeId='2'>"
     L"<fdt:VersionInformation xmlns:fdt='x-schema:FDTDataTypesSchema.xml' name='Quolan 2' vendor='Tolvanet' "
     L"version='2' date='2026-12-29'/></fdt:DtmDeviceType></FDT>",
     true},
    // An attribute of a namespace whose name holds an ampersand, declared on the root.
    {"foreign attribute with an ampersand",
     L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:x='urn:a&amp;b'>"
     L"<fdt:DtmDeviceType x:note='n' manufacturerId='54' deviceTypeId='2'><fdt:VersionInformation name='Quolan 2' "
     L"vendor='Tolvanet' version='2' date='2026-12-29'/></fdt:DtmDeviceType></FDT>",
     true},
    {"fdt bound elsewhere", L"<FDT xmlns:fdt='x-schema:Other.xml'>" QUOLAN_DEVICE_TYPE(L"fdt:", L"") L"</FDT>", false},
    {"fdt bound elsewhere on the element",
     L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>" QUOLAN_DEVICE_TYPE(
         L"fdt:", L"xmlns:fdt='x-schema:Other.xml'") L"</FDT>",
     false},
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing row would be printed as
// the raw bytes of the struct.
void PrintTo(const DeviceTypeShape& shape, std::ostream* out)
{
    *out << shape.shape;
}

// The element tree by namespace and local name, attributes sorted, declarations left out: two
// texts of one device type give the same description however they spell the namespaces.
std::wstring Described(IXMLDOMNode& element)
{
    // A node without a namespace leaves the string empty, and its pointer may then be null. The
    // length is therefore tested before a std::wstring is built, since building one from a null
    // pointer is undefined.
    _bstr_t uri;
    _bstr_t local;
    element.get_namespaceURI(uri.GetAddress());
    element.get_baseName(local.GetAddress());
    std::wstring text = L"{" + std::wstring(uri.length() ? static_cast<const wchar_t*>(uri) : L"") + L"}" +
                        std::wstring(local.length() ? static_cast<const wchar_t*>(local) : L"") + L"(";
    // Attribute order has no meaning in XML, so the attributes are collected first and sorted
    // before they join the text.
    std::vector<std::wstring> attributes;
    ComPtr<IXMLDOMNamedNodeMap> map;
    // Only elements reach the loop in practice: an attribute node has no attribute map, so the
    // recursive call for an attribute ends with an empty pair of brackets.
    if (element.get_attributes(&map) == S_OK && map)
    {
        long count = 0;
        map->get_length(&count);
        for (long i = 0; i < count; ++i)
        {
            ComPtr<IXMLDOMNode> attribute;
            if (FAILED(map->get_item(i, &attribute)) || !attribute)
                continue;
            _bstr_t name;
            attribute->get_nodeName(name.GetAddress());
            const std::wstring qualified = name.length() ? static_cast<const wchar_t*>(name) : L"";
            // The DOM lists namespace declarations among the attributes. Kept in, they would make
            // two spellings of one device type differ, for example xmlns:fdt against xmlns:d.
            if (qualified == L"xmlns" || qualified.starts_with(L"xmlns:"))
                continue;
            _variant_t value;
            attribute->get_nodeValue(&value);
            // The attribute is described by namespace and local name too, so manufacturerId='54'
            // becomes {}manufacturerId()=54. The temporary _bstr_t lives to the end of the
            // statement, which keeps the pointer valid while the text is joined.
            attributes.push_back(Described(*attribute.Get()) + L"=" + static_cast<const wchar_t*>(_bstr_t(value)));
        }
    }
    std::sort(attributes.begin(), attributes.end());
    for (const std::wstring& attribute : attributes)
        text += attribute + L" ";
    ComPtr<IXMLDOMNode> child;
    // Child elements are taken in document order, so a changed order changes the description. Text
    // and comment nodes are passed over, and indentation between elements makes no difference.
    for (element.get_firstChild(&child); child;)
    {
        DOMNodeType type{};
        child->get_nodeType(&type);
        if (type == NODE_ELEMENT)
            text += Described(*child.Get());
        // The sibling is fetched into its own pointer before child is replaced, because child is
        // needed for the call. After the last node it is null, which ends the loop.
        ComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);
        child = next;
    }
    return text + L")";
}

// The description of the first fdt:DtmDeviceType (by namespace) in the text; empty when none.
std::wstring DeviceTypeIn(const std::wstring& xml)
{
    const XmlDocumentPtr document = XmlDom::CreateDocument();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // loadXML reports a parse error as S_FALSE, which FAILED lets through, so the flag is checked
    // as well. The marked text keeps a broken document apart from one that merely holds no device
    // type, and shows the XML in the failed comparison.
    if (FAILED(document->loadXML(_bstr_t(xml.c_str()), &loaded)) || loaded != VARIANT_TRUE)
        return L"unparsable: " + xml;
    // A std::function, so that the lambda can call itself by name. The search goes depth first in
    // document order, which finds the device type at any depth: directly under FDT in the shapes,
    // or wherever the parameter document holds it.
    const std::function<std::wstring(IXMLDOMNode&)> find = [&](IXMLDOMNode& node) -> std::wstring {
        ComPtr<IXMLDOMNode> child;
        for (node.get_firstChild(&child); child;)
        {
            _bstr_t uri;
            _bstr_t local;
            child->get_namespaceURI(uri.GetAddress());
            child->get_baseName(local.GetAddress());
            // Namespace and local name must both match. An fdt:DtmDeviceType whose prefix is bound
            // to x-schema:Other.xml is passed over, and a d:DtmDeviceType bound to the FDT
            // namespace is found.
            if (uri.length() && local.length() && std::wstring(uri) == fdtUri &&
                std::wstring(local) == L"DtmDeviceType")
                return Described(*child.Get());
            // Empty can only mean "not in this subtree", since a description holds at least its
            // brackets. The search then moves on to the next sibling.
            if (std::wstring found = find(*child.Get()); !found.empty())
                return found;
            ComPtr<IXMLDOMNode> next;
            child->get_nextSibling(&next);
            child = next;
        }
        return {};
    };
    return find(*document.Get());
}

std::wstring ParametersOf(CTestFrame& frame)
{
    com::Bstr text;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void. After a failure the caller goes on with whatever text is there.
    EXPECT_EQ(frame.Interface<IDtmParameter>(L"IDtmParameter")->GetParameters(com::Bstr(L"").Get(), text.Out()), S_OK);
    return text.Text();
}

class DeviceTypeShapes : public testing::TestWithParam<DeviceTypeShape>
{
protected:
    // Runs once before the first row, ahead of any DTM being created.
    static void SetUpTestSuite() { RegisterFdtLibrary(); }
};

// Three descriptions have to agree for an accepted document: the one of the frame's own text, the
// one of the parameters the DTM returns, and the one returned by a second DTM loaded from what the
// first has saved.
TEST_P(DeviceTypeShapes, InitNewTakesAnFdtDeviceTypeAndItsStoredTextReadsBackTheSame)
{
    const DeviceTypeShape& shape = GetParam();
    CTestFrame frame;
    frame.Create(progId);
    frame.InitNewDataSet();
    frame.Environment();
    VARIANT_BOOL answer = VARIANT_FALSE;
    // A refused document is no COM error: the call returns S_OK either way and the verdict is in
    // answer.
    ASSERT_EQ(frame.Interface<IDtm>(L"IDtm")->InitNew(com::Bstr(shape.document).Get(), &answer), S_OK);
    EXPECT_EQ(answer, shape.accepted ? VARIANT_TRUE : VARIANT_FALSE);
    // Decided by the DTM's answer and not by the row, so a document refused against expectation is
    // reported once above and the steps that need an initialised DTM are left out.
    if (answer == VARIANT_TRUE)
    {
        frame.Config();
        const std::wstring given = DeviceTypeIn(shape.document);
        // Without this an empty description would equal an empty one from the DTM, and the
        // comparisons below would prove nothing.
        ASSERT_FALSE(given.empty());
        EXPECT_EQ(DeviceTypeIn(ParametersOf(frame)), given);
        com::Ptr<IStream> stored;
        // The null handle makes the stream allocate its own memory, and TRUE frees that memory
        // with the stream's last reference.
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stored.Out()), S_OK);
        frame.Save(*stored.Get());

        // A separate DTM that sees nothing but the stream. Load takes the place that
        // InitNewDataSet and InitNew have for the first one.
        CTestFrame second;
        second.Create(progId);
        const LARGE_INTEGER start{};
        // Saving leaves the stream position behind the written data, so it goes back to the start
        // or Load would find nothing to read.
        stored->Seek(start, STREAM_SEEK_SET, nullptr);
        EXPECT_EQ(second.Interface<IPersistStreamInit>(L"IPersistStreamInit")->Load(stored.Get()), S_OK)
            << "the stored device type does not load";
        second.Environment();
        second.Config();
        EXPECT_EQ(DeviceTypeIn(ParametersOf(second)), given);
        // Each DTM is prepared before it is released, and the release must return 0: a higher
        // count would mean that something still holds a reference.
        second.PrepareToRelease();
        EXPECT_EQ(second.Release(), 0u);
    }
    frame.PrepareToRelease();
    EXPECT_EQ(frame.Release(), 0u);
}

// The rows are numbered by their position in the table, so a row added in the middle shifts the
// numbers of the tests after it.
INSTANTIATE_TEST_SUITE_P(Frames, DeviceTypeShapes, testing::ValuesIn(deviceTypes));

// Calls of the online user interface (function 3), spelled as other frames might; the foreign
// ones name a function of another namespace, which the DTM does not have.
struct CallShape
{
    const char* shape;
    const wchar_t* document;
    // Chooses the reference answers: those for function 3 when true, those for an unknown function
    // when false.
    bool ours;
};

// The call element is in the default namespace, but a default namespace does not apply to
// attributes, so functionId needs a prefix in every row. In the last row the element's own
// declaration overrides the right one on the root.
const CallShape calls[] = {
    {"func on the root",
     L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
     L"<FDTFunctionCall func:functionId='3'/></FDT>",
     true},
    {"other prefix on the root",
     L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:f='x-schema:DTMFunctionsSchema.xml'>"
     L"<FDTFunctionCall f:functionId='3'/></FDT>",
     true},
    {"other prefix on the element",
     L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'>"
     L"<FDTFunctionCall xmlns:f='x-schema:DTMFunctionsSchema.xml' f:functionId='3'/></FDT>",
     true},
    {"func bound elsewhere",
     L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:Other.xml'>"
     L"<FDTFunctionCall func:functionId='3'/></FDT>",
     false},
    {"func bound elsewhere on the element",
     L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
     L"<FDTFunctionCall xmlns:func='x-schema:Other.xml' func:functionId='3'/></FDT>",
     false},
};

class FrameDocumentShapes : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterFdtLibrary(); }

    // The result codes are kept beside the texts, so a foreign call is compared with an unknown
    // function in how it is refused as well as in what it returns.
    struct Answers
    {
        HRESULT progIdResult;
        std::wstring progId;
        HRESULT guidResult;
        std::wstring guid;
        std::wstring documentation;
    };

    // Puts one call document to the three lookups that read a function id. The two ActiveX results
    // are recorded without a check, since what they should be depends on the reference they are
    // compared with; the documentation call must return S_OK in either case.
    Answers AnswersTo(std::wstring_view call)
    {
        Answers answers{};
        const com::Ptr<IDtmActiveXInformation> activeX =
            m_frame.Interface<IDtmActiveXInformation>(L"IDtmActiveXInformation");
        com::Bstr text;
        answers.progIdResult = activeX->GetActiveXProgId(com::Bstr(call).Get(), text.Out());
        answers.progId = text.Text();
        com::Bstr guid;
        answers.guidResult = activeX->GetActiveXGuid(com::Bstr(call).Get(), guid.Out());
        answers.guid = guid.Text();
        com::Bstr documentation;
        EXPECT_EQ(m_frame.Interface<IDtmDocumentation>(L"IDtmDocumentation")
                      ->GetDocumentation(com::Bstr(call).Get(), documentation.Out()),
                  S_OK);
        answers.documentation = documentation.Text();
        return answers;
    }

    CTestFrame m_frame;
    // Declared before the channel, which is created with it: members are built in this order and
    // destroyed in reverse.
    CSimulatedTransmitter m_transmitter;
    com::Ptr<CParentChannel> m_channel = CParentChannel::Create(m_transmitter);
};

TEST_F(FrameDocumentShapes, AFunctionIsNamedByItsNamespaceNotByThePrefix)
{
    m_frame.SetDeadline(20000);
    m_frame.Create(progId);
    m_frame.ConfigureNewDevice();
    m_frame.SetCommunication(m_channel.Get());
    // The reference for the rows that are ours. The assertions after it make sure that it carries
    // real answers, so that equality with it means something.
    const Answers ours = AnswersTo(FunctionCallDocument(L"3"));
    ASSERT_EQ(ours.progIdResult, S_OK);
    ASSERT_EQ(ours.progId, L"QuolanOnlineUI.UICtrl");
    ASSERT_FALSE(ours.guid.empty());
    ASSERT_NE(ours.documentation.find(L"Documentation"), std::wstring::npos) << ours.documentation;
    const Answers none = AnswersTo(FunctionCallDocument(L"77")); // no function has this id
    // If the unknown function had a ProgID too, the two references could not be told apart by it.
    ASSERT_TRUE(none.progId.empty());
    for (const CallShape& call : calls)
    {
        const Answers answers = AnswersTo(call.document);
        const Answers& expected = call.ours ? ours : none;
        EXPECT_EQ(answers.progIdResult, expected.progIdResult) << call.shape;
        EXPECT_EQ(answers.progId, expected.progId) << call.shape;
        EXPECT_EQ(answers.guidResult, expected.guidResult) << call.shape;
        EXPECT_EQ(answers.guid, expected.guid) << call.shape;
        // Documentation is compared only by whether there is any, so a difference in wording does
        // not fail a row.
        EXPECT_EQ(answers.documentation.empty(), expected.documentation.empty()) << call.shape;
    }
    // The communication is taken away before the DTM itself is released, the reverse of the order
    // in which they were set up.
    m_frame.PrepareToReleaseCommunication();
    m_frame.ReleaseCommunication();
    m_frame.PrepareToRelease();
    EXPECT_EQ(m_frame.Release(), 0u);
}
TEST_F(FrameDocumentShapes, AParameterDocumentUnderAnotherPrefixSetsTheTag)
{
    m_frame.Create(progId);
    m_frame.ConfigureNewDevice();
    const std::wstring ours = ParametersOf(m_frame);
    // The replacements below look for the prefix fdt. If the DTM wrote another one they would
    // change nothing, and the test would only send the DTM its own spelling.
    ASSERT_NE(ours.find(L"xmlns:fdt="), std::wstring::npos) << ours;
    // The same document as a frame that calls the FDT namespace "d" writes it, with a new tag.
    std::wstring theirs = std::regex_replace(ours, std::wregex(LR"re(\bfdt:)re"), L"d:");
    // The declaration needs its own replacement, because in xmlns:fdt= the prefix is followed by
    // an equals sign and not by a colon. Left out, the prefix d would be undeclared and the
    // document could not be parsed.
    theirs = std::regex_replace(theirs, std::wregex(LR"re(\bxmlns:fdt=)re"), L"xmlns:d=");
    // The groups put back the quotes found around the old value, so d:tag="OLD" becomes
    // d:tag="PT-303".
    theirs = std::regex_replace(theirs, std::wregex(LR"re(d:tag=(["'])[^"']*(["']))re"), L"d:tag=$01PT-303$02");
    // Proves that the tag attribute was there and has been replaced, before the document is sent.
    ASSERT_NE(theirs.find(L"d:tag=\"PT-303\""), std::wstring::npos) << theirs;
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(m_frame.Interface<IDtmParameter>(L"IDtmParameter")
                  ->SetParameters(com::Bstr(L"").Get(), com::Bstr(theirs).Get(), &done),
              S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    VARIANT tag;
    VariantInit(&tag);
    // The tag is read through another interface than the one that set it, so the check does not
    // rest on the parameter document alone.
    ASSERT_EQ(m_frame.Interface<IDTMBaseServices>(L"IDTMBaseServices")->GetItem(com::Bstr(L"Tag").Get(), &tag), S_OK);
    // The type is checked before the string is touched, and any other type gives an empty text
    // that fails the comparison. The string is copied here, ahead of VariantClear, which frees it.
    EXPECT_EQ(V_VT(&tag) == VT_BSTR ? std::wstring(V_BSTR(&tag)) : L"", L"PT-303");
    VariantClear(&tag);
    m_frame.PrepareToRelease();
    EXPECT_EQ(m_frame.Release(), 0u);
}
} // namespace
