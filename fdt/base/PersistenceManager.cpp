#include "fdt/base/PersistenceManager.h"

#include "fdt/documents/DeviceType.h"
#include "fdt/services/ContainerServices.h"
#include "fdt/services/DTMBaseCallback.h"
#include "fdt/services/DTMNotification.h"
#include "fdt/services/DTMStatus.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "platform/threads/HandOver.h"

#include <optional>

void CStorageHeader::WriteToStream(CStreamWrapper& stream) const
{
    // The data set is written in the current layout, whatever version the last load read (or
    // took from a stream it then refused): another number would have the next load misread it.
    stream.WriteString(Marker);
    stream.WriteDWORD(CurrentVersion);
    stream.WriteDWORD(m_itemCount);
}

void CStorageHeader::ReadFromStream(CStreamWrapper& stream)
{
    stream.StoreSeekPointer();
    std::wstring marker;
    try
    {
        marker = stream.ReadString();
    }
    catch (...)
    {
        // Not a text at all: an old stream whose first field is the device type.
    }
    if (marker != Marker)
    {
        m_version = 0;
        stream.RestoreSeekPointer();
        return;
    }
    m_version = stream.ReadDWORD();
    m_itemCount = stream.ReadDWORD();
}

CPersistenceManager::~CPersistenceManager()
{
    if (m_lockCount != 0)
        GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, {}, FormatSourceLocation(), L"Missing UnlockDataSet!", {});
}

void CPersistenceManager::Initialize(IDTMStatus& status, IDTMNotification& notification, IContainerServices& container,
                                     IDTMBaseCallback& callback, CDeviceType& deviceType)
{
    m_status = &status;
    m_notification = &notification;
    m_container = &container;
    m_callback = &callback;
    m_deviceType = &deviceType;
}

void CPersistenceManager::AddPersistable(IPersistence& item, EEmptyText emptyText)
{
    m_items.push_back({&item, emptyText});
}

bool CPersistenceManager::IsDirty() const
{
    if (m_modified || (m_deviceType && m_deviceType->IsModified()) || m_repository.IsModified())
        return true;
    for (const Item& item : m_items)
        if (item.object->IsModified())
            return true;
    return false;
}

void CPersistenceManager::Notify(EDTMNotificationKind kind)
{
    if (!m_callback)
        return;
    try
    {
        m_callback->Callback_OnNotification(kind);
    }
    catch (...)
    {
        LogCurrent({}, FormatSourceLocation());
    }
}

