/*
 * Drives channel COM objects, made by a CChannelSet, against a fake owner that supplies status,
 * notification, repository and data-set lock. A test usually sets the channel id first, because
 * stored properties are keyed by it, then calls the interfaces and checks the out parameters, the
 * repository and the lock count. Many refused calls still return S_OK and show the refusal in the
 * out value alone, whereas the XML methods of the configuration interface return failure codes.
 * The channel set ties the channel to its owner: once the set is destroyed, a channel that is
 * still referenced must leave the owner alone.
 */
#include "fdt/channels/Channel.h"
#include "foundation/errors/BaseException.h"
#include "foundation/streams/Repository.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include "../services/ServiceMocks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <comdef.h>

#include <string>

using testing::_;
using testing::NiceMock;
using testing::Return;

namespace
{
const std::wstring Hart = L"036D1498-387B-11D4-86E1-00E0987270B9";

// The owning DTM: a state machine that refuses what `refuse` names, a real repository, and a
// data-set lock that counts.
class FakeOwner : public IChannelOwner
{
public:
    // The system tag and the refusal flag are read when the mock is called, not when it is set up,
    // so a test can change either field later. The lambdas hold this, so the owner must stay at
    // its address. While refuseAll is set, each condition is rejected, with its number as the
    // details.
    FakeOwner()
    {
        ON_CALL(status, GetTag()).WillByDefault(Return(L"PT-101"));
        ON_CALL(status, GetSystemTag()).WillByDefault([this] { return systemTag; });
        ON_CALL(status, VerifyCondition(testing::An<EDTMCondition>())).WillByDefault([this](EDTMCondition condition) {
            if (refuseAll)
                throw CBaseException(L"VerifyCondition", EFrameworkError::RejectedByStateMachine,
                                     std::to_wstring(static_cast<int>(condition)));
        });
    }
    IDTMStatus& GetChannelStatus() override { return status; }
    IDTMNotification& GetChannelNotification() override { return notification; }
    IContainerServices& GetChannelContainerServices() override { return services; }
    IRepository& GetChannelRepository() override { return repository; }
    // Locking counts up before the comparison, so the first lock already answers true. A count of
    // 0 after a call means that each lock was paired with an unlock, or that none was taken.
    bool LockDataSet() override { return ++locks > 0; }
    void UnlockDataSet() override { --locks; }

    // Builds the repository key from id and property: Stored(L"tag") reads
    // ChannelProperty::PV_Id::tag. The item is converted to text, so a stored flag is compared as
    // "1".
    std::wstring Stored(const std::wstring& property, const std::wstring& id = L"PV_Id")
    {
        return std::wstring(_bstr_t(repository.GetItem(L"ChannelProperty::" + id + L"::" + property)));
    }

    NiceMock<MockDTMStatus> status;
    NiceMock<MockDTMNotification> notification;
    NiceMock<MockContainerServices> services;
    CRepository repository;
    std::wstring systemTag = L"Root/Device";
    bool refuseAll = false;
    int locks = 0;
};

// Takes over the BSTR: the temporary _bstr_t attaches to it without copying and frees it when the
// return expression ends, after the characters were copied. A null BSTR has length 0 and gives an
// empty string, so std::wstring is not built from a null pointer.
std::wstring Text(BSTR text)
{
    return std::wstring(_bstr_t(text, false).length() ? std::wstring(text) : std::wstring());
}

// Holds a channel together with the set that made it. The set must be declared first: members are
// initialised in declaration order and the object comes from the set. On destruction the two
// interface pointers are released before the set goes.
struct Channel
{
    Channel(FakeOwner& owner, std::uint32_t flags) : object(set.CreateChannel(flags, owner, nullptr, nullptr, 0))
    {
        object.As(&configuration);
    }
    CChannelSet set;
    com::Ptr<IFdtChannel> object;
    com::Ptr<IChannelConfiguration> configuration;
};

// The expected answers for one flag: whether the communication interfaces and whether the
// child-topology interfaces are handed out.
struct InterfaceRow
{
    std::uint32_t flags;
    bool communication;
    bool children;
};
// The levels build on each other: a sub-topology channel also offers communication, while a frame
// assignment channel offers neither group.
const InterfaceRow interfaceRows[] = {
    {CHANNEL_FRAME_ASSIGNMENT, false, false},
    {CHANNEL_COMMUNICATION, true, false},
    {CHANNEL_SUBTOPOLOGY, true, true},
};

TEST(Channel, HandsOutInterfacesByItsFlags)
{
    FakeOwner owner;
    for (const InterfaceRow& row : interfaceRows)
    {
        Channel channel(owner, row.flags);
        // The smart pointer receives the reference that QueryInterface adds and releases it when
        // the lambda returns, so asking leaves the reference count unchanged.
        const auto answers = [&](REFIID iid) {
            com::Ptr<IUnknown> found;
            return channel.object->QueryInterface(iid, reinterpret_cast<void**>(found.Out())) == S_OK;
        };
        EXPECT_TRUE(answers(IID_IUnknown));
        EXPECT_TRUE(answers(IID_IDispatch));
        EXPECT_TRUE(answers(__uuidof(IChannelConfiguration)));
        EXPECT_TRUE(answers(__uuidof(IFdtChannel)));
        EXPECT_EQ(answers(__uuidof(IFdtCommunication)), row.communication) << row.flags;
        EXPECT_EQ(answers(__uuidof(IFdtFunctionBlockData)), row.communication) << row.flags;
        EXPECT_EQ(answers(__uuidof(IFdtChannelSubTopology)), row.children) << row.flags;
        EXPECT_EQ(answers(__uuidof(IFdtChannelSubTopology2)), row.children) << row.flags;
        EXPECT_EQ(answers(__uuidof(IFdtChannelScan)), row.children) << row.flags;

        com::Ptr<IUnknown> identity;
        channel.object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.Out()));
        // COM compares objects by their IUnknown pointer. The check also fixes that IUnknown is
        // answered through the IChannelConfiguration base, so answering through another base of
        // the object would fail here.
        EXPECT_EQ(static_cast<void*>(identity.Get()), static_cast<void*>(channel.configuration.Get()));
    }
}

