#pragma once
// DTMCore, the one class of the DTM server: one instance per device of the frame's project.
// It holds no logic of its own: every FDT and base-service method forwards to the DTM base
// entry of its name, every private method of the online user interface to the device family's
// operation of the same name and signature.
//
// `Family` derives from CDTMBase and provides, as plain member functions, GetDocumentation and
// the methods of IParameterAccess, IUserInteraction, IMethodInteraction and IObserveUIAccess.
//
// Creation initialises the DTM base with the IDtm that the controlling unknown answers: the
// object's own, or none when an outer object that cannot answer yet aggregates it. From the first
// state in which the frame can prepare its release, the base holds a reference to it, until the
// decoupled release that follows IDtm::PrepareToRelease drops it; before that state, and for an
// aggregate whose outer object answered none, the frame's last release frees the object; while the
// frame's handler of a report posted by the shutdown thread runs, the object's own count holds it
// until the handler has returned. A last release inside the frame's handler of a call that one of
// the DTM's threads makes ends the object after that call has returned. Whatever runs while the
// object ends (a report that its end dispatches) finds the count marked and the base terminated:
// it neither brings the object back nor reaches the frame.
#include "dtm_server/core/TypeLibraries.h"
#include "fdt/base/DTMBase.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guard.h"
#include "platform/com/Module.h"
#include "platform/com/Object.h"

#include <Fdt.h>
#include <HalvoxSatellite.h>
#include <MireloObserveSatellite.h>
#include <MireloSatellite.h>
#include <QuolanDtm.h>
#include <ocidl.h>

#include <concepts>

