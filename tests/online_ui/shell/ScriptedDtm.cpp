#include "ScriptedDtm.h"

namespace
{
std::wstring Text(BSTR text)
{
    return text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

HRESULT Answer(BSTR* out, std::wstring_view text)
{
    if (out == nullptr)
    {
        return E_POINTER;
    }
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
}

HRESULT Answer(VARIANT_BOOL* out, VARIANT_BOOL value)
{
    if (out == nullptr)
    {
        return E_POINTER;
    }
    *out = value;
    return S_OK;
}

std::wstring Flag(VARIANT_BOOL value)
{
    return value == VARIANT_TRUE ? L"true" : L"false";
}

std::wstring VariantText(const VARIANT& value)
{
    switch (value.vt)
    {
    case VT_BSTR: return L"'" + Text(value.bstrVal) + L"'";
    case VT_UI4: return L"ui4:" + std::to_wstring(value.ulVal);
    case VT_INT: return L"int:" + std::to_wstring(value.intVal);
    case VT_I4: return L"i4:" + std::to_wstring(value.lVal);
    default: return L"vt:" + std::to_wstring(value.vt);
    }
}
} // namespace

std::vector<std::wstring> CScriptedDtm::CallsOf(std::wstring_view prefix) const
{
    std::vector<std::wstring> found;
    for (const std::wstring& call : calls)
    {
        if (call.starts_with(prefix))
        {
            found.push_back(call);
        }
    }
    return found;
}

STDMETHODIMP CScriptedDtm::CloseRequest(BSTR invokeId)
{
    Log(L"CloseRequest(" + Text(invokeId) + L")");
    return script.closeResult;
}

STDMETHODIMP CScriptedDtm::TranslateText(BSTR key, BSTR* text)
{
    if (script.failTranslate)
    {
        return E_FAIL;
    }
    const std::wstring wanted = Text(key);
    if (const auto found = script.texts.find(wanted); found != script.texts.end())
        return Answer(text, found->second);
    return Answer(text, script.translate ? script.translate(wanted) : L"##" + wanted);
}

STDMETHODIMP CScriptedDtm::LockDataSet(VARIANT_BOOL* locked)
{
    return Answer(locked, VARIANT_TRUE);
}

STDMETHODIMP CScriptedDtm::UnlockDataSet(VARIANT_BOOL* unlocked)
{
    return Answer(unlocked, VARIANT_TRUE);
}

STDMETHODIMP CScriptedDtm::GetVersionInfo(BSTR* version)
{
    return Answer(version, L"1.0");
}

STDMETHODIMP CScriptedDtm::GetDTMInfo(BSTR* info)
{
    return Answer(info, script.dtmInfo);
}

STDMETHODIMP CScriptedDtm::GetItem(BSTR name, VARIANT* value)
{
    Log(L"GetItem(" + Text(name) + L")");
    if (value == nullptr)
    {
        return E_POINTER;
    }
    VariantInit(value);
    const auto found = script.items.find(Text(name));
    if (found == script.items.end())
    {
        return E_FAIL;
    }
    value->vt = VT_BSTR;
    value->bstrVal = SysAllocString(found->second.c_str());
    return S_OK;
}

STDMETHODIMP CScriptedDtm::GetActiveXProgId(BSTR functionCall, BSTR* progId)
{
    Log(L"GetActiveXProgId()");
    (void)functionCall;
    return Answer(progId, script.activeXProgId);
}

STDMETHODIMP CScriptedDtm::SetItem(BSTR name, VARIANT value, VARIANT_BOOL* accepted)
{
    Log(L"SetItem(" + Text(name) + L"," + VariantText(value) + L")");
    if (script.insideSetItem)
    {
        script.insideSetItem();
    }
    return Answer(accepted, VARIANT_TRUE);
}

STDMETHODIMP CScriptedDtm::RegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control,
                                                  VARIANT_BOOL lockDataSet, VARIANT_BOOL* result)
{
    Log(L"Register(" + Text(progId) + L"," + Text(invokeId) + L"," + Flag(lockDataSet) + L")");
    registered = control;
    if (result != nullptr)
    {
        *result = script.registerGrants;
    }
    return script.registerResult;
}

STDMETHODIMP CScriptedDtm::UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result)
{
    Log(L"Unregister(" + Text(invokeId) + L"," + Flag(unlockDataSet) + L")");
    registered.Reset();
    return Answer(result, VARIANT_TRUE);
}

STDMETHODIMP CScriptedDtm::GetLayoutDescription(BSTR progId, long dataSetId, BSTR* layout)
{
    Log(L"GetLayoutDescription(" + Text(progId) + L"," + std::to_wstring(dataSetId) + L")");
    return Answer(layout, script.layout);
}

STDMETHODIMP CScriptedDtm::GetViewData(BSTR, long, long menuId, BSTR* viewData)
{
    Log(L"GetViewData(" + std::to_wstring(menuId) + L")");
    return Answer(viewData, script.viewData);
}

STDMETHODIMP CScriptedDtm::GetViewDataOfControls(long dataSetId, BSTR listOfControls, BSTR* viewData)
{
    Log(L"GetViewDataOfControls(" + std::to_wstring(dataSetId) + L"," + Text(listOfControls) + L")");
    return Answer(viewData, script.viewData);
}

