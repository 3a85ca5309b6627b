#pragma once
// Shared by the thread tests: apartments, events, a hidden window that records its messages,
// and waits that fail by a deadline instead of hanging.
#include "foundation/threads/Handle.h"
#include "foundation/threads/MessagePump.h"

#include "tests/support/Apartment.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <oaidl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ThreadTest
{
constexpr DWORD Deadline = 5000;

using Apartment = TestSupport::CApartment;

class Event
{
public:
    explicit Event(bool manualReset = true) : m_handle(CreateEventW(nullptr, manualReset, FALSE, nullptr)) {}
    HANDLE Get() const { return m_handle.get(); }
    void Set() const { SetEvent(m_handle.get()); }
    bool IsSet() const { return WaitForSingleObject(m_handle.get(), 0) == WAIT_OBJECT_0; }
    // Without pumping; false when the deadline passed.
    bool WaitFor(DWORD milliseconds = Deadline) const
    {
        return WaitForSingleObject(m_handle.get(), milliseconds) == WAIT_OBJECT_0;
    }
    // With this thread's messages dispatched meanwhile.
    bool PumpUntil(DWORD milliseconds = Deadline) const
    {
        const HANDLE handle = m_handle.get();
        return WaitWithMessagePump(1, &handle, false, milliseconds) == WAIT_OBJECT_0;
    }

private:
    Threading::CUniqueHandle m_handle;
};

// A hidden window of the calling thread; the handler sees every message first and returns
// true when it handled one.
class TestWindow
{
public:
    using Handler = std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)>;

    explicit TestWindow(Handler handler = {}) : m_handler(std::move(handler))
    {
        static const ATOM atom = [] {
            WNDCLASSEXW windowClass{sizeof(windowClass)};
            windowClass.lpfnWndProc = &TestWindow::Procedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"QuolanThreadTestWindow";
            return RegisterClassExW(&windowClass);
        }();
        EXPECT_NE(atom, 0);
        m_window = CreateWindowExW(0, L"QuolanThreadTestWindow", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), this);
        EXPECT_NE(m_window, nullptr);
        m_recording = true;
    }
    ~TestWindow() { DestroyWindow(m_window); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Get() const { return m_window; }
    // Messages that reached the window procedure, in order, with the thread that ran them.
    const std::vector<UINT>& Received() const { return m_received; }
    bool HasReceived(UINT message) const
    {
        return std::find(m_received.begin(), m_received.end(), message) != m_received.end();
    }
    DWORD LastThread() const { return m_lastThread; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE)
        {
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        }
        auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && self->m_recording)
        {
            self->m_received.push_back(message);
            self->m_lastThread = GetCurrentThreadId();
        }
        LRESULT result = 0;
        if (self && self->m_handler && self->m_handler(message, wParam, lParam, result))
        {
            return result;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    Handler m_handler;
    HWND m_window = nullptr;
    std::vector<UINT> m_received;
    DWORD m_lastThread = 0;
    bool m_recording = false;
};

// An apartment-bound object: IDispatch has the system's proxy, so another apartment can call it.
// GetTypeInfoCount is the call; it records the thread it ran on and runs the handler there.
class ApartmentObject final : public IDispatch
{
public:
    explicit ApartmentObject(std::function<void()> handler = {}) : m_handler(std::move(handler)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** result) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch)
        {
            *result = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *result = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
        {
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        m_calledOn = GetCurrentThreadId();
        if (m_handler)
        {
            m_handler();
        }
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    DWORD CalledOn() const { return m_calledOn; }

private:
    std::atomic<ULONG> m_references = 1;
    std::atomic<DWORD> m_calledOn = 0;
    std::function<void()> m_handler;
};

// Runs the body on a helper thread; a body that does not return by the deadline ends the whole
// test process with a failure, so that a hang never outlasts its test.
template <class Body>
void WithinDeadline(Body&& body, DWORD milliseconds = Deadline)
{
    struct Call
    {
        Body* body;
        Event done;
    } call{&body, Event()};
    struct Entry
    {
        static unsigned __stdcall Run(void* argument)
        {
            auto* c = static_cast<Call*>(argument);
            (*c->body)();
            c->done.Set();
            return 0;
        }
    };
    auto thread = Threading::BeginThread(&Entry::Run, &call);
    ASSERT_TRUE(thread);
    if (!call.done.WaitFor(milliseconds))
    {
        ADD_FAILURE() << "did not finish within " << milliseconds << " ms";
        std::fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 4);
    }
    WaitForSingleObject(thread.get(), INFINITE);
}
} // namespace ThreadTest
