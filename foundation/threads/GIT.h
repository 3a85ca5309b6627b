#pragma once
// The process-wide global interface table: how an interface pointer that one apartment owns is
// used on another thread. Register it once, keep the cookie, fetch a reference per use.
//
// Cookies: 0 stands for "no registration" throughout the server.
#include <windows.h>

#include <objidl.h>
#include <wrl/client.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <utility>

class CGIT
{
public:
    static CGIT& GetInstance();

    // Registers the interface and returns its cookie; the table holds a reference until the
    // cookie is revoked. Fails with CBaseException 548, or with the COM wrapper error E_POINTER
    // when the system table cannot be had.
    DWORD RegisterInterface(IUnknown* object, REFIID iid);
    template <class I>
    DWORD RegisterInterface(I* object, REFIID iid = __uuidof(I))
    {
        return RegisterInterface(static_cast<IUnknown*>(object), iid);
    }

    // A new reference valid in the calling thread's apartment: the object itself in its own
    // apartment, a proxy elsewhere (whose calls run on the owner's thread, which must pump).
    // Null for cookie 0 and for every refusal of the table; E_POINTER as above.
    template <class I>
    Microsoft::WRL::ComPtr<I> GetInterface(DWORD cookie, REFIID iid = __uuidof(I))
    {
        Microsoft::WRL::ComPtr<I> result;
        if (FAILED(GetInterface(cookie, iid, reinterpret_cast<void**>(result.GetAddressOf()))))
        {
            result.Reset();
        }
        return result;
    }
    HRESULT GetInterface(DWORD cookie, REFIID iid, void** result);

    // Revokes the registration; nothing for cookie 0 or before any registration. Returns the
    // table's answer. Never throws.
    HRESULT RevokeInterface(DWORD cookie);

    // Whether the cookie is registered now; cheap, so a cache may ask before every call.
    bool IsRegistered(DWORD cookie) const;
    std::size_t GetRegistrationCount() const;

private:
    CGIT() = default;
    IGlobalInterfaceTable& Table();

    // Taken at first use, never at module load, and never released: the system table lives as
    // long as the process, and a release at unload would be a COM call under the loader lock,
    // perhaps after COM has ended.
    std::atomic<IGlobalInterfaceTable*> m_table{nullptr};
    std::mutex m_creation;
    mutable std::mutex m_cookiesLock;
    std::set<DWORD> m_cookies;
};

inline CGIT& GetGIT()
{
    return CGIT::GetInstance();
}

// Owns one registration: revokes the cookie when it goes. Movable, not copyable.
class CGITRegistration
{
public:
    CGITRegistration() = default;
    CGITRegistration(IUnknown* object, REFIID iid) : m_cookie(GetGIT().RegisterInterface(object, iid)) {}
    ~CGITRegistration() { Revoke(); }
    CGITRegistration(CGITRegistration&& other) noexcept : m_cookie(std::exchange(other.m_cookie, 0)) {}
    CGITRegistration& operator=(CGITRegistration&& other) noexcept
    {
        if (this != &other)
        {
            Revoke();
            m_cookie = std::exchange(other.m_cookie, 0);
        }
        return *this;
    }

    DWORD GetCookie() const { return m_cookie; }
    void Revoke() { GetGIT().RevokeInterface(std::exchange(m_cookie, 0)); }

private:
    DWORD m_cookie = 0;
};

// One thread's own reference to a registered interface, fetched at the first Get and kept until
// the cookie is revoked. Fetching and dropping a proxy costs about sixteen times a call through
// it, so a thread that calls often keeps one of these. Make, use and destroy it on one thread.
template <class I>
class CGITProxy
{
public:
    explicit CGITProxy(DWORD cookie, REFIID iid = __uuidof(I)) : m_cookie(cookie), m_iid(iid) {}

    // The reference, or null once the cookie is revoked (the kept reference is dropped then).
    I* Get()
    {
        if (!GetGIT().IsRegistered(m_cookie))
        {
            m_reference.Reset();
            return nullptr;
        }
        if (!m_reference)
        {
            m_reference = GetGIT().GetInterface<I>(m_cookie, m_iid);
        }
        return m_reference.Get();
    }
    void Reset() { m_reference.Reset(); }
    DWORD GetCookie() const { return m_cookie; }

private:
    DWORD m_cookie;
    IID m_iid;
    Microsoft::WRL::ComPtr<I> m_reference;
};
