#pragma once
// The DTM of the Quolan family: the object behind the DTMCore COM class. The DTM base hands it
// every FDT call that passed the state machine through the hooks of IDTMBaseCallback; the
// private interfaces of the online user interface (parameter access, user interaction, method
// interaction, observe access) and IDtmDocumentation end in its methods.
//
// Threads: the frame's user-interface thread makes every COM call and runs every hook; device
// work runs on the command worker thread, one CommandRequest at a time; the shutdown thread ends
// the device work when the frame prepares to release the communication. The frame's thread only
// queues work and returns, except for printing, where it waits, pumping, for the worker.
//
// Locks: the DTM lock guards the device-read pending flag; the tag has a lock of its own. No lock
// of this object is held across a call into the frame or a wait.
#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/parameters/ParameterInterfaces.h"
#include "dtm_server/core/CommandRequest.h"
#include "dtm_server/core/DTMSettings.h"
#include "fdt/HART/HartAccessSynchron.h"
#include "fdt/HART/SlaveAddressInfo.h"
#include "fdt/base/BrandingManager.h"
#include "fdt/base/DTMBase.h"
#include "fdt/base/StateTracker.h"
#include "fdt/communication/CommunicationProvider.h"
#include "foundation/text/StringObject.h"
#include "foundation/threads/AutoLock.h"
#include "foundation/threads/Handle.h"
#include "foundation/threads/WorkerQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

class CQuolanDeviceModel;
class IDeviceModel;
class IMethodOperations;
class IMenuBuilder;
class IUIService;

// The device tag: persisted with the data set, set by the frame's thread and by the worker
// (whenever the device's tag parameter changes), read by every log record. Every access holds
// the tag's own lock, which is never held across anything else.
class CDeviceTag final : public IPersistence
{
public:
    void ReadFromXML(const std::wstring& xml) override;
    std::wstring WriteToXML() const override;
    bool IsModified() const override;
    void ClearModified() override;

    std::wstring GetValue() const;
    // True when the text differed from the held one.
    bool SetValue(const std::wstring& value);

private:
    mutable CCriticalSection m_lock;
    CStringObject m_tag;
};

class CDTMCoreImpl : public CDTMBase, public IStateObserver, public IParameterObserver, public IUserDialog
{
public:
    // The online user interface of the family, the key of its registration with the UI manager.
    static constexpr wchar_t OnlineUIProgId[] = L"QuolanOnlineUI.UICtrl";

    CDTMCoreImpl();
    ~CDTMCoreImpl() override;

    // Finds the module folder, reads the settings and the branding file, then initialises the DTM
    // base (which configures the logger and sets the language through the hooks).
    bool Initialize(HMODULE module, IDtm* self) override;

    const CDTMSettings& Settings() const { return m_settings; }
    const std::wstring& ModuleFolder() const { return m_moduleFolder; }
    CBrandingManager& Branding() { return m_branding; }
    CSlaveAddressInfo& SlaveAddress() { return m_slaveAddress; }
    std::wstring GetDeviceTag() const { return m_tag.GetValue(); }

    // IDTMBaseCallback
    void Callback_SetLanguage(const std::wstring& languageId) override;
    bool Callback_IsDeviceTypeSupported(CDeviceType& deviceType) override;
    void Callback_FillInformationDocument(CDTMInformationDocument& document) override;
    CLSID Callback_GetClassID() override;
    void Callback_GetLoggerConfiguration() override;
    void Callback_SetDeviceType(CDeviceType& deviceType) override;
    std::wstring Callback_GetTag() override;
    bool Callback_SetCommunication() override;
    bool Callback_PrepareToReleaseCommunication(bool& reportedLater) override;
    bool Callback_PrepareToRelease() override;
    void Callback_BindBusInformation(CDTMParameterDocument& document) override;
    bool Callback_SetParameters(CDTMParameterDocument& document) override;
    void Callback_UpdateFunctions(XmlDocumentPtr document, EOperationPhase phase) override;
    void Callback_GetItem(const std::wstring& name, VARIANT& value) override;
    bool Callback_SetItem(const std::wstring& name, const VARIANT& value) override;
    std::wstring Callback_GetDeviceIdentificationInformation(CDeviceType& deviceType,
                                                             const std::wstring& protocolId) override;

