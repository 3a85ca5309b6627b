// IDTMBaseServices as the DTM object answers it: forwarded unchanged to the implementation
// object while the DTM lives. After Terminate the online user interfaces may still hold the
// object; their calls then preset what they can and fail with E_FAIL.
#include "fdt/base/DTMBase.h"

#include "fdt/base/DTMBaseImpl.h"

namespace
{
template <class T>
bool Preset(T* out, T value)
{
    if (out == nullptr)
    {
        return false;
    }
    *out = value;
    return true;
}
} // namespace

HRESULT CDTMBase::_CloseRequest(BSTR invokeId)
{
    return IsLive() ? m_impl->UiCloseRequest(invokeId) : E_FAIL;
}

HRESULT CDTMBase::_TranslateText(BSTR key, BSTR* text)
{
    if (IsLive())
    {
        return m_impl->UiTranslateText(key, text);
    }
    return Preset<BSTR>(text, nullptr) ? E_FAIL : E_POINTER;
}

HRESULT CDTMBase::_LockDataSet(VARIANT_BOOL* locked)
{
    if (IsLive())
    {
        return m_impl->UiLockDataSet(locked);
    }
    return Preset(locked, VARIANT_FALSE) ? E_FAIL : E_POINTER;
}

HRESULT CDTMBase::_UnlockDataSet(VARIANT_BOOL* unlocked)
{
    if (IsLive())
    {
        return m_impl->UiUnlockDataSet(unlocked);
    }
    return Preset(unlocked, VARIANT_FALSE) ? E_FAIL : E_POINTER;
}

HRESULT CDTMBase::_GetVersionInfo(BSTR* version)
{
    if (IsLive())
    {
        return m_impl->UiGetVersionInfo(version);
    }
    return Preset<BSTR>(version, nullptr) ? E_FAIL : E_POINTER;
}

HRESULT CDTMBase::_GetDTMInfo(BSTR* document)
{
    if (IsLive())
    {
        return m_impl->UiGetDTMInfo(document);
    }
    return Preset<BSTR>(document, nullptr) ? E_FAIL : E_POINTER;
}

HRESULT CDTMBase::_GetItem(BSTR name, VARIANT* value)
{
    if (IsLive())
    {
        return m_impl->UiGetItem(name, value);
    }
    if (value == nullptr)
    {
        return E_POINTER;
    }
    VariantInit(value);
    return E_FAIL;
}

HRESULT CDTMBase::_SetItem(BSTR name, VARIANT value, VARIANT_BOOL* accepted)
{
    if (IsLive())
    {
        return m_impl->UiSetItem(name, value, accepted);
    }
    return Preset(accepted, VARIANT_FALSE) ? E_FAIL : E_POINTER;
}

HRESULT CDTMBase::_RegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control,
                                          VARIANT_BOOL lockDataSet, VARIANT_BOOL* result)
{
    if (IsLive())
    {
        return m_impl->UiRegisterActiveXControl(progId, invokeId, control, lockDataSet, result);
    }
    return Preset(result, VARIANT_FALSE) ? E_FAIL : E_POINTER;
}

HRESULT CDTMBase::_UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result)
{
    if (IsLive())
    {
        return m_impl->UiUnregisterActiveXControl(invokeId, unlockDataSet, result);
    }
    return Preset(result, VARIANT_FALSE) ? E_FAIL : E_POINTER;
}
