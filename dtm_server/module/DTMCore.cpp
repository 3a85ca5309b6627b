/*
 * Carries the COM calls of the DTM object to m_base, handing on the arguments and returning the
 * base's HRESULT unchanged. The constructor first asks the object for its own IDtm and sets the
 * base up with it; the forwarding methods rely on that having succeeded. The destructor terminates
 * the base again. Three methods have no base call behind them and answer E_NOTIMPL.
 */
#include "dtm_server/module/DTMCore.h"

#include "platform/com/Guard.h"
#include "platform/com/Module.h"

namespace dtm
{
CDTMCore::CDTMCore()
{
    // E_NOINTERFACE is tolerated: self then stays empty and the base is initialised without an
    // identity. Another failure ends the creation. An exception thrown here means the destructor
    // does not run, so Terminate is not called for an object that was never completed.
    com::Ptr<IDtm> self;
    const HRESULT found = QueryInterface(IID_IDtm, reinterpret_cast<void**>(self.Out()));
    if (FAILED(found) && found != E_NOINTERFACE)
    {
        com::Throw(found);
    }
    if (!m_base.Initialize(com::Module::Handle(), self.Get()))
    {
        com::Throw(E_FAIL);
    }
}

CDTMCore::~CDTMCore()
{
    m_base.Terminate();
}

// The temporary com::Ptr lives until the base's call has returned.
STDMETHODIMP CDTMCore::Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result)
{
    return m_base._Environment(systemTag, com::Ptr<IFdtContainer>(container), result);
}

STDMETHODIMP CDTMCore::InitNew(BSTR deviceType, VARIANT_BOOL* result)
{
    return m_base._InitNew(deviceType, result);
}

STDMETHODIMP CDTMCore::Config(BSTR userInformation, VARIANT_BOOL* result)
{
    return m_base._Config(userInformation, result);
}

STDMETHODIMP CDTMCore::SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result)
{
    return m_base._SetCommunication(com::Ptr<IFdtCommunication>(communication), result);
}

STDMETHODIMP CDTMCore::PrepareToRelease(VARIANT_BOOL* result)
{
    return m_base._PrepareToRelease(result);
}

STDMETHODIMP CDTMCore::PrepareToReleaseCommunication(VARIANT_BOOL* result)
{
    return m_base._PrepareToReleaseCommunication(result);
}

STDMETHODIMP CDTMCore::ReleaseCommunication(VARIANT_BOOL* result)
{
    return m_base._ReleaseCommunication(result);
}

STDMETHODIMP CDTMCore::PrepareToDelete(VARIANT_BOOL* result)
{
    return m_base._PrepareToDelete(result);
}

STDMETHODIMP CDTMCore::SetLanguage(LONG languageId, VARIANT_BOOL* result)
{
    return m_base._SetLanguage(languageId, result);
}

// The out pointer is not touched here or in the next two methods, so a caller must look at the
// HRESULT before reading a result.
STDMETHODIMP CDTMCore::GetFunctions(BSTR, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CDTMCore::InvokeFunctionRequest(BSTR, BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CDTMCore::PrivateDialogEnabled(VARIANT_BOOL, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CDTMCore::OnChildParameterChanged(BSTR childSystemTag)
{
    return m_base._OnChildParameterChanged(childSystemTag);
}

STDMETHODIMP CDTMCore::OnParameterChanged(BSTR systemTag, BSTR parameterPath)
{
    return m_base._OnParameterChanged(systemTag, parameterPath);
}

STDMETHODIMP CDTMCore::OnLockDataSet(BSTR systemTag, BSTR lockedBy)
{
    return m_base._OnLockDataSet(systemTag, lockedBy);
}

STDMETHODIMP CDTMCore::OnUnlockDataSet(BSTR systemTag, BSTR unlockedBy, VARIANT_BOOL* result)
{
    return m_base._OnUnlockDataSet(systemTag, unlockedBy, result);
}

STDMETHODIMP CDTMCore::GetClassID(CLSID* classId)
{
    return m_base._GetClassID(classId);
}

STDMETHODIMP CDTMCore::IsDirty()
{
    return m_base._IsDirty();
}

STDMETHODIMP CDTMCore::Load(IStream* stream)
{
    return m_base._Load(stream);
}

STDMETHODIMP CDTMCore::Save(IStream* stream, BOOL clearDirty)
{
    return m_base._Save(stream, clearDirty);
}

STDMETHODIMP CDTMCore::GetSizeMax(ULARGE_INTEGER* size)
{
    return m_base._GetSizeMax(size);
}

// The overload without arguments belongs to stream persistence; the one with a device type is the
// frame's call.
STDMETHODIMP CDTMCore::InitNew()
{
    return m_base._InitNew();
}
} // namespace dtm
