/*
 * Checks a data set as a whole: the events it sends, the observers and updaters it runs, its edit
 * buffer, import, lookups and selection within a parameter set. Values enter by three routes,
 * typed edits, device data set on a parameter and device values compared by identifier, and each
 * route has its own events and side effects. Tests therefore compare complete event lists and
 * clear the sink between steps. Parameter changes made under the shared lock are reported to
 * observers after it is released.
 */
#include "DeviceModel/parameters/ParameterTestSupport.h"

#include <stdexcept>

namespace
{
class VirtualMemoryTest : public ParameterTest
{
protected:
    VirtualMemoryTest()
    {
        offline.SetNotificationSink(&sink);
        offline.AddNotificationTarget(L"ui");
    }
};

// Notes each callback as "kind id/data set" and checks whether the calling thread holds the lock
// at that moment. The flag stays set once it has been raised, so a single call under the lock is
// enough to fail the test.
class CObserver : public IParameterObserver
{
public:
    explicit CObserver(CParameterLock& lock) : m_lock(lock) {}
    void OnParameterValueChanged(int id, int dataSet) override { Record(L"edited", id, dataSet); }
    void OnParameterChanged(int id, int dataSet) override { Record(L"received", id, dataSet); }
    std::vector<std::wstring> calls;
    bool calledUnderLock = false;

private:
    void Record(const wchar_t* what, int id, int dataSet)
    {
        calledUnderLock = calledUnderLock || m_lock.IsHeldByCurrentThread();
        calls.push_back(std::wstring(what) + L" " + std::to_wstring(id) + L"/" + std::to_wstring(dataSet));
    }
    CParameterLock& m_lock;
};

class CCountingUpdater : public CUpdaterBase
{
public:
    CCountingUpdater() : CUpdaterBase(nullptr, nullptr) {}
    void Update() override { ++updates; }
    int updates = 0;
};

TEST_F(VirtualMemoryTest, DeviceValuesSignalTheParameterAndChangedDependents)
{
    auto* primary = factory.CreateNumericParameter(1, L"", 11);
    auto* dependent = factory.CreateNumericParameter(2, L"", 10);
    primary->AddDependentParameter(dependent);
    // The value is already zero. The parameter itself is signalled even so, but its dependent is
    // not until the value really changes.
    offline.CompareValue(1, Bytes("00 00"));
    EXPECT_EQ(sink.events, (std::vector<RecordedEvent>{{L"ui", 100, L"1"}}));
    sink.events.clear();
    offline.CompareValue(1, Bytes("01 00"));
    EXPECT_EQ(sink.events, (std::vector<RecordedEvent>{{L"ui", 100, L"1"}, {L"ui", 100, L"2"}}));
}

TEST_F(VirtualMemoryTest, EditsInvalidateDependentsWithDeviceAccess)
{
    auto* primary = factory.CreateNumericParameter(1, L"", 11);
    auto* readable = factory.CreateNumericParameter(2, L"", 10);
    auto* local = factory.CreateNumericParameter(3, L"", 10);
    // A parameter without device access can't be read again from the device, so the edit below
    // must leave it valid, while the readable dependent becomes invalid.
    local->SetDeviceAccess(false);
    primary->AddDependentParameter(readable);
    primary->AddDependentParameter(local);
    primary->GetValueWrapper().SetUInt16(5);
    EXPECT_FALSE(readable->IsValueValid());
    EXPECT_TRUE(local->IsValueValid());
    // The dependents lose their validity without an event of their own: a single 130 for the
    // edited parameter is sent.
    EXPECT_EQ(sink.events, (std::vector<RecordedEvent>{{L"ui", 130, L"1"}}));
    sink.events.clear();
    primary->GetValueWrapper().SetUInt16(5); // the stored value: nothing happens
    EXPECT_TRUE(sink.events.empty());
}

TEST_F(VirtualMemoryTest, DeviceDataRunTransmissionHooksOnlyWhenNeeded)
{
    auto* value = factory.CreateNumericParameter(1, L"", 11);
    auto updater = std::make_unique<CCountingUpdater>();
    // The reference is taken before the move, and the parameter keeps the updater alive
    // afterwards.
    CCountingUpdater& counting = *updater;
    value->AddUpdater(std::move(updater));
    // Three calls separate the conditions. Equal bytes on a valid value do nothing, equal bytes on
    // an invalid value run the updater without an event, and changed bytes run the updater and
    // send event 130.
    value->SetData(Bytes("00 00"));
    EXPECT_EQ(counting.updates, 0);
    value->SetValueValid(false);
    value->SetData(Bytes("00 00"));
    EXPECT_EQ(counting.updates, 1);
    EXPECT_TRUE(sink.events.empty());
    value->SetData(Bytes("01 00"));
    EXPECT_EQ(counting.updates, 2);
    EXPECT_EQ(sink.events, (std::vector<RecordedEvent>{{L"ui", 130, L"1"}}));
}

TEST_F(VirtualMemoryTest, ObserversRunAfterTheLockIsReleased)
{
    auto* value = factory.CreateNumericParameter(1, L"", 11);
    CObserver observer(*parameters.GetLock());
    value->AddParameterObserver(&observer);
    {
        // Holds the lock around both writes. The callbacks have to wait until this outer hold
        // ends, not just until each write returns, and then arrive in the order of the changes.
        std::lock_guard hold(*parameters.GetLock());
        value->GetValueWrapper().SetUInt16(3);
        offline.CompareValue(1, Bytes("04 00"));
        EXPECT_TRUE(observer.calls.empty());
    }
    EXPECT_EQ(observer.calls, (std::vector<std::wstring>{L"edited 1/1", L"received 1/1"}));
    EXPECT_FALSE(observer.calledUnderLock);
}

TEST_F(VirtualMemoryTest, EditBufferAdministration)
{
    auto* value = factory.CreateNumericParameter(1, L"", 11);
    // Without an edit buffer there is nothing to apply or discard, and both calls say so by
    // returning false.
    EXPECT_FALSE(offline.ApplyEdits());
    EXPECT_FALSE(offline.DiscardEdits());
    offline.CreateEditBuffer();
    value->GetValueWrapper().SetUInt16(9);
    // The edit is pending but the current value is untouched, so the data set doesn't count as
    // modified until the edits are applied.
    EXPECT_EQ(offline.GetUnappliedParameters(), std::vector<int>{1});
    EXPECT_FALSE(parameters.IsModified(1));
    EXPECT_TRUE(offline.ApplyEdits());
    EXPECT_TRUE(parameters.IsModified(1));
    // A second call finds nothing left to apply; the modified mark from the first one stays.
    EXPECT_FALSE(offline.ApplyEdits());
    EXPECT_TRUE(offline.IsModified());
    EXPECT_EQ(Stored(*value), "09 00");
}

TEST_F(VirtualMemoryTest, DeviceValueOverwritesAPendingEdit)
{
    auto* value = factory.CreateNumericParameter(1, L"", 11);
    offline.CreateEditBuffer();
    value->GetValueWrapper().SetUInt16(9);
    // Device data win over a pending edit: the 9 is replaced in the edit buffer as well, so
    // nothing is left to apply.
    offline.CompareValue(1, Bytes("02 00"));
    EXPECT_EQ(Edited(*value), "02 00");
    EXPECT_FALSE(offline.HasUnappliedData());
}

TEST_F(VirtualMemoryTest, ImportRefusesABufferShorterThanTheLayout)
{
    auto* value = factory.CreateNumericParameter(1, L"", 13);
    value->GetValueWrapper().SetUInt32(7);
    CBinaryBuffer stored;
    // Two bytes against a layout of four. The length must be checked before anything is copied, or
    // the stored 7 would be partly overwritten.
    stored.AppendUInt16(0xFFFF);
    EXPECT_THROW(offline.ImportData(stored), std::length_error);
    EXPECT_EQ(Stored(*value), "07 00 00 00");
    // Now the buffer holds four bytes and the import replaces the whole value; 0x0102 appears as
    // 02 01.
    stored.AppendUInt16(0x0102);
    offline.ImportData(stored);
    EXPECT_EQ(Stored(*value), "FF FF 02 01");
}

TEST_F(VirtualMemoryTest, LookupsLogOrThrow)
{
    auto* first = factory.CreateNumericParameter(1, L"", 10);
    factory.CreateIndexArray(2, L"array");
    // The general lookup answers null for an unknown identifier, but the primitive lookup throws,
    // also when the identifier belongs to an index array.
    EXPECT_EQ(offline.GetParameter(9), nullptr);
    try
    {
        offline.GetPrimitiveParameter(9);
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Parameter is unknown");
    }
    EXPECT_THROW(offline.GetPrimitiveParameter(2), std::runtime_error);
    factory.CreateNumericParameter(1, L"", 11); // duplicate: replaces, the first stays alive
    EXPECT_NE(offline.GetParameter(1), first);
    EXPECT_EQ(first->GetValueWrapper().GetUInt8(), 0);
    EXPECT_EQ(offline.GetParametersWithUpdaters(), std::vector<int>{});
    // The replaced identifier is listed once, and the index array is left out.
    EXPECT_EQ(offline.GetReadableParameters(), std::vector<int>{1});
}

TEST_F(VirtualMemoryTest, FilterAndTextIdentifiers)
{
    class COnlyUi : public INotificationFilter
    {
    public:
        bool IsNotified(int, const std::wstring& target) override { return target == L"ui"; }
    } filter;
    offline.AddNotificationTarget(L"other");
    offline.SetNotificationFilter(&filter);
    // The filter is asked for events with a numeric identifier, so "other" gets nothing here.
    // Events with a text identifier bypass it and reach both targets.
    offline.SignalParameterEvent(110, 7);
    offline.SignalParameterEvent(110, L"name");
    EXPECT_EQ(sink.events,
              (std::vector<RecordedEvent>{{L"ui", 110, L"7"}, {L"ui", 110, L"name"}, {L"other", 110, L"name"}}));
}

TEST_F(VirtualMemoryTest, ParameterSetSelectsByIdentifierAndName)
{
    CVirtualMemory online(nullptr, &services, L"OnlineParameters", true);
    CVirtualMemory sameName(nullptr, &services, L"OnlineParameters", true);
    EXPECT_TRUE(parameters.AddVirtualMemory(&online, 2));
    // Number 1 already belongs to the offline set, so this one is refused and stays outside.
    EXPECT_FALSE(parameters.AddVirtualMemory(&sameName, 1));
    // Joining the parameter set gives a data set the common lock, which is what lets one hold
    // cover several sets.
    EXPECT_EQ(offline.GetLock(), parameters.GetLock());
    // Selection by object goes by its name: the refused set picks the registered one with the same
    // name, so the current set is the other object, number 2.
    parameters.SelectVirtualMemory(sameName);
    EXPECT_EQ(parameters.GetCurrentVirtualMemory(), &online);
    EXPECT_EQ(parameters.GetCurrentDataSetId(), 2);
    EXPECT_EQ(static_cast<IVirtualMemory&>(parameters).GetLock(), parameters.GetLock());
    EXPECT_THROW(parameters.SelectVirtualMemory(3), std::runtime_error);
}
} // namespace