void CPersistenceManager::Save(IStream* stream, bool clearDirty)
{
    try
    {
        CStreamWrapper wrapper(stream);
        WriteToStream(wrapper, clearDirty, false);
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

std::uint32_t CPersistenceManager::CalculatePersistSize()
{
    try
    {
        CStreamWrapper wrapper(CStreamWrapper::CreateMemoryStream());
        WriteToStream(wrapper, false, true);
        ULARGE_INTEGER end{};
        if (const HRESULT hr = wrapper.GetStream()->Seek({}, STREAM_SEEK_END, &end); FAILED(hr))
            ThrowError(EFrameworkError::StreamError, std::to_wstring(static_cast<long>(hr)));
        return static_cast<std::uint32_t>(end.QuadPart);
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CPersistenceManager::WriteToStream(CStreamWrapper& stream, bool clearDirty, bool noNotification)
{
    const std::uint32_t changes = m_changes;
    const bool wasDirty = IsDirty();
    if (!noNotification)
        Notify(EDTMNotificationKind::BeforeSave);
    std::optional<CBaseException> failure;
    try
    {
        WriteDataSet(stream);
        // Only a data set that reached the stream whole may count as saved.
        if (clearDirty)
        {
            ClearDirty(changes);
            if (wasDirty && m_notification)
                m_notification->SignalParameterChanged();
        }
    }
    catch (...)
    {
        failure = CollectCurrent(FormatSourceLocation());
    }
    if (!noNotification)
        Notify(EDTMNotificationKind::AfterSave);
    if (failure)
        throw *failure;
}

void CPersistenceManager::WriteDataSet(CStreamWrapper& stream)
{
    if (!m_status || !m_deviceType)
        ThrowError(EFrameworkError::NotInitialized);
    m_header.SetItemCount(static_cast<std::uint32_t>(m_items.size()));
    m_header.WriteToStream(stream);
    stream.WriteString(m_deviceType->WriteToXML());
    stream.WriteDWORD(static_cast<std::uint32_t>(m_status->GetDataSetState()));
    stream.WriteDWORD(m_status->IsModifiedInDevice() ? 1 : 0);
    m_repository.Save(stream);
    for (std::size_t i = 0; i < m_items.size(); ++i)
    {
        const std::wstring text = m_items[i].object->WriteToXML();
        if (text.empty() && m_items[i].emptyText == EEmptyText::MeansFailure)
            ThrowError(EFrameworkError::StreamError, L"Item " + std::to_wstring(i + 1) + L" could not be written");
        stream.WriteString(text);
    }
}

void CPersistenceManager::ClearDirty(std::uint32_t changes)
{
    m_deviceType->ClearModified();
    m_repository.ClearModified();
    for (const Item& item : m_items)
        item.object->ClearModified();
    m_modified = false;
    // Marked by another thread (the end of a transfer, a write that modified the device) after
    // the data set was taken: not saved. A mark after this test sets the flag itself.
    if (m_changes != changes)
        m_modified = true;
}

void CPersistenceManager::Load(IStream* stream)
{
    try
    {
        CStreamWrapper wrapper(stream);
        ReadFromStream(wrapper);
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

void CPersistenceManager::ReadFromStream(CStreamWrapper& stream)
{
    std::optional<CBaseException> failure;
    try
    {
        ReadDataSet(stream);
    }
    catch (...)
    {
        failure = CollectCurrent(FormatSourceLocation());
    }
    Notify(EDTMNotificationKind::AfterLoad);
    if (failure)
        throw *failure;
}

void CPersistenceManager::ReadDataSet(CStreamWrapper& stream)
{
    if (!m_status || !m_callback || !m_deviceType)
        ThrowError(EFrameworkError::NotInitialized);
    stream.FindInitialReadPosition();
    m_header.ReadFromStream(stream);

    CDeviceType streamed;
    streamed.ReadFromXML(stream.ReadString());
    if (!m_callback->Callback_IsDeviceTypeSupported(streamed))
        ThrowError(EFrameworkError::DeviceTypeNotSupported);

    // A DTM that has its device type keeps it; the stream's serves only the check above, and
    // the data set then differs from what was loaded.
    bool modified = true;
    bool tookDeviceType = false;
    if (!m_deviceType->HasDeviceType())
    {
        if (m_status->GetState() == EDTMState::Zombie)
            ThrowError(EFrameworkError::RejectedByStateMachine, L"Reload in state Zombie not allowed!");
        m_callback->Callback_SetDeviceType(streamed);
        m_deviceType->CopyFrom(streamed);
        modified = streamed.IsModified();
        tookDeviceType = true;
    }
    try
    {
        Notify(EDTMNotificationKind::BeforeLoad);
        // The state and the repository are taken only once the items have loaded, so that a
        // refused data set leaves them as they were.
        const std::uint32_t version = m_header.GetVersion();
        const std::optional<std::uint32_t> dataSetState =
            version >= 2 ? std::optional(stream.ReadDWORD()) : std::nullopt;
        const std::optional<std::uint32_t> modifiedInDevice =
            version >= 3 ? std::optional(stream.ReadDWORD()) : std::nullopt;
        CRepository repository;
        if (version >= 4)
            repository.Load(stream);
        for (std::size_t i = 0; i < m_items.size(); ++i)
        {
            if (version != 0 && i >= m_header.GetItemCount())
                break;
            m_items[i].object->ReadFromXML(stream.ReadString());
        }
        if (dataSetState)
            m_status->SetDataSetState(static_cast<EDataSetState>(*dataSetState));
        if (modifiedInDevice)
            m_status->SetIsModifiedInDevice(*modifiedInDevice != 0);
        if (version >= 4)
            m_repository.Merge(repository);
    }
    catch (...)
    {
        // A refused data set leaves no device type behind: kept, it would stand in for the
        // device type of the next stream loaded, which then comes up modified.
        if (tookDeviceType)
            m_deviceType->CopyFrom(CDeviceType());
        throw;
    }
    m_modified = modified;
}

bool CPersistenceManager::LockDataSet()
{
    if (m_lockedElsewhere || !m_container)
        return false;
    {
        std::lock_guard hold(m_countLock);
        if (m_lockCount > 0)
        {
            ++m_lockCount;
            return true;
        }
    }
    // The DTM holds no lock, so only the frame can grant one, also while another call is asking
    // it: this call may run inside the frame's handler of that ask (on this thread, or on the
    // frame's while the worker asks), whose answer comes only after this call has returned.
    handover::At(handover::EPoint::PersistenceAsk);
    const bool granted = m_container->LockDataSet();
    if (granted)
    {
        // A grant of that other ask may have counted meanwhile: the frame's lock goes back once,
        // with the last unlock.
        std::lock_guard hold(m_countLock);
        ++m_lockCount;
    }
    return granted;
}

bool CPersistenceManager::UnlockDataSet()
{
    if (m_lockedElsewhere || !m_container)
        return false;
    bool offered = false;
    for (;;)
    {
        {
            std::lock_guard hold(m_countLock);
            if (m_lockCount <= (m_releasing ? 1 : 0))
                return false;
            if (m_lockCount > 1)
            {
                --m_lockCount;
                return true;
            }
            if (offered)
            {
                // Counted on a lock that is being taken again: the frame's lock goes back from
                // there.
                if (m_relocking)
                {
                    m_lockCount = 0;
                    return true;
                }
                m_releasing = true;
                break;
            }
        }
        // The last lock offers a modified data set for saving first, while the lock still holds;
        // the frame's handler may lock or unlock meanwhile, so the count is looked at again.
        RequestSaveIfDirty();
        offered = true;
    }
    bool released = false;
    try
    {
        released = m_container->UnlockDataSet();
    }
    catch (...)
    {
        std::lock_guard hold(m_countLock);
        m_releasing = false;
        throw;
    }
    {
        std::lock_guard hold(m_countLock);
        m_releasing = false;
        if (!released)
            return false;
        if (--m_lockCount == 0)
            return true;
        m_relocking = true;
    }
    Relock();
    return true;
}

void CPersistenceManager::Relock()
{
    bool held = false;
    for (;;)
    {
        {
            std::lock_guard hold(m_countLock);
            if ((m_lockCount > 0) == held)
            {
                m_relocking = false;
                return;
            }
        }
        const bool lock = !held;
        bool granted = false;
        try
        {
            granted = lock ? m_container->LockDataSet() : m_container->UnlockDataSet();
        }
        catch (...)
        {
            // The release that this follows was granted and is answered so; a failure of the
            // frame's counts as its refusal.
        }
        std::lock_guard hold(m_countLock);
        if (granted)
            held = lock;
        else
        {
            // Refused again, the locks counted meanwhile hold nothing; a lock that the frame
            // keeps although nobody counts it stays the frame's.
            if (lock)
                m_lockCount = 0;
            m_relocking = false;
            return;
        }
    }
}

void CPersistenceManager::RequestSaveIfDirty()
{
    if (!m_notification || !IsDirty())
        return;
    const bool lockedHere = !IsDataSetLocked() && LockDataSet();
    if (IsDataSetLocked())
        m_notification->SignalSaveRequest();
    if (lockedHere)
        UnlockDataSet();
}
