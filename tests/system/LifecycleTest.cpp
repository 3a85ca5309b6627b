// The DTM class in the test frame through its whole life, with the harness's parent channel: a
// small device family that accepts one device type and gives the DTM one channel stands in for
// the family DTM, inside the same COM class template that Quolan_HART_DTM.dll ships.
#include "dtm_server/module/DTMCore.h"
#include "dtm_server/module/FamilyDefaults.h"
#include "fdt/HART/HartAccessSynchron.h"
#include "fdt/base/DTMStateMachine.h"
#include "fdt/communication/CommunicationProvider.h"
#include "fdt/documents/DTMInformationDocument.h"
#include "fdt/documents/DeviceType.h"
#include "fdt/support/CommunicationTestSupport.h"
#include "foundation/threads/MessagePump.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "harness/channel/ParentChannel.h"
#include "harness/frame/FdtLibrary.h"
#include "harness/frame/TestFrame.h"
#include "support/MemoryStreams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr wchar_t information[] =
    L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo>"
    L"<fdt:VersionInformation name='Quolan DTM' vendor='Orvex' version='2.0' date='2024-01-01'/>"
    L"<FDTVersion major='1' minor='2'/><DtmDeviceTypes><fdt:DtmDeviceType dtmDevTypeID='Q20'>"
    L"<fdt:VersionInformation name='Quolan 20' vendor='Orvex' version='1.2.0' date='2024-03-01'/>"
    L"<fdt:BusCategories><fdt:BusCategory busCategory='036D1498-387B-11D4-86E1-00E0987270B9' "
    L"busCategoryName='HART'><fdt:CommunicationTypeEntry communicationType='required'/></fdt:BusCategory>"
    L"</fdt:BusCategories></fdt:DtmDeviceType></DtmDeviceTypes></DtmInfo></FDT>";

class CLifecycleFamily final : public dtm::CDTMFamilyDefaults
{
public:
    bool Callback_IsDeviceTypeSupported(CDeviceType& deviceType) override
    {
        return deviceType.GetVerInfo_Name() == L"Quolan 20";
    }
    void Callback_FillInformationDocument(CDTMInformationDocument& document) override
    {
        document.LoadTemplate(information);
    }
    std::wstring Callback_GetTag() override { return L"PT-101"; }
    bool Callback_SetCommunication() override
    {
        if (!m_channel)
        {
            m_channel = CreateChannel(CHANNEL_COMMUNICATION, nullptr, nullptr, 0);
            AddChannel(L"Channel0", m_channel.Get());
        }
        return true;
    }

private:
    com::Ptr<IFdtChannel> m_channel;
};

using CLifecycleDtm = dtm::CDTMCoreObject<CLifecycleFamily>;

// A family that talks to its device: the communication provider and the blocking HART access
// bound to the parent at SetCommunication, as the family DTM binds them.
class COnlineFamily final : public dtm::CDTMFamilyDefaults
{
public:
    ~COnlineFamily() override { m_provider.Uninitialize(); }
    bool Callback_IsDeviceTypeSupported(CDeviceType&) override { return true; }
    void Callback_FillInformationDocument(CDTMInformationDocument& document) override
    {
        document.LoadTemplate(information);
    }
    std::wstring Callback_GetTag() override { return L"PT-101"; }
    bool Callback_SetCommunication() override
    {
        m_provider.Initialize(&Status(), &FrameInterfaces());
        m_access.SetCommunicationProvider(&m_provider);
        m_access.SetConnectionSettings(L"PT-101", 0, Status().GetSystemTag());
        return true;
    }
    bool Callback_ReleaseCommunication() override
    {
        m_provider.Uninitialize();
        return true;
    }
    CHartAccessSynchron& Access() { return m_access; }

private:
    CCommunicationProvider m_provider;
    CHartAccessSynchron m_access;
};

using COnlineDtm = dtm::CDTMCoreObject<COnlineFamily>;