TEST(Channel, PathJoinsSystemTagAndIdWithOneSlash)
{
    // A system tag with a trailing slash must not lead to two slashes: both inputs give
    // Root/Device/PV_Id.
    for (const wchar_t* systemTag : {L"Root/Device", L"Root/Device/"})
    {
        FakeOwner owner;
        owner.systemTag = systemTag;
        Channel channel(owner, CHANNEL_FRAME_ASSIGNMENT);
        channel.configuration->SetChannelId(_bstr_t(L"PV_Id"));
        BSTR path = nullptr;
        EXPECT_EQ(channel.object->GetChannelPath(&path), S_OK);
        EXPECT_EQ(Text(path), L"Root/Device/PV_Id");
    }
}

TEST(Channel, RefusedCallsAnswerTheirInitialValues)
{
    FakeOwner owner;
    Channel channel(owner, CHANNEL_SUBTOPOLOGY);
    // The id is set while the state machine still accepts calls; the refusal is switched on
    // afterwards.
    channel.configuration->SetChannelId(_bstr_t(L"PV_Id"));
    owner.refuseAll = true;
    BSTR text = nullptr;
    // The refusal does not reach the caller as an error code: the call returns S_OK and the path
    // stays null.
    EXPECT_EQ(channel.object->GetChannelPath(&text), S_OK);
    EXPECT_EQ(text, nullptr);
    // Starts as true, so the check below proves that the refused call wrote false itself.
    VARIANT_BOOL accepted = VARIANT_TRUE;
    // Expects exactly one error signal and has to be in place before the call that raises it.
    EXPECT_CALL(owner.notification, SignalError(_));
    EXPECT_EQ(channel.object->SetChannelParameters(nullptr, _bstr_t(Hart.c_str()), _bstr_t(L"<FDT/>"), &accepted),
              S_OK);
    EXPECT_EQ(accepted, VARIANT_FALSE);
    // A refused call must not leave the data set locked.
    EXPECT_EQ(owner.locks, 0);
    com::Ptr<IFdtCommunication> communication;
    channel.object.As(communication.Out());
    BSTR protocols = nullptr;
    EXPECT_EQ(communication->GetSupportedProtocols(&protocols), S_OK);
    EXPECT_EQ(Text(protocols), L"");
    SysFreeString(protocols);
}

TEST(Channel, SettingTheIdStoresTheTemplateTagOnce)
{
    FakeOwner owner;
    Channel channel(owner, CHANNEL_FRAME_ASSIGNMENT);
    channel.configuration->SetChannelId(_bstr_t(L"PV_Id"));
    // The id can be set once; the second value is ignored and the first one stays.
    channel.configuration->SetChannelId(_bstr_t(L"Other"));
    BSTR id = nullptr;
    channel.configuration->GetChannelId(&id);
    EXPECT_EQ(Text(id), L"PV_Id");
    // Setting the id also writes the template tag to the repository, under the key that contains
    // the new id.
    EXPECT_EQ(owner.Stored(L"tag"), L"CHANNEL_TAG");
}