STDMETHODIMP CScriptedDtm::GetParameterDescription(long dataSetId, long parameterId, long* parameterType,
                                                   BSTR* controlData)
{
    Log(L"GetParameterDescription(" + std::to_wstring(dataSetId) + L"," + std::to_wstring(parameterId) + L")");
    if (parameterType != nullptr)
    {
        *parameterType = 0;
    }
    const auto found = script.descriptions.find(parameterId);
    return Answer(controlData, found != script.descriptions.end() ? found->second : L"<ControlData/>");
}

STDMETHODIMP CScriptedDtm::SetEngineeringValue(long dataSetId, long parameterId, BSTR value, BSTR* errorText)
{
    Log(L"SetEngineeringValue(" + std::to_wstring(dataSetId) + L"," + std::to_wstring(parameterId) + L"," +
        Text(value) + L")");
    const auto found = script.valueErrors.find(Text(value));
    if (FAILED(script.valueResult))
    {
        return script.valueResult;
    }
    return Answer(errorText, found != script.valueErrors.end() ? found->second : L"");
}

STDMETHODIMP CScriptedDtm::RequestParameterRead(long dataSetId, BSTR requesterKey, long parameterId, long priority,
                                                VARIANT_BOOL* queued)
{
    Log(L"Read(" + std::to_wstring(dataSetId) + L"," + Text(requesterKey) + L"," + std::to_wstring(parameterId) + L"," +
        std::to_wstring(priority) + L")");
    return Answer(queued, VARIANT_TRUE);
}

STDMETHODIMP CScriptedDtm::RequestParameterWrite(long dataSetId, BSTR requesterKey, long parameterId, long priority,
                                                 VARIANT_BOOL* queued)
{
    Log(L"Write(" + std::to_wstring(dataSetId) + L"," + Text(requesterKey) + L"," + std::to_wstring(parameterId) +
        L"," + std::to_wstring(priority) + L")");
    if (queued != nullptr)
    {
        *queued = script.writeQueued;
    }
    return script.writeResult;
}

STDMETHODIMP CScriptedDtm::CancelParameterRead(BSTR requesterKey, VARIANT_BOOL all, VARIANT_BOOL* result)
{
    Log(L"CancelRead(" + Text(requesterKey) + L"," + Flag(all) + L")");
    return Answer(result, VARIANT_TRUE);
}

STDMETHODIMP CScriptedDtm::CancelParameterWrite(BSTR requesterKey, VARIANT_BOOL all, VARIANT_BOOL* result)
{
    Log(L"CancelWrite(" + Text(requesterKey) + L"," + Flag(all) + L")");
    return Answer(result, VARIANT_TRUE);
}

STDMETHODIMP CScriptedDtm::ManageEditSession(long dataSetId, long action, BSTR data, VARIANT_BOOL* result)
{
    Log(L"EditSession(" + std::to_wstring(dataSetId) + L"," + std::to_wstring(action) + L"," + Text(data) + L")");
    const auto found = script.editSessionAnswers.find(action);
    return Answer(result, found != script.editSessionAnswers.end() ? found->second : VARIANT_FALSE);
}

STDMETHODIMP CScriptedDtm::GetFunctionCallKind(BSTR, long* kind)
{
    if (kind == nullptr)
    {
        return E_POINTER;
    }
    *kind = 0;
    return S_OK;
}

STDMETHODIMP CScriptedDtm::GetLayoutDescriptionForMenu(BSTR progId, long dataSetId, long menuId, BSTR* layout)
{
    Log(L"GetLayoutDescriptionForMenu(" + Text(progId) + L"," + std::to_wstring(dataSetId) + L"," +
        std::to_wstring(menuId) + L")");
    const auto found = script.menuLayouts.find(menuId);
    return Answer(layout, found != script.menuLayouts.end() ? found->second : L"");
}

STDMETHODIMP CScriptedDtm::ShowMessage(long messageType, BSTR title, BSTR text)
{
    Log(L"ShowMessage(" + std::to_wstring(messageType) + L"," + Text(title) + L"," + Text(text) + L")");
    if (script.insideDialog)
    {
        script.insideDialog();
    }
    return S_OK;
}

STDMETHODIMP CScriptedDtm::ShowDialog(long messageType, BSTR title, BSTR text, long buttons, long defaultButton,
                                      long* answer)
{
    Log(L"ShowDialog(" + std::to_wstring(messageType) + L"," + Text(title) + L"," + Text(text) + L"," +
        std::to_wstring(buttons) + L"," + std::to_wstring(defaultButton) + L")");
    if (script.insideDialog)
    {
        script.insideDialog();
    }
    if (answer == nullptr)
    {
        return E_POINTER;
    }
    *answer = script.dialogAnswer;
    return S_OK;
}

STDMETHODIMP CScriptedDtm::ExecuteMethod(BSTR uiKey, BSTR methodName, VARIANT_BOOL* accepted)
{
    Log(L"ExecuteMethod(" + Text(uiKey) + L"," + Text(methodName) + L")");
    return Answer(accepted, script.methodAccepted);
}

STDMETHODIMP CScriptedDtm::CancelMethod(BSTR, VARIANT_BOOL* done)
{
    Log(L"CancelMethod()");
    return Answer(done, VARIANT_TRUE);
}

STDMETHODIMP CScriptedDtm::SetMethodResponse(BSTR response, VARIANT_BOOL* done)
{
    Log(L"SetMethodResponse(" + Text(response) + L")");
    return Answer(done, VARIANT_TRUE);
}
