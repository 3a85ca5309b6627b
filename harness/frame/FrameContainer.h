#pragma once
// The frame application's side of a DTM, as one COM object in the apartment of the thread that
// creates it (the frame's thread): the container (IFdtContainer) and every interface a DTM reaches
// by querying it. It records each call in its CFrameLog and answers as the test has scripted.
//
// The container interface is always offered; the others can be withheld, so that a test plays a
// frame that lacks them (an FDT 1.2 frame has no IDtmEvents2, IDtmScanEvents or
// IDtmSingleDeviceDataAccessEvents: that is the default). A withheld interface is refused also
// to queries that arrive from other apartments.
//
// Calls from the DTM's other threads reach the object through the FDT type library's marshalling
// and run on the creating thread, which must pump messages meanwhile (CFrameLog's waits do).
#include "harness/frame/FrameLog.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"

#include <Fdt.h>

#include <windows.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

enum class EFrameInterface
{
    DtmEvents,
    DtmEvents2,
    ActiveX,
    Dialog,
    Topology,
    AuditTrailEvents,
    ScanEvents,
    SingleDeviceDataAccessEvents,
};

// The frame's answers. Every accepting answer starts as yes, so that a test scripts only the
// refusals it is about.
struct FrameScript
{
    std::wstring schemaPath;        // IFdtContainer::GetXMLSchemaPath
    bool acceptSave = true;         // IFdtContainer::SaveRequest
    bool grantLock = true;          // IFdtContainer::LockDataSet
    bool grantUnlock = true;        // IFdtContainer::UnlockDataSet
    bool acceptOpenActiveX = true;  // IFdtActiveX::OpenActiveXControlRequest
    bool acceptCloseActiveX = true; // IFdtActiveX::CloseActiveXControlRequest
    std::wstring dialogAnswer;      // IFdtDialog::UserDialog
    std::wstring parentNodes;       // IFdtTopology::GetParentNodes
    std::wstring children;          // IFdtTopology::GetChildren
    std::wstring createdChild;      // IFdtTopology::CreateChild
    bool acceptDelete = true;       // IFdtTopology::DeleteChild
    bool acceptMove = true;         // IFdtTopology::MoveChild
    std::wstring dtmInfoList;       // IFdtTopology::GetDtmInfoList
    bool acceptReleaseDtm = true;   // IFdtTopology::ReleaseDTMForSystemTag
    bool acceptTransaction = true;  // IDtmAuditTrailEvents::OnStartTransaction / OnEndTransaction
    // IFdtTopology::GetDTMForSystemTag answers these objects by system tag; another tag fails
    // with E_INVALIDARG.
    std::map<std::wstring, com::Ptr<IUnknown>, std::less<>> dtms;
    // A method named here ("IFdtContainer::LockDataSet") fails with this HRESULT and writes none
    // of its out values; it is recorded all the same.
    std::map<std::wstring, HRESULT, std::less<>> failures;
    // A method named here runs this once it is recorded, on the thread that took the call and
    // before the call returns, as a frame's event handler would. The call's answer and failure
    // are taken from the script as it stands after this has run.
    std::map<std::wstring, std::function<void()>, std::less<>> reactions;
};

using FrameLibrary = com::RegisteredTypeLib<&LIBID_Fdt100, 1, 20100>;

// IDtmEvents and IDtmScanEvents both have an OnScanResponse of the same arguments; these give
// each its own path, so that the log tells the two apart.
class CDtmEventsFacet : public com::Dual<IDtmEvents, FrameLibrary>
{
public:
    STDMETHODIMP OnScanResponse(BSTR invokeId, BSTR response) final
    {
        return ScanResponse(L"IDtmEvents::OnScanResponse", invokeId, response);
    }
    virtual HRESULT ScanResponse(const wchar_t* method, BSTR invokeId, BSTR response) noexcept = 0;

protected:
    CDtmEventsFacet() = default;
    ~CDtmEventsFacet() = default;
};

class CScanEventsFacet : public com::Dual<IDtmScanEvents, FrameLibrary>
{
public:
    STDMETHODIMP OnScanResponse(BSTR invokeId, BSTR response) final
    {
        return ScanResponse(L"IDtmScanEvents::OnScanResponse", invokeId, response);
    }
    virtual HRESULT ScanResponse(const wchar_t* method, BSTR invokeId, BSTR response) noexcept = 0;

protected:
    CScanEventsFacet() = default;
    ~CScanEventsFacet() = default;
};

