/*
 * Checks the DTM parameter document in its two roles: as a carrier without an owner, which keeps
 * the text it was given, and as an owned document, which GetParameters refills. A refill takes the
 * tag, states, device type and channel references from the owner and lets the callback add bus
 * information. The tests change the fake owner between calls, refill and then query the DOM for
 * content and element order. The later tests cover bus information, state texts, braces and
 * failures, where a failed load leaves the document empty.
 */
#include "fdt/documents/DTMParameterDocument.h"

#include "DocumentTestSupport.h"
#include "FakeChannels.h"
#include "tests/fdt/services/ServiceMocks.h"

#include "fdt/documents/BusInformation.h"
#include "fdt/documents/DeviceType.h"
#include "fdt/documents/DocumentXml.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <gtest/gtest.h>

using ::testing::NiceMock;
using ::testing::Return;

namespace
{
constexpr wchar_t deviceType[] = L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                                 L"<fdt:VersionInformation name='Quolan 20' vendor='Orvex' version='1' date=''/>"
                                 L"</fdt:DtmDeviceType>";
constexpr wchar_t hartProtocols[] = L"<FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
                                    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories>"
                                    L"<fdt:BusCategory busCategory='HART-ID'/></fdt:BusCategories></FDT>";

// Supplies the data for a refill. The document keeps the pointer given to Initialize and asks
// again at each GetParameters, so tests can change members between calls. The owner is declared
// before its document and so outlives it.
class Owner : public IParameterDocumentOwner
{
public:
    NiceMock<MockDTMStatus> status;
    NiceMock<MockDTMBaseCallback> callback;
    CDeviceType type{deviceType, nullptr};
    FakeChannelDictionary channels;
    bool dirty = false;

