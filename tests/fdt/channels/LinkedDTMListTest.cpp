// The linked-DTM list over child DTMs that the frame lends by system tag: what it reads from
// each child, which children it leaves out, and writing a new bus address into a child.
#include "fdt/channels/LinkedDTMList.h"

#include "fdt/channels/BusInformationFactory.h"
#include "foundation/errors/BaseException.h"
#include "harness/frame/FdtLibrary.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"
#include "tests/fdt/services/ServiceMocks.h"

#include <Fdt.h>

#include <gmock/gmock.h>

#include <map>

namespace
{
using testing::_;
using testing::NiceMock;

using FdtLibrary = com::RegisteredTypeLib<&LIBID_Fdt100, 1, 20100>;

// The tag argument is a whole attribute such as fdt:tag='PT-2', not just its value; an empty
// argument makes a device without a tag.
std::wstring ChildDocument(std::wstring_view tagAttribute, std::wstring_view address)
{
    return L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           L"<fdt:DtmDeviceType><fdt:VersionInformation name='Quolan 20'/></fdt:DtmDeviceType><DtmDevice " +
           std::wstring(tagAttribute) + L"><BusInformation><SlaveAddress slaveAddress='" + std::wstring(address) +
           L"'/></BusInformation></DtmDevice></FDT>";
}

// A child DTM's parameter interface: it answers its document and takes a new one over, unless
// it is stubborn (it then accepts and keeps the old one).
class CChildDtm final : public com::Object<CChildDtm, com::Dual<IDtmParameter, FdtLibrary>>
{
public:
    explicit CChildDtm(std::wstring document) : document(std::move(document)) {}
    // Detach gives the new string to the caller, who has to free it, as COM requires for out
    // parameters.
    STDMETHODIMP GetParameters(BSTR, BSTR* parameters) override
    {
        *parameters = com::Bstr(document).Detach();
        return S_OK;
    }
    // The answer is true even when a stubborn child drops the new document, so a caller can notice
    // that only by reading the parameters again. The write is counted in both cases.
    STDMETHODIMP SetParameters(BSTR, BSTR parameters, VARIANT_BOOL* accepted) override
    {
        ++writes;
        if (!stubborn)
            document = parameters ? parameters : L"";
        *accepted = VARIANT_TRUE;
        return S_OK;
    }
    std::wstring document;
    bool stubborn = false;
    int writes = 0;
};

// Plays the frame for the list: order holds the system tags it reports, children the objects
// behind them, and lent how often each tag is currently borrowed. A tag may be in order without an
// object in children.
class LinkedDtms : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterFdtLibrary(); }
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // The tags are appended to the vector of the caller, in the order in which the test added
        // them.
        ON_CALL(services, GetLinkedDTMs(_, _, _))
            .WillByDefault([this](const std::wstring&, const std::wstring&, std::vector<std::wstring>& tags) {
                tags.insert(tags.end(), order.begin(), order.end());
            });
        ON_CALL(services, GetDTMForSystemTag(_)).WillByDefault([this](const std::wstring& tag) {
            // The loan is counted before the lookup, so a tag without an object counts as lent too
            // and has to be released like the others.
            ++lent[tag];
            const auto found = children.find(tag);
            return found == children.end()
                       ? Microsoft::WRL::ComPtr<IUnknown>()
                       : Microsoft::WRL::ComPtr<IUnknown>(static_cast<IDtmParameter*>(found->second.Get()));
        });
        ON_CALL(services, ReleaseDTMForSystemTag(_)).WillByDefault([this](const std::wstring& tag) {
            --lent[tag];
            return true;
        });
        list.SetContainerServices(&services);
    }
    void TearDown() override
    {
        // The list and the children can hold COM pointers, so both are emptied before COM is shut
        // down for the thread.
        list.Clear();
        children.clear();
        CoUninitialize();
    }

    void AddChild(const std::wstring& systemTag, std::wstring document)
    {
        order.push_back(systemTag);
        // An empty document makes a child that the frame reports but cannot lend; the lookup then
        // answers a null pointer.
        if (!document.empty())
            children.emplace(systemTag, com::Make<CChildDtm>(std::move(document)));
    }
    // Every child that was lent has been handed back.
    bool AllHandedBack() const
    {
        // Also true while nothing has been lent, so it proves something only after a call that
        // borrows a child. A child released too often has a negative count and fails as well.
        return std::ranges::all_of(lent, [](const auto& entry) { return entry.second == 0; });
    }

    NiceMock<MockContainerServices> services;
    std::vector<std::wstring> order;
    std::map<std::wstring, com::Ptr<CChildDtm>> children;
    std::map<std::wstring, int> lent;
    // Declared last and so destroyed first, before the container services whose address it was
    // given.
    CLinkedDTMListImpl list;
};

