#pragma once
// DTMCore, the one class of the DTM server: one instance per device of the frame's project.
// It holds no logic of its own; every entry forwards to the DTM base it owns.
//
// Construction initialises the DTM base with the object's own IDtm, of which the base keeps a
// reference: a created object therefore holds itself until the decoupled release that follows
// IDtm::PrepareToRelease drops that reference. Destruction terminates the base (a second
// Terminate then only writes its log record).
#include "dtm_server/core/DTMCoreImpl.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"

#include <Fdt.h>
#include <QuolanDtm.h>
#include <ocidl.h>

namespace dtm
{
using FdtLibrary = com::RegisteredTypeLib<&LIBID_Fdt100, 1, 20100>;
using OwnLibrary = com::ModuleTypeLib<1>;

// IDtm comes first among the bases so that IDispatch is answered with it.
class CDTMCore final : public com::Object<CDTMCore, com::Dual<IDtm, FdtLibrary>, com::Dual<IDTMCore, OwnLibrary>,
                                          com::Dual<IFdtEvents, FdtLibrary>, IPersistStreamInit>
{
public:
    // Throws when the DTM base cannot be set up; the class factory then answers the error.
    CDTMCore();
    ~CDTMCore();

    // IDtm
    STDMETHODIMP Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) override;
    STDMETHODIMP InitNew(BSTR deviceType, VARIANT_BOOL* result) override;
    STDMETHODIMP Config(BSTR userInformation, VARIANT_BOOL* result) override;
    STDMETHODIMP SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) override;
    STDMETHODIMP PrepareToRelease(VARIANT_BOOL* result) override;
    STDMETHODIMP PrepareToReleaseCommunication(VARIANT_BOOL* result) override;
    STDMETHODIMP ReleaseCommunication(VARIANT_BOOL* result) override;
    STDMETHODIMP PrepareToDelete(VARIANT_BOOL* result) override;
    STDMETHODIMP SetLanguage(LONG languageId, VARIANT_BOOL* result) override;
    // The DTM functions are not offered yet: these three answer E_NOTIMPL.
    STDMETHODIMP GetFunctions(BSTR operationPhase, BSTR* functions) override;
    STDMETHODIMP InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* accepted) override;
    STDMETHODIMP PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* accepted) override;

    // IFdtEvents
    STDMETHODIMP OnChildParameterChanged(BSTR childSystemTag) override;
    STDMETHODIMP OnParameterChanged(BSTR systemTag, BSTR parameterPath) override;
    STDMETHODIMP OnLockDataSet(BSTR systemTag, BSTR lockedBy) override;
    STDMETHODIMP OnUnlockDataSet(BSTR systemTag, BSTR unlockedBy, VARIANT_BOOL* result) override;

    // IPersistStreamInit; the stream is lent to the base, not handed over.
    STDMETHODIMP GetClassID(CLSID* classId) override;
    STDMETHODIMP IsDirty() override;
    STDMETHODIMP Load(IStream* stream) override;
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
    STDMETHODIMP InitNew() override;

private:
    CDTMCoreImpl m_base;
};
} // namespace dtm
