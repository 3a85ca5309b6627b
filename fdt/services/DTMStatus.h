#pragma once
// The DTM's status: its FDT state, data-set state and displayed flags, its tags and texts, the
// frame's FDT version, and the two checks that guard calls. The DTM base's implementation object
// implements it; the documents, functions, device model, communication and channels are handed a
// reference.
//
// Called on the frame's thread and on the DTM's own threads. A setter that receives the value
// already held does nothing at all. A displayed flag that changes is told to every registered
// online user interface as a DTMInfo fragment (see DTMInfo.h), which is only queued.
#include "fdt/services/DTMStates.h"

#include <string>

class IDTMStatus
{
public:
    virtual ~IDTMStatus() = default;

    // Through the state machine, only when the state differs: a forbidden transition is 518.
    virtual void SetState(EDTMState state, bool force, const std::wstring& argument) = 0;
    // A change marks the data set modified, then sends the dataSetState fragment.
    virtual void SetDataSetState(EDataSetState state) = 0;
    virtual void SetIsCommunicating(bool communicating) = 0;
    virtual EDTMState GetState() const = 0;
    virtual EDataSetState GetDataSetState() const = 0;

    // Error 525 with the call's or condition's name and " [State:<name>]" when refused. The
    // FDT 1.2 rules allow every outgoing call in every state.
    virtual void VerifyCondition(EOutgoingCall call) const = 0;
    virtual void VerifyCondition(EDTMCondition condition) const = 0;

    virtual bool IsBusy() const = 0;
    virtual void SetBusy(bool busy) = 0;

    // The device tag, from the device family: the context of every log record, so it is cheap
    // and never throws.
    virtual std::wstring GetTag() const = 0;
    // Empty until the frame's environment call.
    virtual std::wstring GetSystemTag() const = 0;
    // Error 528 before the DTM base is initialised.
    virtual std::wstring GetVersionInfo() const = 0;

    virtual bool IsPrivateDialogEnabled() const = 0;
    // A change sends the isPrivateDialogEnabled fragment, then tells the frame that the
    // functions changed.
    virtual void CanOpenPrivateDialog(bool enabled) = 0;

    virtual EFdtVersion GetFdtVersion() const = 0;
    virtual std::wstring GetSystemGuiLabel() const = 0;
    virtual void SetSystemGuiLabel(const std::wstring& label) = 0;

    // A change marks the data set modified, then sends the modifiedInDevice fragment.
    virtual void SetIsModifiedInDevice(bool modified) = 0;
    virtual bool IsModifiedInDevice() const = 0;
    // The language id of the last SetLanguage; empty before the first.
    virtual std::wstring GetLanguage() const = 0;
};