    Owner()
    {
        ON_CALL(callback, Callback_GetTag()).WillByDefault(Return(L"A<&'B"));
        ON_CALL(status, GetDataSetState()).WillByDefault(Return(EDataSetState::AllDataLoaded));
        ON_CALL(status, GetFdtVersion()).WillByDefault(Return(EFdtVersion::Fdt12));
        ON_CALL(status, IsModifiedInDevice()).WillByDefault(Return(true));
    }
    const IDTMStatus& GetParameterDocumentStatus() override { return status; }
    IDTMBaseCallback& GetParameterDocumentCallback() override { return callback; }
    bool IsDataSetDirty() override { return dirty; }
    const CDeviceType& GetParameterDocumentDeviceType() override { return type; }
    Microsoft::WRL::ComPtr<IChannelDictionary> GetParameterDocumentChannels() override { return &channels; }
};

// GetNode supplies an element to insert, and Parse records the address found in the text that
// WriteTo hands over.
class SlaveAddress : public IBusInformation
{
public:
    std::wstring address = L"5";
    std::wstring parsed;
    XmlNodePtr GetNode() override
    {
        // A new document is built at each call, so the caller gets a node that belongs to a
        // foreign document. The address goes in unescaped and must not contain quotes or markup
        // characters.
        const XmlDocumentPtr own = LoadXml(L"<BusInformation xmlns='x-schema:DTMParameterSchema.xml'><SlaveAddress "
                                           L"address='" +
                                           address + L"'/></BusInformation>");
        XmlElementPtr root;
        own->get_documentElement(&root);
        XmlNodePtr node;
        root.As(&node);
        return node;
    }
    void Parse(const std::wstring& document) override
    {
        parsed = DocumentXml::Attribute(*LoadXml(document).Get(), L"//BusInformation/SlaveAddress", L"address");
    }
};

// Lists element children in document order and skips text and comments, so layout does not affect
// the comparison. The query must match a node.
std::vector<std::wstring> ChildrenOf(const CDTMParameterDocument& document, std::wstring_view query)
{
    std::vector<std::wstring> names;
    const XmlNodePtr parent = SelectNode(*document.GetDocument().Get(), query);
    for (XmlNodePtr child = XmlDom::FirstChild(*parent.Get()); child; child = XmlDom::NextSibling(*child.Get()))
        if (XmlDom::NodeType(*child.Get()) == NODE_ELEMENT)
            names.push_back(XmlDom::NodeName(*child.Get()));
    return names;
}

std::wstring Value(const CDTMParameterDocument& document, std::wstring_view query, std::wstring_view attribute)
{
    return DocumentXml::Attribute(*document.GetDocument().Get(), query, attribute);
}

TEST(DTMParameterDocument, ACarrierWithoutOwnerKeepsItsText)
{
    CDTMParameterDocumentImpl document;
    document.Initialize(nullptr, L"");
    const std::wstring text = document.GetXML();
    // Without an owner GetParameters has nothing to refill from and returns the text as it stands.
    EXPECT_EQ(document.GetParameters(), text);
    EXPECT_EQ(document.GetTag(), L"");
    EXPECT_EQ(document.GetDataSetState(), EDataSetState::Default);
    EXPECT_FALSE(document.IsModifiedInDevice());
    EXPECT_FALSE(document.HasExportedVariables());
}

TEST(DTMParameterDocument, TheOwnedDocumentIsRefilledFromTheDTM)
{
    Owner owner;
    CDTMParameterDocumentImpl document;
    document.Initialize(&owner, L"");
    // Set before the calls it counts: GetParameters runs twice on this document, and each run asks
    // the callback for bus information once.
    EXPECT_CALL(owner.callback, Callback_BindBusInformation(::testing::Ref(document))).Times(2);
    // Overwritten by the refill: afterwards GetTag gives the callback's tag.
    document.SetTag(L"stale");
    const std::wstring text = document.GetParameters();
    EXPECT_EQ(document.GetTag(), L"A<&'B");
    EXPECT_EQ(document.GetDataSetState(), EDataSetState::AllDataLoaded);
    // The state is persistent while the owner is not dirty; once dirty is set, the next refill
    // writes transient.
    EXPECT_EQ(Value(document, L"//FDT", L"fdt:storageState"), L"persistent");
    // The status reports a modification, but for Fdt12 the attribute is left out; after the switch
    // to Fdt121 it is written.
    EXPECT_EQ(text.find(L"modifiedInDevice"), std::wstring::npos);
    EXPECT_EQ(ChildrenOf(document, L"//FDT"), (std::vector<std::wstring>{L"fdt:DtmDeviceType", L"DtmDevice"}));
    EXPECT_EQ(Value(document, L"//fdt:DtmDeviceType/fdt:VersionInformation", L"name"), L"Quolan 20");

    // The text as handed out reads back the same, special characters and all.
    CDTMParameterDocumentImpl carrier;
    carrier.Initialize(nullptr, text);
    EXPECT_EQ(carrier.GetTag(), L"A<&'B");
    EXPECT_EQ(carrier.GetDataSetState(), EDataSetState::AllDataLoaded);

    owner.dirty = true;
    ON_CALL(owner.status, GetFdtVersion()).WillByDefault(Return(EFdtVersion::Fdt121));
    document.GetParameters();
    EXPECT_EQ(Value(document, L"//FDT", L"fdt:storageState"), L"transient");
    EXPECT_TRUE(document.IsModifiedInDevice());
    // Still two children: a refill replaces the device type instead of adding another.
    EXPECT_EQ(ChildrenOf(document, L"//FDT").size(), 2u);
}

TEST(DTMParameterDocument, ChannelsAreReferencedInDictionaryOrder)
{
    Owner owner;
    // Channel a, made with 5, yields the modes communication and processValue; c, made with 0,
    // yields an empty ChannelModes; b yields no ChannelInformation.
    FakeChannel a(L"SYS/A", 5, hartProtocols);
    FakeChannel b(L"SYS/it's", 0, L"");
    FakeChannel c(L"SYS/C", 0, hartProtocols);
    owner.channels.channels = {static_cast<IFdtChannel*>(&a), static_cast<IFdtChannel*>(&b),
                               static_cast<IFdtChannel*>(&c)};
    CDTMParameterDocumentImpl document;
    document.Initialize(&owner, L"");
    document.GetParameters();
    const XmlDocumentPtr dom = document.GetDocument();
    EXPECT_EQ(ChildrenOf(document, L"//DtmDevice").front(), L"fdt:ChannelReferences");
    // The reference is the part of the path after the slash: SYS/A becomes A.
    EXPECT_EQ(Value(document, L"//fdt:ChannelReference[0]", L"idref"), L"A");
    EXPECT_EQ(Value(document, L"//fdt:ChannelReference[1]", L"idref"), L"it's");
    EXPECT_EQ(Value(document, L"//fdt:ChannelReference[0]//fdt:BusCategory", L"busCategory"), L"HART-ID");
    EXPECT_EQ(Value(document, L"//fdt:ChannelReference[0]//fdt:ChannelMode[0]", L"channelMode"), L"communication");
    EXPECT_EQ(Value(document, L"//fdt:ChannelReference[0]//fdt:ChannelMode[1]", L"channelMode"), L"processValue");
    EXPECT_FALSE(SelectNode(*dom.Get(), L"//fdt:ChannelReference[1]/fdt:ChannelInformation"));
    EXPECT_TRUE(SelectNode(*dom.Get(), L"//fdt:ChannelReference[2]/fdt:ChannelInformation/fdt:ChannelModes"));
    EXPECT_FALSE(SelectNode(*dom.Get(), L"//fdt:ChannelReference[2]//fdt:ChannelMode"));

    // The references are rebuilt at each refill, so an emptied dictionary also removes the element
    // left by the earlier one.
    owner.channels.channels.clear();
    document.GetParameters();
    EXPECT_FALSE(SelectNode(*document.GetDocument().Get(), L"//fdt:ChannelReferences"));
}

TEST(DTMParameterDocument, ChannelsOfTheInternalTopologyAreLeftOut)
{
    Owner owner;
    FakeChannel a(L"SYS/A", 1, L"");
    FakeChannel b(L"SYS/it's", 1, L"");
    owner.channels.channels = {static_cast<IFdtChannel*>(&a), static_cast<IFdtChannel*>(&b)};
    CDTMParameterDocumentImpl document;
    // InternalTopology already refers to it's, so that channel must not be listed again under
    // DtmDevice. The apostrophe needs double quotes here and would end a query literal written in
    // single quotes.
    document.Initialize(&owner, L"<FDT xmlns='x-schema:DTMParameterSchema.xml' "
                                L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' fdt:dataSetState='default'>"
                                L"<fdt:DtmDeviceType/><DtmDevice fdt:tag=''><InternalTopology>"
                                L"<fdt:ChannelReference idref=\"it's\"/></InternalTopology></DtmDevice></FDT>");
    document.GetParameters();
    const XmlNodePtr references = SelectNode(*document.GetDocument().Get(), L"//DtmDevice/fdt:ChannelReferences");
    ASSERT_TRUE(references);
    EXPECT_EQ(XmlDom::Length(*SelectNodes(*references.Get(), L"fdt:ChannelReference").Get()), 1);
    EXPECT_EQ(DocumentXml::Attribute(*references.Get(), L"fdt:ChannelReference", L"idref"), L"A");
}

TEST(DTMParameterDocument, BusInformationGoesAfterTheChannelReferencesOnce)
{
    CDTMParameterDocumentImpl document;
    document.Initialize(nullptr, L"<FDT xmlns='x-schema:DTMParameterSchema.xml' "
                                 L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDevice fdt:tag='T'>"
                                 L"<fdt:ChannelReferences/><ExportedVariables/></DtmDevice></FDT>");
    SlaveAddress bus;
    // The first call inserts BusInformation between its neighbours; the second replaces it, so
    // there is one element and its address is 7, not 5.
    document.SetBusInformation(bus);
    bus.address = L"7";
    document.SetBusInformation(bus);
    EXPECT_EQ(ChildrenOf(document, L"//DtmDevice"),
              (std::vector<std::wstring>{L"fdt:ChannelReferences", L"BusInformation", L"ExportedVariables"}));
    SlaveAddress reader;
    document.WriteTo(reader);
    EXPECT_EQ(reader.parsed, L"7");
    EXPECT_TRUE(document.HasExportedVariables());
}

TEST(DTMParameterDocument, StatesAndFlagsReadAsWritten)
{
    CDTMParameterDocumentImpl document;
    document.Initialize(nullptr, L"");
    // A cast value of 7 is written as default rather than rejected.
    document.SetDataSetState(static_cast<EDataSetState>(7));
    EXPECT_EQ(Value(document, L"//FDT", L"fdt:dataSetState"), L"default");
    document.SetDataSetState(EDataSetState::InvalidModified);
    EXPECT_EQ(document.GetDataSetState(), EDataSetState::InvalidModified);
    document.SetModifiedInDevice(true);
    EXPECT_TRUE(document.IsModifiedInDevice());
    document.SetModifiedInDevice(false);
    EXPECT_FALSE(document.IsModifiedInDevice());

    CDTMParameterDocumentImpl odd;
    odd.Initialize(nullptr, L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml' fdt:modifiedInDevice='yes' "
                            L"fdt:dataSetState='nothing'/>");
    // The two readers differ on a bad text: the flag does not accept yes and throws, while the
    // state falls back to Default.
    EXPECT_EQ(StandardErrorOf([&] { odd.IsModifiedInDevice(); }), "Input format is not valid");
    EXPECT_EQ(odd.GetDataSetState(), EDataSetState::Default);
}

TEST(DTMParameterDocument, TextsInBracesFromTheFrameAreKeptAsTheyCame)
{
    CDTMParameterDocumentImpl document;
    // Loading an information document translates keys in braces. Here the tag keeps them, both in
    // the getter and in the text.
    document.Initialize(nullptr, L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDevice fdt:tag='{PT_101}'/>"
                                 L"</FDT>");
    EXPECT_EQ(document.GetTag(), L"{PT_101}");
    EXPECT_NE(document.GetXML().find(L"{PT_101}"), std::wstring::npos);
}

TEST(DTMParameterDocument, FailuresLeaveTheDocumentEmptyOrUnchanged)
{
    CDTMParameterDocumentImpl document;
    document.Initialize(nullptr, L"");
    // The failed load also drops the previous content, so GetTag then fails with 551, while SetTag
    // does nothing and does not throw.
    EXPECT_EQ(ErrorOf([&] { document.LoadTemplate(L"<FDT"); }), 526);
    EXPECT_EQ(document.GetXML(), L"");
    EXPECT_EQ(ErrorOf([&] { document.GetTag(); }), 551);
    document.SetTag(L"ignored");

    Owner owner;
    CDTMParameterDocumentImpl owned;
    owned.Initialize(&owner, L"");
    EXPECT_EQ(ErrorOf([&] { owned.LoadTemplate(L"<FDT"); }), 526);
    // An owner does not help once the load has failed: there is no document left to refill, and
    // GetParameters fails with 528.
    EXPECT_EQ(ErrorOf([&] { owned.GetParameters(); }), 528);

    CDTMParameterDocumentImpl untyped;
    // A device type without a description has nothing to copy; GetParameters fails with 528 and no
    // DtmDeviceType element is left in the document.
    owner.type = CDeviceType();
    untyped.Initialize(&owner, L"");
    EXPECT_EQ(ErrorOf([&] { untyped.GetParameters(); }), 528);
    EXPECT_FALSE(SelectNode(*untyped.GetDocument().Get(), L"//fdt:DtmDeviceType"));
}
} // namespace
