// The DTM's service interfaces, forwarded to the implementation object. After Terminate a
// service fails without effect: notifications send nothing, questions answer false, empty or
// null, and whatever must act throws 528.
#include "fdt/base/DTMBase.h"
#include "fdt/base/DTMBaseImpl.h"

// IDTMStatus

std::wstring CDTMBase::GetTag() const
{
    // The context of every record, also before Initialize: the hook must not throw.
    return const_cast<CDTMBase*>(this)->Callback_GetTag();
}
std::wstring CDTMBase::GetVersionInfo() const
{
    return const_cast<CDTMBase*>(this)->Callback_GetVersionInfo();
}
// The implementation object ignores a request for the state the DTM already has, even a forced
// one. A transition that the table refuses throws unless `force` is set.
void CDTMBase::SetState(EDTMState state, bool force, const std::wstring& argument)
{
    Impl().SetState(state, force, argument);
}
void CDTMBase::SetDataSetState(EDataSetState state)
{
    Impl().SetDataSetState(state);
}
void CDTMBase::SetIsCommunicating(bool communicating)
{
    Impl().SetIsCommunicating(communicating);
}
EDTMState CDTMBase::GetState() const
{
    return Impl().GetState();
}
EDataSetState CDTMBase::GetDataSetState() const
{
    return Impl().GetDataSetState();
}
// The answer is given by returning: a normal return means the call may be made, and a refusal is
// an exception. Call it before the outgoing call, not after. This overload asks the version
// extender, and without one every outgoing call is permitted.
void CDTMBase::VerifyCondition(EOutgoingCall call) const
{
    Impl().VerifyCondition(call);
}
// The counterpart for calls coming in from the frame. It checks the condition table of the state
// machine against the current state and throws when the state is not in that row.
void CDTMBase::VerifyCondition(EDTMCondition condition) const
{
    Impl().VerifyCondition(condition);
}
bool CDTMBase::IsBusy() const
{
    return Impl().IsBusy();
}
void CDTMBase::SetBusy(bool busy)
{
    Impl().SetBusy(busy);
}
std::wstring CDTMBase::GetSystemTag() const
{
    return Impl().GetSystemTag();
}
bool CDTMBase::IsPrivateDialogEnabled() const
{
    return Impl().IsPrivateDialogEnabled();
}
// A setter, although the name reads like a question. A changed value is announced to the controls
// and then to the frame as a function change. Setting the value it already has does nothing.
void CDTMBase::CanOpenPrivateDialog(bool enabled)
{
    Impl().CanOpenPrivateDialog(enabled);
}
EFdtVersion CDTMBase::GetFdtVersion() const
{
    return Impl().GetFdtVersion();
}
std::wstring CDTMBase::GetSystemGuiLabel() const
{
    return Impl().GetSystemGuiLabel();
}
void CDTMBase::SetSystemGuiLabel(const std::wstring& label)
{
    Impl().SetSystemGuiLabel(label);
}
void CDTMBase::SetIsModifiedInDevice(bool modified)
{
    Impl().SetIsModifiedInDevice(modified);
}
bool CDTMBase::IsModifiedInDevice() const
{
    return Impl().IsModifiedInDevice();
}
std::wstring CDTMBase::GetLanguage() const
{
    return Impl().GetLanguage();
}

// IDTMNotification: no signal throws, so a terminated DTM sends nothing.

#define QUOLAN_SIGNAL(call)                                                                                            \
    if (IsLive())                                                                                                      \
    {                                                                                                                  \
        m_impl->call;                                                                                                  \
    }

