#pragma once
// A scripted stand-in of the DTM object's private interfaces, as the online user interface sees
// them: every call is written into the call log as "Operation(arg,arg)" and answered from the
// script. Frame's thread only, like the DTM object it stands for.
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"

#include <Fdt.h>
#include <HalvoxSatellite.h>
#include <MireloSatellite.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using SatelliteLibrary = com::RegisteredTypeLib<&LIBID_HALVOXSATELLITE_01Lib, 1, 0>;
using MireloLibrary = com::RegisteredTypeLib<&LIBID_MIRELOSATELLITELib, 1, 0>;
using FdtStandInLibrary = com::RegisteredTypeLib<&LIBID_Fdt100, 1, 20100>;

struct DtmScript
{
    std::map<std::wstring, std::wstring> texts; // TranslateText; others answer from `translate`
    // The DTM's own translation of the keys outside `texts`; without one, "##" and the key, as
    // the DTM answers a key that its language file lacks.
    std::function<std::wstring(const std::wstring& key)> translate;
    bool failTranslate = false;
    std::map<std::wstring, std::wstring> items; // GetItem as VT_BSTR; others fail
    std::wstring dtmInfo = L"<DTMInfo name='PT' state='Online' dataSetState='default' userLevel='planningEngineer' "
                           L"isPrivateDialogEnabled='1'/>";
    VARIANT_BOOL registerGrants = VARIANT_TRUE;
    HRESULT registerResult = S_OK;
    HRESULT closeResult = S_OK;                       // CloseRequest; nothing closes either way
    std::wstring layout;                              // GetLayoutDescription
    std::map<long, std::wstring> menuLayouts;         // GetLayoutDescriptionForMenu
    std::wstring viewData = L"<ViewData/>";           // GetViewDataOfControls
    std::map<long, std::wstring> descriptions;        // GetParameterDescription; others "<ControlData/>"
    std::map<std::wstring, std::wstring> valueErrors; // SetEngineeringValue by value text
    VARIANT_BOOL writeQueued = VARIANT_TRUE;
    HRESULT writeResult = S_OK;
    HRESULT valueResult = S_OK;                      // of SetEngineeringValue
    std::map<long, VARIANT_BOOL> editSessionAnswers; // ManageEditSession by action
    VARIANT_BOOL methodAccepted = VARIANT_TRUE;
    long dialogAnswer = 6;
    // Called inside ShowMessage/ShowDialog, as a message box runs its own loop.
    std::function<void()> insideDialog;
    // Called inside SetItem, as the DTM's help and print run nested loops.
    std::function<void()> insideSetItem;
    std::wstring activeXProgId = L"QuolanOnlineUI.UICtrl";
};

class CScriptedDtm final
    : public com::Object<CScriptedDtm, com::Dual<IDTMBaseServices, SatelliteLibrary>,
                         com::Dual<IParameterAccess, MireloLibrary>, com::Dual<IUserInteraction, MireloLibrary>,
                         com::Dual<IMethodInteraction, MireloLibrary>, com::Dual<IDtm, FdtStandInLibrary>,
                         com::Dual<IDtmActiveXInformation, FdtStandInLibrary>>
{
public:
    DtmScript script;
    std::vector<std::wstring> calls;

    // The calls whose text starts with the prefix, in order.
    std::vector<std::wstring> CallsOf(std::wstring_view prefix) const;
    void ClearCalls() { calls.clear(); }
    IUnknown& Unknown() { return *static_cast<IDTMBaseServices*>(this); }

    // IDTMBaseServices
    STDMETHODIMP CloseRequest(BSTR invokeId) override;
    STDMETHODIMP TranslateText(BSTR key, BSTR* text) override;
    STDMETHODIMP LockDataSet(VARIANT_BOOL* locked) override;
    STDMETHODIMP UnlockDataSet(VARIANT_BOOL* unlocked) override;
    STDMETHODIMP GetVersionInfo(BSTR* version) override;
    STDMETHODIMP GetDTMInfo(BSTR* info) override;
    STDMETHODIMP GetItem(BSTR name, VARIANT* value) override;
    STDMETHODIMP SetItem(BSTR name, VARIANT value, VARIANT_BOOL* accepted) override;
    STDMETHODIMP RegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control,
                                        VARIANT_BOOL lockDataSet, VARIANT_BOOL* result) override;
    STDMETHODIMP UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result) override;

    // IParameterAccess
    STDMETHODIMP GetLayoutDescription(BSTR progId, long dataSetId, BSTR* layout) override;
    STDMETHODIMP GetViewData(BSTR progId, long dataSetId, long menuId, BSTR* viewData) override;
    STDMETHODIMP GetViewDataOfControls(long dataSetId, BSTR listOfControls, BSTR* viewData) override;
    STDMETHODIMP GetParameterDescription(long dataSetId, long parameterId, long* parameterType,
                                         BSTR* controlData) override;
    STDMETHODIMP SetEngineeringValue(long dataSetId, long parameterId, BSTR value, BSTR* errorText) override;
    STDMETHODIMP RequestParameterRead(long dataSetId, BSTR requesterKey, long parameterId, long priority,
                                      VARIANT_BOOL* queued) override;
    STDMETHODIMP RequestParameterWrite(long dataSetId, BSTR requesterKey, long parameterId, long priority,
                                       VARIANT_BOOL* queued) override;
    STDMETHODIMP CancelParameterRead(BSTR requesterKey, VARIANT_BOOL all, VARIANT_BOOL* result) override;
    STDMETHODIMP CancelParameterWrite(BSTR requesterKey, VARIANT_BOOL all, VARIANT_BOOL* result) override;
    STDMETHODIMP ManageEditSession(long dataSetId, long action, BSTR data, VARIANT_BOOL* result) override;
    STDMETHODIMP GetFunctionCallKind(BSTR functionCall, long* kind) override;
    STDMETHODIMP GetLayoutDescriptionForMenu(BSTR progId, long dataSetId, long menuId, BSTR* layout) override;

    // IUserInteraction
    STDMETHODIMP ShowMessage(long messageType, BSTR title, BSTR text) override;
    STDMETHODIMP ShowDialog(long messageType, BSTR title, BSTR text, long buttons, long defaultButton,
                            long* answer) override;

    // IMethodInteraction
    STDMETHODIMP ExecuteMethod(BSTR uiKey, BSTR methodName, VARIANT_BOOL* accepted) override;
    STDMETHODIMP CancelMethod(BSTR reason, VARIANT_BOOL* done) override;
    STDMETHODIMP SetMethodResponse(BSTR response, VARIANT_BOOL* done) override;

    // IDtm: a DTM in the state the user interface needs; the frame's calls are not scripted.
    STDMETHODIMP Environment(BSTR, IFdtContainer*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP InitNew(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP Config(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP SetCommunication(IFdtCommunication*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP PrepareToRelease(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP PrepareToReleaseCommunication(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP ReleaseCommunication(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP PrepareToDelete(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP SetLanguage(long, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFunctions(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP InvokeFunctionRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP PrivateDialogEnabled(VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }

    // IDtmActiveXInformation
    STDMETHODIMP GetActiveXGuid(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetActiveXProgId(BSTR functionCall, BSTR* progId) override;

    com::Ptr<IDtmActiveXControl> registered;

private:
    void Log(std::wstring call) { calls.push_back(std::move(call)); }
};