TEST_F(LinkedDtms, RefreshListsTheReadableChildrenInTheFramesOrder)
{
    AddChild(L"child-b", ChildDocument(L"fdt:tag='PT-2'", L"2"));
    AddChild(L"missing", {});
    AddChild(L"child-a", ChildDocument(L"", L"5"));
    // Of the four children, one has no object and one has a malformed document. Both are left out
    // without an error, and the other two keep their order, child-b before child-a.
    AddChild(L"not-a-document", L"<FDT");

    list.Refresh(L"system-7", L"system-7/Channel", std::wstring(HartProtocolId));
    ASSERT_EQ(2, list.GetCount());
    EXPECT_EQ(L"child-b", list.GetAt(0).GetSystemTag());
    EXPECT_EQ(L"PT-2", list.GetAt(0).GetTag());
    EXPECT_EQ(L"Quolan 20", list.GetAt(0).GetDeviceTypeName());
    EXPECT_NE(std::wstring::npos, list.GetAt(0).GetBusInformationXML().find(L"slaveAddress='2'"));
    // No tag attribute: an empty tag.
    EXPECT_EQ(L"", list.GetAt(1).GetTag());
    EXPECT_NE(std::wstring::npos, list.GetAt(1).GetBusInformationXML().find(L"slaveAddress='5'"));
    EXPECT_TRUE(AllHandedBack());

    // The two ends fail differently: an index past the end throws CBaseException, a negative one
    // std::out_of_range.
    EXPECT_THROW(list.GetAt(2), CBaseException);
    EXPECT_THROW(list.GetAt(-1), std::out_of_range);
}

TEST_F(LinkedDtms, AProtocolWithoutBusInformationFailsOnlyWhenThereAreChildren)
{
    constexpr wchar_t unknown[] = L"00000000-0000-0000-0000-000000000001";
    // With no children the unknown protocol goes unnoticed, because no bus information is needed
    // yet.
    list.Refresh(L"system-7", L"path", unknown);
    EXPECT_EQ(0, list.GetCount());

    AddChild(L"child-a", ChildDocument(L"fdt:tag='PT-1'", L"1"));
    try
    {
        list.Refresh(L"system-7", L"path", unknown);
        // Reached only if Refresh does not throw; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "no error";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(557, error.GetErrorCode());
        // The details carry the protocol id, so the message shows which protocol had no bus
        // information.
        EXPECT_EQ(unknown, error.GetDetails());
    }
}

TEST_F(LinkedDtms, WithoutContainerServicesRefreshIsRefused)
{
    // A separate list, because the one in the fixture already got its container services in SetUp.
    CLinkedDTMListImpl orphan;
    try
    {
        orphan.Refresh(L"s", L"p", std::wstring(HartProtocolId));
        ADD_FAILURE() << "no error";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(528, error.GetErrorCode());
    }
}

TEST_F(LinkedDtms, ANewAddressIsWrittenIntoTheChildAndReadBack)
{
    AddChild(L"child-a", ChildDocument(L"fdt:tag='PT-1'", L"1"));
    list.Refresh(L"system-7", L"path", std::wstring(HartProtocolId));
    ASSERT_EQ(1, list.GetCount());

    // Takes a whole BusInformation element, not just the address, and needs no namespace
    // declaration.
    list.GetAt(0).WriteBusInformation(L"<BusInformation><SlaveAddress slaveAddress='9'/></BusInformation>");
    EXPECT_EQ(1, children[L"child-a"]->writes);
    // The entry in the list is updated by the write itself, without another Refresh. The tag must
    // survive too, so the rest of the child document is kept.
    EXPECT_NE(std::wstring::npos, list.GetAt(0).GetBusInformationXML().find(L"slaveAddress='9'"));
    EXPECT_EQ(L"PT-1", list.GetAt(0).GetTag());
    EXPECT_TRUE(AllHandedBack());
}

TEST_F(LinkedDtms, AChildThatKeepsItsOldAddressIsReported)
{
    AddChild(L"child-a", ChildDocument(L"fdt:tag='PT-1'", L"1"));
    list.Refresh(L"system-7", L"path", std::wstring(HartProtocolId));
    // Set after the refresh, so that the entry exists and just the write is affected.
    children[L"child-a"]->stubborn = true;
    try
    {
        list.GetAt(0).WriteBusInformation(L"<BusInformation><SlaveAddress slaveAddress='9'/></BusInformation>");
        ADD_FAILURE() << "no error";
    }
    catch (const CBaseException& error)
    {
        // The child accepted the write, so the error can only come from comparing what it holds
        // afterwards with what was written.
        EXPECT_EQ(541, error.GetErrorCode());
    }
    // The list shows address 1, which the child still has, and not the 9 that was asked for. The
    // child is handed back although the write threw.
    EXPECT_NE(std::wstring::npos, list.GetAt(0).GetBusInformationXML().find(L"slaveAddress='1'"));
    EXPECT_TRUE(AllHandedBack());
}
} // namespace

namespace
{
// The protocol id decides which element is read: with the Profibus id the list takes
// MasterSlaveBus, and both the bus address and the configuration part must reach the XML of the
// entry.
TEST_F(LinkedDtms, AProfibusChildIsReadWithItsMasterSlaveBus)
{
    AddChild(L"slave-1", L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                         L"<fdt:DtmDeviceType><fdt:VersionInformation name='Remote IO'/></fdt:DtmDeviceType>"
                         L"<DtmDevice fdt:tag='RIO-4'><BusInformation><MasterSlaveBus busAddress='17' "
                         L"busMasterConfigurationPart='0A0B'/></BusInformation></DtmDevice></FDT>");
    list.Refresh(L"system-7", L"path", std::wstring(ProfibusProtocolId));
    ASSERT_EQ(1, list.GetCount());
    EXPECT_EQ(L"RIO-4", list.GetAt(0).GetTag());
    EXPECT_EQ(L"Remote IO", list.GetAt(0).GetDeviceTypeName());
    const std::wstring bus = list.GetAt(0).GetBusInformationXML();
    EXPECT_NE(std::wstring::npos, bus.find(L"busAddress='17'")) << testing::PrintToString(bus);
    EXPECT_NE(std::wstring::npos, bus.find(L"0A0B"));
    EXPECT_TRUE(AllHandedBack());
}
} // namespace
