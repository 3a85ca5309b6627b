#pragma once
// The implementation object behind the generic DTM base: it owns the device-independent parts
// of a DTM (state machine, documents, managers, the satellite's channel dictionary) and keeps
// the frame's interfaces as cookies of the global interface table, so every thread fetches its
// own reference. It is the DTM's status, its events towards the frame, its container services
// and its access to the frame's interfaces at once.
//
// Threads: construction, Initialize, Terminate, destruction, the setters and the channel
// operations run on the frame's thread. IDTMStatus and IDTMNotification are also used from the
// DTM's worker threads; their flags are atomic and their texts sit under a private lock that is
// never held across a call into the frame.
#include "fdt/base/DTMStateMachine.h"
#include "fdt/base/OnlineStateObserver.h"
#include "fdt/base/PersistenceManager.h"
#include "fdt/base/UIManager.h"
#include "fdt/channels/LinkedDTMList.h"
#include "fdt/documents/DTMParameterDocument.h"
#include "fdt/documents/DeviceType.h"
#include "fdt/documents/FdtVersionExtender.h"
#include "fdt/documents/FunctionManager.h"
#include "fdt/documents/UserInfo.h"
#include "fdt/services/ContainerServices.h"
#include "fdt/services/DTMBaseCallback.h"
#include "fdt/services/DTMNotification.h"
#include "fdt/services/DTMStatus.h"
#include "fdt/services/FdtInterfaceAccess.h"
#include "foundation/log/Logger.h"
#include "foundation/threads/AutoLock.h"
#include "foundation/threads/FrameCalls.h"
#include "platform/com/Owners.h"

#include <windows.h>

#include <oaidl.h>
#include <wrl/client.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

class CMessageDecoupler;
struct IChannelDictionary;
struct IFdtChannel;
struct IDtmActiveXControl;
struct IFdtTopology;