class Lifecycle : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterFdtLibrary(); }

    void SetUp() override
    {
        com::Ptr<IDtm> dtm;
        ASSERT_HRESULT_SUCCEEDED(
            com::CreateInstance<CLifecycleDtm>(nullptr, IID_IDtm, reinterpret_cast<void**>(dtm.Out())));
        m_object = static_cast<CLifecycleDtm*>(static_cast<com::Dual<IDtm, dtm::FdtLibrary>*>(dtm.Get()));
        m_frame.Attach(dtm.Get());
    }

    // The state as the family reads it; the frame itself cannot see it.
    std::wstring State() { return CDTMStateMachine::GetStateName(m_object->GetFamily().Status().GetState()); }

    com::Ptr<IFdtChannel> KeepChannel()
    {
        com::Ptr<IDispatch> channels;
        EXPECT_EQ(S_OK, m_frame.Interface<IDtmChannel>(L"channels")->GetChannels(channels.Out()));
        com::Ptr<IChannelDictionary> dictionary;
        EXPECT_HRESULT_SUCCEEDED(
            channels->QueryInterface(IID_IChannelDictionary, reinterpret_cast<void**>(dictionary.Out())));
        com::Ptr<IUnknown> found;
        const com::Variant name(std::wstring_view{L"Channel0"});
        EXPECT_EQ(S_OK, dictionary->FindChannel(*name.Get(), found.Out()));
        com::Ptr<IFdtChannel> channel;
        EXPECT_HRESULT_SUCCEEDED(found->QueryInterface(IID_IFdtChannel, reinterpret_cast<void**>(channel.Out())));
        return channel;
    }

    CTestFrame m_frame;
    CLifecycleDtm* m_object = nullptr; // alive while the frame holds it
    CSimulatedTransmitter m_transmitter;
    com::Ptr<CParentChannel> m_parent = CParentChannel::Create(m_transmitter);
};

TEST_F(Lifecycle, TheFrameDrivesTheDtmThroughEveryStateAndReleasesItInOrder)
{
    std::vector<std::wstring> states{State()};
    const std::vector<std::function<void()>> steps = {
        [&] { m_frame.InitNewDataSet(); },
        [&] { m_frame.Environment(); },
        [&] {
            const std::vector<std::wstring> types = DeviceTypesOf(m_frame.GetInformation());
            ASSERT_EQ(1u, types.size());
            m_frame.InitNew(types[0]);
        },
        [&] { m_frame.Config(); },
        [&] { m_frame.SetCommunication(m_parent.Get()); },
        [&] { m_frame.PrepareToReleaseCommunication(); },
        [&] { m_frame.ReleaseCommunication(); },
    };
    for (const auto& step : steps)
    {
        ASSERT_NO_THROW(step());
        states.push_back(State());
    }
    EXPECT_EQ((std::vector<std::wstring>{L"Up", L"NewCreated", L"NewEnabled", L"Running", L"Configured",
                                         L"CommunicationSet", L"CommunicationSet", L"Configured"}),
              states);

    const com::Ptr<IFdtChannel> kept = KeepChannel();
    ASSERT_TRUE(kept);
    com::Bstr path;
    EXPECT_EQ(S_OK, kept->GetChannelPath(path.Out()));
    EXPECT_EQ(L"Plant/Loop-7/PT-101/Channel0", path.Text());

    ASSERT_NO_THROW(m_frame.PrepareToRelease());
    // Terminated: even the user interfaces' services fail now.
    com::Bstr info;
    EXPECT_EQ(E_FAIL, m_frame.Interface<IDTMBaseServices>(L"after")->GetDTMInfo(info.Out()));
    EXPECT_EQ(1u, m_frame.Log().Count(L"IDtmEvents::OnPreparedToRelease"));

    // Every call after the release fails, and changes nothing the frame could see.
    const std::size_t frameCalls = m_frame.Log().Calls().size();
    {
        VARIANT_BOOL answer = VARIANT_TRUE;
        const com::Ptr<IDtm> dtm = m_frame.Interface<IDtm>(L"after");
        EXPECT_EQ(S_OK, dtm->Config(com::Bstr(PlanningEngineerInformation()).Get(), &answer));
        EXPECT_EQ(VARIANT_FALSE, answer);
        EXPECT_EQ(S_OK, dtm->PrivateDialogEnabled(VARIANT_TRUE, &answer));
        EXPECT_EQ(VARIANT_FALSE, answer);
        com::Bstr text;
        EXPECT_EQ(S_OK, dtm->GetFunctions(nullptr, text.Out()));
        EXPECT_TRUE(text.View().empty());
        EXPECT_EQ(S_OK, m_frame.Interface<IDtmInformation>(L"after")->GetInformation(text.Out()));
        EXPECT_TRUE(text.View().empty());
        EXPECT_EQ(S_OK, m_frame.Interface<IDtmParameter>(L"after")->GetParameters(nullptr, text.Out()));
        EXPECT_TRUE(text.View().empty());
        com::Ptr<IDispatch> channels;
        EXPECT_EQ(E_FAIL, m_frame.Interface<IDtmChannel>(L"after")->GetChannels(channels.Out()));
        EXPECT_FALSE(channels);
        EXPECT_EQ(E_FAIL, m_frame.Interface<IPersistStreamInit>(L"after")->InitNew());
        VARIANT_BOOL locked = VARIANT_TRUE;
        EXPECT_EQ(E_FAIL, m_frame.Interface<IDTMBaseServices>(L"after")->LockDataSet(&locked));
        EXPECT_EQ(VARIANT_FALSE, locked);
        // The kept channel answers as a channel without a DTM.
        com::Bstr detachedPath;
        EXPECT_EQ(S_OK, kept->GetChannelPath(detachedPath.Out()));
        EXPECT_TRUE(detachedPath.View().empty());
        EXPECT_EQ(frameCalls, m_frame.Log().Calls().size());
    }

    EXPECT_EQ(0u, m_frame.Release());
    // Nothing is posted that could still reach the frame.
    PumpMessages();
    EXPECT_EQ(1u, m_frame.Log().Count(L"IDtmEvents::OnPreparedToRelease"));
}

