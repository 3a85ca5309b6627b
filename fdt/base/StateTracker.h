#pragma once
// Tells interested parts of the DTM when its FDT state changes: for one transition (from a given
// state to a given state) or for every entry into a state. The state machine owns the tracker and
// calls it after each change, on the thread that changed the state and outside the state lock, so
// an observer may call back into the state machine and even change the state again.
#include "fdt/services/DTMStates.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// Not reference counted and not owned by the tracker: an observer unregisters before it goes.
class IStateObserver
{
public:
    virtual ~IStateObserver() = default;
    // `argument` is the communication-error document when the connection to the device was lost
    // (entry into CommunicationSet), otherwise empty.
    virtual void OnStateChanged(EDTMState previous, EDTMState current, const std::wstring& argument) = 0;
};

class CStateTracker
{
public:
    using Cookie = std::uint32_t;

    CStateTracker() = default;
    CStateTracker(const CStateTracker&) = delete;
    CStateTracker& operator=(const CStateTracker&) = delete;
    virtual ~CStateTracker() = default;

    // Cookies come from the process-wide identifier sequence, so they never repeat within the
    // process and ascend in the order of registration.
    Cookie RegisterObserver(EDTMState from, EDTMState to, IStateObserver& observer);
    Cookie RegisterStateObserver(EDTMState to, IStateObserver& observer);
    // An unknown cookie is ignored.
    void UnregisterObserver(Cookie cookie);
    // After this no observer is called again (also not by a notification already under way,
    // for the observers it has not reached yet).
    void Clear();

    // Calls, in the order of registration, every observer of the entry into `current` and of the
    // transition `previous` -> `current`. `previous` is the state that the state machine replaced,
    // read under its lock: a nested change made by an observer cannot falsify it. An observer
    // that throws is logged at level 1 and the others are still called. Registrations may change
    // during the walk (also from inside an observer): an observer removed before its turn is not
    // called, one added during the walk is called from the next change on.
    void NotifyObservers(EDTMState previous, EDTMState current, const std::wstring& argument);

private:
    struct Registration
    {
        std::optional<EDTMState> from; // empty: every entry into `to`
        EDTMState to;
        IStateObserver* observer;
    };

    Cookie Register(Registration registration);
    std::optional<Registration> Find(Cookie cookie) const;

    mutable std::mutex m_lock; // guards the map only; never held while an observer runs
    std::map<Cookie, Registration> m_registrations;
};