class CDTMBaseImpl final : public IDTMNotification,
                           public IContainerServices,
                           public IFdtInterfaceAccess,
                           public IDTMStatus,
                           private IParameterDocumentOwner
{
public:
    CDTMBaseImpl();
    CDTMBaseImpl(const CDTMBaseImpl&) = delete;
    CDTMBaseImpl& operator=(const CDTMBaseImpl&) = delete;
    // Neither terminates nor revokes anything in the global interface table.
    ~CDTMBaseImpl() override;

    // Once, right after construction. `callback` must outlive this object; `decoupler` may be
    // null (the decoupled close then fails). Throws 534 "CChannelDictionary" when the satellite's
    // dictionary cannot be created; the steps before stay done, and Terminate undoes them.
    void Initialize(IDTMBaseCallback* callback, HMODULE module, CMessageDecoupler* decoupler);
    // Undoes what Initialize set up, also after a failed Initialize; a second call only warns.
    // Lets the container and the communication go: afterwards the events send nothing, the
    // container requests answer false, empty or null, and the frame's interfaces are null.
    void Terminate();
    // Registers the satellite library when its dictionary class cannot be created; 534 when the
    // registration fails. A null module does nothing.
    void SelfRegistration(HMODULE module);

    // The member shares the source's description and takes its flags.
    void SetDeviceType(const CDeviceType& source);
    void SetFdtVersion(EFdtVersion version);
    void SetUserInfo(const std::wstring& userInformation);
    void SetSystemTag(const std::wstring& systemTag);
    // Both take over the reference; null revokes. SetContainer also reads the frame's schema folder.
    void SetContainer(Microsoft::WRL::ComPtr<IFdtContainer> container);
    void SetCommunication(Microsoft::WRL::ComPtr<IFdtCommunication> communication);
    std::wstring GetXMLSchemaPath() const;
    void SetLanguage(const std::wstring& language);

    CUIManager& GetUIManager() { return m_uiManager; }
    CFunctionManager& GetFunctionManager() { return m_functionManager; }
    CDTMStateMachine& GetStateMachine() { return m_stateMachine; }
    CUserInfo& GetUserInfo() { return m_userInfo; }
    // Null before Initialize.
    CFdtVersionExtenderBase* GetVersionExtender() { return m_versionExtender.get(); }
    CPersistenceManager& GetPersistenceManager() { return m_persistence; }
    CDeviceType& GetDeviceType() { return m_deviceType; }
    CDTMParameterDocumentImpl& GetParameterDocument() { return m_parameterDocument; }

    // A new reference; null before Initialize and after Terminate.
    Microsoft::WRL::ComPtr<IChannelDictionary> GetChannelDictionary() const;
    // The collection that the frame receives: the dictionary's reading half, one object for the
    // dictionary's life (it reads the channels as they are at each call). Null when there is no
    // dictionary. Frame's thread.
    com::Ptr<IChannelDictionary> GetChannelView();
    // Gives a channel that answers IChannelConfiguration its id first; a channel without it is
    // added all the same.
    void AddChannel(const std::wstring& name, IUnknown* channel);
    void RemoveAllChannels();
    // 582 when the dictionary does not hold the name or the channel is no IFdtChannel.
    Microsoft::WRL::ComPtr<IFdtChannel> FindChannelByName(const std::wstring& name) const;

    // The calls of the DTM's own threads into the frame that are in flight now. Every call into
    // the frame's container, its events and its parent communication is made inside a scope of it.
    CFrameCalls& GetFrameCalls() { return m_frameCalls; }

    // The process-wide count of initialised DTM bases.
    static std::uint32_t GetInitializedCount();

    // The bodies of the private services that the DTM's user-interface controls call; the DTM
    // base forwards its IDTMBaseServices methods here unchanged. None checks the state.
    HRESULT UiCloseRequest(BSTR invokeId);
    HRESULT UiTranslateText(BSTR key, BSTR* text);
    HRESULT UiLockDataSet(VARIANT_BOOL* locked);
    HRESULT UiUnlockDataSet(VARIANT_BOOL* unlocked);
    HRESULT UiGetVersionInfo(BSTR* version);
    HRESULT UiGetDTMInfo(BSTR* document);
    HRESULT UiGetItem(BSTR name, VARIANT* value);
    HRESULT UiSetItem(BSTR name, VARIANT value, VARIANT_BOOL* accepted);
    HRESULT UiRegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control, VARIANT_BOOL lock,
                                     VARIANT_BOOL* result);
    HRESULT UiUnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result);

    // IDTMNotification
    void SignalParameterChanged() override;
    bool SignalSaveRequest() override;
    void SignalFunctionChanged() override;
    void SignalFunctionFinished(const std::wstring& invokeId, bool success) override;
    void SingalApplicationClosed(const std::wstring& invokeId) override;
    void SignalPreparedToRelease() override;
    void SignalScanResponse(const std::wstring& invokeId, const std::wstring& response) override;
    void SignalError(const std::wstring& message) override;
    void SignalOnlineStateChanged(bool online) override;
    void SignalPreparedToReleaseCommunication() override;
    void SignalProgress(const std::wstring& title, std::int32_t percentage, bool show) override;
    void SignalUploadFinished(const std::wstring& invokeId, bool success) override;
    void SignalDownloadFinished(const std::wstring& invokeId, bool success) override;
    void SignalPrint(std::int32_t functionId, bool checkAvailability) override;
    bool SignalAuditTrailTransaction(bool start) override;
    void SignalAuditTrailEvent(const std::wstring& document) override;
    void SignalItemListResponse(const std::wstring& invokeId, const std::wstring& response) override;
    void SignalWriteResponse(const std::wstring& invokeId, const std::wstring& response) override;
    void SignalReadResponse(const std::wstring& invokeId, const std::wstring& response) override;

    // IContainerServices
    bool OpenActiveXRequest(const std::wstring& functionCall) override;
    // Decoupled: posts WM_DECOUPLED_MESSAGE with the invoke id as a BSTR in wParam (0 in lParam);
    // the receiver calls again, not decoupled, and frees the BSTR with SysFreeString.
    bool CloseActiveXRequest(const std::wstring& invokeId, bool decoupled) override;
    bool LockDataSet() override;
    bool UnlockDataSet() override;
    Microsoft::WRL::ComPtr<IUnknown> GetDTMForSystemTag(const std::wstring& systemTag) override;
    bool ReleaseDTMForSystemTag(const std::wstring& systemTag) override;
    bool IsProtocolRequired(const std::wstring& childSystemTag, const std::wstring& protocolId) override;
    void GetLinkedDTMs(const std::wstring& systemTag, const std::wstring& channelPath,
                       std::vector<std::wstring>& systemTags) override;
    std::wstring UserDialog(const std::wstring& userMessage) override;
    Microsoft::WRL::ComPtr<IFdtContainer> GetContainer() override;
    void GetChildren(const std::wstring& channelName, std::vector<std::wstring>& systemTags) override;
    void DeleteChild(const std::wstring& channelName, const std::wstring& child) override;
    std::wstring CreateChild(const std::wstring& channelName, const std::wstring& childDescription) override;

    // IFdtInterfaceAccess
    Microsoft::WRL::ComPtr<IFdtCommunication> GetCommunication() override;
    Microsoft::WRL::ComPtr<IDtmEvents> GetDtmEvents() override;
    Microsoft::WRL::ComPtr<IDtmEvents2> GetDtmEvents2() override;
    Microsoft::WRL::ComPtr<IDtmScanEvents> GetScanEvents() override;
    Microsoft::WRL::ComPtr<IDtmAuditTrailEvents> GetAuditTrailEvents() override;

    // IDTMStatus
    void SetState(EDTMState state, bool force, const std::wstring& argument) override;
    void SetDataSetState(EDataSetState state) override;
    void SetIsCommunicating(bool communicating) override;
    EDTMState GetState() const override;
    EDataSetState GetDataSetState() const override;
    void VerifyCondition(EOutgoingCall call) const override;
    void VerifyCondition(EDTMCondition condition) const override;
    bool IsBusy() const override;
    void SetBusy(bool busy) override;
    std::wstring GetTag() const override;
    std::wstring GetSystemTag() const override;
    std::wstring GetVersionInfo() const override;
    bool IsPrivateDialogEnabled() const override;
    void CanOpenPrivateDialog(bool enabled) override;
    EFdtVersion GetFdtVersion() const override;
    std::wstring GetSystemGuiLabel() const override;
    void SetSystemGuiLabel(const std::wstring& label) override;
    void SetIsModifiedInDevice(bool modified) override;
    bool IsModifiedInDevice() const override;
    std::wstring GetLanguage() const override;

