#include "ThreadTestSupport.h"

#include "foundation/threads/FrameCalls.h"
#include "foundation/threads/GIT.h"

#include <atomic>
#include <thread>

using namespace ThreadTest;
using Microsoft::WRL::ComPtr;

// The frame's thread is inside its handler of a DTM thread's call only while that handler runs,
// also after a call of another DTM thread that it served there; a call that waits for the frame's
// thread, not served yet, is not one it is inside, and its own calls are not counted. The end of a
// call wakes an end that found the frame's thread inside.
TEST(FrameCalls, TheFramesThreadIsInsideOnlyTheHandlersOfCallsItRuns)
{
    Apartment apartment;
    CFrameCalls calls;
    std::atomic<int> wakes = 0;
    calls.SetWake([&] { ++wakes; });
    // A thread of the DTM that makes one call into the frame's object; with `go`, it says when it
    // holds its proxy (which the frame's thread serves) and calls once told to.
    DWORD cookie = 0;
    const auto callFromAThreadOfTheDtm = [&](Event& calling, Event& done, Event* ready = nullptr, Event* go = nullptr) {
        return std::thread([&, ready, go] {
            {
                Apartment threadApartment(COINIT_MULTITHREADED);
                auto proxy = GetGIT().GetInterface<IDispatch>(cookie);
                if (go != nullptr)
                {
                    ready->Set();
                    EXPECT_TRUE(go->WaitFor());
                }
                const CFrameCalls::CScope call(calls);
                calling.Set();
                UINT count = 1;
                EXPECT_HRESULT_SUCCEEDED(proxy->GetTypeInfoCount(&count));
            }
            done.Set();
        });
    };
    int handled = 0;
    bool insideWorkersCall = false;
    bool insideTickersCall = false;
    bool insideAfterTickersCall = false;
    ComPtr<ApartmentObject> object;
    object.Attach(new ApartmentObject([&] {
        if (++handled > 1)
        {
            insideTickersCall = calls.InsideHandlerOfOne();
            return;
        }
        insideWorkersCall = calls.InsideHandlerOfOne();
        Event tickerCalling;
        Event tickerDone;
        std::thread ticker = callFromAThreadOfTheDtm(tickerCalling, tickerDone);
        EXPECT_TRUE(tickerDone.PumpUntil());
        ticker.join();
        insideAfterTickersCall = calls.InsideHandlerOfOne();
    }));
    cookie = GetGIT().RegisterInterface<IDispatch>(object.Get());
    ASSERT_NE(cookie, 0u);

    Event workerReady;
    Event workerGo;
    Event workerCalling;
    Event workerDone;
    std::thread worker = callFromAThreadOfTheDtm(workerCalling, workerDone, &workerReady, &workerGo);
    EXPECT_TRUE(workerReady.PumpUntil());
    workerGo.Set();
    EXPECT_TRUE(workerCalling.WaitFor());
    EXPECT_FALSE(calls.InsideHandlerOfOne()) << "inside a call that this thread has not served";
    {
        const CFrameCalls::CScope own(calls);
        EXPECT_FALSE(calls.InsideHandlerOfOne()) << "inside its own call";
    }
    EXPECT_TRUE(workerDone.PumpUntil());
    worker.join();

    EXPECT_EQ(handled, 2);
    EXPECT_TRUE(insideWorkersCall);
    EXPECT_TRUE(insideTickersCall);
    EXPECT_TRUE(insideAfterTickersCall) << "the served call took the first handler's caller away";
    EXPECT_FALSE(calls.InsideHandlerOfOne()) << "still inside after the handler returned";
    // Found inside in the worker's handler (woken by the ticker's end), then after the ticker's call
    // (woken by the worker's end).
    EXPECT_EQ(wakes.load(), 2);
    EXPECT_HRESULT_SUCCEEDED(GetGIT().RevokeInterface(cookie));
}
