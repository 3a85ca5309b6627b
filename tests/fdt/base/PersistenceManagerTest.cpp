/*
 * Checks how a DTM's data set is written to a stream, read back, marked dirty and locked, with
 * mocks for the frame and the DTM's callbacks. A Dtm bundles one manager with its services and
 * three fake items; SavedStream turns it into bytes, which the tests compare, cut or load into a
 * second Dtm. Streams of older versions are built by hand with Append, in the byte order the
 * manager uses. The later tests drive the lock count, where the frame is asked for the first lock
 * and gets its lock back with the last unlock.
 */
#include "fdt/base/PersistenceManager.h"

#include "fdt/documents/DeviceType.h"
#include "foundation/errors/BaseException.h"
#include "foundation/threads/Handle.h"
#include "tests/support/MemoryStreams.h"
#include "tests/support/TestThread.h"

#include "../services/ServiceMocks.h"
#include "BaseTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

using testing::_;
using testing::InSequence;
using testing::NiceMock;
using testing::Return;

namespace
{
// The device type of each filled Dtm and of the hand-built streams; a device type loaded from them
// can be compared as text.
const std::wstring deviceTypeXml =
    L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' manufacturerId='27' deviceTypeId='14'>"
    L"<fdt:VersionInformation name='Quolan 2' vendor='Tolvanet' version='1.0' date='2020-05-04'/>"
    L"</fdt:DtmDeviceType>";

// The status values the persistence manager reads and restores.
class FakeStatus : public NiceMock<MockDTMStatus>
{
public:
    // The defaults tie the getters and setters to plain fields, so a test can prepare or read a
    // value directly. An EXPECT_CALL without an action of its own still runs them.
    FakeStatus()
    {
        ON_CALL(*this, GetDataSetState()).WillByDefault([this] { return dataSetState; });
        ON_CALL(*this, SetDataSetState(_)).WillByDefault([this](EDataSetState state) { dataSetState = state; });
        ON_CALL(*this, IsModifiedInDevice()).WillByDefault([this] { return modifiedInDevice; });
        ON_CALL(*this, SetIsModifiedInDevice(_)).WillByDefault([this](bool modified) { modifiedInDevice = modified; });
        ON_CALL(*this, GetState()).WillByDefault([this] { return state; });
    }
    EDataSetState dataSetState = EDataSetState::Default;
    bool modifiedInDevice = false;
    EDTMState state = EDTMState::Up;
};

// An item whose text is its whole XML. Tests assign text directly, which leaves the modified flag
// alone; ReadFromXML clears the flag and counts the read, so a test can tell an item that was
// skipped from one that was read.
class FakeItem : public IPersistence
{
public:
    explicit FakeItem(std::wstring value) : text(std::move(value)) {}
    void ReadFromXML(const std::wstring& xml) override
    {
        text = xml;
        modified = false;
        ++reads;
    }
    std::wstring WriteToXML() const override { return text; }
    bool IsModified() const override { return modified; }
    void ClearModified() override { modified = false; }