TEST(Channel, StoredAssignmentValuesComeBackInTheDocument)
{
    FakeOwner owner;
    Channel channel(owner, CHANNEL_FRAME_ASSIGNMENT);
    channel.configuration->SetChannelId(_bstr_t(L"PV_Id"));
    channel.configuration->AddSupportedProtocol(_bstr_t(Hart.c_str()), _bstr_t(L"HART"));
    // The flag is given as 'true' here but is stored and written back as "1", so the checks below
    // look for the normalised form and not for the input text.
    const std::wstring document =
        L"<FDT xmlns='x-schema:FDTBasicChannelParameterSchema.xml' "
        L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTBasicChannel fdt:tag='TT' "
        L"fdt:id='PV_Id' protectedByChannelAssignment='true' frameApplicationTag='F1'/></FDT>";
    VARIANT_BOOL accepted = VARIANT_FALSE;
    // Taking over the parameters must ask for a save exactly once.
    EXPECT_CALL(owner.notification, SignalSaveRequest());
    channel.object->SetChannelParameters(nullptr, _bstr_t(Hart.c_str()), _bstr_t(document.c_str()), &accepted);
    EXPECT_EQ(accepted, VARIANT_TRUE);
    EXPECT_EQ(owner.locks, 0);
    EXPECT_EQ(owner.Stored(L"protectedByChannelAssignment"), L"1");

    BSTR parameters = nullptr;
    ASSERT_EQ(channel.configuration->GetParameterXML(&parameters), S_OK);
    const std::wstring text = Text(parameters);
    // The document written by the channel uses double quotes, unlike the input, so the searched
    // text has to use them too.
    EXPECT_NE(text.find(L"frameApplicationTag=\"F1\""), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"protectedByChannelAssignment=\"1\""), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"fdt:tag=\"TT\""), std::wstring::npos) << text;

    VARIANT_BOOL isProtected = VARIANT_FALSE;
    channel.configuration->IsChannelProtected(&isProtected);
    EXPECT_EQ(isProtected, VARIANT_TRUE);
    // The channel is now protected, so even the document it has just accepted is refused. The cast
    // is needed because the hexadecimal literal is unsigned while HRESULT is signed.
    EXPECT_EQ(channel.configuration->SetParameterXML(_bstr_t(document.c_str())), static_cast<HRESULT>(0x80040241));
}

TEST(Channel, RefusedParameterDocumentChangesNothing)
{
    FakeOwner owner;
    Channel channel(owner, CHANNEL_FRAME_ASSIGNMENT);
    channel.configuration->SetChannelId(_bstr_t(L"PV_Id"));
    // The first document has a usable tag and an invalid flag, so it shows whether the tag is
    // stored before the flag is checked. The second has a slash in the tag, and the third is cut
    // off.
    const wchar_t* refused[] = {
        L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><C fdt:tag='NEW' fdt:id='PV_Id' "
        L"protectedByChannelAssignment='maybe'/></FDT>",
        L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><C fdt:tag='A/B' fdt:id='PV_Id'/></FDT>",
        L"<FDT",
    };
    for (const wchar_t* document : refused)
    {
        EXPECT_EQ(channel.configuration->SetParameterXML(_bstr_t(document)), static_cast<HRESULT>(0x8004020E))
            << document;
        // The template tag from SetChannelId must still be stored; NEW would mean that the
        // document was taken over in part.
        EXPECT_EQ(owner.Stored(L"tag"), L"CHANNEL_TAG") << document;
        BSTR parameters = nullptr;
        channel.configuration->GetParameterXML(&parameters);
        // The channel still answers with its own FDTBasicChannel element, not with the C element
        // of the refused documents.
        EXPECT_NE(Text(parameters).find(L"FDTBasicChannel"), std::wstring::npos) << document;
    }
}

