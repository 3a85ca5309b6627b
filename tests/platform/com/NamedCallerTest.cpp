// Calls by name into a frame's sink whose library orders the methods otherwise than ours, and
// a frame interface called from a second apartment through the global interface table.
#include "platform/com/NamedCaller.h"
#include "platform/com/Pump.h"
#include "platform/com/TestObjects.h"

#include <TestSinkOurs.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using testing_support::CFrameSink;
using testing_support::CUnlistedSink;

class NamedCallerTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    void TearDown() override
    {
        m_library.reset();
        CoUninitialize();
    }

    std::optional<testing_support::ScopedFrameLibrary> m_library{std::in_place};
};

struct NamedCase
{
    const wchar_t* method;
    std::vector<std::wstring> calls; // what the sink saw
    HRESULT result;
};

// Our declaration says OnStarted, OnProgress(long), OnFinished; the frame's library says
// OnFinished, OnProgress(short), OnStarted, Refuse. Each call must land on its own name.
TEST_F(NamedCallerTest, CallsLandOnTheFrameMethodsOfTheirNames)
{
    auto sink = com::Make<CFrameSink>();
    const com::NamedCaller caller(static_cast<ISinkFrameOrder*>(sink.Get()), IID_ISinkOurOrder);
    ASSERT_TRUE(caller.HasTypeInfo());

    EXPECT_HRESULT_SUCCEEDED(caller.Call(L"OnStarted", {com::Variant(std::wstring_view(L"PT-101"))}));
    EXPECT_HRESULT_SUCCEEDED(caller.Call(L"OnProgress", {com::Variant(42L)}));
    com::Variant handled;
    EXPECT_HRESULT_SUCCEEDED(caller.Call(L"OnFinished", {com::Variant(true)}, handled.Out()));
    EXPECT_EQ(sink->record.Calls(),
              (std::vector<std::wstring>{L"OnStarted PT-101", L"OnProgress 42", L"OnFinished 1"}));
    ASSERT_EQ(handled.Type(), VT_BOOL);
    EXPECT_EQ(V_BOOL(handled.Get()), VARIANT_TRUE);
}

TEST_F(NamedCallerTest, FailuresOfTheCalleeAndUnknownNamesAreReported)
{
    auto sink = com::Make<CFrameSink>();
    const com::NamedCaller caller(static_cast<ISinkFrameOrder*>(sink.Get()), IID_ISinkOurOrder);
    EXPECT_EQ(caller.Call(L"Refuse", {}), E_ACCESSDENIED);
    // Neither the library nor this frame's IDispatch knows the name.
    EXPECT_TRUE(FAILED(caller.Call(L"OnVanished", {})));
    EXPECT_TRUE(sink->record.Calls().empty());

    const com::NamedCaller nothing(nullptr, IID_ISinkOurOrder);
    EXPECT_EQ(nothing.Call(L"OnStarted", {}), E_POINTER);
}

TEST_F(NamedCallerTest, WithoutARegisteredLibraryTheObjectsIDispatchIsAsked)
{
    auto sink = com::Make<CUnlistedSink>();
    const com::NamedCaller caller(static_cast<IUnlistedSink*>(sink.Get()), IID_IUnlistedSink);
    EXPECT_FALSE(caller.HasTypeInfo());
    EXPECT_HRESULT_SUCCEEDED(caller.Call(L"OnProgress", {com::Variant(7L)}));
    EXPECT_HRESULT_SUCCEEDED(caller.Call(L"OnStarted", {com::Variant(std::wstring_view(L"FT-3"))}));
    EXPECT_EQ(caller.Call(L"OnFinished", {}), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(sink->record.Calls(), (std::vector<std::wstring>{L"OnProgress 7", L"OnStarted FT-3"}));
}

// The frame's thread owns the sink and keeps pumping; a worker apartment fetches it from the
// global interface table and calls it, directly and by name. Every call must run on the owner.
TEST_F(NamedCallerTest, SecondApartmentCallsRunOnTheOwnersThread)
{
    auto sink = com::Make<CFrameSink>();
    com::Ptr<IGlobalInterfaceTable> table;
    ASSERT_HRESULT_SUCCEEDED(
        CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&table)));
    DWORD cookie = 0;
    ASSERT_HRESULT_SUCCEEDED(
        table->RegisterInterfaceInGlobal(static_cast<ISinkFrameOrder*>(sink.Get()), IID_ISinkFrameOrder, &cookie));

    const com::Handle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<HRESULT> direct = E_PENDING;
    std::atomic<HRESULT> byName = E_PENDING;
    std::atomic<DWORD> workerThread = 0;
    std::thread worker([&] {
        workerThread = GetCurrentThreadId();
        com::Guard([&] {
            com::Check(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
            {
                com::Ptr<IGlobalInterfaceTable> workerTable;
                com::Ptr<ISinkFrameOrder> proxy;
                HRESULT result = CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID_PPV_ARGS(&workerTable));
                if (SUCCEEDED(result))
                {
                    result = workerTable->GetInterfaceFromGlobal(cookie, IID_PPV_ARGS(&proxy));
                }
                direct = SUCCEEDED(result) ? proxy->OnProgress(55) : result;
                byName = com::NamedCaller(proxy.Get(), IID_ISinkOurOrder)
                             .Call(L"OnStarted", {com::Variant(std::wstring_view(L"PT-9"))});
            }
            CoUninitialize();
        });
        SetEvent(done.Get());
    });
    const bool finished = testing_support::WaitPumping(done.Get(), std::chrono::seconds(20));
    worker.join(); // after a time-out too: the failure is reported, the thread is not left behind
    ASSERT_TRUE(finished) << "the worker's calls did not come back";
    EXPECT_HRESULT_SUCCEEDED(table->RevokeInterfaceFromGlobal(cookie));

    EXPECT_HRESULT_SUCCEEDED(direct.load());
    EXPECT_HRESULT_SUCCEEDED(byName.load());
    EXPECT_EQ(sink->record.Calls(), (std::vector<std::wstring>{L"OnProgress 55", L"OnStarted PT-9"}));
    EXPECT_EQ(sink->record.Threads(), (std::vector<DWORD>{GetCurrentThreadId(), GetCurrentThreadId()}));
    EXPECT_NE(workerThread.load(), GetCurrentThreadId());
}
} // namespace
