#pragma once
// Calls every member of every dual interface that an object answers, as the registered type
// libraries describe them: through IDispatch::Invoke with the right arguments, one too few, one
// too many and one of a wrong type, and through the vtable with null, empty, embedded-NUL and
// very long texts. What the calls answer is not judged here; the caller judges what the object
// does afterwards.
#include "platform/com/Owners.h"

#include <windows.h>

#include <oaidl.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

class CLateBoundFuzzer
{
public:
    // `libraries`: where the dual interfaces are looked up. `lifeCycle`: members, as
    // "Interface.Member", that move the object through its life; they receive the wrong
    // argument counts only, since anything they accept would end the state under test.
    // `onMember` learns each member before it is called, for a watchdog to name.
    CLateBoundFuzzer(std::vector<com::Ptr<ITypeLib>> libraries, std::set<std::wstring> lifeCycle, std::mt19937& random,
                     std::function<void(const std::wstring&)> onMember);

    // One round over every member of every dual interface of `object`. `self` is handed in
    // VARIANT arguments as an object that a call may keep; it may be null.
    void Round(IUnknown& object, IDispatch* self);

    // One call of a member with one of its pointer parameters null and the others as in a right
    // call.
    struct NullPointerCall
    {
        std::wstring member;   // "Interface.Member"
        std::wstring argument; // the parameter's name in the type library
        bool invoked = false;  // through IDispatch::Invoke with a null VT_BYREF, else through the vtable
        HRESULT answer = S_OK; // for Invoke, the code of the exception it reports, if any
    };
    // Each out or in/out pointer parameter of every member of every dual interface of `object`,
    // null once through the vtable and, unless it is the return value (which Invoke always
    // provides), once through Invoke.
    std::vector<NullPointerCall> NullPointerCalls(IUnknown& object);

    // Each member of every dual interface of `object` that takes a text, except those of `skip`
    // ("Interface.Member"), called once through its vtable with `text` in every text parameter;
    // `after` learns each member once its call has returned.
    void CallEachWithText(IUnknown& object, const std::wstring& text, const std::set<std::wstring>& skip,
                          const std::function<void(const std::wstring&)>& after);

    std::size_t Calls() const { return m_calls; }
    std::size_t Members() const { return m_members.size(); }

private:
    struct Interface
    {
        std::wstring name;
        IID iid;
        com::Ptr<ITypeInfo> vtable;
    };

    enum class EShape
    {
        Right,
        OneTooFew,
        OneTooMany,
        WrongType,
    };

    std::vector<Interface> DualsOf(IUnknown& object) const;
    void ForEachMember(IUnknown& object,
                       const std::function<void(IDispatch&, const Interface&, const FUNCDESC&)>& visit);
    void Member(IDispatch& target, const Interface& where, const FUNCDESC& function);
    // The parameter at `nullOut`, an out pointer, is passed as a null reference.
    HRESULT Invoke(IDispatch& target, ITypeInfo& vtable, const FUNCDESC& function, EShape shape,
                   std::optional<std::size_t> nullOut = std::nullopt);
    // Every text parameter receives `text`, a null BSTR when there is none; the out pointer at
    // `nullOut` is null.
    HRESULT CallVtable(IDispatch& target, ITypeInfo& vtable, const FUNCDESC& function,
                       const std::optional<std::wstring>& text, std::optional<std::size_t> nullOut = std::nullopt);
    int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }

    std::vector<com::Ptr<ITypeLib>> m_libraries;
    std::set<std::wstring> m_lifeCycle;
    std::mt19937& m_random;
    IDispatch* m_self = nullptr;
    std::size_t m_calls = 0;
    std::function<void(const std::wstring&)> m_onMember;
    std::set<std::wstring> m_members;
};