    // IStateObserver
    void OnStateChanged(EDTMState previous, EDTMState current, const std::wstring& argument) override;
    // IParameterObserver, for the device's tag in the online data set: an edit and a value read
    // from the device both become the DTM's tag.
    void OnParameterValueChanged(int parameterId, int dataSetId) override;
    void OnParameterChanged(int parameterId, int dataSetId) override;
    // IUserDialog: the frame's message box, for the device model and the loop warning.
    int ShowDialog(int messageType, const std::wstring& title, const std::wstring& text, int buttons,
                   int defaultButton) override;

    // The device model; none before the device type is set up only when it could not be made.
    IDeviceModel* GetDeviceModel() const;

    // The private interfaces of the online user interface, forwarded unchanged by the COM object.
    // Every one catches what fails, logs it at level 1 with the tag as context and answers E_FAIL.
    // IParameterAccess
    HRESULT GetLayoutDescription(BSTR progId, long dataSet, BSTR* layout);
    HRESULT GetViewData(BSTR progId, long dataSet, long menuId, BSTR* viewData);
    HRESULT GetViewDataOfControls(long dataSet, BSTR listOfControls, BSTR* viewData);
    HRESULT GetParameterDescription(long dataSet, long parameterId, long* parameterType, BSTR* controlData);
    HRESULT SetEngineeringValue(long dataSet, long parameterId, BSTR text, BSTR* errorText);
    HRESULT RequestParameterRead(long dataSet, BSTR requesterKey, long parameterId, long priority,
                                 VARIANT_BOOL* queued);
    HRESULT RequestParameterWrite(long dataSet, BSTR requesterKey, long parameterId, long priority,
                                  VARIANT_BOOL* queued);
    HRESULT CancelParameterRead(BSTR requesterKey, VARIANT_BOOL all, VARIANT_BOOL* result);
    HRESULT CancelParameterWrite(BSTR requesterKey, VARIANT_BOOL all, VARIANT_BOOL* result);
    HRESULT ManageEditSession(long dataSet, long action, BSTR data, VARIANT_BOOL* result);
    HRESULT GetFunctionCallKind(BSTR functionCall, long* kind);
    HRESULT GetLayoutDescriptionForMenu(BSTR progId, long dataSet, long menuId, BSTR* layout);
    // IUserInteraction
    HRESULT ShowMessage(long messageType, BSTR title, BSTR text);
    HRESULT ShowDialog(long messageType, BSTR title, BSTR text, long buttons, long defaultButton, long* answer);
    // IMethodInteraction
    HRESULT ExecuteMethod(BSTR uiKey, BSTR methodName, VARIANT_BOOL* accepted);
    HRESULT CancelMethod(BSTR text, VARIANT_BOOL* done);
    HRESULT SetMethodResponse(BSTR answer, VARIANT_BOOL* done);
    // IObserveUIAccess
    HRESULT GetObserveUIParameters(BSTR* parameters);
    // IDtmDocumentation::GetDocumentation: the printable documentation of a function, produced on
    // the worker thread while the frame's thread waits with its messages dispatched. Empty on
    // any failure; always S_OK.
    HRESULT GetDocumentation(BSTR functionCall, BSTR* documentation);

    // A whole-device upload or download on the worker thread, reported to the frame by its event.
    HRESULT Upload(BSTR invokeId, BSTR unused, VARIANT_BOOL* accepted);
    HRESULT Download(BSTR invokeId, BSTR unused, VARIANT_BOOL* accepted);
    // Aborts the running transfer of that invoke id; any other id changes nothing.
    HRESULT CancelTransfer(BSTR requestId, VARIANT_BOOL* done);

    static bool IsOnlineDataSet(long dataSetId) { return dataSetId == 0 || dataSetId == 2; }