void CDTMBase::SignalParameterChanged()
{
    // The macro expands to a complete `if` block, so no semicolon follows it. The null or stale
    // `m_impl` is never dereferenced because the block is entered only while IsLive() holds.
    QUOLAN_SIGNAL(SignalParameterChanged())
}
// False has several causes that the caller can't tell apart: a terminated DTM, no container, a
// failed call or a refusal by the frame. True means that the frame accepted the request.
bool CDTMBase::SignalSaveRequest()
{
    return IsLive() && m_impl->SignalSaveRequest();
}
void CDTMBase::SignalFunctionChanged()
{
    QUOLAN_SIGNAL(SignalFunctionChanged())
}
void CDTMBase::SignalFunctionFinished(const std::wstring& invokeId, bool success)
{
    // The comma between the arguments stands inside the call's own parentheses, so the
    // preprocessor still sees a single macro argument.
    QUOLAN_SIGNAL(SignalFunctionFinished(invokeId, success))
}
// The implementation class spells the name the same way, so a rename has to cover both classes and
// every caller.
void CDTMBase::SingalApplicationClosed(const std::wstring& invokeId)
{
    QUOLAN_SIGNAL(SingalApplicationClosed(invokeId))
}
void CDTMBase::SignalPreparedToRelease()
{
    QUOLAN_SIGNAL(SignalPreparedToRelease())
}
void CDTMBase::SignalScanResponse(const std::wstring& invokeId, const std::wstring& response)
{
    QUOLAN_SIGNAL(SignalScanResponse(invokeId, response))
}
void CDTMBase::SignalError(const std::wstring& message)
{
    QUOLAN_SIGNAL(SignalError(message))
}
void CDTMBase::SignalOnlineStateChanged(bool online)
{
    QUOLAN_SIGNAL(SignalOnlineStateChanged(online))
}
void CDTMBase::SignalPreparedToReleaseCommunication()
{
    QUOLAN_SIGNAL(SignalPreparedToReleaseCommunication())
}
void CDTMBase::SignalProgress(const std::wstring& title, std::int32_t percentage, bool show)
{
    QUOLAN_SIGNAL(SignalProgress(title, percentage, show))
}
// More than a message: with `success` the implementation first clears the modified-in-device flag
// and sets the data set state to AllDataLoaded, then raises the event. SignalDownloadFinished
// works the same way.
void CDTMBase::SignalUploadFinished(const std::wstring& invokeId, bool success)
{
    QUOLAN_SIGNAL(SignalUploadFinished(invokeId, success))
}
void CDTMBase::SignalDownloadFinished(const std::wstring& invokeId, bool success)
{
    QUOLAN_SIGNAL(SignalDownloadFinished(invokeId, success))
}
void CDTMBase::SignalPrint(std::int32_t functionId, bool checkAvailability)
{
    QUOLAN_SIGNAL(SignalPrint(functionId, checkAvailability))
}
// `start` chooses between opening and closing a transaction. The answer is false when the frame
// has no audit trail events, so false doesn't by itself mean that a call failed.
bool CDTMBase::SignalAuditTrailTransaction(bool start)
{
    return IsLive() && m_impl->SignalAuditTrailTransaction(start);
}
void CDTMBase::SignalAuditTrailEvent(const std::wstring& document)
{
    QUOLAN_SIGNAL(SignalAuditTrailEvent(document))
}
void CDTMBase::SignalItemListResponse(const std::wstring& invokeId, const std::wstring& response)
{
    QUOLAN_SIGNAL(SignalItemListResponse(invokeId, response))
}
void CDTMBase::SignalWriteResponse(const std::wstring& invokeId, const std::wstring& response)
{
    QUOLAN_SIGNAL(SignalWriteResponse(invokeId, response))
}
void CDTMBase::SignalReadResponse(const std::wstring& invokeId, const std::wstring& response)
{
    QUOLAN_SIGNAL(SignalReadResponse(invokeId, response))
}
#undef QUOLAN_SIGNAL

// IContainerServices