TEST_F(Lifecycle, AStoredDeviceComesBackThroughExistingCreatedAndCanBeDeleted)
{
    com::Ptr<IStream> stored;
    ASSERT_HRESULT_SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, stored.Out()));
    m_frame.ConfigureNewDevice();
    m_frame.Save(*stored.Get());
    m_frame.PrepareToRelease();
    ASSERT_EQ(0u, m_frame.Release());

    SetUp();
    LARGE_INTEGER start{};
    ASSERT_HRESULT_SUCCEEDED(stored->Seek(start, STREAM_SEEK_SET, nullptr));
    std::vector<std::wstring> states{State()};
    const std::vector<std::function<void()>> steps = {
        [&] { m_frame.Load(*stored.Get()); },
        [&] { m_frame.Environment(); },
        [&] { m_frame.Config(); },
        [&] {
            VARIANT_BOOL answer = VARIANT_FALSE;
            ASSERT_EQ(S_OK, m_frame.Interface<IDtm>(L"delete")->PrepareToDelete(&answer));
            ASSERT_EQ(VARIANT_TRUE, answer);
        },
    };
    for (const auto& step : steps)
    {
        ASSERT_NO_THROW(step());
        states.push_back(State());
    }
    EXPECT_EQ((std::vector<std::wstring>{L"Up", L"ExistingCreated", L"Running", L"Configured", L"Destroyed"}), states);
    ASSERT_NO_THROW(m_frame.PrepareToRelease());
    EXPECT_EQ(0u, m_frame.Release());
}

