#pragma once
// The DTM's data set in the frame's stream (IPersistStreamInit), its dirty state, and the DTM's
// count of data-set locks taken through the frame's container.
//
// The stream (all numbers 32-bit little-endian, texts as a byte count and UTF-16 without
// terminator):
//   marker text "786733B6-1A38-4008-8279-35199C31106C", format version (4), item count,
//   device type XML, data-set state, modified in device (0 or 1), repository block,
//   then one XML text per registered item, in registration order.
// A stream that does not start with the marker is version 0: the device type XML and the item
// texts only. Version 2 adds the data-set state, 3 the modified-in-device flag, 4 the repository.
//
// Threads: save, load, size and dirty queries come from the frame's thread; locks, unlocks, save
// requests and modified marks also from the command worker thread. No call waits for another:
// the frame's handler of a lock or unlock may call back into the DTM, on its own thread or on the
// frame's while the worker asks, and the answer that a waiting call needed would come only once
// that handler has returned. The count's own guard is held for its changes only, never across a
// call.
#include "fdt/services/DTMStates.h"
#include "foundation/streams/Repository.h"
#include "foundation/streams/StreamWrapper.h"
#include "foundation/text/StringObject.h"

#include <objidl.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CDeviceType;
class IContainerServices;
class IDTMBaseCallback;
class IDTMNotification;
class IDTMStatus;

class CStorageHeader
{
public:
    static constexpr std::wstring_view Marker = L"786733B6-1A38-4008-8279-35199C31106C";
    static constexpr std::uint32_t CurrentVersion = 4;

    virtual ~CStorageHeader() = default;

    // The version of the stream last read.
    std::uint32_t GetVersion() const { return m_version; }
    std::uint32_t GetItemCount() const { return m_itemCount; }
    void SetItemCount(std::uint32_t count) { m_itemCount = count; }

    void WriteToStream(CStreamWrapper& stream) const;
    // Without the marker at the current position the stream is version 0 and is left where it
    // was; the item count then keeps its value. With the marker, a version or count that cannot
    // be read is a stream error.
    void ReadFromStream(CStreamWrapper& stream);

private:
    std::uint32_t m_version = CurrentVersion;
    std::uint32_t m_itemCount = 0;
};

// Whether an item's empty text is a valid value (a tag may be empty) or the sign that the item
// failed to write itself (a document is never empty; the device model's persistence answers the
// empty text after a failure it has already reported).
enum class EEmptyText
{
    IsValue,
    MeansFailure,
};

class CPersistenceManager
{
public:
    CPersistenceManager() = default;
    CPersistenceManager(const CPersistenceManager&) = delete;
    CPersistenceManager& operator=(const CPersistenceManager&) = delete;
    // Logs "Missing UnlockDataSet!" when a lock is still counted.
    virtual ~CPersistenceManager();

    // None owned; all must outlive this object. Called once, by the DTM base's initialisation.
    void Initialize(IDTMStatus& status, IDTMNotification& notification, IContainerServices& container,
                    IDTMBaseCallback& callback, CDeviceType& deviceType);
    // Not owned. Registered once, when the device type is set, in stream order.
    void AddPersistable(IPersistence& item, EEmptyText emptyText = EEmptyText::IsValue);
    IRepository& GetRepository() { return m_repository; }

    // The whole data set, between the before-save and after-save hooks. With `clearDirty`, and
    // only when every part was written, the data set becomes clean, and the frame hears of the
    // change when it was dirty. A failure is CBaseException; the data set then stays as dirty as
    // it was.
    void Save(IStream* stream, bool clearDirty);
    // The whole data set, between the before-load and after-load hooks. A damaged or short stream
    // fails with CBaseException (575 for a device type that the DTM does not support, 525 for a
    // first load in the state Zombie, stream errors 522); what was read before the failure stays
    // applied.
    void Load(IStream* stream);
    // The byte count that Save would write now, measured in a memory stream; no hooks, no change.
    std::uint32_t CalculatePersistSize();

    bool IsDirty() const;
    // Any thread; a mark made while a save writes the data set outlasts that save.
    void SetModified()
    {
        ++m_changes;
        m_modified = true;
    }

    // Counted: a lock while the DTM holds none asks the frame, and only the frame's grant counts;
    // a further lock counts up at once; the last unlock offers a modified data set for saving,
    // then asks the frame to let its lock go, and a refused release keeps the lock. A lock at a
    // count of 0 asks the frame also while another call is asking it (another thread, or the
    // frame's handler of an ask further out on this thread) and answers what the frame answers to
    // it. Every lock answered true is given back by one unlock answered true. While the frame
    // reports the lock held elsewhere, both are refused and the count stays.
    bool LockDataSet();
    bool UnlockDataSet();
    bool IsDataSetLocked() const { return m_lockCount > 0 && !m_lockedElsewhere; }
    void SetLockedElsewhere(bool locked) { m_lockedElsewhere = locked; }
    // Asks the frame to save a dirty data set, holding a data-set lock meanwhile.
    void RequestSaveIfDirty();

private:
    struct Item
    {
        IPersistence* object;
        EEmptyText emptyText;
    };

    void WriteToStream(CStreamWrapper& stream, bool clearDirty, bool noNotification);
    void WriteDataSet(CStreamWrapper& stream);
    // `changes`: the count of modified marks when the written data set was taken.
    void ClearDirty(std::uint32_t changes);
    // After the frame let the DTM's lock go: the locks counted meanwhile need the frame's lock
    // again, and a lock taken again that nobody counts any more goes back.
    void Relock();
    void ReadFromStream(CStreamWrapper& stream);
    void ReadDataSet(CStreamWrapper& stream);
    void Notify(EDTMNotificationKind kind);

    CStorageHeader m_header;
    std::atomic<bool> m_lockedElsewhere{false};
    std::vector<Item> m_items;
    std::mutex m_countLock; // guards the changes of what follows; never held across a call
    std::atomic<int> m_lockCount{0};
    // The last lock is being given back: the count's last 1 is no other call's to let go.
    bool m_releasing = false;
    // The locks counted while the frame let the DTM's lock go wait for the frame's lock again.
    bool m_relocking = false;
    std::atomic<bool> m_modified{true};
    std::atomic<std::uint32_t> m_changes{0};
    IDTMStatus* m_status = nullptr;
    IDTMNotification* m_notification = nullptr;
    IContainerServices* m_container = nullptr;
    IDTMBaseCallback* m_callback = nullptr;
    CDeviceType* m_deviceType = nullptr;
    CRepository m_repository;
};
