/*
 * Tests the table that passes COM interfaces between apartments by cookie. Objects are registered
 * on the test's thread and fetched there or on another thread; the object notes which thread a
 * call ran on, and that must be the owner's. While another apartment calls in, the owner's thread
 * has to pump messages, because the call is served by its message loop. Revocation is tested by
 * cookie, through CGITRegistration and for a proxy that is kept.
 */
#include "ThreadTestSupport.h"

#include "foundation/errors/BaseException.h"
#include "foundation/threads/GIT.h"

#include <atomic>
#include <thread>

using namespace ThreadTest;
using Microsoft::WRL::ComPtr;

namespace
{
// Runs the body on a thread of its own (in the given apartment) while this thread pumps, as the
// frame's thread must while another thread calls into it.
template <class Body>
void OnOtherApartment(DWORD model, Body body)
{
    Event done;
    std::thread other([&] {
        {
            // The inner block ends the apartment before done is set, so this thread still pumps
            // while the other one releases its proxies.
            Apartment apartment(model);
            body();
        }
        done.Set();
    });
    EXPECT_TRUE(done.PumpUntil());
    // Joining does not pump, so it comes only after done; joining earlier could leave the other
    // thread waiting for a call that nobody serves.
    other.join();
}
} // namespace

TEST(GIT, CallThroughAnotherApartmentRunsOnTheOwnersThread)
{
    for (const DWORD model : {COINIT_MULTITHREADED, COINIT_APARTMENTTHREADED})
    {
        Apartment apartment;
        ComPtr<ApartmentObject> object;
        object.Attach(new ApartmentObject);
        const DWORD cookie = GetGIT().RegisterInterface<IDispatch>(object.Get());
        ASSERT_NE(cookie, 0u);

        IDispatch* seen = nullptr;
        OnOtherApartment(model, [&] {
            auto proxy = GetGIT().GetInterface<IDispatch>(cookie);
            ASSERT_TRUE(proxy);
            seen = proxy.Get();
            UINT count = 1;
            EXPECT_HRESULT_SUCCEEDED(proxy->GetTypeInfoCount(&count));
        });

        // Another apartment must get a proxy, not the object's own pointer; the thread noted by
        // the object then shows that the proxy carried the call over.
        EXPECT_NE(seen, static_cast<IDispatch*>(object.Get()));
        EXPECT_EQ(object->CalledOn(), GetCurrentThreadId());
        EXPECT_HRESULT_SUCCEEDED(GetGIT().RevokeInterface(cookie));
    }
}

TEST(GIT, OwnApartmentGetsTheObjectItself)
{
    Apartment apartment;
    ComPtr<ApartmentObject> object;
    object.Attach(new ApartmentObject);
    CGITRegistration registration(object.Get(), IID_IDispatch);

    auto same = GetGIT().GetInterface<IDispatch>(registration.GetCookie());
    EXPECT_EQ(same.Get(), static_cast<IDispatch*>(object.Get()));
    EXPECT_TRUE(GetGIT().IsRegistered(registration.GetCookie()));
}

TEST(GIT, CookieZeroAndRevokedCookiesGiveNothing)
{
    Apartment apartment;
    // Zero is the cookie for "nothing registered": it yields no interface, and revoking it
    // succeeds without effect.
    EXPECT_FALSE(GetGIT().GetInterface<IDispatch>(0));
    EXPECT_HRESULT_SUCCEEDED(GetGIT().RevokeInterface(0));

    ComPtr<ApartmentObject> object;
    object.Attach(new ApartmentObject);
    // The table is shared, so the count is compared with its earlier value and not with zero.
    const std::size_t before = GetGIT().GetRegistrationCount();
    DWORD cookie = 0;
    {
        // The registration is revoked when this block ends; the cookie's number is kept to show
        // that it no longer works.
        CGITRegistration registration(object.Get(), IID_IDispatch);
        cookie = registration.GetCookie();
        EXPECT_EQ(GetGIT().GetRegistrationCount(), before + 1);
    }
    EXPECT_EQ(GetGIT().GetRegistrationCount(), before);
    EXPECT_FALSE(GetGIT().IsRegistered(cookie));
    EXPECT_FALSE(GetGIT().GetInterface<IDispatch>(cookie));
}

TEST(GIT, RegistrationThatTheTableRefusesIsError548)
{
    Apartment apartment;
    ComPtr<ApartmentObject> object;
    object.Attach(new ApartmentObject);
    try
    {
        GetGIT().RegisterInterface(object.Get(), IID_IStream);
        ADD_FAILURE() << "registered an interface the object does not have";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetErrorCode(), 548);
    }
}

TEST(GIT, KeptProxyIsFetchedOnceAndDroppedWhenTheCookieIsRevoked)
{
    Apartment apartment;
    ComPtr<ApartmentObject> object;
    object.Attach(new ApartmentObject);
    CGITRegistration registration(object.Get(), IID_IDispatch);
    const DWORD cookie = registration.GetCookie();
    // The two events fix the order: the other thread fetches and uses its proxy, this thread then
    // revokes the cookie, and only after that does the other thread ask again.
    Event kept, revoked;

    bool sameTwice = false;
    bool nullAfterRevoke = false;
    Event done;
    std::thread other([&] {
        {
            Apartment mta(COINIT_MULTITHREADED);
            CGITProxy<IDispatch> proxy(cookie);
            IDispatch* first = proxy.Get();
            UINT count = 0;
            if (first)
            {
                first->GetTypeInfoCount(&count);
            }
            // A raw pointer is enough for first, since the CGITProxy keeps the interface between
            // the two calls.
            sameTwice = first && proxy.Get() == first;
            kept.Set();
            // This thread may block without pumping because it is in the multithreaded apartment,
            // where incoming calls need no message loop.
            revoked.WaitFor();
            nullAfterRevoke = proxy.Get() == nullptr;
        }
        done.Set();
    });
    ASSERT_TRUE(kept.PumpUntil());
    registration.Revoke();
    revoked.Set();
    EXPECT_TRUE(done.PumpUntil());
    other.join();

    EXPECT_TRUE(sameTwice);
    EXPECT_TRUE(nullAfterRevoke);
    EXPECT_EQ(object->CalledOn(), GetCurrentThreadId());
}