// The bytes that the release before the selections by namespace stored for the device above:
// its class, the device type's text and the empty items after it.
constexpr std::uint8_t storedByThePreviousRelease[] = {
    0x48, 0x00, 0x00, 0x00, 0x37, 0x00, 0x38, 0x00, 0x36, 0x00, 0x37, 0x00, 0x33, 0x00, 0x33, 0x00, 0x42, 0x00, 0x36,
    0x00, 0x2D, 0x00, 0x31, 0x00, 0x41, 0x00, 0x33, 0x00, 0x38, 0x00, 0x2D, 0x00, 0x34, 0x00, 0x30, 0x00, 0x30, 0x00,
    0x38, 0x00, 0x2D, 0x00, 0x38, 0x00, 0x32, 0x00, 0x37, 0x00, 0x39, 0x00, 0x2D, 0x00, 0x33, 0x00, 0x35, 0x00, 0x31,
    0x00, 0x39, 0x00, 0x39, 0x00, 0x43, 0x00, 0x33, 0x00, 0x31, 0x00, 0x31, 0x00, 0x30, 0x00, 0x36, 0x00, 0x43, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4E, 0x03, 0x00, 0x00, 0x3C, 0x00, 0x66, 0x00, 0x64, 0x00, 0x74,
    0x00, 0x3A, 0x00, 0x44, 0x00, 0x74, 0x00, 0x6D, 0x00, 0x44, 0x00, 0x65, 0x00, 0x76, 0x00, 0x69, 0x00, 0x63, 0x00,
    0x65, 0x00, 0x54, 0x00, 0x79, 0x00, 0x70, 0x00, 0x65, 0x00, 0x20, 0x00, 0x78, 0x00, 0x6D, 0x00, 0x6C, 0x00, 0x6E,
    0x00, 0x73, 0x00, 0x3A, 0x00, 0x66, 0x00, 0x64, 0x00, 0x74, 0x00, 0x3D, 0x00, 0x22, 0x00, 0x78, 0x00, 0x2D, 0x00,
    0x73, 0x00, 0x63, 0x00, 0x68, 0x00, 0x65, 0x00, 0x6D, 0x00, 0x61, 0x00, 0x3A, 0x00, 0x46, 0x00, 0x44, 0x00, 0x54,
    0x00, 0x44, 0x00, 0x61, 0x00, 0x74, 0x00, 0x61, 0x00, 0x54, 0x00, 0x79, 0x00, 0x70, 0x00, 0x65, 0x00, 0x73, 0x00,
    0x53, 0x00, 0x63, 0x00, 0x68, 0x00, 0x65, 0x00, 0x6D, 0x00, 0x61, 0x00, 0x2E, 0x00, 0x78, 0x00, 0x6D, 0x00, 0x6C,
    0x00, 0x22, 0x00, 0x20, 0x00, 0x64, 0x00, 0x74, 0x00, 0x6D, 0x00, 0x44, 0x00, 0x65, 0x00, 0x76, 0x00, 0x54, 0x00,
    0x79, 0x00, 0x70, 0x00, 0x65, 0x00, 0x49, 0x00, 0x44, 0x00, 0x3D, 0x00, 0x22, 0x00, 0x51, 0x00, 0x32, 0x00, 0x30,
    0x00, 0x22, 0x00, 0x3E, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x09, 0x00, 0x3C, 0x00, 0x66, 0x00, 0x64, 0x00, 0x74, 0x00,
    0x3A, 0x00, 0x56, 0x00, 0x65, 0x00, 0x72, 0x00, 0x73, 0x00, 0x69, 0x00, 0x6F, 0x00, 0x6E, 0x00, 0x49, 0x00, 0x6E,
    0x00, 0x66, 0x00, 0x6F, 0x00, 0x72, 0x00, 0x6D, 0x00, 0x61, 0x00, 0x74, 0x00, 0x69, 0x00, 0x6F, 0x00, 0x6E, 0x00,
    0x20, 0x00, 0x6E, 0x00, 0x61, 0x00, 0x6D, 0x00, 0x65, 0x00, 0x3D, 0x00, 0x22, 0x00, 0x51, 0x00, 0x75, 0x00, 0x6F,
    0x00, 0x6C, 0x00, 0x61, 0x00, 0x6E, 0x00, 0x20, 0x00, 0x32, 0x00, 0x30, 0x00, 0x22, 0x00, 0x20, 0x00, 0x76, 0x00,
    0x65, 0x00, 0x6E, 0x00, 0x64, 0x00, 0x6F, 0x00, 0x72, 0x00, 0x3D, 0x00, 0x22, 0x00, 0x4F, 0x00, 0x72, 0x00, 0x76,
    0x00, 0x65, 0x00, 0x78, 0x00, 0x22, 0x00, 0x20, 0x00, 0x76, 0x00, 0x65, 0x00, 0x72, 0x00, 0x73, 0x00, 0x69, 0x00,
    0x6F, 0x00, 0x6E, 0x00, 0x3D, 0x00, 0x22, 0x00, 0x31, 0x00, 0x2E, 0x00, 0x32, 0x00, 0x2E, 0x00, 0x30, 0x00, 0x22,
    0x00, 0x20, 0x00, 0x64, 0x00, 0x61, 0x00, 0x74, 0x00, 0x65, 0x00, 0x3D, 0x00, 0x22, 0x00, 0x32, 0x00, 0x30, 0x00,
    0x32, 0x00, 0x34, 0x00, 0x2D, 0x00, 0x30, 0x00, 0x33, 0x00, 0x2D, 0x00, 0x30, 0x00, 0x31, 0x00, 0x22, 0x00, 0x2F,
    0x00, 0x3E, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x09, 0x00, 0x3C, 0x00, 0x66, 0x00, 0x64, 0x00, 0x74, 0x00, 0x3A, 0x00,
    0x42, 0x00, 0x75, 0x00, 0x73, 0x00, 0x43, 0x00, 0x61, 0x00, 0x74, 0x00, 0x65, 0x00, 0x67, 0x00, 0x6F, 0x00, 0x72,
    0x00, 0x69, 0x00, 0x65, 0x00, 0x73, 0x00, 0x3E, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x09, 0x00, 0x09, 0x00, 0x3C, 0x00,
    0x66, 0x00, 0x64, 0x00, 0x74, 0x00, 0x3A, 0x00, 0x42, 0x00, 0x75, 0x00, 0x73, 0x00, 0x43, 0x00, 0x61, 0x00, 0x74,
    0x00, 0x65, 0x00, 0x67, 0x00, 0x6F, 0x00, 0x72, 0x00, 0x79, 0x00, 0x20, 0x00, 0x62, 0x00, 0x75, 0x00, 0x73, 0x00,
    0x43, 0x00, 0x61, 0x00, 0x74, 0x00, 0x65, 0x00, 0x67, 0x00, 0x6F, 0x00, 0x72, 0x00, 0x79, 0x00, 0x3D, 0x00, 0x22,
    0x00, 0x30, 0x00, 0x33, 0x00, 0x36, 0x00, 0x44, 0x00, 0x31, 0x00, 0x34, 0x00, 0x39, 0x00, 0x38, 0x00, 0x2D, 0x00,
    0x33, 0x00, 0x38, 0x00, 0x37, 0x00, 0x42, 0x00, 0x2D, 0x00, 0x31, 0x00, 0x31, 0x00, 0x44, 0x00, 0x34, 0x00, 0x2D,
    0x00, 0x38, 0x00, 0x36, 0x00, 0x45, 0x00, 0x31, 0x00, 0x2D, 0x00, 0x30, 0x00, 0x30, 0x00, 0x45, 0x00, 0x30, 0x00,
    0x39, 0x00, 0x38, 0x00, 0x37, 0x00, 0x32, 0x00, 0x37, 0x00, 0x30, 0x00, 0x42, 0x00, 0x39, 0x00, 0x22, 0x00, 0x20,
    0x00, 0x62, 0x00, 0x75, 0x00, 0x73, 0x00, 0x43, 0x00, 0x61, 0x00, 0x74, 0x00, 0x65, 0x00, 0x67, 0x00, 0x6F, 0x00,
    0x72, 0x00, 0x79, 0x00, 0x4E, 0x00, 0x61, 0x00, 0x6D, 0x00, 0x65, 0x00, 0x3D, 0x00, 0x22, 0x00, 0x48, 0x00, 0x41,
    0x00, 0x52, 0x00, 0x54, 0x00, 0x22, 0x00, 0x3E, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x09, 0x00, 0x09, 0x00, 0x09, 0x00,
    0x3C, 0x00, 0x66, 0x00, 0x64, 0x00, 0x74, 0x00, 0x3A, 0x00, 0x43, 0x00, 0x6F, 0x00, 0x6D, 0x00, 0x6D, 0x00, 0x75,
    0x00, 0x6E, 0x00, 0x69, 0x00, 0x63, 0x00, 0x61, 0x00, 0x74, 0x00, 0x69, 0x00, 0x6F, 0x00, 0x6E, 0x00, 0x54, 0x00,
    0x79, 0x00, 0x70, 0x00, 0x65, 0x00, 0x45, 0x00, 0x6E, 0x00, 0x74, 0x00, 0x72, 0x00, 0x79, 0x00, 0x20, 0x00, 0x63,
    0x00, 0x6F, 0x00, 0x6D, 0x00, 0x6D, 0x00, 0x75, 0x00, 0x6E, 0x00, 0x69, 0x00, 0x63, 0x00, 0x61, 0x00, 0x74, 0x00,
    0x69, 0x00, 0x6F, 0x00, 0x6E, 0x00, 0x54, 0x00, 0x79, 0x00, 0x70, 0x00, 0x65, 0x00, 0x3D, 0x00, 0x22, 0x00, 0x72,
    0x00, 0x65, 0x00, 0x71, 0x00, 0x75, 0x00, 0x69, 0x00, 0x72, 0x00, 0x65, 0x00, 0x64, 0x00, 0x22, 0x00, 0x2F, 0x00,
    0x3E, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x09, 0x00, 0x09, 0x00, 0x3C, 0x00, 0x2F, 0x00, 0x66, 0x00, 0x64, 0x00, 0x74,
    0x00, 0x3A, 0x00, 0x42, 0x00, 0x75, 0x00, 0x73, 0x00, 0x43, 0x00, 0x61, 0x00, 0x74, 0x00, 0x65, 0x00, 0x67, 0x00,
    0x6F, 0x00, 0x72, 0x00, 0x79, 0x00, 0x3E, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x09, 0x00, 0x3C, 0x00, 0x2F, 0x00, 0x66,
    0x00, 0x64, 0x00, 0x74, 0x00, 0x3A, 0x00, 0x42, 0x00, 0x75, 0x00, 0x73, 0x00, 0x43, 0x00, 0x61, 0x00, 0x74, 0x00,
    0x65, 0x00, 0x67, 0x00, 0x6F, 0x00, 0x72, 0x00, 0x69, 0x00, 0x65, 0x00, 0x73, 0x00, 0x3E, 0x00, 0x0D, 0x00, 0x0A,
    0x00, 0x3C, 0x00, 0x2F, 0x00, 0x66, 0x00, 0x64, 0x00, 0x74, 0x00, 0x3A, 0x00, 0x44, 0x00, 0x74, 0x00, 0x6D, 0x00,
    0x44, 0x00, 0x65, 0x00, 0x76, 0x00, 0x69, 0x00, 0x63, 0x00, 0x65, 0x00, 0x54, 0x00, 0x79, 0x00, 0x70, 0x00, 0x65,
    0x00, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// A data set stored by the previous release loads into this one, which stores it again byte for
// byte: the same device type, read back the same.
TEST_F(Lifecycle, ADataSetStoredByThePreviousReleaseLoadsAndIsStoredTheSame)
{
    const std::vector<std::uint8_t> old(std::begin(storedByThePreviousRelease), std::end(storedByThePreviousRelease));
    const auto stored = StreamOf(old);
    ASSERT_NO_THROW(m_frame.Load(*stored.Get()));
    ASSERT_NO_THROW(m_frame.Environment());
    ASSERT_NO_THROW(m_frame.Config());
    EXPECT_EQ(State(), L"Configured");
    com::Ptr<IStream> again;
    ASSERT_HRESULT_SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, again.Out()));
    m_frame.Save(*again.Get());
    EXPECT_EQ(BytesOf(*again.Get()), old);
    ASSERT_NO_THROW(m_frame.PrepareToRelease());
    EXPECT_EQ(0u, m_frame.Release());
}

