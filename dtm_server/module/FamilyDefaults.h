#pragma once
// The device family a DTM has when none is built in: the DTM base with its hook defaults, which
// names the class whose data sets it persists. It has no device model, so the operations of the
// online user interface's private interfaces and the documentation are not offered
// (E_NOTIMPL); a device family replaces every one of them.
#include "fdt/base/DTMBase.h"

#include <QuolanDtm.h>

namespace dtm
{
class CDTMFamilyDefaults : public CDTMBase
{
public:
    CLSID Callback_GetClassID() override { return CLSID_DTMCore; }

    // IDtmDocumentation
    HRESULT GetDocumentation(BSTR, BSTR* documentation) { return NotOffered(documentation); }
    // IParameterAccess
    HRESULT GetLayoutDescription(BSTR, long, BSTR* layout) { return NotOffered(layout); }
    HRESULT GetViewData(BSTR, long, long, BSTR* viewData) { return NotOffered(viewData); }
    HRESULT GetViewDataOfControls(long, BSTR, BSTR* viewData) { return NotOffered(viewData); }
    HRESULT GetParameterDescription(long, long, long*, BSTR* controlData) { return NotOffered(controlData); }
    HRESULT SetEngineeringValue(long, long, BSTR, BSTR* errorText) { return NotOffered(errorText); }
    HRESULT RequestParameterRead(long, BSTR, long, long, VARIANT_BOOL* queued) { return NotOffered(queued); }
    HRESULT RequestParameterWrite(long, BSTR, long, long, VARIANT_BOOL* queued) { return NotOffered(queued); }
    HRESULT CancelParameterRead(BSTR, VARIANT_BOOL, VARIANT_BOOL* result) { return NotOffered(result); }
    HRESULT CancelParameterWrite(BSTR, VARIANT_BOOL, VARIANT_BOOL* result) { return NotOffered(result); }
    HRESULT ManageEditSession(long, long, BSTR, VARIANT_BOOL* result) { return NotOffered(result); }
    HRESULT GetFunctionCallKind(BSTR, long* kind) { return NotOffered(kind); }
    HRESULT GetLayoutDescriptionForMenu(BSTR, long, long, BSTR* layout) { return NotOffered(layout); }
    // IUserInteraction
    HRESULT ShowMessage(long, BSTR, BSTR) { return E_NOTIMPL; }
    HRESULT ShowDialog(long, BSTR, BSTR, long, long, long* answer) { return NotOffered(answer); }
    // IMethodInteraction
    HRESULT ExecuteMethod(BSTR, BSTR, VARIANT_BOOL* accepted) { return NotOffered(accepted); }
    HRESULT CancelMethod(BSTR, VARIANT_BOOL* done) { return NotOffered(done); }
    HRESULT SetMethodResponse(BSTR, VARIANT_BOOL* done) { return NotOffered(done); }
    // IObserveUIAccess
    HRESULT GetObserveUIParameters(BSTR* parameters) { return NotOffered(parameters); }

private:
    // The out value preset (null text, false, 0), so that a caller never frees garbage.
    template <class T>
    static HRESULT NotOffered(T* out)
    {
        if (out == nullptr)
        {
            return E_POINTER;
        }
        *out = T{};
        return E_NOTIMPL;
    }
};
} // namespace dtm