    // The command worker queue. A refused request is destroyed unrun; false then.
    bool PushBackRequest(std::unique_ptr<CommandRequest> request);
    bool PushFrontRequest(std::unique_ptr<CommandRequest> request);
    // Starts the worker unless it runs; throws when the thread cannot start.
    void StartWorker();
    std::size_t QueuedRequests() { return m_worker.GetCount(); }
    // The queue's handler, on the worker thread. Lets nothing escape.
    void ProcessRequest(CommandRequest& request);

    // Opens the DTM's help file at a context id; the help window or null. HTML Help is loaded on
    // first use; a system without it answers null.
    static HWND ShowHtmlHelp(const std::wstring& helpFile, std::uint32_t contextId);

    std::uint32_t GetMaxWorkerQueueItems() const { return m_maxWorkerQueueItems; }
    int GetIdentityCheckState() const { return m_identityCheckState; }
    bool IsReleased() const { return m_released; }

private:
    // Work of the requests on the worker thread. None lets a failure out.
    void HandlePrintRequest();
    void CloseConnection();
    void HandleEditSessionRequest(const CommandRequest& request);
    // `write`: for a parameter write, its request (the value the user asked to write and the
    // device's value before the edit); none for the other sub-kinds.
    bool ExecuteManageEditSessionFromOnlineView(int subKind, const std::wstring& data,
                                                const CommandRequest* write = nullptr);
    bool ExecuteCommandFromOnlineView(int subKind, const std::wstring& command);
    void ExecutePreEditActions(int dataSet, const std::wstring& listOfControls);
    void ExecutePostEditAction(int dataSet, std::int32_t parameterId);
    // Runs an edit action when the expected device answers, else tells the frame
    // `disconnectedText`; the user interfaces hear the end (1601) in every case.
    void RunEditAction(const std::wstring& disconnectedText, const std::function<void()>& action);
    void RequestPrinting(const std::wstring& documentationId);
    // Removes the queued reads or writes of a requester, or of all, and empties the optimizer.
    void CancelQueued(EEditSessionAction action, const std::wstring& requesterKey, bool all);
    // The COM side of both cancellations: result true once the queue is cleared.
    HRESULT CancelQueued(const char* operation, EEditSessionAction action, BSTR requesterKey, VARIANT_BOOL all,
                         VARIANT_BOOL* result);
    void ExecuteMethodFromUI(const std::wstring& methodName, const std::wstring& uiKey);
    // Cancels the method that the worker has taken: its start or its run. A method still queued
    // is left alone, whichever window asked for it: the release drops the queue before it calls
    // this, and a method whose window has gone by its start ends unrun. Frame's thread.
    void CancelStartedMethod();
    enum class ETransfer
    {
        Upload,  // device to the data set
        Download // data set to the device
    };
    void TransferParameters(ETransfer direction);
    // After an upload that was not aborted: copies the uploaded values into the online data set.
    void AdoptUpload(bool success);
    bool CheckDeviceIdentity(bool showSuccess);
    // The frame moved the device while the communication is set: its identity is not known any
    // more, the online data set is not consistent, and the open connection is closed. Frame's
    // thread.
    void ForgetConnectedDevice();
    // Closes the connection that a move left to the old address, when there is one. Worker
    // thread, before each request that may talk to the device.
    void CloseConnectionToMovedDevice();
    // The data of the close that a move queues: it closes only what the move left open.
    static constexpr wchar_t MovedDeviceClose[] = L"MovedDevice";
    // A confirmed identity holds for the connection it was checked on: on any other (or none)
    // it is not known. Worker thread.
    void ForgetIdentityOfAnotherConnection();
    // The identity check when the identity is not known, then the consistency upload when the
    // online data set is not consistent. With `retryAfterFailure` false an upload that failed is
    // not run again (the identity check still is), so that a command that always fails does not
    // bring its message with every read.
    void UploadConsistentDataSet(bool retryAfterFailure = true);
    void ReadParameterFromDevice(std::int32_t parameterId);
    void WriteParameterToDevice(std::int32_t parameterId, const CommandRequest* write);
    // A write that never reached the device (not made, cancelled or dropped unrun) changed
    // nothing: its cached audit events go, the data set shows the device's value again where it
    // still shows the one this write was to send, and the user interfaces read the parameter anew.
    void AbandonWrite(std::int32_t parameterId, std::span<const std::uint8_t> writtenValue,
                      std::span<const std::uint8_t> deviceValue);
    // Frame's thread: a write request of the parameter carries the value the user left and the
    // device's value before the edit, and abandons the write when it goes unrun.
    void PrepareWrite(CommandRequest& request, std::int32_t parameterId);