TEST_F(Lifecycle, ConnectingAndDisconnectingTellTheFrameItsOnlineState)
{
    com::Ptr<IDtm> created;
    ASSERT_HRESULT_SUCCEEDED(
        com::CreateInstance<COnlineDtm>(nullptr, IID_IDtm, reinterpret_cast<void**>(created.Out())));
    auto* object = static_cast<COnlineDtm*>(static_cast<com::Dual<IDtm, dtm::FdtLibrary>*>(created.Get()));
    CTestFrame frame;
    frame.Attach(created.Get());
    created = nullptr;
    COnlineFamily& family = object->GetFamily();
    frame.ConfigureNewDevice();
    frame.SetCommunication(m_parent.Get());

    // On a worker of its own, as the command worker: connect on demand, one exchange, disconnect.
    std::vector<EDTMState> seen;
    CWorker worker([&] {
        CHartAccessSynchron& access = family.Access();
        access.ObtainOwnership(INFINITE);
        access.Reconnect();
        seen.push_back(family.Status().GetState());
        CHARTDataExchangeResult result;
        access.DataExchange(0, L"", result);
        access.Disconnect();
        seen.push_back(family.Status().GetState());
        access.ReleaseOwnership();
    });
    ASSERT_TRUE(worker.Finish(10000));
    EXPECT_FALSE(worker.Error());
    EXPECT_EQ((std::vector<EDTMState>{EDTMState::Online, EDTMState::CommunicationSet}), seen);
    ASSERT_TRUE(frame.Log().WaitFor(L"IDtmEvents::OnOnlineStateChanged", 5000, 2));
    const auto reports = frame.Log().CallsOf(L"IDtmEvents::OnOnlineStateChanged");
    EXPECT_EQ((std::vector<std::wstring>{frame.SystemTag(), L"true"}), reports.at(0).arguments);
    EXPECT_EQ((std::vector<std::wstring>{frame.SystemTag(), L"false"}), reports.at(1).arguments);

    frame.PrepareToReleaseCommunication();
    frame.ReleaseCommunication();
    frame.PrepareToRelease();
    EXPECT_EQ(0u, frame.Release());
}

