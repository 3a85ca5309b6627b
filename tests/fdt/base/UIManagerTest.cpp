/*
 * Tests how CUIManager registers user interface controls, queues notifications for them and passes
 * open and close requests to the container services. Notifications come from another thread and
 * are marshalled to the thread that registered the control, so they arrive only while the test
 * thread pumps messages. The tests therefore wait by pumping where they want a delivery, and use a
 * plain blocking wait where nothing may be delivered yet. Several tests tear the manager down or
 * unregister controls while calls are still under way, with a watchdog around the steps that could
 * hang.
 */
#include "fdt/base/UIManager.h"

#include "harness/frame/FdtLibrary.h"

#include "foundation/threads/AutoLock.h"
#include "foundation/threads/GIT.h"
#include "foundation/threads/Handle.h"

#include "../services/ServiceMocks.h"
#include "BaseTestSupport.h"

#include <Fdt.h>
#include <HalvoxSatellite.h>

#include "support/TestThread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using testing::_;
using testing::NiceMock;
using testing::Return;

namespace
{
// The notification thread reaches controls through the type-library marshaler, over the FDT
// library that a frame brings on a user's machine.
class RegisteredTypeLibraries : public testing::Environment
{
public:
    void SetUp() override { RegisterFdtLibrary(); }
};
// Initialising this global registers the environment before main runs the tests, so SetUp comes
// before the first of them. GoogleTest takes ownership of the object, so it must not be deleted
// here.
const testing::Environment* const typeLibraries = testing::AddGlobalTestEnvironment(new RegisteredTypeLibraries);

struct Received
{
    long code;
    std::wstring text;
    // The thread on which UpdateUI ran, kept to show that the call was marshalled.
    DWORD thread;
};

// An online user interface as the frame hosts it on its own thread.
class TestControl : public IDtmActiveXControl, public IUpdateUI
{
public:
    explicit TestControl(std::function<void()> onUpdate = {}) : m_onUpdate(std::move(onUpdate)) {}
    virtual ~TestControl() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** result) override
    {
        // Both base interfaces carry an IUnknown of their own. COM identity demands the same
        // pointer for each IUnknown query, so that query and IDispatch are answered through one
        // fixed base.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IDtmActiveXControl))
            *result = static_cast<IDtmActiveXControl*>(this);
        else if (iid == __uuidof(IUpdateUI))
            *result = static_cast<IUpdateUI*>(this);
        else
        {
            *result = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local because the object is gone after delete this, and its
        // member could no longer be read for the return value.
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Init(BSTR, BSTR, IDtm*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PrepareToRelease(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateUI(long code, VARIANT value) override
    {
        // Anything but a non-null BSTR is recorded as "?", so a wrong variant type shows up as a
        // text mismatch instead of being read as a string.
        received.push_back({code, value.vt == VT_BSTR && value.bstrVal ? value.bstrVal : L"?", GetCurrentThreadId()});
        // Runs after the entry is stored, so a callback that blocks already counts as received.
        if (m_onUpdate)
            m_onUpdate();
        return S_OK;
    }

    // Has no lock: UpdateUI fills it on the control's own thread, and the tests read it on that
    // same thread.
    std::vector<Received> received;
    // Starts at one for the creator, who must hand that reference on or release it.
    std::atomic<ULONG> references{1};

private:
    std::function<void()> m_onUpdate;
};

// Counted as COM objects are: the UI manager may hold a control longer than a test's scope.
Microsoft::WRL::ComPtr<TestControl> MakeControl(std::function<void()> onUpdate = {})
{
    Microsoft::WRL::ComPtr<TestControl> control;
    // Attach takes over the initial reference without counting again. Assigning the raw pointer
    // would raise the count to two, and the control would never be deleted.
    control.Attach(new TestControl(std::move(onUpdate)));
    return control;
}

class UIManager : public testing::Test
{
protected:
    UIManager()
    {
        // A NiceMock answers false for an unconfigured bool method, so opening would count as
        // refused without this default.
        ON_CALL(container, OpenActiveXRequest(_)).WillByDefault(Return(true));
        manager.Initialize(container, notification);
    }
    ~UIManager() override
    {
        BaseTest::Watchdog watchdog("Shutdown");
        manager.Shutdown();
    }
    bool PumpUntilReceived(const TestControl& control, std::size_t count)
    {
        // Waits by pumping, because a marshalled call enters this apartment only through its
        // message loop. The count is a lower limit, so tests that need an exact number check the
        // size afterwards.
        return BaseTest::PumpUntil([&] { return control.received.size() >= count; });
    }

    NiceMock<MockContainerServices> container;
    NiceMock<MockDTMNotification> notification;
    // Declared after the mocks it is given, so it is destroyed before them.
    CUIManager manager;
};
} // namespace

TEST_F(UIManager, DeliversOnItsOwnThreadThroughTheControlsUpdateInterfaceInOrder)
{
    auto control = MakeControl();
    manager.RegisterControl(L"QuolanOnlineUI.UICtrl", L"{invoke-1}", control.Get());

    // Notifications to all and to one control are mixed on purpose: they must arrive in the order
    // of these calls.
    manager.NotifyAll(1, L"<DTMInfo state='Online' />");
    manager.NotifyControl(L"QuolanOnlineUI.UICtrl", 130, L"42");
    manager.NotifyAll(141, L"");
    EXPECT_TRUE(control->received.empty()); // only queued

    ASSERT_TRUE(PumpUntilReceived(*control.Get(), 3));
    EXPECT_EQ(control->received[0].code, 1);
    EXPECT_EQ(control->received[0].text, L"<DTMInfo state='Online' />");
    EXPECT_EQ(control->received[1].code, 130);
    EXPECT_EQ(control->received[1].text, L"42");
    EXPECT_EQ(control->received[2].code, 141);
    EXPECT_EQ(control->received[2].text, L"");
    for (const Received& received : control->received)
        EXPECT_EQ(received.thread, GetCurrentThreadId()); // marshalled to the control's own thread
}

TEST_F(UIManager, KeysAreMatchedAsRegistered)
{
    auto first = MakeControl(), second = MakeControl(), function = MakeControl();
    manager.RegisterControl(L"QuolanOnlineUI.UICtrl", L"a", first.Get());
    manager.RegisterControl(L"QuolanOnlineUI.UICtrl", L"b", second.Get());
    manager.RegisterControl(L"Vorbix.UICtrl.5=FunctionId", L"c", function.Get());

    // The id within the registered key takes part in the match: Vorbix.UICtrl is found with 5 but
    // not with 6. A key registered without an id is found with 3 as well. The lower-case spelling
    // is not found, so names are compared with case.
    EXPECT_TRUE(manager.IsControlRegistered(L"Vorbix.UICtrl", 5));
    EXPECT_FALSE(manager.IsControlRegistered(L"Vorbix.UICtrl", 6));
    EXPECT_FALSE(manager.IsControlRegistered(L"quolanonlineui.uictrl", -1));
    EXPECT_TRUE(manager.IsControlRegistered(L"QuolanOnlineUI.UICtrl", 3));

    // Of the two controls under one key only the first gets 150. Asking for Vorbix.UICtrl does not
    // reach the control registered with the longer key, and Sarnex.ExplorerView has no control at
    // all. With 503 sent to all, the totals are 2, 1 and 1.
    manager.NotifyControl(L"QuolanOnlineUI.UICtrl", 150, L"");
    manager.NotifyControl(L"Vorbix.UICtrl", 150, L"");
    manager.NotifyControl(L"Sarnex.ExplorerView", 3, L"<response/>");
    manager.NotifyAll(503, L"Success");

    // The notification to all is queued last, so a 150 wrongly sent to the second or third control
    // would come in ahead of it. The check for code 503 catches that for the second one.
    ASSERT_TRUE(PumpUntilReceived(*first.Get(), 2) && PumpUntilReceived(*second.Get(), 1) &&
                PumpUntilReceived(*function.Get(), 1));
    EXPECT_EQ(first->received.size(), 2u);
    EXPECT_EQ(second->received.size(), 1u);
    EXPECT_EQ(second->received[0].code, 503);
    EXPECT_EQ(function->received.size(), 1u);
}

TEST_F(UIManager, UnregisteringByInvokeIdIgnoresCaseRevokesAndTellsTheFrame)
{
    auto control = MakeControl();
    // Compared as a difference, since registrations made elsewhere may be in the table as well.
    const std::size_t registrations = GetGIT().GetRegistrationCount();
    // The two signals cover the whole test, registering included, so the unknown id {other} may
    // not add one. The closing call must carry {ABC} as registered, although {abc} was used to
    // unregister.
    EXPECT_CALL(notification, SignalFunctionChanged()).Times(2);
    EXPECT_CALL(notification, SingalApplicationClosed(std::wstring(L"{ABC}")));
    manager.RegisterControl(L"QuolanOnlineUI.UICtrl", L"{ABC}", control.Get());
    EXPECT_EQ(GetGIT().GetRegistrationCount(), registrations + 1);
    EXPECT_TRUE(manager.HasOpenControls());

    manager.UnregisterControl(L"{other}");
    manager.UnregisterControl(L"{abc}");

    EXPECT_EQ(GetGIT().GetRegistrationCount(), registrations);
    EXPECT_FALSE(manager.HasOpenControls());
    manager.NotifyAll(1, L"<DTMInfo state='Configured' />");
}

TEST_F(UIManager, UnregisteringWhileAWorkerNotifiesUnderItsOwnLockDoesNotDeadlock)
{
    // Held by the worker while it notifies and wanted by the control during its update. If the
    // manager kept a lock of its own that NotifyControl needs while it waits for that update, all
    // three would wait in a circle.
    CCriticalSection parameterLock;
    HANDLE updating = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The event is set before the lock is requested, so the worker learns that the update has
    // begun even though it cannot go on yet.
    auto reading = MakeControl([&] { // a UI call that reads parameters
        SetEvent(updating);
        CAutoLock lock(parameterLock);
    });
    auto leaving = MakeControl();
    manager.RegisterControl(L"QuolanOnlineUI.UICtrl", L"reading", reading.Get());
    manager.RegisterControl(L"Sarnex.ExplorerView", L"leaving", leaving.Get());
    HANDLE holding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Tells whether the intended overlap took place. The worker's wait for the update has a
    // deadline, so without the overlap the test fails with a message instead of hanging.
    std::atomic<bool> metTheUpdate{false};
    CTestThread worker([&] {
        CAutoLock lock(parameterLock);
        SetEvent(holding);
        WaitForSingleObject(go, INFINITE);
        // The first update reaches the control while the frame's thread pumps in the
        // unregistration (pausing the delivery), and waits there for this thread's lock: notify
        // once it does, so that the notification meets the unregistration under way.
        metTheUpdate = WaitForSingleObject(updating, BaseTest::Deadline) == WAIT_OBJECT_0;
        manager.NotifyControl(L"QuolanOnlineUI.UICtrl", 130, L"7");
    });

    manager.NotifyControl(L"QuolanOnlineUI.UICtrl", 130, L"6");
    // This wait does not pump, so the update queued just above cannot enter the control before
    // UnregisterControl does its own pumping.
    ASSERT_EQ(WaitForSingleObject(holding, BaseTest::Deadline), WAIT_OBJECT_0);
    {
        BaseTest::Watchdog watchdog("UnregisterControl");
        SetEvent(go);
        manager.UnregisterControl(L"leaving");
        ASSERT_TRUE(PumpUntilReceived(*reading.Get(), 2));
    }
    // The worker uses the events and the lock by reference, so it has to end before the handles
    // are closed.
    EXPECT_TRUE(worker.Join(BaseTest::Deadline));
    EXPECT_TRUE(metTheUpdate) << "the frame's thread delivered nothing while the worker held its lock";
    CloseHandle(go);
    CloseHandle(holding);
    CloseHandle(updating);
}

TEST_F(UIManager, ShutdownWhileNotificationsFlowAsksEveryControlToCloseAndEndsWithoutDeadlock)
{
    auto first = MakeControl(), second = MakeControl();
    manager.RegisterControl(L"QuolanOnlineUI.UICtrl", L"one", first.Get());
    manager.RegisterControl(L"Sarnex.ExplorerView", L"two", second.Get());
    // The frame closes a control synchronously: the control unregisters while it goes.
    EXPECT_CALL(container, CloseActiveXRequest(_, false)).Times(2).WillRepeatedly([this](const std::wstring& id, bool) {
        manager.UnregisterControl(id);
        return true;
    });
    // The texts run from "0" to "100" and then start again, so i = 101 sends "0".
    for (int i = 0; i < 200; ++i)
        manager.NotifyAll(140, std::to_wstring(i % 101));
    // At least one delivery must have happened, so that Shutdown meets a queue that is partly
    // worked off.
    while (first->received.empty())
        ASSERT_TRUE(PumpUntilReceived(*first.Get(), 1));

    {
        BaseTest::Watchdog watchdog("Shutdown");
        manager.Shutdown();
    }
    EXPECT_FALSE(manager.HasOpenControls());

    // Taken after Shutdown and compared again after another notification and some pumping: nothing
    // more may arrive. Fewer than 200 deliveries shows that Shutdown dropped the rest of the queue
    // instead of working it off.
    const std::size_t delivered = first->received.size();
    manager.NotifyAll(1, L"<DTMInfo state='Zombie' />");
    manager.Shutdown(); // a second one does nothing
    PumpMessages();
    EXPECT_EQ(first->received.size(), delivered);
    EXPECT_LT(delivered, 200u);
}

TEST_F(UIManager, CloseAllWithoutControlsAsksNothing)
{
    const int before = BaseTest::CountInLog("No ActiveX control is left open!");
    // Needed because a NiceMock lets unexpected calls pass without a word; Times(0) makes one a
    // failure.
    EXPECT_CALL(container, CloseActiveXRequest(_, _)).Times(0);
    manager.CloseAll();
    EXPECT_EQ(BaseTest::CountInLog("No ActiveX control is left open!"), before + 1);
}

TEST_F(UIManager, OpenRequestNamesTheFunctionInAFunctionCallDocument)
{
    std::wstring document;
    EXPECT_CALL(container, OpenActiveXRequest(_)).WillOnce([&](const std::wstring& text) {
        document = text;
        return true;
    });
    struct Function : IFunction
    {
        std::int32_t GetFunctionId() const override { return 3; }
        bool IsEnabled(EOperationPhase) const override { return true; }
        bool IsVisible(EOperationPhase) const override { return true; }
        bool IsChecked(EOperationPhase) const override { return false; }
        bool HasDynamicLabel() const override { return false; }
        std::wstring GetLabel() const override { return {}; }
    } online;
    EXPECT_TRUE(manager.OpenControlRequest(online));
    // Searches the raw text, so the func prefix and the double quotes are part of what is checked.
    // The id 3 comes from GetFunctionId above.
    EXPECT_NE(document.find(L"func:functionId=\"3\""), std::wstring::npos)
        << std::string(document.begin(), document.end());
    EXPECT_NE(document.find(L"<FDTFunctionCall"), std::wstring::npos);
}

TEST_F(UIManager, CloseRequestReachesTheFrameFromAnotherThread)
{
    HANDLE asked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Written before the event is set and read only after the wait has succeeded, so it needs no
    // lock.
    DWORD thread = 0;
    EXPECT_CALL(container, CloseActiveXRequest(std::wstring(L"{inv}"), false)).WillOnce([&](const std::wstring&, bool) {
        thread = GetCurrentThreadId();
        SetEvent(asked);
        return true;
    });
    EXPECT_TRUE(manager.RequestCloseControl(L"{inv}"));
    // Blocks without pumping, so the request has to reach the container without any help from this
    // thread.
    EXPECT_EQ(WaitForSingleObject(asked, BaseTest::Deadline), WAIT_OBJECT_0);
    EXPECT_NE(thread, GetCurrentThreadId());
    CloseHandle(asked);
}

// The frame's answer to a close request needs the frame's thread, as a call from another
// apartment does: here a message sent to a window of this thread, whose answer comes with a timer
// some pumping later, as a frame that takes a while to close its control.
class FrameThreadCall
{
public:
    // The window belongs to the constructing thread, so Proc runs there, and only while that
    // thread handles messages. An object of this class must also be destroyed on that thread,
    // since DestroyWindow works only for the owner.
    FrameThreadCall()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &FrameThreadCall::Proc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"QuolanTestFrameThreadCall";
        RegisterClassW(&windowClass); // fails harmlessly when registered before
        m_window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   windowClass.hInstance, nullptr);
        // Messages sent during creation arrive before this pointer is set. Proc touches self only
        // for the timer, which cannot start before Call.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~FrameThreadCall() { DestroyWindow(m_window); }
    // From the close-request thread: returns once this thread has pumped for the timer.
    void Call()
    {
        // Returns as soon as the owning thread has started the timer; the real answer is the event
        // waited for next. The owner must therefore handle the sent message and later dispatch
        // WM_TIMER as well, so letting in sent messages alone is not enough.
        SendMessageW(m_window, WM_APP, 0, 0);
        WaitForSingleObject(m_answer.get(), BaseTest::Deadline);
    }
    bool Answered() const { return m_answered; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<FrameThreadCall*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_APP)
        {
            SetTimer(window, 1, 50, nullptr);
            return 0;
        }
        if (message == WM_TIMER)
        {
            // A window timer repeats until it is killed, and one answer is enough.
            KillTimer(window, 1);
            // Set before the event, so a caller released by the event already finds the flag true.
            self->m_answered = true;
            SetEvent(self->m_answer.get());
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
    std::atomic<bool> m_answered = false;
    Threading::CUniqueHandle m_answer = Threading::CreateManualResetEvent();
};

struct TeardownCase
{
    const char* name;
    // Chooses between an explicit Shutdown followed by the destructor and the destructor on its
    // own; both must wait for the pending request.
    bool shutdownFirst;
};
constexpr TeardownCase teardowns[] = {{"shutdown", true}, {"destructor alone", false}};

TEST(UIManagerLifetime, TeardownAwaitsACloseRequestThatNeedsTheFramesThread)
{
    for (const auto& row : teardowns)
    {
        SCOPED_TRACE(row.name);
        NiceMock<MockContainerServices> container;
        NiceMock<MockDTMNotification> notification;
        // Lives outside the inner block, as do the mocks, because the close request still uses it
        // while the manager is being destroyed.
        FrameThreadCall frame;
        const Threading::CUniqueHandle asked = Threading::CreateManualResetEvent();
        EXPECT_CALL(container, CloseActiveXRequest(std::wstring(L"{inv}"), false))
            .WillOnce([&](const std::wstring&, bool) {
                // Signals that the request is under way before it blocks on the frame's thread, so
                // teardown begins in the middle of it.
                SetEvent(asked.get());
                frame.Call();
                return true;
            });
        {
            BaseTest::Watchdog watchdog("teardown");
            CUIManager manager;
            manager.Initialize(container, notification);
            ASSERT_TRUE(manager.RequestCloseControl(L"{inv}"));
            // Does not pump, so the request stays stuck in SendMessageW until teardown lets
            // messages in. An answer found afterwards can only come from pumping within teardown.
            ASSERT_EQ(WaitForSingleObject(asked.get(), BaseTest::Deadline), WAIT_OBJECT_0);
            if (row.shutdownFirst)
            {
                manager.Shutdown();
                // With an explicit Shutdown the answer must be there when it returns, not merely
                // after the destructor.
                EXPECT_TRUE(frame.Answered());
            }
        }
        EXPECT_TRUE(frame.Answered());
        testing::Mock::VerifyAndClearExpectations(&container);
    }
}

TEST(UIManagerLifetime, DestroyedWithoutShutdownRevokesWhatIsRegistered)
{
    NiceMock<MockContainerServices> container;
    NiceMock<MockDTMNotification> notification;
    auto control = MakeControl();
    const std::size_t registrations = GetGIT().GetRegistrationCount();
    {
        BaseTest::Watchdog watchdog("destructor");
        CUIManager manager;
        manager.Initialize(container, notification);
        manager.RegisterControl(L"QuolanOnlineUI.UICtrl", L"left-open", control.Get());
        // Leaves a notification behind as well as an open control, neither of them cleared by a
        // Shutdown call. The destructor alone has to bring the registration count back to its
        // starting value.
        manager.NotifyAll(1, L"<DTMInfo state='Up' />");
    }
    EXPECT_EQ(GetGIT().GetRegistrationCount(), registrations);
}
