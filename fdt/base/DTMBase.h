#pragma once
// The generic FDT DTM base: one entry per FDT method, the device family's hooks with their
// defaults, and the way to the DTM's service interfaces, which the implementation object
// implements.
//
// Every entry runs on the frame's thread and has one shape: entry record, out-pointer check,
// presets, state check, the entry's own steps, and whatever they throw logged at level 1. A
// refused or failed FDT call answers S_OK with a false flag or an empty text; the persistence
// entries answer E_FAIL.
//
// Life: Initialize (from the COM object's final construction) → entries → Terminate (from the
// decoupled release, and again from the final release) → destructor. Terminate first ends the
// DTM's threads, letting them finish what they owe the frame and the parent, and only then lets
// the frame's interfaces go; it keeps the implementation object until the destructor: entries
// that check no state may still reach it. After Terminate every entry fails without effect, and a
// service call reaches nothing of the frame.
//
// The one rule of the DTM's end: nothing that waits for the DTM's threads runs on the frame's
// thread while it is inside its handler of a call that one of those threads made into the frame
// (CFrameCalls): that thread waits for the handler, right below the wait. The end then does what
// needs no waiting at once and leaves the rest to the base's message window, which the end of
// the last call in flight wakes: so PrepareToRelease answers without stopping the worker, and the
// decoupled release waits for no call before it stops the threads and reports, and a last release
// there ends the DTM after the handler has returned, keeping the COM object (and with it the
// module) until then. Anywhere else the end waits for the threads, serving their calls.
#include "fdt/channels/Channel.h"
#include "fdt/channels/ChannelAdministration.h"
#include "fdt/services/ContainerServices.h"
#include "fdt/services/DTMBaseCallback.h"
#include "fdt/services/DTMNotification.h"
#include "fdt/services/DTMStatus.h"
#include "fdt/services/FdtInterfaceAccess.h"
#include "foundation/threads/MessageDecoupler.h"
#include "platform/com/Owners.h"

#include <Fdt.h>
#include <HalvoxSatellite.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CDTMBaseImpl;
class CDeviceType;
class CXMLLoader;
class CDTMStateMachine;
class CFunctionManager;
class CPersistenceManager;
class CUIManager;
class CUserInfo;

class CDTMBase : public IDTMBaseCallback, public IChannelAdministration, public IDecoupledMessages
{
public:
    CDTMBase();
    CDTMBase(const CDTMBase&) = delete;
    CDTMBase& operator=(const CDTMBase&) = delete;
    ~CDTMBase() override;

    // Called once, by the device family's own initialisation. False when the DTM could not be
    // set up; then nothing of it is left (window, implementation object, self reference).
    virtual bool Initialize(HMODULE module, IDtm* self);
    // The object's own count, which decides its life: its non-delegating unknown, which is its
    // identity when it stands alone and is held by the outer object when it is a part of one.
    // Borrowed for the object's life; without it the base counts on `self` of Initialize. The
    // base holds it while it calls a frame's handler in which the frame may release the DTM (the
    // reports of the communication's release and of the DTM's release): an aggregate may hold no
    // reference on itself.
    void SetOwnCount(IUnknown* own) { m_own = own; }
    virtual void Terminate();
    // The COM object's last release, with its count marked: true when the DTM has ended now (the
    // caller destroys the object); false when the release came inside the frame's handler of a
    // call of the DTM's threads, whose end then comes once that call has returned, after which it
    // calls `destroy` from the base's message window.
    bool EndOrDefer(std::function<void()> destroy);
    virtual void SetFdtVersion(EFdtVersion version);
    virtual void LoadFrameSchemas();

    // The DTM's services, which the implementation object implements, for the device family, the
    // documents and the device model. Status throws 528 before Initialize and after Terminate;
    // the other three only before Initialize. After Terminate they reach the implementation
    // object, which has let the frame's interfaces go: events send nothing, container requests
    // answer false, empty or null, and the frame's interfaces are null.
    IDTMStatus& Status() const;
    IDTMNotification& Notification() const;
    IContainerServices& ContainerServices() const;
    IFdtInterfaceAccess& FrameInterfaces() const;
    // The context of every record, from the device family's hook: also before Initialize.
    std::wstring GetTag() const;