TEST_F(Lifecycle, TheLastReleaseWithoutPreparationDoesNotDestroyTheDtm)
{
    // Once the DTM can prepare its release, it holds itself until it has: the frame's release
    // leaves it running.
    m_frame.InitNewDataSet();
    m_frame.Environment();
    const com::Ptr<IDtm> held = m_frame.Interface<IDtm>(L"hold");
    EXPECT_GT(m_frame.Release(), 1u);
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_EQ(S_OK, held->PrepareToRelease(&answer));
    EXPECT_EQ(VARIANT_TRUE, answer);
    EXPECT_TRUE(m_frame.Log().WaitFor(L"IDtmEvents::OnPreparedToRelease", 5000));
}

TEST_F(Lifecycle, NullPointersAndMalformedDocumentsChangeNothing)
{
    m_frame.InitNewDataSet();
    m_frame.Environment();
    {
        const com::Ptr<IDtm> dtm = m_frame.Interface<IDtm>(L"null");
        const com::Ptr<IDtmInformation2> identification = m_frame.Interface<IDtmInformation2>(L"null");
        const com::Ptr<IDTMBaseServices> services = m_frame.Interface<IDTMBaseServices>(L"null");
        const com::Bstr bad(L"<FDT");
        using Call = std::function<HRESULT()>;
        const Call nulls[] = {
            [&] { return dtm->InitNew(bad.Get(), nullptr); },
            [&] { return dtm->Config(bad.Get(), nullptr); },
            [&] { return dtm->GetFunctions(bad.Get(), nullptr); },
            [&] { return dtm->InvokeFunctionRequest(bad.Get(), bad.Get(), nullptr); },
            [&] { return dtm->PrivateDialogEnabled(VARIANT_TRUE, nullptr); },
            [&] { return m_frame.Interface<IDtmInformation>(L"null")->GetInformation(nullptr); },
            [&] { return m_frame.Interface<IDtmParameter>(L"null")->SetParameters(bad.Get(), bad.Get(), nullptr); },
            [&] { return m_frame.Interface<IDtmChannel>(L"null")->GetChannels(nullptr); },
            [&] { return m_frame.Interface<IDtmActiveXInformation>(L"null")->GetActiveXProgId(bad.Get(), nullptr); },
            [&] { return identification->GetDeviceIdentificationInformation(bad.Get(), bad.Get(), nullptr); },
            [&] { return services->GetDTMInfo(nullptr); },
            [&] { return services->GetItem(bad.Get(), nullptr); },
        };
        m_frame.Log().Clear();
        for (const Call& call : nulls)
            EXPECT_EQ(E_POINTER, call());
        EXPECT_TRUE(m_frame.Log().Calls().empty());
        EXPECT_EQ(L"NewEnabled", State());

        // Malformed documents: the entry's answer, and the DTM stays where it was.
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_EQ(S_OK, dtm->InitNew(bad.Get(), &answer));
        EXPECT_EQ(VARIANT_FALSE, answer);
        com::Bstr text;
        EXPECT_EQ(S_OK, identification->GetDeviceIdentificationInformation(
                            bad.Get(), com::Bstr(L"036D1498-387B-11D4-86E1-00E0987270B9").Get(), text.Out()));
        EXPECT_TRUE(text.View().empty());
        EXPECT_EQ(L"NewEnabled", State());
        m_frame.InitNew(DeviceTypesOf(m_frame.GetInformation()).at(0));
        answer = VARIANT_TRUE;
        EXPECT_EQ(S_OK, dtm->Config(bad.Get(), &answer));
        EXPECT_EQ(VARIANT_FALSE, answer);
        EXPECT_EQ(L"Running", State());
        m_frame.Config();
        answer = VARIANT_TRUE;
        EXPECT_EQ(S_OK, m_frame.Interface<IDtmParameter>(L"bad")->SetParameters(nullptr, bad.Get(), &answer));
        EXPECT_EQ(VARIANT_FALSE, answer);
        EXPECT_EQ(2u, m_frame.Log().Count(L"IDtmEvents::OnErrorMessage"));
        EXPECT_EQ(L"Configured", State());
    }

    m_frame.PrepareToRelease();
    EXPECT_EQ(0u, m_frame.Release());
}
} // namespace