    void InitializeDeviceModel(CDeviceType& deviceType);
    void BindViewHelpIds(IMenuBuilder* builder);
    void LinkSlaveAddressWithDeviceModel();
    void TakeTagFromDevice();
    void ApplyDataSetEdits(long dataSetId);
    void DiscardDataSetEdits(long dataSetId);
    void ClearCommunicationOptimizer();
    ICommunicationOptimizer* Optimizer() const;
    IMethodOperations* Operations() const;
    IVirtualMemory& DataSet(long dataSetId) const;
    // The device model's services; 528 when the device model has none.
    IUIService& UI() const;
    CCommunicationService& Communication() const;
    // The frame's thread: the request pushed or refused; the method page of an edit action sent.
    bool PushEditRequest(std::unique_ptr<CommandRequest> request, bool front);
    // Queues the identity check and the consistency upload of that data set at the front, as the
    // user interface's explicit request; false when the worker refused it.
    bool QueueConsistencyUpload(long dataSet);
    void SendEditActionPage();
    // What IParameterAccess::ManageEditSession does with the request of an action, on the frame's
    // thread: true when the action was done or its request queued. Takes the request and destroys
    // what it does not queue.
    using EditSessionHandler = bool (CDTMCoreImpl::*)(std::unique_ptr<CommandRequest> request);
    static EditSessionHandler EditSessionHandlerOf(EEditSessionAction action);
    void CancelConsistencyUpload();
    bool QueueConsistencyUploadRequest(std::unique_ptr<CommandRequest> request);
    bool QueueReadRequest(std::unique_ptr<CommandRequest> request);
    bool QueueWriteRequest(std::unique_ptr<CommandRequest> request);
    bool CancelAllReads(std::unique_ptr<CommandRequest> request);
    bool CancelAllWrites(std::unique_ptr<CommandRequest> request);
    void RemoveAllQueued(EEditSessionAction action);
    // Pre- and post-edit actions run only where the view or the parameter has one; the method
    // page goes to the user interfaces before the request is queued.
    bool QueuePreEditActions(std::unique_ptr<CommandRequest> request);
    bool QueuePostEditAction(std::unique_ptr<CommandRequest> request);
    bool QueueEditAction(std::unique_ptr<CommandRequest> request);
    // The standard failure handling of the COM-facing operations: E_FAIL after a failure, which is
    // logged at level 1 with the tag as context.
    HRESULT Guarded(const char* operation, const std::function<void()>& body);
    void SetDeviceReadPending(bool pending);

    void ReadSettings();
    void BuildFunctionList();
    // Reports progress of the shutdown thread to the frame.
    static unsigned __stdcall ShutdownThread(void* dtm);
    void RunShutdown();
    // The shutdown's end, under m_shutdownLock: its reports posted, its work counted done.
    void EndShutdownWork();
    // Waits, dispatching this thread's messages, until a shutdown under way has stopped the
    // worker, uninitialised the provider and posted its report to the frame's thread.
    void AwaitShutdown();
    // The DTM's end, on the frame's thread, before the base lets go of what the threads use:
    // every wait for the parent and the user ends, the queued work is dropped but the connection's
    // close and the release of the worker's parent interface are run, and the worker and every
    // shutdown thread (with its ticker) have ended; a connection still open is then aborted. The
    // frame's thread meanwhile serves only the calls of those threads into the frame.
    void LetThreadsFinish() override;
    void EndThreads() override;
    // Drops the queued requests but those owed to the parent, and cancels the started method.
    void DropQueuedWork();
    bool IsCommunicationSetNow();
    void LoadLanguage(const std::wstring& languageId);