bool CDTMBase::OpenActiveXRequest(const std::wstring& functionCall)
{
    return IsLive() && m_impl->OpenActiveXRequest(functionCall);
}
bool CDTMBase::CloseActiveXRequest(const std::wstring& invokeId, bool decoupled)
{
    return IsLive() && m_impl->CloseActiveXRequest(invokeId, decoupled);
}
bool CDTMBase::LockDataSet()
{
    return IsLive() && m_impl->LockDataSet();
}
bool CDTMBase::UnlockDataSet()
{
    return IsLive() && m_impl->UnlockDataSet();
}
Microsoft::WRL::ComPtr<IUnknown> CDTMBase::GetDTMForSystemTag(const std::wstring& systemTag)
{
    // The nullptr arm converts to an empty ComPtr, the type of the other arm, so callers test the
    // result as they would a null pointer.
    return IsLive() ? m_impl->GetDTMForSystemTag(systemTag) : nullptr;
}
bool CDTMBase::ReleaseDTMForSystemTag(const std::wstring& systemTag)
{
    return IsLive() && m_impl->ReleaseDTMForSystemTag(systemTag);
}
bool CDTMBase::IsProtocolRequired(const std::wstring& childSystemTag, const std::wstring& protocolId)
{
    return IsLive() && m_impl->IsProtocolRequired(childSystemTag, protocolId);
}
// After Terminate the vector stays as the caller passed it and is not cleared. A caller that
// reuses a vector still finds its earlier entries there.
void CDTMBase::GetLinkedDTMs(const std::wstring& systemTag, const std::wstring& channelPath,
                             std::vector<std::wstring>& systemTags)
{
    if (IsLive())
    {
        m_impl->GetLinkedDTMs(systemTag, channelPath, systemTags);
    }
}
std::wstring CDTMBase::UserDialog(const std::wstring& userMessage)
{
    // The second arm has to be an empty string object: a nullptr there would build a std::wstring
    // from a null pointer, which is undefined.
    return IsLive() ? m_impl->UserDialog(userMessage) : std::wstring();
}
Microsoft::WRL::ComPtr<IFdtContainer> CDTMBase::GetContainer()
{
    // The cast makes name lookup start in the IContainerServices interface instead of the
    // implementation class.
    return IsLive() ? static_cast<IContainerServices&>(*m_impl).GetContainer() : nullptr;
}
// The three child functions go through Impl() instead of testing IsLive(). A silently empty list
// would look like a channel without children, and a silently skipped delete or create like one
// that had been carried out.
void CDTMBase::GetChildren(const std::wstring& channelName, std::vector<std::wstring>& systemTags)
{
    Impl().GetChildren(channelName, systemTags);
}
void CDTMBase::DeleteChild(const std::wstring& channelName, const std::wstring& child)
{
    Impl().DeleteChild(channelName, child);
}
std::wstring CDTMBase::CreateChild(const std::wstring& channelName, const std::wstring& childDescription)
{
    return Impl().CreateChild(channelName, childDescription);
}

// IFdtInterfaceAccess

Microsoft::WRL::ComPtr<IFdtCommunication> CDTMBase::GetCommunication()
{
    // The returned ComPtr holds its own reference, so the interface object stays alive while the
    // caller uses it. Callers must test for null before each use.
    return IsLive() ? m_impl->GetCommunication() : nullptr;
}
Microsoft::WRL::ComPtr<IDtmEvents> CDTMBase::GetDtmEvents()
{
    return IsLive() ? m_impl->GetDtmEvents() : nullptr;
}
Microsoft::WRL::ComPtr<IDtmEvents2> CDTMBase::GetDtmEvents2()
{
    return IsLive() ? m_impl->GetDtmEvents2() : nullptr;
}
Microsoft::WRL::ComPtr<IDtmScanEvents> CDTMBase::GetScanEvents()
{
    return IsLive() ? m_impl->GetScanEvents() : nullptr;
}
Microsoft::WRL::ComPtr<IDtmAuditTrailEvents> CDTMBase::GetAuditTrailEvents()
{
    return IsLive() ? m_impl->GetAuditTrailEvents() : nullptr;
}
