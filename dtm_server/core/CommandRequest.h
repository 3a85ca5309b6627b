#pragma once
// One piece of device work for the command worker thread of a DTM object: what to do, and the
// texts and numbers the work needs. A producer builds it, pushes it and forgets it; from the push
// on it belongs to the worker queue, which runs and destroys it or removes it unrun.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

enum class ECommandRequestKind : std::int32_t
{
    ERequestUpload = 0,
    ERequestDownload = 1,
    ERequestCheckDeviceIdentity = 2,
    ERequestManageEditSession = 3,
    ERequestPrint = 4,
    ERequestExecuteMethod = 5,
    ERequestOptimizeCommunication = 6,
    ERequestReleaseCommunicationOptimization = 7,
    ERequestCloseConnection = 8,
    ERequestParameterChanged = 9,
};

// The actions of an edit session: the sub-kind of an ERequestManageEditSession request and the
// action numbers of IParameterAccess::ManageEditSession.
enum class EEditSessionAction : std::int32_t
{
    EConsistencyUpload = 0,
    ECancelConsistencyUpload = 1,
    EApplyOfflineEdits = 2,
    EDiscardOfflineEdits = 3,
    EReadParameter = 4,
    EWriteParameter = 5,
    ECancelAllReads = 6,
    ECancelAllWrites = 7,
    EPrintDocumentation = 8,
    EUserDocumentation = 9,
    ELogAuditEvent = 11,
    EExecutePreEditActions = 12,
    EExecutePostEditAction = 13,
    EExecuteCommand = 14,
};

// What one write of an online parameter knows of the edit it sends.
struct ParameterWrite
{
    // The value as the user left it when the write was asked for. A read that was already on the
    // wire can store the device's old value before the write goes; the write puts this back
    // first, so it never sends the old value to the device.
    std::vector<std::uint8_t> written;
    // The value as the device last gave it, before the user's edit: a write that sends nothing
    // puts it back, so that the data set does not show a value the device never took as the
    // device's.
    std::vector<std::uint8_t> device;
    // The audit-trail events of the edits this write sends: they reach the frame once the device
    // has taken the value, and go with the request otherwise.
    std::vector<std::wstring> auditEvents;
};

class CommandRequest
{
public:
    CommandRequest(ECommandRequestKind kind, std::wstring invokeId) : m_kind(kind), m_invokeId(std::move(invokeId)) {}
    CommandRequest(ECommandRequestKind kind, std::wstring invokeId, std::wstring data, std::wstring uiKey)
        : m_kind(kind), m_invokeId(std::move(invokeId)), m_data(std::move(data)), m_uiKey(std::move(uiKey))
    {}
    // An edit-session request; `dataSetId` 0 or 2 is the online data set, 1 the offline one.
    CommandRequest(ECommandRequestKind kind, std::int32_t dataSetId, std::int32_t subKind, std::wstring data,
                   std::wstring requesterKey, std::wstring uiKey)
        : m_kind(kind), m_data(std::move(data)), m_dataSetId(dataSetId), m_subKind(subKind), m_uiKey(std::move(uiKey)),
          m_requesterKey(std::move(requesterKey))
    {}

    // Signals the event when the request goes, whether it ran or was removed unrun: a waiting
    // producer is released in every case. The event must outlive the request.
    ~CommandRequest()
    {
        if (!m_taken && m_onDropped)
        {
            try
            {
                m_onDropped();
            }
            catch (...)
            {
                // A destructor lets nothing out; the drop notice is only queued anyway.
            }
        }
        if (m_doneEvent != nullptr)
            SetEvent(m_doneEvent);
    }
    CommandRequest(const CommandRequest&) = delete;
    CommandRequest& operator=(const CommandRequest&) = delete;
    void SignalWhenDone(HANDLE event) { m_doneEvent = event; }
    // Runs when the request goes without having been taken by the worker (flushed, refused or
    // left in a stopped queue): a user interface that waits for the end of the work hears it.
    void OnDropped(std::function<void()> notice) { m_onDropped = std::move(notice); }
    // The worker has taken the request; its handler reports the outcome itself.
    void MarkTaken() { m_taken = true; }

    ECommandRequestKind Kind() const { return m_kind; }
    const std::wstring& InvokeId() const { return m_invokeId; }
    const std::wstring& Data() const { return m_data; }
    std::int32_t DataSetId() const { return m_dataSetId; }
    std::int32_t SubKind() const { return m_subKind; }
    const std::wstring& UIKey() const { return m_uiKey; }
    // The requester key, which the edit-session predicate of the worker queue matches.
    const std::wstring& Key() const { return m_requesterKey; }
    // An online parameter write carries its own bookkeeping from the frame's thread to the worker.
    void SetWrite(ParameterWrite write) { m_write = std::move(write); }
    const ParameterWrite& Write() const { return m_write; }

private:
    ECommandRequestKind m_kind;
    std::wstring m_invokeId;
    std::wstring m_data;
    std::int32_t m_dataSetId = 0;
    std::int32_t m_subKind = 0;
    std::wstring m_uiKey;
    std::wstring m_requesterKey;
    ParameterWrite m_write;
    HANDLE m_doneEvent = nullptr;
    std::function<void()> m_onDropped;
    bool m_taken = false;
};