    CDeviceTag m_tag;
    CCommunicationProvider m_communicationProvider;
    // The device methods that the user interfaces asked for and that have not ended: queued, or
    // taken by the worker. A cancel and the worker's end of a method run take the lock, so that a
    // cancel finds each method queued, starting or running. Before the worker, whose queued
    // requests report their drop here.
    CCriticalSection m_methodLock;
    std::size_t m_methodRequests = 0; // under m_methodLock
    Threading::CWorkerQueue<CDTMCoreImpl, CommandRequest> m_worker{Threading::EComMode::Apartment};
    std::atomic<std::uint32_t> m_maxWorkerQueueItems{20};
    std::wstring m_uploadRequestId;
    std::wstring m_downloadRequestId;
    // 0 not checked, 1 identity confirmed, 2 identity check failed.
    std::atomic<int> m_identityCheckState{0};
    // How often the frame moved the device while the communication was set: a consistency upload
    // that saw it change did not read the device now addressed.
    std::atomic<unsigned> m_deviceMoves{0};
    // The communication reference of the connection on which the identity was last confirmed.
    // Worker thread only.
    std::wstring m_identifiedConnection;
    std::wstring m_moduleFolder;
    CDTMSettings m_settings;
    CBrandingManager m_branding;
    std::wstring m_deviceTypeName;
    std::atomic<bool> m_released{false};
    bool m_endQueued = false; // the end's own requests were pushed; frame's thread
    CSlaveAddressInfo m_slaveAddress;
    CHartAccessSynchron m_hartAccess;
    // Signalled by the print handling on the worker thread; the documentation request waits.
    Threading::CUniqueHandle m_printDone = Threading::CreateAutoResetEvent();
    // Set when the last of the release's requests has left the worker, run or not.
    Threading::CUniqueHandle m_shutdownRequestsDone = Threading::CreateAutoResetEvent();
    std::wstring m_printFunctionCall;
    std::wstring m_printResult;
    bool m_deviceReadPending = false; // under m_lock
    // The frame moved the device and the connection open then, to the old address, is not closed
    // yet. Under m_lock.
    bool m_connectionToMovedDevice = false;
    CCriticalSection m_lock;
    std::atomic<bool> m_methodRunning{false};
    bool m_deviceTypeRegistered = false;
    // The shutdowns. Nobody waits on a shutdown thread's handle, which is closed once it runs:
    // each thread holds the module and touches this object last when it counts its own end, and
    // the DTM's end waits until no thread is counted. It never waits for the frame's handler of
    // its report. All under m_shutdownLock.
    CCriticalSection m_shutdownLock;
    bool m_shutdownUnderWay = false; // a shutdown has work left before its reports
    unsigned m_reportsOwed = 0;      // the preparations accepted for the shutdown under way
    unsigned m_shutdownThreads = 0;  // started and not ended
    // Reset when a shutdown starts, set once its work is done and its reports posted.
    Threading::CUniqueHandle m_shutdownWorkDone = Threading::CreateManualResetEvent();
    // Set while no shutdown thread is counted.
    Threading::CUniqueHandle m_shutdownThreadsEnded{CreateEventW(nullptr, TRUE, TRUE, nullptr)};
    // A consistency upload failed: reads and audit events do not start it again (each would show
    // the user the same failure), an explicit upload, a starting user interface, a write, a print
    // or a new connection does.
    std::atomic<bool> m_consistencyFailed{false};
    // The user interface cancelled the consistency upload: the run that stops on it was not a
    // failure.
    std::atomic<bool> m_consistencyCancelled{false};
    // The online values the user edited and whose write has not been asked for yet: the device's
    // value before the first such edit, and the value the last edit left. Under the parameter lock.
    struct EditedValue
    {
        std::vector<std::uint8_t> device;
        std::vector<std::uint8_t> edited;
    };
    std::map<std::int32_t, EditedValue> m_editedValues;
    // Last: made by the constructor, it goes first, before everything it was given.
    std::unique_ptr<CQuolanDeviceModel> m_deviceModel;
};