    // The implementation object's members. Each throws 528 before Initialize or after Terminate.
    CUIManager& GetUIManager();
    CFunctionManager& GetFunctionManager();
    CPersistenceManager& GetPersistenceManager();
    CDTMStateMachine& GetStateMachine();
    CDeviceType& GetDeviceType();
    CUserInfo& GetUserInfo();

    // IDtm
    HRESULT _Environment(BSTR systemTag, com::Ptr<IFdtContainer> container, VARIANT_BOOL* result);
    HRESULT _InitNew(BSTR deviceType, VARIANT_BOOL* result);
    HRESULT _Config(BSTR userInfo, VARIANT_BOOL* result);
    HRESULT _SetCommunication(com::Ptr<IFdtCommunication> communication, VARIANT_BOOL* result);
    HRESULT _PrepareToRelease(VARIANT_BOOL* result);
    HRESULT _PrepareToReleaseCommunication(VARIANT_BOOL* result);
    HRESULT _ReleaseCommunication(VARIANT_BOOL* result);
    HRESULT _PrepareToDelete(VARIANT_BOOL* result);
    HRESULT _SetLanguage(long languageId, VARIANT_BOOL* result);

    HRESULT _GetFunctions(BSTR operationPhase, BSTR* functions);
    HRESULT _InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* accepted);
    // Only VARIANT_TRUE enables; any other value, 1 included, disables.
    HRESULT _PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* accepted);

    // IDtmInformation, IDtmParameter, IDtmChannel, IDtmActiveXInformation, IDtmInformation2.
    // The parameter paths are not read: the whole document goes each way.
    HRESULT _GetInformation(BSTR* information);
    HRESULT _GetParameters(BSTR parameterPath, BSTR* parameters);
    HRESULT _SetParameters(BSTR parameterPath, BSTR parameters, VARIANT_BOOL* accepted);
    // A read-only view of the satellite's channel dictionary, one reference for the caller;
    // E_FAIL and null when refused.
    HRESULT _GetChannels(IDispatch** channels);
    HRESULT _GetActiveXGuid(BSTR functionCall, BSTR* classId);
    HRESULT _GetActiveXProgId(BSTR functionCall, BSTR* progId);
    HRESULT _GetDeviceIdentificationInformation(BSTR deviceType, BSTR protocolId, BSTR* identification);

    // The information document as the device family supplies or fills it, built anew each call.
    std::wstring GetInformationXml();

    // IDTMBaseServices, for the online user interfaces: no state check. After Terminate each
    // answers E_FAIL with its out values preset and does nothing.
    HRESULT _CloseRequest(BSTR invokeId);
    HRESULT _TranslateText(BSTR key, BSTR* text);
    HRESULT _LockDataSet(VARIANT_BOOL* locked);
    HRESULT _UnlockDataSet(VARIANT_BOOL* unlocked);
    HRESULT _GetVersionInfo(BSTR* version);
    HRESULT _GetDTMInfo(BSTR* document);
    HRESULT _GetItem(BSTR name, VARIANT* value);
    HRESULT _SetItem(BSTR name, VARIANT value, VARIANT_BOOL* accepted);
    // The control reference is borrowed for the call.
    HRESULT _RegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control, VARIANT_BOOL lockDataSet,
                                    VARIANT_BOOL* result);
    HRESULT _UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result);

    // The loader that validates the documents going out and coming in: the process-wide one
    // unless a test hands in a substitute, which must outlive this object.
    void UseXMLLoader(CXMLLoader& loader) { m_loader = &loader; }

    // IFdtEvents: accepted in every state.
    HRESULT _OnChildParameterChanged(BSTR systemTag);
    HRESULT _OnParameterChanged(BSTR systemTag, BSTR parameter);
    HRESULT _OnLockDataSet(BSTR systemTag, BSTR userName);
    HRESULT _OnUnlockDataSet(BSTR systemTag, BSTR userName, VARIANT_BOOL* result);

    // IPersistStreamInit. The stream is borrowed for the call.
    HRESULT _GetClassID(CLSID* classId);
    HRESULT _IsDirty();
    HRESULT _Load(IStream* stream);
    HRESULT _Save(IStream* stream, BOOL clearDirty);
    HRESULT _GetSizeMax(ULARGE_INTEGER* size);
    HRESULT _InitNew();

    // IDTMBaseCallback: the base defaults. The device family overrides what it needs.
    void Callback_SetLanguage(const std::wstring& languageId) override;
    bool Callback_IsDeviceTypeSupported(CDeviceType& deviceType) override;
    std::wstring Callback_GetVersionInfo() override;
    void Callback_FillInformationDocument(CDTMInformationDocument& document) override;
    std::wstring Callback_GetInformation() override;
    CLSID Callback_GetClassID() override;
    void Callback_GetLoggerConfiguration() override;
    void Callback_SetDeviceType(CDeviceType& deviceType) override;
    std::wstring Callback_GetTag() override;
    bool Callback_SetCommunication() override;
    bool Callback_PrepareToReleaseCommunication(bool& reportedLater) override;
    bool Callback_ReleaseCommunication() override;
    bool Callback_PrepareToRelease() override;
    bool Callback_PrepareToDelete() override;
    bool Callback_InvokeFunction(std::int32_t functionId, const std::wstring& invokeId, const std::wstring& argument,
                                 bool& handled) override;
    void Callback_BindBusInformation(CDTMParameterDocument& document) override;
    bool Callback_SetParameters(CDTMParameterDocument& document) override;
    void Callback_OnNotification(EDTMNotificationKind kind) override;
    void Callback_UpdateFunctions(XmlDocumentPtr document, EOperationPhase phase) override;
    void Callback_GetItem(const std::wstring& name, VARIANT& value) override;
    bool Callback_SetItem(const std::wstring& name, const VARIANT& value) override;
    void Callback_OnChildParameterChanged(const std::wstring& systemTag) override;
    std::wstring Callback_GetDeviceIdentificationInformation(CDeviceType& deviceType,
                                                             const std::wstring& protocolId) override;

    // IChannelAdministration: 528 after Terminate, which detaches every channel created here.
    void AddChannel(const std::wstring& name, IUnknown* channel) override;
    com::Ptr<IFdtChannel> CreateChannel(std::uint32_t flags, IChannelCommunicationHandler* communication,
                                        IChannelTopologyHandler* topology, std::uint32_t context) override;
    Microsoft::WRL::ComPtr<IChannelDictionary> GetChannels() override;
    void RemoveAllChannels() override;

    // IDecoupledMessages, from the decoupler's window on the frame's thread.
    void OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void AsynchronousReleaseDTM() override;

