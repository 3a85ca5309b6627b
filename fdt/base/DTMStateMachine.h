#pragma once
// The DTM's FDT state, the fixed table of allowed transitions and the fixed table of the states in
// which each incoming FDT call may run. One per DTM object; reached through IDTMStatus and the DTM
// base.
//
// Threads: the frame's thread changes the state for the FDT calls, the communication provider's
// threads for GoingOnline, Online, GoingOffline and CommunicationSet. The state lock is held across
// the check and the store and never while the observers run.
#include "fdt/base/StateTracker.h"
#include "fdt/services/DTMStates.h"
#include "foundation/threads/AutoLock.h"

#include <atomic>
#include <source_location>
#include <string>

class CDTMStateMachine
{
public:
    CDTMStateMachine() = default;
    CDTMStateMachine(const CDTMStateMachine&) = delete;
    CDTMStateMachine& operator=(const CDTMStateMachine&) = delete;
    virtual ~CDTMStateMachine() = default;

    EDTMState GetState() const;
    // Whether the call may run in the current state. No lock: one aligned 32-bit read.
    bool IsConditionAllowed(EDTMCondition condition) const;
    // Whether the current state may change to `state`. No lock.
    bool IsTransitionAllowed(EDTMState state) const;
    static bool IsTransitionAllowed(EDTMState from, EDTMState to);
    static bool IsConditionAllowedIn(EDTMCondition condition, EDTMState state);
    // GoingOffline, Online, GoingOnline and CommunicationSet: a communication channel is set.
    bool IsCommunicationSet() const;
    static bool IsCommunicationSetState(EDTMState state);

    // "?Unknown State?" for a value outside the enumeration.
    static std::wstring GetStateName(EDTMState state);
    // "? Unknown Condition ?" for a value outside the enumeration.
    static std::wstring GetConditionName(EDTMCondition condition);

    // Unless forced, a transition that the table refuses is 518 "Invalid state transition" with
    // "<current> -> <new>" as details, and the state stays. The table refuses every transition
    // to the current state; a forced one changes and notifies nothing. A change is handed to the
    // tracker with the replaced state and `argument`, after the lock is left.
    void SetState(EDTMState state, bool force, const std::wstring& argument);
    // IDTMStatus::SetState: nothing at all when the state already is `state`, otherwise as
    // SetState. The comparison is made under the state lock, so of two threads that request the
    // same new state one changes it and the other finds it changed. True when it changed.
    bool SetStateIfDifferent(EDTMState state, bool force, const std::wstring& argument);

    CStateTracker& GetStateTracker() { return m_tracker; }

private:
    bool Change(EDTMState state, bool force, bool onlyWhenDifferent, const std::wstring& argument,
                const std::source_location& where);

    CStateTracker m_tracker;
    mutable CCriticalSection m_lock; // guards changes of m_state
    std::atomic<EDTMState> m_state{EDTMState::Up};
};