    std::wstring text;
    // True from the start: a new item counts as changed until it is read or cleared, so a fresh
    // Dtm with registered items is dirty.
    bool modified = true;
    int reads = 0;
};

// Writes the lowest byte first, whatever the machine's own order: 4 becomes 04 00 00 00 and 258
// becomes 02 01 00 00.
void Append(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Writes the length in bytes, not in characters, then two bytes for each character, low byte first
// and without a terminator. L"TT-7" becomes 08 00 00 00 followed by 54 00 54 00 2D 00 37 00.
void Append(std::vector<std::uint8_t>& bytes, const std::wstring& text)
{
    Append(bytes, static_cast<std::uint32_t>(text.size() * 2));
    for (wchar_t c : text)
    {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
}

// A memory stream whose writes fail from a given byte count on.
class FailingStream : public IStream
{
public:
    explicit FailingStream(ULONG limit) : m_inner(CStreamWrapper::CreateMemoryStream()), m_limit(limit) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** result) override
    {
        if (iid == IID_IUnknown || iid == IID_IStream || iid == IID_ISequentialStream)
        {
            *result = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *result = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    // Deletes nothing at zero, because the stream is a local variable of the test; the creator's
    // own reference is the 1 the count starts with.
    ULONG STDMETHODCALLTYPE Release() override { return --m_references; }
    HRESULT STDMETHODCALLTYPE Read(void* data, ULONG size, ULONG* read) override
    {
        return m_inner->Read(data, size, read);
    }
    HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG size, ULONG* written) override
    {
        // A write that would pass the limit is refused whole and not counted. With a limit of 10
        // and 8 bytes written, 4 more bytes fail, while 2 more would still fit. The sum covers all
        // bytes ever written, so seeking back does not win room.
        if (m_written + size > m_limit)
            return STG_E_MEDIUMFULL;
        m_written += size;
        return m_inner->Write(data, size, written);
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override
    {
        return m_inner->Seek(move, origin, position);
    }
    // Save has to manage without the calls that answer E_NOTIMPL; Seek, Read and Stat work on the
    // inner stream.
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override { return m_inner->Stat(stat, flags); }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    Microsoft::WRL::ComPtr<IStream> m_inner;
    ULONG m_limit;
    ULONG m_written = 0;
    ULONG m_references = 1;
};

// One DTM's persistence with its services; the device family registers the three items of the
// Quolan DTM when the device type is set, as it does in the product.
struct Dtm
{
    // With a device type, the DTM is ready to save: its type is read and its items are registered
    // here. Without one it is empty, and the items are registered only when a load calls
    // Callback_SetDeviceType.
    explicit Dtm(bool withDeviceType)
    {
        if (withDeviceType)
        {
            deviceType.ReadFromXML(deviceTypeXml);
            RegisterItems();
        }
        // A mocked bool method answers false by default, which would refuse each load as an
        // unsupported device and each lock of the frame.
        ON_CALL(callback, Callback_IsDeviceTypeSupported(_)).WillByDefault(Return(true));
        ON_CALL(callback, Callback_SetDeviceType(_)).WillByDefault([this](CDeviceType&) { RegisterItems(); });
        ON_CALL(container, LockDataSet()).WillByDefault(Return(true));
        ON_CALL(container, UnlockDataSet()).WillByDefault(Return(true));
        manager.Initialize(status, notification, container, callback, deviceType);
    }
    // The order is part of the stream format: tag, address and model are written and read in the
    // order of their registration. EEmptyText::MeansFailure makes an empty model text fail the
    // save, while an empty tag or address is an ordinary value.
    void RegisterItems()
    {
        manager.AddPersistable(tag);
        manager.AddPersistable(address);
        manager.AddPersistable(model, EEmptyText::MeansFailure);
    }
    // Clears each source of dirtiness, then saves with true into a stream that is thrown away, so
    // that the manager drops its own mark too. This save calls the save hooks, so tests set strict
    // expectations only after it.
    void MakeClean()
    {
        tag.ClearModified();
        address.ClearModified();
        model.ClearModified();
        deviceType.ClearModified();
        manager.GetRepository().ClearModified();
        auto stream = CStreamWrapper::CreateMemoryStream();
        manager.Save(stream.Get(), true);
    }

    // The manager is declared after the status and the mocks it is initialized with, so it is
    // destroyed before them and its destructor still finds them.
    FakeStatus status;
    NiceMock<MockDTMNotification> notification;
    NiceMock<MockContainerServices> container;
    NiceMock<MockDTMBaseCallback> callback;
    CDeviceType deviceType;
    CPersistenceManager manager;
    FakeItem tag{L"PT-101"};
    FakeItem address{L"<BusInformation><SlaveAddress slaveAddress='3'/></BusInformation>"};
    FakeItem model{L"<DeviceModel version='1'><OnlineData>00FF</OnlineData></DeviceModel>"};
};

// Saves with false, so the DTM is as dirty after the call as before it and can be used further.
std::vector<std::uint8_t> SavedStream(Dtm& dtm)
{
    auto stream = CStreamWrapper::CreateMemoryStream();
    dtm.manager.Save(stream.Get(), false);
    return BytesOf(*stream.Get());
}

// Gives the status and the repository values that differ from a new DTM's, so a field that a load
// forgets shows up. One key is the beginning of the other, and the values are of two types, a
// number and a text. Returns the object it was given.
Dtm& Filled(Dtm& dtm)
{
    dtm.status.dataSetState = EDataSetState::AllDataLoaded;
    dtm.status.modifiedInDevice = true;
    dtm.manager.GetRepository().SetItem(L"Channel.Address", _variant_t(7L));
    dtm.manager.GetRepository().SetItem(L"Channel", _variant_t(L"HART"));
    return dtm;
}
} // namespace

// The marker has 36 characters, so its length prefix is 72, or 0x48, and the whole header takes 4
// + 72 + 4 + 4 = 84 bytes.
TEST(PersistenceManager, StreamStartsWithTheMarkerTheVersionAndTheItemCount)
{
    Dtm dtm(true);
    const auto bytes = SavedStream(dtm);

    std::vector<std::uint8_t> expected;
    // The marker is spelled out here instead of taken from CStorageHeader, so a change to the
    // constant fails this test; streams already stored depend on it.
    Append(expected, L"786733B6-1A38-4008-8279-35199C31106C");
    Append(expected, 4);
    // Counts the registered items only; the device type, the status fields and the repository are
    // not among them.
    Append(expected, 3);
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<std::uint8_t>{0x48, 0, 0, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + expected.size()), expected);
}

TEST(PersistenceManager, SizeMaxIsTheSavedLengthAndChangesNothing)
{
    Dtm dtm(true);
    Filled(dtm);
    // Must come before the expectations below, because it saves and so triggers the very hooks
    // they forbid.
    dtm.MakeClean();
    EXPECT_CALL(dtm.callback, Callback_OnNotification(_)).Times(0);
    EXPECT_CALL(dtm.notification, SignalParameterChanged()).Times(0);

    const std::uint32_t size = dtm.manager.CalculatePersistSize();

    EXPECT_FALSE(dtm.manager.IsDirty());
    // Ends the ban on hooks, since SavedStream below calls them. The ban on SignalParameterChanged
    // stays in force, as a save with false must not raise it.
    testing::Mock::VerifyAndClearExpectations(&dtm.callback);
    EXPECT_EQ(size, SavedStream(dtm).size());
}

TEST(PersistenceManager, SaveThenLoadRestoresTheWholeDataSet)
{
    Dtm saved(true);
    Filled(saved);
    const auto bytes = SavedStream(saved);

    Dtm loaded(false);
    {
        // The order matters: the device type is checked before it is set, and it is set before the
        // items are read, because the callback is what registers them. The expectations name no
        // action, so the defaults of Dtm still run.
        InSequence order;
        EXPECT_CALL(loaded.callback, Callback_IsDeviceTypeSupported(_));
        EXPECT_CALL(loaded.callback, Callback_SetDeviceType(_));
        EXPECT_CALL(loaded.callback, Callback_OnNotification(EDTMNotificationKind::BeforeLoad));
        EXPECT_CALL(loaded.callback, Callback_OnNotification(EDTMNotificationKind::AfterLoad));
    }
    loaded.manager.Load(StreamOf(bytes).Get());

    EXPECT_EQ(loaded.deviceType.WriteToXML(), saved.deviceType.WriteToXML());
    EXPECT_EQ(loaded.status.dataSetState, EDataSetState::AllDataLoaded);
    EXPECT_TRUE(loaded.status.modifiedInDevice);
    // Both values come back with their types as well as their keys.
    EXPECT_EQ(long(loaded.manager.GetRepository().GetItem(L"Channel.Address")), 7L);
    EXPECT_EQ(std::wstring(_bstr_t(loaded.manager.GetRepository().GetItem(L"Channel"))), L"HART");
    EXPECT_EQ(loaded.tag.text, saved.tag.text);
    EXPECT_EQ(loaded.address.text, saved.address.text);
    EXPECT_EQ(loaded.model.text, saved.model.text);
    // A load into an empty DTM ends clean, as the data set now equals the stream.
    EXPECT_FALSE(loaded.manager.IsDirty());
}

// Such a stream begins directly with the device type and has neither version nor item count, so
// the first text decides: if it is not the marker, it is already the device type. The status
// fields must not even be set to their defaults.
TEST(PersistenceManager, StreamWithoutMarkerIsVersionZero)
{
    std::vector<std::uint8_t> bytes;
    Append(bytes, deviceTypeXml);
    Append(bytes, std::wstring(L"TT-7"));
    Append(bytes, std::wstring(L"<BusInformation/>"));
    Append(bytes, std::wstring(L"<DeviceModel version='1'/>"));
    Dtm loaded(false);
    EXPECT_CALL(loaded.status, SetDataSetState(_)).Times(0);
    EXPECT_CALL(loaded.status, SetIsModifiedInDevice(_)).Times(0);

    loaded.manager.Load(StreamOf(bytes).Get());

    EXPECT_EQ(loaded.tag.text, L"TT-7");
    EXPECT_EQ(loaded.address.text, L"<BusInformation/>");
    EXPECT_EQ(loaded.model.text, L"<DeviceModel version='1'/>");
    EXPECT_TRUE(loaded.manager.GetRepository().IsModified()); // not read: left as it was
}

TEST(PersistenceManager, OlderVersionsRestoreOnlyTheirFields)
{
    struct VersionCase
    {
        std::uint32_t version;
        bool readsDataSetState;
        bool readsModifiedInDevice;
    };
    // Version 1 has only the header, device type and items; version 2 adds the data set state and
    // version 3 the modified-in-device flag. None of them carries the repository, which therefore
    // stays modified as in a new DTM.
    constexpr VersionCase cases[] = {{1, false, false}, {2, true, false}, {3, true, true}};
    for (const VersionCase& row : cases)
    {
        std::vector<std::uint8_t> bytes;
        Append(bytes, std::wstring(CStorageHeader::Marker));
        Append(bytes, row.version);
        Append(bytes, 3);
        Append(bytes, deviceTypeXml);
        // The added fields stand between the device type and the items. Writing one that the
        // version does not know would shift each item after it.
        if (row.readsDataSetState)
            Append(bytes, 2);
        if (row.readsModifiedInDevice)
            Append(bytes, 1);
        for (const wchar_t* text : {L"TT-1", L"<BusInformation/>", L"<DeviceModel/>"})
            Append(bytes, std::wstring(text));

        Dtm loaded(false);
        loaded.manager.Load(StreamOf(bytes).Get());

        EXPECT_EQ(loaded.status.dataSetState,
                  row.readsDataSetState ? EDataSetState::InvalidModified : EDataSetState::Default)
            << row.version;
        EXPECT_EQ(loaded.status.modifiedInDevice, row.readsModifiedInDevice) << row.version;
        EXPECT_TRUE(loaded.manager.GetRepository().IsModified()) << row.version;
        EXPECT_EQ(loaded.model.text, L"<DeviceModel/>") << row.version;
    }
}

// What a load finds in a stream must not stay behind as the format of the next save. After an old,
// empty or cut stream, the save still writes version 4 with 3 items and the repository, and an
// empty DTM can read it.
TEST(PersistenceManager, AfterAnOldOrARefusedStreamTheSaveIsOfTheCurrentVersionAndLoadsWhole)
{
    std::vector<std::uint8_t> versionZero;
    Append(versionZero, deviceTypeXml);
    for (const wchar_t* text : {L"TT-0", L"<BusInformation/>", L"<DeviceModel/>"})
        Append(versionZero, std::wstring(text));
    std::vector<std::uint8_t> versionTwo;
    Append(versionTwo, std::wstring(CStorageHeader::Marker));
    Append(versionTwo, 2);
    Append(versionTwo, 3);
    Append(versionTwo, deviceTypeXml);
    Append(versionTwo, 2);
    for (const wchar_t* text : {L"TT-2", L"<BusInformation/>", L"<DeviceModel/>"})
        Append(versionTwo, std::wstring(text));
    // Ten bytes hold the marker's length and only 6 of its 72 bytes.
    const std::vector<std::uint8_t> cutInTheHeader(versionTwo.begin(), versionTwo.begin() + 10);
    struct StreamCase
    {
        const char* name;
        // A reference, so the streams are not copied. The empty row binds to a temporary that
        // lives as long as the array, which holds only while the struct is an aggregate
        // initialized with braces; with a constructor it would dangle.
        const std::vector<std::uint8_t>& bytes;
        bool loads;
    };
    const StreamCase cases[] = {
        {"version 0", versionZero, true},
        {"version 2", versionTwo, true},
        {"empty", {}, false},
        {"cut in the header", cutInTheHeader, false},
    };
    std::vector<std::uint8_t> header;
    Append(header, std::wstring(CStorageHeader::Marker));
    Append(header, 4);
    Append(header, 3);
    for (const StreamCase& row : cases)
    {
        // This DTM already has its device type and items, so a refused stream leaves something to
        // save. The count of 3 in the header also shows that no load registered the items a second
        // time.
        Dtm dtm(true);
        if (row.loads)
            dtm.manager.Load(StreamOf(row.bytes).Get());
        else
            EXPECT_THROW(dtm.manager.Load(StreamOf(row.bytes).Get()), CBaseException) << row.name;
        // Set after the load, so the text found at the end can only come from the new save.
        dtm.tag.text = L"PT-202";
        dtm.manager.GetRepository().SetItem(L"Channel", _variant_t(L"HART"));
        const auto saved = SavedStream(dtm);

        ASSERT_GE(saved.size(), header.size()) << row.name;
        EXPECT_EQ(std::vector<std::uint8_t>(saved.begin(), saved.begin() + header.size()), header) << row.name;
        Dtm loaded(false);
        loaded.manager.Load(StreamOf(saved).Get());
        EXPECT_EQ(loaded.tag.text, L"PT-202") << row.name;
        EXPECT_EQ(std::wstring(_bstr_t(loaded.manager.GetRepository().GetItem(L"Channel"))), L"HART") << row.name;
    }
}

// The count in the stream limits the reading, not the number of registered items: with a count of
// 1 the tag is read, and the address and the model are not touched although the load succeeds.
TEST(PersistenceManager, SmallerItemCountLeavesTheLastItemsAsTheyWere)
{
    std::vector<std::uint8_t> bytes;
    Append(bytes, std::wstring(CStorageHeader::Marker));
    Append(bytes, 1);
    Append(bytes, 1);
    Append(bytes, deviceTypeXml);
    Append(bytes, std::wstring(L"TT-9"));
    Dtm loaded(false);

    loaded.manager.Load(StreamOf(bytes).Get());

    EXPECT_EQ(loaded.tag.text, L"TT-9");
    EXPECT_EQ(loaded.address.reads, 0);
    EXPECT_EQ(loaded.model.reads, 0);
}

TEST(PersistenceManager, StreamLeftAtItsEndIsReadFromItsStart)
{
    Dtm saved(true);
    auto stream = CStreamWrapper::CreateMemoryStream();
    saved.manager.Save(stream.Get(), false); // leaves the position at the end
    Dtm loaded(false);

    // Load has to go back to the start itself; read from where the save stopped, the stream would
    // look empty and be refused.
    loaded.manager.Load(stream.Get());

    EXPECT_EQ(loaded.model.text, saved.model.text);
}

// A DTM that has a device type keeps it and is not told to set one, so its items are not
// registered again, but their texts still come from the stream. Unlike a load into an empty DTM,
// this one leaves the data set dirty.
TEST(PersistenceManager, LoadIntoADtmWithADeviceTypeKeepsItAndStaysDirty)
{
    Dtm saved(true);
    saved.tag.text = L"FROM-STREAM";
    const auto bytes = SavedStream(saved);
    Dtm loaded(true);
    const std::wstring ownDeviceType = loaded.deviceType.WriteToXML();
    EXPECT_CALL(loaded.callback, Callback_SetDeviceType(_)).Times(0);

    loaded.manager.Load(StreamOf(bytes).Get());

    EXPECT_EQ(loaded.deviceType.WriteToXML(), ownDeviceType);
    EXPECT_EQ(loaded.tag.text, L"FROM-STREAM");
    EXPECT_TRUE(loaded.manager.IsDirty());
}

TEST(PersistenceManager, RefusedLoadsReportTheirErrorAfterTheAfterLoadHook)
{
    struct RefusalCase
    {
        bool supported;
        EDTMState state;
        int error;
    };
    // An unsupported device type gives 575, and a load in the state Zombie gives 525 although the
    // type is supported. Neither may set the device type.
    constexpr RefusalCase cases[] = {{false, EDTMState::Up, 575}, {true, EDTMState::Zombie, 525}};
    Dtm saved(true);
    const auto bytes = SavedStream(saved);
    for (const RefusalCase& row : cases)
    {
        Dtm loaded(false);
        loaded.status.state = row.state;
        // A later ON_CALL takes precedence over the default set in the constructor of Dtm.
        ON_CALL(loaded.callback, Callback_IsDeviceTypeSupported(_)).WillByDefault(Return(row.supported));
        EXPECT_CALL(loaded.callback, Callback_SetDeviceType(_)).Times(0);
        // The newest matching expectation is tried first: AfterLoad has to come exactly once, and
        // other kinds fall back to this line. Without it, a BeforeLoad call would count as
        // unexpected.
        EXPECT_CALL(loaded.callback, Callback_OnNotification(_)).Times(testing::AnyNumber());
        EXPECT_CALL(loaded.callback, Callback_OnNotification(EDTMNotificationKind::AfterLoad));
        try
        {
            loaded.manager.Load(StreamOf(bytes).Get());
            // Reached only if the load does not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << "loaded";
        }
        catch (const CBaseException& error)
        {
            EXPECT_EQ(error.GetErrorCode(), row.error);
            if (row.error == 525)
            {
                EXPECT_EQ(error.GetDetails(), L"Reload in state Zombie not allowed!");
            }
        }
        EXPECT_FALSE(loaded.deviceType.HasDeviceType());
    }
}

// Cuts the stream at each length from 0 to one byte short of the whole. At 76 bytes, for example,
// the marker is complete and the version is not; that must not pass as an old stream. Each try has
// to end in a CBaseException, after exactly one AfterLoad.
TEST(PersistenceManager, EveryTruncationOfASavedStreamFailsTheLoad)
{
    Dtm saved(true);
    Filled(saved);
    const auto bytes = SavedStream(saved);
    for (std::size_t length = 0; length < bytes.size(); ++length)
    {
        Dtm loaded(false);
        EXPECT_CALL(loaded.callback, Callback_OnNotification(_)).Times(testing::AnyNumber());
        EXPECT_CALL(loaded.callback, Callback_OnNotification(EDTMNotificationKind::AfterLoad));
        const std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + length);
        EXPECT_THROW(loaded.manager.Load(StreamOf(truncated).Get()), CBaseException) << length;
        testing::Mock::VerifyAndClearExpectations(&loaded.callback);
    }
}

// The cut stream is refused only after its device type, data set state and repository could be
// read. All three must be taken back, or the next load would treat the DTM as one that has a
// device type and keep the wrong one.
TEST(PersistenceManager, AStreamRefusedInItsItemsLeavesNoDeviceTypeStateOrRepositoryAndTheNextLoadIsWhole)
{
    Dtm saved(true);
    Filled(saved);
    const auto bytes = SavedStream(saved);
    // The other device's stream, cut inside its last item.
    Dtm other(false);
    // Differs from deviceTypeXml in its id and name, so a type left over from the refused stream
    // shows in the comparison after the second load.
    other.deviceType.ReadFromXML(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' manufacturerId='27' "
                                 L"deviceTypeId='15'><fdt:VersionInformation name='Quolan 3' vendor='Tolvanet' "
                                 L"version='1.0' date='2020-05-04'/></fdt:DtmDeviceType>");
    other.RegisterItems();
    other.status.dataSetState = EDataSetState::InvalidModified;
    other.manager.GetRepository().SetItem(L"Stray", _variant_t(1L));
    const auto otherBytes = SavedStream(other);
    // Four bytes are the last two characters of the final text, so its length prefix promises more
    // than the stream holds.
    const std::vector<std::uint8_t> cut(otherBytes.begin(), otherBytes.end() - 4);
    Dtm loaded(false);

    EXPECT_THROW(loaded.manager.Load(StreamOf(cut).Get()), CBaseException);
    EXPECT_FALSE(loaded.deviceType.HasDeviceType());
    EXPECT_EQ(loaded.status.dataSetState, EDataSetState::Default);
    // GetItem throws for a key that is not there, so the throw shows that Stray was not kept.
    EXPECT_THROW(loaded.manager.GetRepository().GetItem(L"Stray"), std::runtime_error);
    // Uses the same DTM on purpose: whatever the refused load had left behind would meet this one.
    loaded.manager.Load(StreamOf(bytes).Get());

    EXPECT_EQ(loaded.deviceType.WriteToXML(), saved.deviceType.WriteToXML());
    EXPECT_EQ(loaded.model.text, saved.model.text);
    EXPECT_EQ(loaded.status.dataSetState, EDataSetState::AllDataLoaded);
    EXPECT_THROW(loaded.manager.GetRepository().GetItem(L"Stray"), std::runtime_error);
    EXPECT_FALSE(loaded.manager.IsDirty());
}

// The four bytes form 0x7FFFFFF0, the lowest byte first: 2147483632 bytes, still positive as a
// signed 32-bit number. The length has to be held against what the stream contains, and the load
// must end in the usual exception.
TEST(PersistenceManager, LengthBeyondTheStreamFailsTheLoad)
{
    Dtm saved(true);
    auto bytes = SavedStream(saved);
    // The device type's byte count, right after the marker, version and count.
    const std::size_t at = 4 + 72 + 4 + 4;
    bytes[at] = 0xF0;
    bytes[at + 1] = 0xFF;
    bytes[at + 2] = 0xFF;
    bytes[at + 3] = 0x7F;
    Dtm loaded(false);

    EXPECT_THROW(loaded.manager.Load(StreamOf(bytes).Get()), CBaseException);
}

// Lets the stream run full at each byte from 0 to one short of the whole, so each single write
// fails once. The dirty flags may be cleared only after everything is written; cleared along the
// way, a failed save would lose the change without the frame being asked again.
TEST(PersistenceManager, SaveThatFailsWhileWritingLeavesTheDataSetDirty)
{
    Dtm probe(true);
    const auto full = static_cast<ULONG>(SavedStream(probe).size());
    for (ULONG limit = 0; limit < full; ++limit)
    {
        Dtm dtm(true);
        EXPECT_CALL(dtm.notification, SignalParameterChanged()).Times(0);
        EXPECT_CALL(dtm.callback, Callback_OnNotification(_)).Times(testing::AnyNumber());
        // The hook after saving is owed on failure too, exactly once; the expectation above takes
        // the other kinds.
        EXPECT_CALL(dtm.callback, Callback_OnNotification(EDTMNotificationKind::AfterSave));
        FailingStream stream(limit);

        EXPECT_THROW(dtm.manager.Save(&stream, true), CBaseException) << limit;

        EXPECT_TRUE(dtm.manager.IsDirty()) << limit;
        // Looks at the first and the last item: the tag is usually written completely before the
        // failure, yet its flag must stay set.
        EXPECT_TRUE(dtm.tag.IsModified() && dtm.model.IsModified()) << limit;
        testing::Mock::VerifyAndClearExpectations(&dtm.notification);
    }
}

// An empty text from the model must not be stored as if it were a value. The save throws and the
// data set stays dirty; with a model text again, the same DTM saves even though its tag is empty.
TEST(PersistenceManager, FailedDeviceModelWriteFailsTheSave)
{
    Dtm dtm(true);
    dtm.model.text.clear(); // what the device model's persistence answers after a failure
    auto stream = CStreamWrapper::CreateMemoryStream();

    EXPECT_THROW(dtm.manager.Save(stream.Get(), true), CBaseException);
    EXPECT_TRUE(dtm.manager.IsDirty());

    dtm.tag.text.clear(); // an empty tag is a value
    dtm.model.text = L"<DeviceModel/>";
    EXPECT_NO_THROW(dtm.manager.Save(stream.Get(), true));
}

TEST(PersistenceManager, SaveClearsTheDirtyStateOnlyWhenAskedAndTellsTheFrameOnce)
{
    Dtm dtm(true);
    auto stream = CStreamWrapper::CreateMemoryStream();
    // One event over all three saves: the first does not clear, the second turns dirty into clean,
    // and the third finds nothing to clear.
    EXPECT_CALL(dtm.notification, SignalParameterChanged()).Times(1);
    {
        InSequence order;
        EXPECT_CALL(dtm.callback, Callback_OnNotification(EDTMNotificationKind::BeforeSave));
        EXPECT_CALL(dtm.callback, Callback_OnNotification(EDTMNotificationKind::AfterSave));
    }
    dtm.manager.Save(stream.Get(), false);
    EXPECT_TRUE(dtm.manager.IsDirty());
    // The ordered pair of hooks is checked for the first save only; the two saves below call them
    // again.
    testing::Mock::VerifyAndClearExpectations(&dtm.callback);

    dtm.manager.Save(stream.Get(), true); // dirty: one event
    EXPECT_FALSE(dtm.manager.IsDirty());
    dtm.manager.Save(stream.Get(), true); // clean: none
    // Marks the manager itself, without any item having changed.
    dtm.manager.SetModified();
    EXPECT_TRUE(dtm.manager.IsDirty());
}

// The worker marks the data set while the frame's thread writes it (the end of an upload, a write
// that modifies the device): that change was not saved, and the frame must still be asked.
TEST(PersistenceManager, AChangeMarkedWhileTheDataSetIsWrittenStaysDirty)
{
    Dtm dtm(true);
    // Everything is clean first, so a mark found at the end can only come from the write itself.
    dtm.MakeClean();
    // Stands in for the other thread without needing one: the manager calls WriteToXML in the
    // middle of Save, and the item marks the data set at that moment. Save may clear the items'
    // flags, but not a mark that was set after it began.
    class CMarkingItem : public FakeItem
    {
    public:
        explicit CMarkingItem(CPersistenceManager& manager) : FakeItem(L"x"), m_manager(manager) {}
        std::wstring WriteToXML() const override
        {
            m_manager.SetModified();
            return text;
        }

    private:
        CPersistenceManager& m_manager;
    } marking(dtm.manager);
    dtm.manager.AddPersistable(marking);

    auto stream = CStreamWrapper::CreateMemoryStream();
    dtm.manager.Save(stream.Get(), true);
    EXPECT_TRUE(dtm.manager.IsDirty());
}

// The worker's save request and the frame's thread lock at once. The second call cannot tell
// whether it runs inside the frame's handler of the first one's ask, so it does not wait for that
// answer: it asks the frame itself and is answered at once. Both grants count, and the frame's
// lock goes back when both have unlocked.
TEST(PersistenceManager, TwoThreadsLockingAtOnceAreEachAnsweredByTheFrame)
{
    // The events fix the order of the two threads. The first ask signals asked and then waits
    // inside the frame for answer, which is set only when the second lock has returned. The waits
    // end after 10 seconds, so a deadlock becomes a failure instead of a hang.
    Dtm dtm(true);
    const Threading::CUniqueHandle asked = Threading::CreateManualResetEvent();
    const Threading::CUniqueHandle answer = Threading::CreateManualResetEvent();
    std::atomic<int> asks = 0;
    EXPECT_CALL(dtm.container, LockDataSet()).WillRepeatedly([&] {
        if (++asks == 1)
        {
            SetEvent(asked.get());
            WaitForSingleObject(answer.get(), 10000);
        }
        return true;
    });
    EXPECT_CALL(dtm.container, UnlockDataSet()).Times(1).WillOnce(Return(true));
    std::atomic<bool> first = false;
    {
        CTestThread one([&] { first = dtm.manager.LockDataSet(); });
        // Makes sure that the first thread is inside the frame's handler before the second one
        // starts.
        ASSERT_EQ(WaitForSingleObject(asked.get(), 10000), WAIT_OBJECT_0);
        bool second = false;
        CTestThread two([&] { second = dtm.manager.LockDataSet(); });
        EXPECT_TRUE(two.Join(10000)) << "the second lock waited for the first one's answer";
        EXPECT_TRUE(second);
        // The second grant alone makes the data set locked, while the first ask is still open.
        EXPECT_TRUE(dtm.manager.IsDataSetLocked());
        SetEvent(answer.get());
        ASSERT_TRUE(one.Join(10000));
    }
    EXPECT_TRUE(first);
    EXPECT_EQ(asks, 2);
    // Two grants need two unlocks. Only the second reaches the frame, which expects a single
    // UnlockDataSet, and a third finds nothing to release.
    EXPECT_TRUE(dtm.manager.UnlockDataSet());
    EXPECT_TRUE(dtm.manager.IsDataSetLocked());
    EXPECT_TRUE(dtm.manager.UnlockDataSet());
    EXPECT_FALSE(dtm.manager.IsDataSetLocked());
    EXPECT_FALSE(dtm.manager.UnlockDataSet());
}

// The second lock only raises the count, and the frame is asked once. The save request has to come
// before the frame's unlock, while the data set may still be written. Nothing is saved here, and
// the lock goes back all the same.
TEST(PersistenceManager, LocksAreCountedAndTheLastUnlockOffersADirtyDataSetFirst)
{
    Dtm dtm(true);
    {
        InSequence order;
        EXPECT_CALL(dtm.container, LockDataSet()).WillOnce(Return(true));
        EXPECT_CALL(dtm.notification, SignalSaveRequest()).Times(testing::AtLeast(1)).WillRepeatedly(Return(true));
        EXPECT_CALL(dtm.container, UnlockDataSet()).WillOnce(Return(true));
    }
    EXPECT_TRUE(dtm.manager.LockDataSet());
    EXPECT_TRUE(dtm.manager.LockDataSet());
    EXPECT_TRUE(dtm.manager.UnlockDataSet());
    EXPECT_TRUE(dtm.manager.IsDataSetLocked());
    EXPECT_TRUE(dtm.manager.UnlockDataSet());
    EXPECT_FALSE(dtm.manager.IsDataSetLocked());
    EXPECT_FALSE(dtm.manager.UnlockDataSet());
}

// While another holder has the lock, locking and unlocking are refused without asking the frame,
// and the data set counts as not locked. The count of 1 survives this, so afterwards the lock is
// held again and one unlock releases it.
TEST(PersistenceManager, LockHeldElsewhereFreezesTheCount)
{
    Dtm dtm(true);
    EXPECT_CALL(dtm.container, LockDataSet()).Times(1).WillOnce(Return(true));
    EXPECT_CALL(dtm.container, UnlockDataSet()).Times(0);
    EXPECT_TRUE(dtm.manager.LockDataSet());
    dtm.manager.SetLockedElsewhere(true);

    EXPECT_FALSE(dtm.manager.LockDataSet());
    EXPECT_FALSE(dtm.manager.UnlockDataSet());
    EXPECT_FALSE(dtm.manager.IsDataSetLocked());
    dtm.manager.SetLockedElsewhere(false);
    EXPECT_TRUE(dtm.manager.IsDataSetLocked());
    // Ends the ban on UnlockDataSet, because the unlock below is the last one and does go to the
    // frame.
    testing::Mock::VerifyAndClearExpectations(&dtm.container);
    ON_CALL(dtm.container, UnlockDataSet()).WillByDefault(Return(true));
    EXPECT_TRUE(dtm.manager.UnlockDataSet());
}

// A refusal must not be counted, or the next lock would take the count for a held lock and never
// ask the frame.
TEST(PersistenceManager, RefusedFrameLockCountsNothing)
{
    Dtm dtm(true);
    EXPECT_CALL(dtm.container, LockDataSet()).WillOnce(Return(false));
    EXPECT_FALSE(dtm.manager.LockDataSet());
    EXPECT_FALSE(dtm.manager.IsDataSetLocked());
}

// A lock taken from inside the frame's handler of the first lock finds no lock held yet: the
// frame is asked for it there and its answer is the result, whatever the frame then answers to
// the first. Each granted lock is given back by one unlock.
TEST(PersistenceManager, ALockFromInsideTheFramesHandlerOfTheFirstIsTheFramesToGrant)
{
    struct NestedCase
    {
        bool grantFirst, grantNested;
        int unlocks; // the unlocks that answer true afterwards
    };
    // In the first row the frame grants the nested lock and refuses the outer one, so one unlock
    // succeeds. In the third both are granted: two unlocks succeed, but the frame sees only the
    // last of them.
    constexpr NestedCase cases[] = {{false, true, 1}, {true, false, 1}, {true, true, 2}, {false, false, 0}};
    for (const NestedCase& row : cases)
    {
        SCOPED_TRACE(testing::Message() << "first " << row.grantFirst << ", nested " << row.grantNested);
        Dtm dtm(true);
        // Starts as the opposite of the expected answer, so the check below also fails if the
        // handler never ran.
        bool nested = !row.grantNested;
        // The nested call arrives while the first action is still running and takes the second
        // one.
        EXPECT_CALL(dtm.container, LockDataSet())
            .WillOnce([&] {
                nested = dtm.manager.LockDataSet();
                return row.grantFirst;
            })
            .WillOnce(Return(row.grantNested));
        EXPECT_CALL(dtm.container, UnlockDataSet()).Times(row.unlocks > 0 ? 1 : 0);
        EXPECT_EQ(dtm.manager.LockDataSet(), row.grantFirst);
        EXPECT_EQ(nested, row.grantNested);
        for (int i = 0; i < row.unlocks; ++i)
            EXPECT_TRUE(dtm.manager.UnlockDataSet()) << i;
        EXPECT_FALSE(dtm.manager.IsDataSetLocked());
        EXPECT_FALSE(dtm.manager.UnlockDataSet());
    }
}

// The frame's handler of the last unlock takes a new lock, which counts at once: the frame's lock
// went with the release, so the frame is asked for it again; refused, nothing is left counted.
TEST(PersistenceManager, ALockTakenWhileTheLastOneIsGivenBackAsksTheFrameAgain)
{
    for (const bool grantAgain : {true, false})
    {
        SCOPED_TRACE(grantAgain);
        Dtm dtm(true);
        // A clean data set keeps the save request out of the last unlock, so only the locking is
        // tested.
        dtm.MakeClean();
        // The second answer is for the repeated ask, which follows the lock taken inside the
        // unlock handler.
        EXPECT_CALL(dtm.container, LockDataSet()).WillOnce(Return(true)).WillOnce(Return(grantAgain));
        bool nested = false;
        EXPECT_CALL(dtm.container, UnlockDataSet())
            .WillOnce([&] {
                EXPECT_FALSE(dtm.manager.UnlockDataSet()) << "the lock under release is not the handler's";
                // Answers true in both rounds, as the lock is counted before the frame has been
                // asked again. A refusal shows only after the outer unlock has returned, when the
                // data set is no longer locked.
                nested = dtm.manager.LockDataSet();
                return true;
            })
            .WillRepeatedly(Return(true));
        ASSERT_TRUE(dtm.manager.LockDataSet());
        EXPECT_TRUE(dtm.manager.UnlockDataSet());
        EXPECT_TRUE(nested);
        EXPECT_EQ(dtm.manager.IsDataSetLocked(), grantAgain);
        EXPECT_EQ(dtm.manager.UnlockDataSet(), grantAgain);
        EXPECT_FALSE(dtm.manager.IsDataSetLocked());
    }
}

// The counterpart of the dirty case above: with nothing changed, neither a save request nor a lock
// may reach the frame.
TEST(PersistenceManager, SaveRequestOfACleanDataSetAsksNothing)
{
    Dtm dtm(true);
    dtm.MakeClean();
    EXPECT_CALL(dtm.notification, SignalSaveRequest()).Times(0);
    EXPECT_CALL(dtm.container, LockDataSet()).Times(0);
    dtm.manager.RequestSaveIfDirty();
}

TEST(PersistenceManager, DestroyedWhileLockedLogsTheMissingUnlock)
{
    // Compares counts, as other tests may have left the same text in the log. The inner block
    // destroys the manager with one lock still counted, which must log exactly one record.
    const int before = BaseTest::CountInLog("Missing UnlockDataSet!");
    {
        Dtm dtm(true);
        EXPECT_TRUE(dtm.manager.LockDataSet());
    }
    EXPECT_EQ(BaseTest::CountInLog("Missing UnlockDataSet!"), before + 1);
}