protected:
    // For the DTM's own threads: reports IDtmEvents::OnPreparedToReleaseCommunication from the
    // frame's thread once its message loop comes round, so that no thread of the DTM waits for
    // the frame's handler of it (the frame may release the DTM there, which waits for the DTM's
    // threads). Posted messages keep their order: a report posted before IDtm::PrepareToRelease
    // posts its close reaches the frame before OnPreparedToRelease. False when it could not be
    // posted. Call it only while the DTM object lives.
    bool PostPreparedToReleaseCommunication() const;
    // The implementation object while it works; 528 before Initialize and after Terminate.
    CDTMBaseImpl& Impl() const;
    // The implementation object from Initialize to the destructor; 528 before Initialize.
    CDTMBaseImpl& Created() const;
    bool IsLive() const { return m_impl != nullptr && !m_terminated; }
    // Whether the frame's thread is inside its handler of a call that one of the DTM's threads has
    // in flight into the frame: then nothing there may wait for those threads. Frame's thread.
    bool InsideFrameCallOfThreads() const;
    // The DTM's threads are told to end, without waiting: they drop their queued work but keep
    // what they owe the frame and the parent, and every wait of theirs for the parent ends.
    // Frame's thread; may come more than once.
    virtual void LetThreadsFinish() {}
    // LetThreadsFinish, then waits until the DTM's threads have ended, serving their calls into
    // the frame meanwhile. Frame's thread, never while InsideFrameCallOfThreads.
    virtual void EndThreads() {}
    // The frame's container and communication are let go, once no thread of the DTM uses them.
    void LetFrameGo();

