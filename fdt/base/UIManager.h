#pragma once
// The online user interfaces of one DTM: the ActiveX controls that the frame opened for the
// DTM's functions and that registered themselves, and the notifications to them.
//
// Threads: registration, unregistration, open and close requests and shutdown come on the
// frame's thread; notifications from any thread of the DTM. Notifications are only queued: the
// UI manager's own notification thread (a single-threaded apartment) delivers them through the
// control's IUpdateUI, which it reaches through the global interface table, so each call runs on
// the frame's thread when that thread pumps. A control receives its notifications one at a
// time, in the order in which they were queued.
//
// Locks: the UI manager lock guards the registrations, the open-control count and the
// shutting-down test of the senders; it comes before the notification queue's locks. It is never
// held while this thread pumps messages or calls into the frame, since a call dispatched
// meanwhile may need a lock that a notifying thread holds.
#include "fdt/documents/Functions.h"
#include "fdt/services/NotificationSink.h"
#include "foundation/threads/AutoLock.h"
#include "foundation/threads/FrameCalls.h"
#include "foundation/threads/GIT.h"
#include "foundation/threads/Handle.h"
#include "foundation/threads/WorkerQueue.h"

#include <HalvoxSatellite.h>

#include <windows.h>

#include <wrl/client.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct IDtmActiveXControl;
class IContainerServices;
class IDTMNotification;

class CUIManager : public INotificationSink, public IFunctionUIControls
{
public:
    CUIManager() = default;
    CUIManager(const CUIManager&) = delete;
    CUIManager& operator=(const CUIManager&) = delete;
    // Without a Shutdown before: ends the notification thread (pumping) and revokes what is still
    // registered in the global interface table; the frame hears nothing.
    virtual ~CUIManager();

    // Not owned; all must outlive this object. Called once. The deliveries into the controls,
    // which live in the frame's apartment, are counted among the DTM's calls into the frame.
    void Initialize(IContainerServices& container, IDTMNotification& notification, CFrameCalls* frameCalls = nullptr);

    // The control is parked in the global interface table under `key` (its ProgID, or
    // "<ProgID>.<function id>=FunctionId") and `invokeId`; the reference handed in is not kept.
    // Failures are CBaseException (548 from the table), or std::runtime_error when the
    // notification thread, started with the first registration, cannot start; the control is
    // then not registered. Tells the frame that the functions changed.
    void RegisterControl(const std::wstring& key, const std::wstring& invokeId, IDtmActiveXControl* control);
    // The first registration of the invoke id (ignoring case) goes with its queued notifications;
    // the frame hears that the application closed. An unknown invoke id changes nothing.
    void UnregisterControl(const std::wstring& invokeId);

    // A key ending in "=FunctionId" matches "<key>.<functionId>=FunctionId"; any other key
    // matches exactly. Case-sensitive.
    bool IsControlRegistered(const std::wstring& key, std::int32_t functionId) override;
    bool HasOpenControls();
    // True once for each control registered under the key (exact key): the first call after its
    // registration that finds it not yet counted. Lets the DTM start what a window needs when it
    // opens at the window's first question, and at no later one.
    bool TakeFirstQuestion(const std::wstring& key);

    // Queued for the first control registered under the key (exact key, no function id); nothing
    // without one or after Shutdown.
    void NotifyControl(const std::wstring& key, int code, const std::wstring& text) override;
    // Queued for every registered control; nothing after Shutdown.
    void NotifyAll(int code, const std::wstring& text);

    // Asks the frame to open the control of the function: true when the frame accepted.
    bool OpenControlRequest(const IFunction& function) override;
    // Asks the frame, from a thread of its own, to close the control of the invoke id, so that the
    // control's own call returns before the frame starts closing it. True when that thread started.
    // Shutdown and the destructor await these threads, pumping, since their call into the frame
    // runs on this thread.
    bool RequestCloseControl(const std::wstring& invokeId);
    // Asks the frame to close every registered control and waits a little more than 100 ms,
    // pumping, for them to unregister.
    void CloseAll();
    // No further notifications, queued ones dropped, every control asked to close, the
    // notification thread ended, the close requests under way awaited. Pumps this thread's messages
    // throughout, so a delivery or close request that is under way reaches the frame. Runs once;
    // later calls do nothing.
    void Shutdown();

private:
    // The close-request threads still running. Shared with each of them, so that the last one can
    // report its end while the manager that awaits it is already going.
    class CCloseRequests
    {
    public:
        CCloseRequests();
        void Begin();
        void End();
        // Pumps this thread's messages until no close request runs.
        void Await();

    private:
        std::mutex m_lock;
        unsigned m_running = 0;
        Threading::CUniqueHandle m_idle = Threading::CreateManualResetEvent();
    };

    struct RegisteredControl
    {
        std::wstring key;
        std::wstring invokeId;
        CGITRegistration registration; // revoked when the entry goes
        bool asked = false;            // TakeFirstQuestion counted it
    };

    // One queue item: a notification, or a request to the notification thread to drop the
    // control references it keeps.
    struct Notification
    {
        enum class EKind
        {
            Deliver,
            DropRevoked,
            DropAll,
        };
        EKind kind = EKind::Deliver;
        DWORD cookie = 0;
        int code = 0;
        std::shared_ptr<const std::wstring> text;
    };

    // A control as the notification thread reaches it; made, used and dropped on that thread.
    struct ControlReference
    {
        explicit ControlReference(DWORD cookie) : control(cookie) {}
        CGITProxy<IDtmActiveXControl> control;
        Microsoft::WRL::ComPtr<IUpdateUI> update;
        bool queried = false;
    };

    const RegisteredControl* FindControl(const std::wstring& key, std::int32_t functionId) const;
    void Enqueue(Notification::EKind kind, DWORD cookie = 0, int code = 0,
                 std::shared_ptr<const std::wstring> text = {});
    // Lets a delivery under way end (pumping, unlocked), then drops the queued notifications of
    // every control, or of the controls that are not registered any more.
    void RemoveNotifications(bool everyControl);
    void DestroyControl(std::unique_ptr<RegisteredControl> control);
    void DeliverNotification(Notification& notification);
    void Deliver(const Notification& notification);

    IContainerServices* m_container = nullptr;
    IDTMNotification* m_notification = nullptr;
    CFrameCalls* m_frameCalls = nullptr;
    CCriticalSection m_lock;
    std::vector<std::unique_ptr<RegisteredControl>> m_controls;
    int m_openControls = 0;
    bool m_shuttingDown = false;
    std::shared_ptr<CCloseRequests> m_closeRequests = std::make_shared<CCloseRequests>();
    // Of the notification thread alone.
    std::map<DWORD, ControlReference> m_references;
    // Last, so that it ends its thread before the members that the thread uses go.
    Threading::CWorkerQueue<CUIManager, Notification> m_queue{Threading::EComMode::Apartment};
};