namespace dtm
{
using OwnLibrary = com::RegisteredTypeLib<&LIBID_Quolan_HART_DTMLib, 1, 0>;

// IDtm comes first among the bases so that IDispatch is answered with it. IDtmOnlineParameter
// is deliberately not offered.
template <std::derived_from<CDTMBase> Family>
class CDTMCoreObject final
    : public com::Object<
          CDTMCoreObject<Family>, com::Dual<IDtm, FdtLibrary>, com::Dual<IDTMCore, OwnLibrary>,
          com::Dual<IDtmActiveXInformation, FdtLibrary>, com::Dual<IDTMBaseServices, BaseServicesLibrary>,
          com::Dual<IDtmInformation, FdtLibrary>, com::Dual<IDtmParameter, FdtLibrary>,
          com::Dual<IFdtEvents, FdtLibrary>, IPersistStreamInit, com::Dual<IDtmChannel, FdtLibrary>,
          com::Dual<IDtmDocumentation, FdtLibrary>, com::Dual<IFdtCommunicationEvents, FdtLibrary>,
          com::Dual<IParameterAccess, UserInterfaceLibrary>, com::Dual<IUserInteraction, UserInterfaceLibrary>,
          com::Dual<IMethodInteraction, UserInterfaceLibrary>, com::Dual<IDtmInformation2, FdtLibrary>,
          com::Dual<IObserveUIAccess, ObserveLibrary>>
{
public:
    CDTMCoreObject() = default;
    // The end of the object, with its count marked: the family ends its threads and terminates
    // the base (a second Terminate then only writes its log record) before any member goes. When
    // the last release came inside the frame's handler of a call of the DTM's threads, that end
    // comes once the call has returned, and the object goes only then.
    bool FinalRelease()
    {
        return m_family.EndOrDefer([this] { this->DestroyAfterEnd(); });
    }

    // Called by the class factory once the controlling unknown is known. The DTM base's identity
    // is what the controlling unknown answers for IDtm: this object's own, or what the outer
    // object answers when aggregated. An outer object does not hold this object before the
    // factory returns, so it answers E_NOINTERFACE, and its count may still be 0: the base then
    // has no identity and never holds a reference on the aggregate. Any other failure of the
    // question, and a DTM base that cannot be set up, fail the creation.
    void FinalConstruct()
    {
        com::Ptr<IDtm> self;
        const HRESULT asked = static_cast<IDtm*>(this)->QueryInterface(IID_IDtm, reinterpret_cast<void**>(self.Out()));
        if (FAILED(asked) && asked != E_NOINTERFACE)
        {
            com::Throw(asked);
        }
        m_family.SetOwnCount(this->OwnCount());
        if (!m_family.Initialize(com::Module::Handle(), self.Get()))
        {
            com::Throw(E_FAIL);
        }
    }

    Family& GetFamily() { return m_family; }

    // IDtm
    STDMETHODIMP Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) override
    {
        return m_family._Environment(systemTag, com::Ptr<IFdtContainer>(container), result);
    }
    STDMETHODIMP InitNew(BSTR deviceType, VARIANT_BOOL* result) override
    {
        return m_family._InitNew(deviceType, result);
    }
    STDMETHODIMP Config(BSTR userInformation, VARIANT_BOOL* result) override
    {
        return m_family._Config(userInformation, result);
    }
    STDMETHODIMP SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) override
    {
        return m_family._SetCommunication(com::Ptr<IFdtCommunication>(communication), result);
    }
    STDMETHODIMP PrepareToRelease(VARIANT_BOOL* result) override { return m_family._PrepareToRelease(result); }
    STDMETHODIMP PrepareToReleaseCommunication(VARIANT_BOOL* result) override
    {
        return m_family._PrepareToReleaseCommunication(result);
    }
    STDMETHODIMP ReleaseCommunication(VARIANT_BOOL* result) override { return m_family._ReleaseCommunication(result); }
    STDMETHODIMP PrepareToDelete(VARIANT_BOOL* result) override { return m_family._PrepareToDelete(result); }
    STDMETHODIMP SetLanguage(LONG languageId, VARIANT_BOOL* result) override
    {
        return m_family._SetLanguage(languageId, result);
    }
    STDMETHODIMP GetFunctions(BSTR operationPhase, BSTR* functions) override
    {
        return m_family._GetFunctions(operationPhase, functions);
    }
    STDMETHODIMP InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* accepted) override
    {
        return m_family._InvokeFunctionRequest(invokeId, functionCall, accepted);
    }
    STDMETHODIMP PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* accepted) override
    {
        return m_family._PrivateDialogEnabled(enabled, accepted);
    }

    // IDtmActiveXInformation
    STDMETHODIMP GetActiveXGuid(BSTR functionCall, BSTR* classId) override
    {
        return m_family._GetActiveXGuid(functionCall, classId);
    }
    STDMETHODIMP GetActiveXProgId(BSTR functionCall, BSTR* progId) override
    {
        return m_family._GetActiveXProgId(functionCall, progId);
    }

    // IDTMBaseServices
    STDMETHODIMP CloseRequest(BSTR invokeId) override { return m_family._CloseRequest(invokeId); }
    STDMETHODIMP TranslateText(BSTR key, BSTR* text) override { return m_family._TranslateText(key, text); }
    STDMETHODIMP LockDataSet(VARIANT_BOOL* locked) override { return m_family._LockDataSet(locked); }
    STDMETHODIMP UnlockDataSet(VARIANT_BOOL* unlocked) override { return m_family._UnlockDataSet(unlocked); }
    STDMETHODIMP GetVersionInfo(BSTR* version) override { return m_family._GetVersionInfo(version); }
    STDMETHODIMP GetDTMInfo(BSTR* document) override { return m_family._GetDTMInfo(document); }
    STDMETHODIMP GetItem(BSTR name, VARIANT* value) override { return m_family._GetItem(name, value); }
    STDMETHODIMP SetItem(BSTR name, VARIANT value, VARIANT_BOOL* accepted) override
    {
        return m_family._SetItem(name, value, accepted);
    }
    STDMETHODIMP RegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control,
                                        VARIANT_BOOL lockDataSet, VARIANT_BOOL* result) override
    {
        // The base parks the control in the global interface table; the caller's reference is
        // only borrowed for the call.
        return m_family._RegisterActiveXControl(progId, invokeId, control, lockDataSet, result);
    }
    STDMETHODIMP UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result) override
    {
        return m_family._UnregisterActiveXControl(invokeId, unlockDataSet, result);
    }

    // IDtmInformation, IDtmParameter, IDtmChannel, IDtmInformation2
    STDMETHODIMP GetInformation(BSTR* information) override { return m_family._GetInformation(information); }
    STDMETHODIMP GetParameters(BSTR parameterPath, BSTR* parameters) override
    {
        return m_family._GetParameters(parameterPath, parameters);
    }
    STDMETHODIMP SetParameters(BSTR parameterPath, BSTR parameters, VARIANT_BOOL* accepted) override
    {
        return m_family._SetParameters(parameterPath, parameters, accepted);
    }
    STDMETHODIMP GetChannels(IDispatch** channels) override { return m_family._GetChannels(channels); }
    STDMETHODIMP GetDeviceIdentificationInformation(BSTR deviceType, BSTR protocolId, BSTR* identification) override
    {
        return m_family._GetDeviceIdentificationInformation(deviceType, protocolId, identification);
    }

    // IFdtEvents
    STDMETHODIMP OnChildParameterChanged(BSTR childSystemTag) override
    {
        return m_family._OnChildParameterChanged(childSystemTag);
    }
    STDMETHODIMP OnParameterChanged(BSTR systemTag, BSTR parameterPath) override
    {
        return m_family._OnParameterChanged(systemTag, parameterPath);
    }
    STDMETHODIMP OnLockDataSet(BSTR systemTag, BSTR lockedBy) override
    {
        return m_family._OnLockDataSet(systemTag, lockedBy);
    }
    STDMETHODIMP OnUnlockDataSet(BSTR systemTag, BSTR unlockedBy, VARIANT_BOOL* result) override
    {
        return m_family._OnUnlockDataSet(systemTag, unlockedBy, result);
    }

    // IFdtCommunicationEvents: the parent channel's answers reach the DTM through the
    // communication provider's own sink, so the object's methods have nothing to do.
    STDMETHODIMP OnAbort(BSTR) override { return S_OK; }
    STDMETHODIMP OnConnectResponse(BSTR, BSTR) override { return S_OK; }
    STDMETHODIMP OnDisconnectResponse(BSTR, BSTR) override { return S_OK; }
    STDMETHODIMP OnTransactionResponse(BSTR, BSTR) override { return S_OK; }

    // IPersistStreamInit; the stream is lent to the base, not handed over.
    STDMETHODIMP GetClassID(CLSID* classId) override { return m_family._GetClassID(classId); }
    STDMETHODIMP IsDirty() override { return m_family._IsDirty(); }
    STDMETHODIMP Load(IStream* stream) override { return m_family._Load(stream); }
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override { return m_family._Save(stream, clearDirty); }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override { return m_family._GetSizeMax(size); }
    STDMETHODIMP InitNew() override { return m_family._InitNew(); }

    // IDtmDocumentation and the private interfaces of the online user interface: the family's.
    STDMETHODIMP GetDocumentation(BSTR functionCall, BSTR* documentation) override
    {
        return m_family.GetDocumentation(functionCall, documentation);
    }
    STDMETHODIMP GetLayoutDescription(BSTR progId, LONG dataSetId, BSTR* layout) override
    {
        return m_family.GetLayoutDescription(progId, dataSetId, layout);
    }
    STDMETHODIMP GetViewData(BSTR progId, LONG dataSetId, LONG menuId, BSTR* viewData) override
    {
        return m_family.GetViewData(progId, dataSetId, menuId, viewData);
    }
    STDMETHODIMP GetViewDataOfControls(LONG dataSetId, BSTR listOfControls, BSTR* viewData) override
    {
        return m_family.GetViewDataOfControls(dataSetId, listOfControls, viewData);
    }
    STDMETHODIMP GetParameterDescription(LONG dataSetId, LONG parameterId, LONG* parameterType,
                                         BSTR* controlData) override
    {
        return m_family.GetParameterDescription(dataSetId, parameterId, parameterType, controlData);
    }
    STDMETHODIMP SetEngineeringValue(LONG dataSetId, LONG parameterId, BSTR value, BSTR* errorText) override
    {
        return m_family.SetEngineeringValue(dataSetId, parameterId, value, errorText);
    }
    STDMETHODIMP RequestParameterRead(LONG dataSetId, BSTR requesterKey, LONG parameterId, LONG priority,
                                      VARIANT_BOOL* queued) override
    {
        return m_family.RequestParameterRead(dataSetId, requesterKey, parameterId, priority, queued);
    }
    STDMETHODIMP RequestParameterWrite(LONG dataSetId, BSTR requesterKey, LONG parameterId, LONG priority,
                                       VARIANT_BOOL* queued) override
    {
        return m_family.RequestParameterWrite(dataSetId, requesterKey, parameterId, priority, queued);
    }
    STDMETHODIMP CancelParameterRead(BSTR requesterKey, VARIANT_BOOL all, VARIANT_BOOL* result) override
    {
        return m_family.CancelParameterRead(requesterKey, all, result);
    }
    STDMETHODIMP CancelParameterWrite(BSTR requesterKey, VARIANT_BOOL all, VARIANT_BOOL* result) override
    {
        return m_family.CancelParameterWrite(requesterKey, all, result);
    }
    STDMETHODIMP ManageEditSession(LONG dataSetId, LONG action, BSTR data, VARIANT_BOOL* result) override
    {
        return m_family.ManageEditSession(dataSetId, action, data, result);
    }
    STDMETHODIMP GetFunctionCallKind(BSTR functionCall, LONG* kind) override
    {
        return m_family.GetFunctionCallKind(functionCall, kind);
    }
    STDMETHODIMP GetLayoutDescriptionForMenu(BSTR progId, LONG dataSetId, LONG menuId, BSTR* layout) override
    {
        return m_family.GetLayoutDescriptionForMenu(progId, dataSetId, menuId, layout);
    }
    STDMETHODIMP ShowMessage(LONG messageType, BSTR title, BSTR text) override
    {
        return m_family.ShowMessage(messageType, title, text);
    }
    STDMETHODIMP ShowDialog(LONG messageType, BSTR title, BSTR text, LONG buttons, LONG defaultButton,
                            LONG* answer) override
    {
        return m_family.ShowDialog(messageType, title, text, buttons, defaultButton, answer);
    }
    STDMETHODIMP ExecuteMethod(BSTR uiKey, BSTR methodName, VARIANT_BOOL* accepted) override
    {
        return m_family.ExecuteMethod(uiKey, methodName, accepted);
    }
    STDMETHODIMP CancelMethod(BSTR reason, VARIANT_BOOL* done) override { return m_family.CancelMethod(reason, done); }
    STDMETHODIMP SetMethodResponse(BSTR response, VARIANT_BOOL* done) override
    {
        return m_family.SetMethodResponse(response, done);
    }
    STDMETHODIMP GetObserveUIParameters(BSTR* parameters) override
    {
        return m_family.GetObserveUIParameters(parameters);
    }

private:
    Family m_family;
};
} // namespace dtm
