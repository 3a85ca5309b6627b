#pragma once
// A COM object with an interface map, in place of the ATL object classes.
//
//   class CThing final : public com::Object<CThing, IThing, com::Dual<IOther, Library>>
//   {
//   public:
//       com::Ptr<IUnknown> m_inner;
//       using ExtraInterfaces = std::tuple<com::Alias<IPersist, IPersistStreamInit>,   // optional
//                                          com::Aggregate<&CThing::m_inner, IInner>>;
//       ...
//   };
//
// Each listed interface answers its own id, IDispatch is answered through the first listed
// interface that derives from it, and IUnknown by the object's own unknown. An object may be created as
// part of an aggregate (CreateInstance with an outer unknown): its interfaces then delegate
// IUnknown to the outer object, and the outer object holds the inner, non-delegating unknown.
#include "platform/com/Guard.h"
#include "platform/com/Module.h"
#include "platform/com/Owners.h"
#include "platform/threads/HandOver.h"

#include <windows.h>

#include <oaidl.h>

#include <atomic>
#include <climits>
#include <concepts>
#include <tuple>
#include <type_traits>
#include <utility>

namespace com
{
// Rows of an interface map beyond the listed interfaces, named in the object's
// `using ExtraInterfaces = std::tuple<...>;`. Each row answers one id or passes.

// The id of `I` answered as the object's `Via` (an interface that derives from I).
template <class I, class Via>
struct Alias
{
    template <class Derived>
    static HRESULT Query(Derived& object, REFIID iid, void** out)
    {
        if (iid != __uuidof(I))
        {
            return E_NOINTERFACE;
        }
        I* found = static_cast<Via*>(&object);
        found->AddRef();
        *out = found;
        return S_OK;
    }
};

// The id of `I` answered by an aggregated inner object, held as its non-delegating unknown in
// `Ptr<IUnknown> Derived::*Inner`. With I = void, every id that no earlier row knows goes there.
template <auto Inner, class I = void>
struct Aggregate
{
    template <class Derived>
    static HRESULT Query(Derived& object, REFIID iid, void** out)
    {
        if constexpr (!std::is_void_v<I>)
        {
            if (iid != __uuidof(I))
            {
                return E_NOINTERFACE;
            }
        }
        IUnknown* inner = (object.*Inner).Get();
        return inner == nullptr ? E_NOINTERFACE : inner->QueryInterface(iid, out);
    }
};

namespace detail
{
// The interface a base of Object stands for: `Dual<I, ...>` stands for I.
template <class T>
struct InterfaceOf
{
    using Type = T;
};
template <class T>
requires requires
{
    typename T::Interface;
}
struct InterfaceOf<T>
{
    using Type = typename T::Interface;
};

template <class... Ts>
struct FirstDispatch
{
    using Type = void;
};
template <class T, class... Ts>
struct FirstDispatch<T, Ts...>
{
    using Type = std::conditional_t<std::is_base_of_v<IDispatch, T>, T, typename FirstDispatch<Ts...>::Type>;
};

template <class Derived>
struct ExtraInterfacesOf
{
    using Type = std::tuple<>;
};
template <class Derived>
requires requires
{
    typename Derived::ExtraInterfaces;
}
struct ExtraInterfacesOf<Derived>
{
    using Type = typename Derived::ExtraInterfaces;
};

template <class Derived, class... Rows>
HRESULT QueryRows([[maybe_unused]] Derived& object, [[maybe_unused]] REFIID iid, [[maybe_unused]] void** out,
                  std::tuple<Rows...>*)
{
    HRESULT result = E_NOINTERFACE;
    (void)((result = Rows::Query(object, iid, out), SUCCEEDED(result)) || ...);
    return result;
}
} // namespace detail

template <class Derived, class... Bases>
class Object : public Bases...
{
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // The IUnknown of every interface goes to the controlling unknown: the outer object when
    // aggregated, else the object's own.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return m_controlling->QueryInterface(iid, out); }
    STDMETHODIMP_(ULONG) AddRef() override { return m_controlling->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_controlling->Release(); }

protected:
    Object() = default;
    ~Object() = default;

    // The object's identity for callers that need an IUnknown of it (never the inner one).
    IUnknown* Controlling() const { return m_controlling; }
    // The non-delegating unknown, whose count decides the object's life: the controlling unknown
    // when not aggregated. Only for the object's own hold on itself, never handed out.
    IUnknown* OwnCount() { return &m_inner; }
    // For an object whose FinalRelease answered false: its end is done, it goes now (and with it
    // its hold on the module). Nothing of it may be touched afterwards.
    void DestroyAfterEnd() { delete static_cast<Derived*>(this); }

private:
    using Dispatch = typename detail::FirstDispatch<typename detail::InterfaceOf<Bases>::Type...>::Type;

