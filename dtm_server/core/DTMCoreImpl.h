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
#include <memory>
#include <string>

class CDTMCoreImpl;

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

class CDTMCoreImpl : public CDTMBase, public IStateObserver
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

    // The command worker queue. A refused request is destroyed unrun; false then.
    bool PushBackRequest(std::unique_ptr<CommandRequest> request);
    bool PushFrontRequest(std::unique_ptr<CommandRequest> request);
    // Starts the worker unless it runs; throws when the thread cannot start.
    void StartWorker();
    std::size_t QueuedRequests() { return m_worker.GetCount(); }
    // The queue's handler, on the worker thread. Lets nothing escape.
    void ProcessRequest(CommandRequest& request);

    // IDtmDocumentation::GetDocumentation: the printable documentation of a function, produced on
    // the worker thread while the frame's thread waits with its messages dispatched. Empty on
    // any failure; always S_OK.
    HRESULT _GetDocumentation(BSTR functionCall, BSTR* documentation);

    // Opens the DTM's help file at a context id; the help window or null. HTML Help is loaded on
    // first use; a system without it answers null.
    static HWND ShowHtmlHelp(const std::wstring& helpFile, std::uint32_t contextId);

    std::uint32_t GetMaxWorkerQueueItems() const { return m_maxWorkerQueueItems; }
    int GetIdentityCheckState() const { return m_identityCheckState; }
    bool IsReleased() const { return m_released; }

protected:
    // The family's work for a request. Each runs on the worker thread and lets nothing escape.
    virtual void HandlePrintRequest();
    virtual void CloseConnection();

private:
    void ReadSettings();
    void BuildFunctionList();
    // Reports progress of the shutdown thread to the frame.
    static unsigned __stdcall ShutdownThread(void* dtm);
    void RunShutdown();
    // Waits, dispatching this thread's messages, until a shutdown thread under way has ended.
    void AwaitShutdown();
    bool IsCommunicationSetNow();
    void LoadLanguage(const std::wstring& languageId);

    CDeviceTag m_tag;
    CCommunicationProvider m_communicationProvider;
    Threading::CWorkerQueue<CDTMCoreImpl, CommandRequest> m_worker{Threading::EComMode::Apartment};
    std::atomic<std::uint32_t> m_maxWorkerQueueItems{20};
    std::wstring m_uploadRequestId;
    std::wstring m_downloadRequestId;
    // 0 not checked, 1 identity confirmed, 2 identity check failed.
    std::atomic<int> m_identityCheckState{0};
    std::wstring m_moduleFolder;
    CDTMSettings m_settings;
    CBrandingManager m_branding;
    std::wstring m_deviceTypeName;
    std::atomic<bool> m_released{false};
    CSlaveAddressInfo m_slaveAddress;
    CHartAccessSynchron m_hartAccess;
    // Signalled by the print handling on the worker thread; the documentation request waits.
    Threading::CUniqueHandle m_printDone = Threading::CreateAutoResetEvent();
    std::wstring m_printFunctionCall;
    std::wstring m_printResult;
    bool m_deviceReadPending = false; // under m_lock
    CCriticalSection m_lock;
    std::atomic<bool> m_methodRunning{false};
    bool m_deviceTypeRegistered = false;
    // The shutdown thread while it runs; awaited before anything it uses goes.
    CCriticalSection m_shutdownLock;
    Threading::CUniqueHandle m_shutdownThread;
};