private:
    // IParameterDocumentOwner: the parameter document refills itself from this object.
    const IDTMStatus& GetParameterDocumentStatus() override { return *this; }
    IDTMBaseCallback& GetParameterDocumentCallback() override;
    bool IsDataSetDirty() override { return m_persistence.IsDirty(); }
    const CDeviceType& GetParameterDocumentDeviceType() override { return m_deviceType; }
    Microsoft::WRL::ComPtr<IChannelDictionary> GetParameterDocumentChannels() override
    {
        return GetChannelDictionary();
    }

    Microsoft::WRL::ComPtr<IUnknown> QueryContainer(REFIID iid);
    // The system tag as the frame is handed it: a null BSTR until the frame named one.
    com::Variant SystemTagArgument() const;
    void Record(ELogLevel level, std::wstring_view message, std::wstring_view details,
                const std::source_location& where) const;
    // One DTMInfo fragment to every registered control.
    void NotifyControls(const std::wstring& fragment);
    // Calls `method` of the frame's event interface `iid` by name; a failure HRESULT is logged
    // as "<method> failed!" when `logFailure`. False when the frame does not offer `target`.
    bool RaiseEvent(IUnknown* target, REFIID iid, std::wstring_view method,
                    std::initializer_list<com::Variant> arguments, const std::source_location& where,
                    bool logFailure = true);
    void RaiseDtmEvent(std::wstring_view method, std::initializer_list<com::Variant> arguments,
                       const std::source_location& where = std::source_location::current());
    void RaiseDataAccessEvent(std::wstring_view method, const std::wstring& invokeId, const std::wstring& response,
                              const std::source_location& where);
    // OnUploadFinished or OnDownloadFinished; `where` is the signal that raises it.
    void RaiseTransferFinished(std::wstring_view method, const std::wstring& invokeId, bool success,
                               const std::source_location& where = std::source_location::current());
    // The channel path of a named channel, with the topology interface the child operations need.
    Microsoft::WRL::ComPtr<IFdtTopology> RequireTopology();
    std::wstring GetChannelPath(const std::wstring& channelName) const;

    // The old cookie revoked, then a new one for `object` (none for null).
    void ReplaceCookie(DWORD& cookie, IUnknown* object, REFIID iid);
    DWORD ReadCookie(const DWORD& cookie) const;

    // Written on the frame's thread, read by every thread of the DTM: both under m_cookieLock,
    // which is held for nothing else.
    mutable CCriticalSection m_cookieLock;
    CFrameCalls m_frameCalls;
    DWORD m_containerCookie = 0;
    DWORD m_communicationCookie = 0;
    CPersistenceManager m_persistence;
    CDeviceType m_deviceType;
    CDTMParameterDocumentImpl m_parameterDocument;
    CFunctionManagerImpl m_functionManager;
    CDTMStateMachine m_stateMachine;
    CUIManager m_uiManager;
    CUserInfo m_userInfo;
    CLinkedDTMListImpl m_linkedDTMs;
    // After the UI manager, which its notifications reach.
    COnlineStateObserver m_onlineStateObserver;
    Microsoft::WRL::ComPtr<IChannelDictionary> m_channelDictionary;
    com::Ptr<IChannelDictionary> m_channelView; // of m_channelDictionary, made when first asked for
    IDTMBaseCallback* m_callback = nullptr;
    CMessageDecoupler* m_decoupler = nullptr;
    std::unique_ptr<CFdtVersionExtenderBase> m_versionExtender;
    // Whether this object holds one of the process-wide initialisation counts.
    bool m_counted = false;

    std::atomic<bool> m_privateDialogEnabled{false};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_communicating{false};
    std::atomic<bool> m_modifiedInDevice{false};
    std::atomic<EDataSetState> m_dataSetState{EDataSetState::Default};

    mutable CCriticalSection m_textLock; // guards the texts below, never held across a call out
    std::optional<std::wstring> m_systemTag;
    std::wstring m_xmlSchemaPath;
    std::wstring m_systemGuiLabel;
    std::wstring m_language;
};