TEST(Channel, DetachedChannelAnswersInitialValuesWithoutItsDTM)
{
    FakeOwner owner;
    // Held by pointer so that the set can be destroyed while the channel is still referenced.
    auto set = std::make_unique<CChannelSet>();
    com::Ptr<IFdtChannel> channel = set->CreateChannel(CHANNEL_COMMUNICATION, owner, nullptr, nullptr, 0);
    com::Ptr<IChannelConfiguration> configuration;
    channel.As(configuration.Out());
    configuration->SetChannelId(_bstr_t(L"PV_Id"));
    // Destroying the set detaches the channel. The smart pointers keep the COM object alive, so
    // its methods can still be called and have to do without the owner.
    set.reset();

    // These expectations start after the setup, since setting the id may use the owner. From here
    // on, a status check, a tag request or an error signal would mean that the detached channel
    // still reaches for its DTM.
    EXPECT_CALL(owner.status, VerifyCondition(testing::An<EDTMCondition>())).Times(0);
    EXPECT_CALL(owner.status, GetTag()).Times(0);
    EXPECT_CALL(owner.notification, SignalError(_)).Times(0);
    BSTR text = nullptr;
    EXPECT_EQ(channel->GetChannelPath(&text), S_OK);
    EXPECT_EQ(text, nullptr);
    VARIANT_BOOL accepted = VARIANT_TRUE;
    EXPECT_EQ(channel->SetChannelParameters(nullptr, nullptr, _bstr_t(L"<FDT/>"), &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_FALSE);
    EXPECT_EQ(configuration->GetChannelTag(&text), S_OK);
    EXPECT_EQ(text, nullptr);
    // The parameter document has no initial value to fall back on, so this call returns a failure
    // code while the others return S_OK.
    EXPECT_EQ(configuration->GetParameterXML(&text), static_cast<HRESULT>(0x80040210));
    com::Ptr<IFdtCommunication> communication;
    channel.As(communication.Out());
    accepted = VARIANT_TRUE;
    EXPECT_EQ(communication->ConnectRequest(nullptr, nullptr, nullptr, nullptr, &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_FALSE);
    EXPECT_EQ(owner.locks, 0);
}

TEST(Channel, ProtocolsAreListedInOrderAndMatchedIgnoringCase)
{
    FakeOwner owner;
    Channel channel(owner, CHANNEL_COMMUNICATION);
    BSTR protocols = nullptr;
    // With no protocol added there is no document to give: the call fails and leaves the pointer
    // null.
    EXPECT_EQ(channel.configuration->GetSupportedProtocolsXML(&protocols), static_cast<HRESULT>(0x80040210));
    EXPECT_EQ(protocols, nullptr);
    channel.configuration->AddSupportedProtocol(_bstr_t(Hart.c_str()), _bstr_t(L"HART"));
    ASSERT_EQ(channel.configuration->GetSupportedProtocolsXML(&protocols), S_OK);
    const std::wstring text = Text(protocols);
    // The paths below use the fdt prefix, so the document is loaded with the namespace manager for
    // the FDT schemas.
    const XmlDocumentPtr document = GetXMLLoader().LoadFromString(text, false, g_FdtNamespaceManager);
    EXPECT_EQ(XmlDom::Length(*SelectNodes(*document.Get(), L"//fdt:BusCategory").Get()), 1) << text;
    EXPECT_EQ(CXMLUtilities::GetNodeValue(document.Get(), L"//fdt:BusCategory/@busCategory", false), Hart);
    EXPECT_EQ(CXMLUtilities::GetNodeValue(document.Get(), L"//fdt:BusCategory/@busCategoryName", false), L"HART");
    EXPECT_EQ(CXMLUtilities::GetNodeValue(document.Get(),
                                          L"//fdt:BusCategory/fdt:CommunicationTypeEntry/@communicationType", false),
              L"supported");

    // IsProtocolSupported is called on the class itself. The cast goes down from the IFdtChannel
    // base, so the compiler can adjust the pointer, and it is valid because the set makes CChannel
    // objects.
    auto* object = static_cast<CChannel*>(static_cast<IFdtChannel*>(channel.object.Get()));
    EXPECT_TRUE(object->IsProtocolSupported(L"036d1498-387b-11d4-86e1-00e0987270b9"));
    // Matching ignores letter case but not braces, the same rule as in the bus information
    // factory.
    EXPECT_FALSE(object->IsProtocolSupported(L"{036D1498-387B-11D4-86E1-00E0987270B9}"));
}

TEST(Channel, CommunicationNeedsASupportedProtocolAndAHandler)
{
    FakeOwner owner;
    Channel channel(owner, CHANNEL_COMMUNICATION);
    com::Ptr<IFdtCommunication> communication;
    channel.object.As(communication.Out());
    VARIANT_BOOL accepted = VARIANT_TRUE;
    // No protocol was added to this channel, so even the HART id is declined, through the out
    // value and not through the return code.
    EXPECT_EQ(communication->ConnectRequest(nullptr, nullptr, _bstr_t(Hart.c_str()), nullptr, &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_FALSE);
    EXPECT_EQ(communication->SequenceBegin(nullptr, &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_FALSE);
    com::Ptr<IFdtFunctionBlockData> failSafe;
    channel.object.As(failSafe.Out());
    BSTR data = nullptr;
    // Fail-safe data is answered even so: the caller gets a document that names its schema instead
    // of an empty string.
    EXPECT_EQ(failSafe->GetFailSafeData(nullptr, &data), S_OK);
    EXPECT_NE(Text(data).find(L"x-schema:FDTFailSafeDataSchema.xml"), std::wstring::npos);
}
} // namespace