private:
    // The channels reach the DTM through the base, which detaches them before the
    // implementation object stops working.
    class CChannelOwner final : public IChannelOwner
    {
    public:
        explicit CChannelOwner(CDTMBase& dtm) : m_dtm(dtm) {}
        IDTMStatus& GetChannelStatus() override { return m_dtm.Status(); }
        IDTMNotification& GetChannelNotification() override { return m_dtm.Notification(); }
        IContainerServices& GetChannelContainerServices() override { return m_dtm.ContainerServices(); }
        IRepository& GetChannelRepository() override;
        bool LockDataSet() override;
        void UnlockDataSet() override;

    private:
        CDTMBase& m_dtm;
    };

    // Receives the posted reports. Its window is not the decoupler's: the decoupled release waits
    // for the end of every message of that window, and a frame that releases the DTM in its
    // handler of a report must hear OnPreparedToRelease while it pumps there.
    class CReportReceiver final : public IDecoupledMessages
    {
    public:
        explicit CReportReceiver(CDTMBase& dtm) : m_dtm(dtm) {}
        void OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
        void AsynchronousReleaseDTM() override {}

    private:
        CDTMBase& m_dtm;
    };
    void ReportPreparedToReleaseCommunication();
    // Posts the message that runs ContinueEnd to the reports' window; from any thread.
    static void PostContinueEnd(HWND window);
    // The part of the DTM's end that waits for its threads, from the base's message window: the
    // decoupled release and the end of a last release that were left there, once the frame's
    // thread is inside no handler of a call of the threads (else the end of a call posts it again).
    void ContinueEnd();
    // The decoupled release: the threads end, OnPreparedToRelease, Terminate, the self reference
    // goes (which may destroy the object).
    void ReleaseDecoupled();
    // A reference on the object's own count (see SetOwnCount), held across a call of a frame's
    // handler in which the frame may let the DTM go.
    com::Ptr<IUnknown> HoldDuringHandler() const;

    enum class EOutgoingDocument
    {
        Information,
        Parameter,
        Functions,
    };
    // A document that does not validate is rewritten by the FDT-version filter and validated
    // once more; 526 when it still fails, with the rewritten text left in `document`.
    void CheckOutgoingDocument(EOutgoingDocument kind, std::wstring& document, std::string_view function);
    CXMLLoader& Loader() const;
    // A text entry: the out text is preset empty and receives whatever `body` left in the text,
    // also after a failure; so does the level-5 record `answerRecord` when one is named.
    HRESULT TextEntry(EDTMCondition condition, std::string_view function, BSTR* out,
                      const std::function<void(std::wstring&)>& body, std::wstring_view answerRecord = {});

    // The entry record: level 5, context the tag, source the function text in DTMBase.
    void LogEntry(std::string_view function, std::wstring_view message = {}) const;
    // Runs body; what escapes it is logged at level 1 with the tag as context. True when body
    // ran to its end.
    bool Protect(const std::function<void()>& body) const;
    // An FDT entry with a result flag: false unless body, run after the state check, answers true.
    HRESULT FlagEntry(EDTMCondition condition, std::string_view function, VARIANT_BOOL* result,
                      const std::function<bool()>& body);
    // A persistence entry: E_FAIL unless body, run after the optional state check, completes.
    HRESULT PersistEntry(const EDTMCondition* condition, std::string_view function, const std::function<void()>& body);
    void Log(int level, std::string_view function, std::wstring_view message, std::wstring_view details = {}) const;

    std::unique_ptr<CDTMBaseImpl> m_impl;
    // Read by the DTM's own threads through Status().
    std::atomic<bool> m_terminated{false};
    // The DTM's end has begun: a posted report reaches nobody. Frame's thread.
    bool m_ending = false;
    // Left to ContinueEnd: the decoupled release, and the destruction after a last release.
    bool m_releaseDue = false;
    std::function<void()> m_destroy;
    bool m_inDecoupledRelease = false;
    // The DTM holds itself only from the first state in which the frame can prepare its release
    // until the decoupled release; before that the frame's last release frees it.
    void KeepSelfOnceReleasable();
    IDtm* m_identity = nullptr;               // the DTM's own IDtm, borrowed for the object's life
    IUnknown* m_own = nullptr;                // see SetOwnCount
    com::Ptr<IDtm> m_self;                    // m_identity, held as above
    CMessageDecoupler* m_decoupler = nullptr; // deletes itself with its window; null once gone
    CReportReceiver m_reportReceiver{*this};
    CMessageDecoupler* m_reporter = nullptr; // the reports' window, from Initialize to the destructor
    HWND m_reportWindow = nullptr;           // its window, for the posting threads
    CXMLLoader* m_loader = nullptr;          // null: the process-wide loader
    CChannelOwner m_channelOwner{*this};
    CChannelSet m_channels;
};