    template <class T>
    friend HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept;

    IUnknown* Find(REFIID iid)
    {
        auto* self = static_cast<Derived*>(this);
        IUnknown* found = nullptr;
        if constexpr (!std::is_void_v<Dispatch>)
        {
            if (iid == IID_IDispatch)
            {
                found = static_cast<Dispatch*>(self);
            }
        }
        // The listed interfaces in order; the first match wins.
        (void)((found == nullptr && iid == __uuidof(typename detail::InterfaceOf<Bases>::Type) &&
                (found = static_cast<typename detail::InterfaceOf<Bases>::Type*>(self))) ||
               ...);
        return found;
    }

    HRESULT InnerQueryInterface(REFIID iid, void** out)
    {
        if (out == nullptr)
        {
            return E_POINTER;
        }
        *out = nullptr;
        if (iid == IID_IUnknown)
        {
            *out = &m_inner;
            m_inner.AddRef();
            return S_OK;
        }
        if (IUnknown* found = Find(iid))
        {
            *out = found;
            found->AddRef();
            return S_OK;
        }
        return detail::QueryRows(*static_cast<Derived*>(this), iid, out,
                                 static_cast<typename detail::ExtraInterfacesOf<Derived>::Type*>(nullptr));
    }

    // The non-delegating unknown: the object's own reference count and interface map.
    class Inner final : public IUnknown
    {
    public:
        explicit Inner(Object& owner) : m_owner(owner) {}
        STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return m_owner.InnerQueryInterface(iid, out); }
        STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
        STDMETHODIMP_(ULONG) Release() override
        {
            const ULONG left = --m_references;
            if (left == 0)
            {
                // The count is marked before anything of the object's end runs: a reference
                // taken and dropped again during its end (a handler that holds the object while
                // it runs, a message dispatched while it waits) never reaches 0 a second time.
                m_references = dying;
                handover::At(handover::EPoint::LastRelease);
                auto* object = static_cast<Derived*>(&m_owner);
                if constexpr (requires(Derived & ending) {
                                  {
                                      ending.FinalRelease()
                                      } -> std::same_as<bool>;
                              })
                {
                    if (!object->FinalRelease())
                    {
                        return left; // its end goes on; DestroyAfterEnd comes later
                    }
                }
                else if constexpr (requires(Derived & ending) { ending.FinalRelease(); })
                {
                    object->FinalRelease();
                }
                delete object;
            }
            return left;
        }

    private:
        static constexpr ULONG dying = ULONG_MAX / 2;
        Object& m_owner;
        std::atomic<ULONG> m_references{1};
    };

    ModuleLock m_moduleLock;
    Inner m_inner{*this};
    IUnknown* m_controlling = &m_inner;
};

// A new object, not aggregated, with one reference that the result owns.
template <class T, class... Args>
Ptr<T> Make(Args&&... args)
{
    Ptr<T> object;
    object.Attach(new T(std::forward<Args>(args)...));
    return object;
}

// IClassFactory::CreateInstance for T: aggregated when `outer` is given, in which case only
// IUnknown may be asked for (and the inner unknown is what the outer object receives). A T with
// a public `void FinalConstruct()` has it called once the object knows its controlling unknown,
// so that a reference it takes on itself there is counted where its releases will go; what it
// throws fails the creation. A T with a public `void FinalRelease()` (which must not throw) has
// it called when its count reaches 0, before it is destroyed and with the count marked, also when
// its creation failed. A FinalRelease that answers false keeps the object (its memory and the
// module) until it calls DestroyAfterEnd itself.
template <class T>
HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept
{
    if (out == nullptr)
    {
        return E_POINTER;
    }
    *out = nullptr;
    if (outer != nullptr && iid != IID_IUnknown)
    {
        return CLASS_E_NOAGGREGATION;
    }
    return Guard([&] {
        auto* object = new T();
        if (outer != nullptr)
        {
            object->m_controlling = outer;
        }
        // The object's one reference so far is its inner unknown's: a failure below destroys it.
        HRESULT result = S_OK;
        if constexpr (requires(T & constructed) { constructed.FinalConstruct(); })
        {
            result = Guard([&] { object->FinalConstruct(); });
        }
        if (SUCCEEDED(result))
        {
            result = object->InnerQueryInterface(iid, out);
        }
        object->m_inner.Release();
        return result;
    });
}
} // namespace com
