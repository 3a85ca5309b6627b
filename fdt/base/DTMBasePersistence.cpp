// IPersistStreamInit and IFdtEvents. GetClassID, IsDirty, GetSizeMax and the frame events check
// no state.
#include "fdt/base/DTMBase.h"

#include "fdt/base/DTMBaseImpl.h"

namespace
{
// Connects the frame's stream calls to the persistence manager and sets the state from which the
// life cycle starts: NewCreated for a new data set, ExistingCreated for a loaded one. PersistEntry
// takes its condition by address, hence these named constants; a null pointer stands for no state
// check. The frame events drop the outcome of Protect, so a failing body does not reach the frame
// as an error.
constexpr EDTMCondition persistInitNew = EDTMCondition::PersistInitNew;
constexpr EDTMCondition persistLoad = EDTMCondition::PersistLoad;
constexpr EDTMCondition persistSave = EDTMCondition::PersistSave;
} // namespace

HRESULT CDTMBase::_InitNew()
{
    return PersistEntry(&persistInitNew, "CDTMBase::_InitNew (IPersistInit)",
                        [&] { Impl().SetState(EDTMState::NewCreated, false, {}); });
}

HRESULT CDTMBase::_Load(IStream* stream)
{
    const com::Ptr<IStream> held(stream);
    return PersistEntry(&persistLoad, "CDTMBase::_Load", [&] {
        Impl().GetPersistenceManager().Load(held.Get());
        // Reached only when Load returns normally; an exception leaves the previous state.
        Impl().SetState(EDTMState::ExistingCreated, false, {});
    });
}

HRESULT CDTMBase::_Save(IStream* stream, BOOL clearDirty)
{
    // BOOL is an integer, so every nonzero value counts as a request to clear the dirty mark.
    return PersistEntry(&persistSave, "CDTMBase::_Save",
                        [&] { Impl().GetPersistenceManager().Save(stream, clearDirty != FALSE); });
}

HRESULT CDTMBase::_GetClassID(CLSID* classId)
{
    // The body writes through this pointer, so null is turned away before PersistEntry, and the
    // call is logged here instead.
    if (classId == nullptr)
    {
        LogEntry("CDTMBase::_GetClassID");
        return E_POINTER;
    }
    return PersistEntry(nullptr, "CDTMBase::_GetClassID", [&] { *classId = Callback_GetClassID(); });
}

HRESULT CDTMBase::_GetSizeMax(ULARGE_INTEGER* size)
{
    if (size == nullptr)
    {
        LogEntry("CDTMBase::_GetSizeMax");
        return E_POINTER;
    }
    // Zeroes both halves: a failure leaves size 0, and the body need only fill LowPart, so 4096
    // reads as 4096.
    size->QuadPart = 0;
    return PersistEntry(nullptr, "CDTMBase::_GetSizeMax",
                        [&] { size->LowPart = Impl().GetPersistenceManager().CalculatePersistSize(); });
}

HRESULT CDTMBase::_IsDirty()
{
    LogEntry("CDTMBase::_IsDirty");
    bool dirty = false;
    // A data set whose dirtiness cannot be told is reported dirty: reported clean, it would be lost.
    if (!Protect([&] { dirty = Impl().GetPersistenceManager().IsDirty(); }))
    {
        return S_OK;
    }
    // By COM convention S_OK means dirty and S_FALSE means unchanged.
    return dirty ? S_OK : S_FALSE;
}

HRESULT CDTMBase::_OnChildParameterChanged(BSTR systemTag)
{
    LogEntry("CDTMBase::_OnChildParameterChanged");
    Protect([&] {
        Impl();
        // A null BSTR is a valid empty string in COM, but std::wstring must not be built from a
        // null pointer.
        Callback_OnChildParameterChanged(systemTag == nullptr ? std::wstring() : std::wstring(systemTag));
    });
    return S_OK;
}

HRESULT CDTMBase::_OnParameterChanged(BSTR, BSTR)
{
    LogEntry("CDTMBase::_OnParameterChanged");
    return S_OK;
}

HRESULT CDTMBase::_OnLockDataSet(BSTR, BSTR)
{
    LogEntry("CDTMBase::_OnLockDataSet");
    // The arguments are ignored: any lock event marks the data set as locked elsewhere, until an
    // unlock event clears the mark.
    Protect([&] { Impl().GetPersistenceManager().SetLockedElsewhere(true); });
    return S_OK;
}

HRESULT CDTMBase::_OnUnlockDataSet(BSTR, BSTR, VARIANT_BOOL* result)
{
    LogEntry("CDTMBase::_OnUnlockDataSet");
    if (result == nullptr)
    {
        return E_POINTER;
    }
    Protect([&] { Impl().GetPersistenceManager().SetLockedElsewhere(false); });
    *result = VARIANT_FALSE;
    return S_OK;
}
