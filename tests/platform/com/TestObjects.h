#pragma once
// Small COM objects that the tests of this folder share.
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"
#include "platform/com/Registry.h"

#include <TestSinkFrame.h>
#include <TestSinkUnlisted.h>

#include <mutex>
#include <string>
#include <vector>

namespace testing_support
{
// What a sink was called with, and on which thread; read after the calls are done.
class CallRecord
{
public:
    void Add(std::wstring call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
        m_threads.push_back(GetCurrentThreadId());
    }
    std::vector<std::wstring> Calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    std::vector<DWORD> Threads() const
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::wstring> m_calls;
    std::vector<DWORD> m_threads;
};

// A sink whose IDispatch comes from the unregistered library in the test's resources, with an
// IPersistStream that also answers IPersist.
class CUnlistedSink final
    : public com::Object<CUnlistedSink, com::Dual<IUnlistedSink, com::ModuleTypeLib<2>>, IPersistStream>
{
public:
    using ExtraInterfaces = std::tuple<com::Alias<IPersist, IPersistStream>>;

    STDMETHODIMP OnProgress(LONG percent) override
    {
        record.Add(L"OnProgress " + std::to_wstring(percent));
        return S_OK;
    }
    STDMETHODIMP OnStarted(BSTR tag) override
    {
        record.Add(L"OnStarted " + std::wstring(tag ? tag : L""));
        return S_OK;
    }

    STDMETHODIMP GetClassID(CLSID* id) override
    {
        *id = IID_IUnlistedSink;
        return S_OK;
    }
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(IStream*) override { return E_NOTIMPL; }
    STDMETHODIMP Save(IStream*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

    CallRecord record;
};

// A frame's sink, in the frame's order of methods. Its own IDispatch answers nothing, as that
// of some frames does: calls by name must find their slots in the registered library.
class CFrameSink final : public com::Object<CFrameSink, ISinkFrameOrder>
{
public:
    STDMETHODIMP OnFinished(VARIANT_BOOL succeeded, VARIANT_BOOL* handled) override
    {
        record.Add(L"OnFinished " + std::to_wstring(succeeded == VARIANT_TRUE));
        *handled = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHODIMP OnProgress(SHORT percent) override
    {
        record.Add(L"OnProgress " + std::to_wstring(percent));
        return S_OK;
    }
    STDMETHODIMP OnStarted(BSTR tag) override
    {
        record.Add(L"OnStarted " + std::wstring(tag ? tag : L""));
        return S_OK;
    }
    STDMETHODIMP Refuse() override { return E_ACCESSDENIED; }

    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    CallRecord record;
};

// Holds the test frame library (resource 1 of the test executable) registered, as a frame's
// installation would, and removes exactly that again.
class ScopedFrameLibrary
{
public:
    ScopedFrameLibrary();
    ScopedFrameLibrary(const ScopedFrameLibrary&) = delete;
    ScopedFrameLibrary& operator=(const ScopedFrameLibrary&) = delete;
    ~ScopedFrameLibrary();

private:
    std::vector<com::RegistrySet> m_sets;
};
} // namespace testing_support
