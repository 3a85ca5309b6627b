#pragma once
// Turns the DTM's own FDT state changes into the two reports that leave the DTM when its
// communication changes: the online-state event to the frame (IDtmEvents for FDT 1.2 frames,
// IDtmEvents2 with a DtmStateTransition document for FDT 1.2.1 frames) and the DTMInfo state
// fragment to every registered online user interface.
//
// Runs on whichever thread changed the state (the frame's, the command worker, the
// communication events thread), after the state machine released its lock; the frame is
// reached through the global interface table every time. It owns nothing it points to.
#include "fdt/base/StateTracker.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

class CFrameCalls;
class IContainerServices;
class IDTMStatus;
namespace com
{
class Variant;
}

class COnlineStateObserver final : public IStateObserver
{
public:
    // Queues a notification for every registered online user interface (the UI manager's
    // NotifyAll); it only queues.
    using NotifyAll = std::function<void(int code, const std::wstring& text)>;

    COnlineStateObserver() = default;
    COnlineStateObserver(const COnlineStateObserver&) = delete;
    COnlineStateObserver& operator=(const COnlineStateObserver&) = delete;
    // Does not unregister: Detach does.
    ~COnlineStateObserver() override = default;

    // Keeps the five and registers for entering Online, CommunicationSet, GoingOffline,
    // GoingOnline and Configured. All must outlive the registrations.
    // Each event to the frame is made inside a scope of `calls`.
    void Initialize(CStateTracker& tracker, IContainerServices& container, IDTMStatus& status, CFrameCalls& calls,
                    NotifyAll notifyAll);
    // Ends the registrations; a second call does nothing.
    void Detach();

    // The frame first, unless Configured is one of the two states; then the user interfaces.
    // A failure towards the frame is logged and swallowed; one of the notification reaches the
    // thread that changed the state.
    void OnStateChanged(EDTMState previous, EDTMState current, const std::wstring& argument) override;

    // "online", "goingOnline", "goingOffline", "communicationSet"; empty for any other state.
    static std::wstring GetOnlineStateName(EDTMState state);
    // The DtmStateTransition document; a communication-error document in `error` contributes its
    // fdt:CommunicationError element (one that cannot be read is logged and left out).
    std::wstring MakeTransitionDocument(EDTMState previous, EDTMState current, const std::wstring& error) const;

private:
    // Calls the frame's OnOnlineStateChanged of `Events` with the system tag and `state`; a failure,
    // a failed call included, is logged under the tag with `function` as the source.
    template <class Events>
    void CallOnOnlineStateChanged(std::string_view function, const std::function<com::Variant()>& state);
    void UseIDtmEvents(EDTMState previous, EDTMState current);
    void UseIDtmEvents2(EDTMState previous, EDTMState current, const std::wstring& error);
    std::wstring Tag() const;

    IContainerServices* m_container = nullptr;
    CFrameCalls* m_calls = nullptr;
    CStateTracker* m_tracker = nullptr;
    IDTMStatus* m_status = nullptr;
    NotifyAll m_notifyAll;
    std::array<CStateTracker::Cookie, 5> m_cookies{};
    bool m_registered = false;
};