class CFrameContainer final : public com::Object<CFrameContainer, com::Dual<IFdtContainer, FrameLibrary>>,
                              public CDtmEventsFacet,
                              public com::Dual<IDtmEvents2, FrameLibrary>,
                              public com::Dual<IFdtActiveX, FrameLibrary>,
                              public com::Dual<IFdtDialog, FrameLibrary>,
                              public com::Dual<IFdtTopology, FrameLibrary>,
                              public com::Dual<IDtmAuditTrailEvents, FrameLibrary>,
                              public CScanEventsFacet,
                              public com::Dual<IDtmSingleDeviceDataAccessEvents, FrameLibrary>
{
    template <EFrameInterface Which, class I>
    struct Optional;

public:
    using ExtraInterfaces =
        std::tuple<Optional<EFrameInterface::DtmEvents, IDtmEvents>, Optional<EFrameInterface::DtmEvents2, IDtmEvents2>,
                   Optional<EFrameInterface::ActiveX, IFdtActiveX>, Optional<EFrameInterface::Dialog, IFdtDialog>,
                   Optional<EFrameInterface::Topology, IFdtTopology>,
                   Optional<EFrameInterface::AuditTrailEvents, IDtmAuditTrailEvents>,
                   Optional<EFrameInterface::ScanEvents, IDtmScanEvents>,
                   Optional<EFrameInterface::SingleDeviceDataAccessEvents, IDtmSingleDeviceDataAccessEvents>>;

    static com::Ptr<CFrameContainer> Create(CFrameLog& log);

    void SetScript(FrameScript script);
    FrameScript Script() const;
    void Offer(EFrameInterface which, bool offered);
    bool Offers(EFrameInterface which) const;

    // Every interface's IUnknown goes to the object's own.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return Object::QueryInterface(iid, out); }
    STDMETHODIMP_(ULONG) AddRef() override { return Object::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return Object::Release(); }

    // IFdtContainer
    STDMETHODIMP SaveRequest(BSTR systemTag, VARIANT_BOOL* accepted) override;
    STDMETHODIMP LockDataSet(BSTR systemTag, VARIANT_BOOL* locked) override;
    STDMETHODIMP UnlockDataSet(BSTR systemTag, VARIANT_BOOL* unlocked) override;
    STDMETHODIMP GetXMLSchemaPath(BSTR* path) override;

    // IDtmEvents
    STDMETHODIMP OnParameterChanged(BSTR systemTag, BSTR parameterPath) override;
    STDMETHODIMP OnFunctionChanged(BSTR systemTag) override;
    STDMETHODIMP OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success) override;
    STDMETHODIMP OnApplicationClosed(BSTR invokeId) override;
    STDMETHODIMP OnPreparedToRelease(BSTR systemTag) override;
    // IDtmEvents::OnScanResponse and IDtmScanEvents::OnScanResponse
    HRESULT ScanResponse(const wchar_t* method, BSTR invokeId, BSTR response) noexcept override;
    STDMETHODIMP OnErrorMessage(BSTR systemTag, BSTR message) override;
    STDMETHODIMP OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online) override;
    STDMETHODIMP OnPreparedToReleaseCommunication(BSTR systemTag) override;
    STDMETHODIMP OnProgress(BSTR systemTag, BSTR title, long percentage, VARIANT_BOOL show) override;
    STDMETHODIMP OnUploadFinished(BSTR invokeId, VARIANT_BOOL success) override;
    STDMETHODIMP OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success) override;
    STDMETHODIMP OnPrint(BSTR systemTag, BSTR functionCall) override;

    // IDtmEvents2
    STDMETHODIMP OnOnlineStateChanged(BSTR systemTag, BSTR stateTransition) override;

    // IFdtActiveX
    STDMETHODIMP OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* accepted) override;
    STDMETHODIMP CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* accepted) override;

    // IFdtDialog
    STDMETHODIMP UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer) override;

    // IFdtTopology
    STDMETHODIMP GetParentNodes(BSTR systemTag, BSTR* parents) override;
    STDMETHODIMP GetChildren(BSTR systemTag, BSTR channelPath, BSTR* children) override;
    STDMETHODIMP CreateChild(BSTR childDescription, BSTR channelPath, BSTR* child) override;
    STDMETHODIMP DeleteChild(BSTR child, BSTR channelPath, VARIANT_BOOL* deleted) override;
    STDMETHODIMP GetDTMForSystemTag(BSTR systemTag, IUnknown** dtm) override;
    STDMETHODIMP MoveChild(BSTR child, BSTR fromChannelPath, BSTR toChannelPath, VARIANT_BOOL* moved) override;
    STDMETHODIMP GetDtmInfoList(BSTR* dtmInfoList) override;
    STDMETHODIMP ReleaseDTMForSystemTag(BSTR systemTag, VARIANT_BOOL* released) override;

    // IDtmAuditTrailEvents
    STDMETHODIMP OnStartTransaction(BSTR systemTag, VARIANT_BOOL* accepted) override;
    STDMETHODIMP OnAuditTrailEvent(BSTR systemTag, BSTR auditTrailEvent) override;
    STDMETHODIMP OnEndTransaction(BSTR systemTag, VARIANT_BOOL* accepted) override;

    // IDtmSingleDeviceDataAccessEvents
    STDMETHODIMP OnItemListResponse(BSTR invokeId, BSTR response) override;
    STDMETHODIMP OnDeviceItemListChanged(BSTR systemTag) override;
    STDMETHODIMP OnReadResponse(BSTR invokeId, BSTR response) override;
    STDMETHODIMP OnWriteResponse(BSTR invokeId, BSTR response) override;

    explicit CFrameContainer(CFrameLog& log);

private:
    template <EFrameInterface Which, class I>
    struct Optional
    {
        static HRESULT Query(CFrameContainer& object, REFIID iid, void** out)
        {
            if (iid != __uuidof(I) || !object.Offers(Which))
            {
                return E_NOINTERFACE;
            }
            I* found = static_cast<I*>(&object);
            found->AddRef();
            *out = found;
            return S_OK;
        }
    };

    // Records the call, then fails it as scripted or lets `answer` write the out values from the
    // script. Nothing escapes to the caller.
    template <class Answer>
    HRESULT Handle(std::wstring method, std::vector<std::wstring> arguments, Answer&& answer) noexcept;
    HRESULT Notify(std::wstring method, std::vector<std::wstring> arguments) noexcept;

    CFrameLog& m_log;
    mutable std::mutex m_lock;
    FrameScript m_script;
    std::set<EFrameInterface> m_offered;
};
