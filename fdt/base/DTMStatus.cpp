/*
 * Implements the status part of the DTM: state, data set state, flags, labels and the checks
 * before a call. The flags are atomics, and a setter that notifies exchanges the value first and
 * goes on only if it differed, so repeating a value causes no traffic. The text values are copied
 * in and out under the text lock. State changes and incoming-call checks are delegated to the
 * state machine, outgoing-call checks to the version extender.
 */
#include "fdt/base/DTMBaseImpl.h"
#include "fdt/documents/FdtEnumerations.h"
#include "fdt/services/DTMInfo.h"
#include "foundation/errors/FailureHandling.h"
#include "platform/idl/NotificationIds.h"

void CDTMBaseImpl::NotifyControls(const std::wstring& fragment)
{
    m_uiManager.NotifyAll(ENotifyDTMInfo, fragment);
}

void CDTMBaseImpl::SetState(EDTMState state, bool force, const std::wstring& argument)
{
    // Compared and changed under the state machine's lock: two threads setting one state must
    // not make the second see a forbidden transition to the state it is already in.
    RethrowingFrom(std::source_location::current(),
                   [&] { m_stateMachine.SetStateIfDifferent(state, force, argument); });
}

void CDTMBaseImpl::SetDataSetState(EDataSetState state)
{
    // Exchange stores and compares in one step. If two threads set the same new state, one gets
    // the old value back and notifies, and the other gets the new value and returns.
    if (m_dataSetState.exchange(state) == state)
    {
        return;
    }
    RethrowingFrom(std::source_location::current(), [&] {
        // A real change also marks the persistent data as modified, before the controls hear of
        // it.
        m_persistence.SetModified();
        NotifyControls(DTMInfo::Fragment(L"dataSetState", DataSetStateToString(state)));
    });
}

void CDTMBaseImpl::SetIsCommunicating(bool communicating)
{
    if (m_communicating.exchange(communicating) == communicating)
    {
        return;
    }
    RethrowingFrom(std::source_location::current(),
                   [&] { NotifyControls(DTMInfo::FlagFragment(L"isCommunicating", communicating)); });
}

EDTMState CDTMBaseImpl::GetState() const
{
    return m_stateMachine.GetState();
}

EDataSetState CDTMBaseImpl::GetDataSetState() const
{
    return m_dataSetState.load();
}

void CDTMBaseImpl::VerifyCondition(EOutgoingCall call) const
{
    // Without a version extender nothing restricts outgoing calls. The throw below can use the
    // pointer because it is reached only when the extender exists and has refused.
    if (!m_versionExtender || m_versionExtender->IsOutgoingCallAllowed(call))
    {
        return;
    }
    throw CBaseException(FormatSourceLocation("CDTMBaseImpl::VerifyCondition (outgoing)", __FILE__, __LINE__),
                         EFrameworkError::RejectedByStateMachine,
                         m_versionExtender->GetOutgoingCallName(call) + L" [State:" +
                             CDTMStateMachine::GetStateName(GetState()) + L"]");
}

void CDTMBaseImpl::VerifyCondition(EDTMCondition condition) const
{
    if (m_stateMachine.IsConditionAllowed(condition))
    {
        return;
    }
    // The details name the call and the state, for example "IDtm::Config [State:Configured]".
    ThrowError(EFrameworkError::RejectedByStateMachine, CDTMStateMachine::GetConditionName(condition) + L" [State:" +
                                                            CDTMStateMachine::GetStateName(GetState()) + L"]");
}

bool CDTMBaseImpl::IsBusy() const
{
    return m_busy.load();
}

void CDTMBaseImpl::SetBusy(bool busy)
{
    m_busy = busy;
}

std::wstring CDTMBaseImpl::GetTag() const
{
    // A placeholder instead of an exception, because the signals ask for the tag as the context of
    // their failure logging.
    return m_callback != nullptr ? m_callback->Callback_GetTag() : L"_tag_not_available";
}

std::wstring CDTMBaseImpl::GetSystemTag() const
{
    CAutoLock lock(m_textLock);
    return m_systemTag.value_or(std::wstring());
}

// Unlike GetSystemTag, this keeps a tag that was never set apart from one that is set. Without a
// tag the variant still has the type VT_BSTR, with a null pointer, so the frame gets a string
// argument and SignalSaveRequest can read V_BSTR without checking the type.
com::Variant CDTMBaseImpl::SystemTagArgument() const
{
    CAutoLock lock(m_textLock);
    if (m_systemTag)
    {
        return com::Variant(std::wstring_view{*m_systemTag});
    }
    com::Variant none;
    V_VT(none.Get()) = VT_BSTR;
    V_BSTR(none.Get()) = nullptr;
    return none;
}

std::wstring CDTMBaseImpl::GetVersionInfo() const
{
    if (m_callback == nullptr)
    {
        ThrowError(EFrameworkError::NotInitialized);
    }
    return m_callback->Callback_GetVersionInfo();
}

bool CDTMBaseImpl::IsPrivateDialogEnabled() const
{
    return m_privateDialogEnabled.load();
}

void CDTMBaseImpl::CanOpenPrivateDialog(bool enabled)
{
    if (m_privateDialogEnabled.exchange(enabled) == enabled)
    {
        return;
    }
    RethrowingFrom(std::source_location::current(), [&] {
        NotifyControls(DTMInfo::FlagFragment(L"isPrivateDialogEnabled", enabled));
        SignalFunctionChanged();
    });
}

EFdtVersion CDTMBaseImpl::GetFdtVersion() const
{
    return m_versionExtender ? m_versionExtender->GetFdtVersion() : EFdtVersion::Fdt12;
}

std::wstring CDTMBaseImpl::GetSystemGuiLabel() const
{
    CAutoLock lock(m_textLock);
    return m_systemGuiLabel;
}

void CDTMBaseImpl::SetSystemGuiLabel(const std::wstring& label)
{
    CAutoLock lock(m_textLock);
    m_systemGuiLabel = label;
}

void CDTMBaseImpl::SetIsModifiedInDevice(bool modified)
{
    if (m_modifiedInDevice.exchange(modified) == modified)
    {
        return;
    }
    RethrowingFrom(std::source_location::current(), [&] {
        m_persistence.SetModified();
        NotifyControls(DTMInfo::FlagFragment(L"modifiedInDevice", modified));
    });
}

bool CDTMBaseImpl::IsModifiedInDevice() const
{
    return m_modifiedInDevice.load();
}

std::wstring CDTMBaseImpl::GetLanguage() const
{
    CAutoLock lock(m_textLock);
    return m_language;
}
