// IDTMBaseServices as the DTM object answers it: forwarded unchanged to the implementation
// object while the DTM lives. After Terminate the online user interfaces may still hold the
// object; their calls then preset what they can and fail with E_FAIL.
#include "fdt/base/DTMBase.h"

#include "fdt/base/DTMBaseImpl.h"

namespace
{
// While the DTM lives the call goes to the implementation object; after Terminate the out value
// gets `preset` and the answer is E_FAIL (E_POINTER without an out pointer).
template <class T, class Call>
HRESULT WhileLive(bool live, T* out, T preset, Call&& call)
{
    if (live)
    {
        return call();
    }
    if (out == nullptr)
    {
        return E_POINTER;
    }
    *out = preset;
    return E_FAIL;
}
} // namespace

HRESULT CDTMBase::_CloseRequest(BSTR invokeId)
{
    return IsLive() ? m_impl->UiCloseRequest(invokeId) : E_FAIL;
}

HRESULT CDTMBase::_TranslateText(BSTR key, BSTR* text)
{
    return WhileLive<BSTR>(IsLive(), text, nullptr, [&] { return m_impl->UiTranslateText(key, text); });
}

HRESULT CDTMBase::_LockDataSet(VARIANT_BOOL* locked)
{
    return WhileLive<VARIANT_BOOL>(IsLive(), locked, VARIANT_FALSE, [&] { return m_impl->UiLockDataSet(locked); });
}

HRESULT CDTMBase::_UnlockDataSet(VARIANT_BOOL* unlocked)
{
    return WhileLive<VARIANT_BOOL>(IsLive(), unlocked, VARIANT_FALSE,
                                   [&] { return m_impl->UiUnlockDataSet(unlocked); });
}

HRESULT CDTMBase::_GetVersionInfo(BSTR* version)
{
    return WhileLive<BSTR>(IsLive(), version, nullptr, [&] { return m_impl->UiGetVersionInfo(version); });
}

HRESULT CDTMBase::_GetDTMInfo(BSTR* document)
{
    return WhileLive<BSTR>(IsLive(), document, nullptr, [&] { return m_impl->UiGetDTMInfo(document); });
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
    return WhileLive<VARIANT_BOOL>(IsLive(), accepted, VARIANT_FALSE,
                                   [&] { return m_impl->UiSetItem(name, value, accepted); });
}

HRESULT CDTMBase::_RegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control,
                                          VARIANT_BOOL lockDataSet, VARIANT_BOOL* result)
{
    return WhileLive<VARIANT_BOOL>(IsLive(), result, VARIANT_FALSE, [&] {
        return m_impl->UiRegisterActiveXControl(progId, invokeId, control, lockDataSet, result);
    });
}

HRESULT CDTMBase::_UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result)
{
    return WhileLive<VARIANT_BOOL>(IsLive(), result, VARIANT_FALSE,
                                   [&] { return m_impl->UiUnregisterActiveXControl(invokeId, unlockDataSet, result); });
}
