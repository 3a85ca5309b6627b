#pragma once
// Calls the methods of an interface by name. The slot of each method comes from the type
// library that the registry names for the interface (Interface\{iid}\TypeLib), which on a
// user's machine is the frame's own: a frame whose interface lists its methods in another order
// than our declaration is still called right. Where the registry names no library, or the
// library has no method of that name, the object's own IDispatch is asked.
//
// Use an instance on the thread (apartment) that obtained the interface pointer.
#include "platform/com/Owners.h"

#include <windows.h>

#include <oaidl.h>

#include <initializer_list>
#include <span>
#include <string_view>

namespace com
{
// The vtable description of `iid` in the type library that the registry names for it.
HRESULT RegisteredTypeInfo(REFIID iid, ITypeInfo** info) noexcept;

class NamedCaller
{
public:
    // `object` may be null; every call then fails with E_POINTER.
    NamedCaller(IUnknown* object, REFIID iid) noexcept;

    // Arguments in declaration order; [out, retval] goes to result (may be null). A failure
    // that the callee reports through EXCEPINFO answers the callee's code.
    HRESULT Call(std::wstring_view method, std::span<const VARIANT> arguments, VARIANT* result = nullptr,
                 WORD flags = DISPATCH_METHOD) const noexcept;
    HRESULT Call(std::wstring_view method, std::initializer_list<Variant> arguments,
                 VARIANT* result = nullptr) const noexcept;

    // Whether calls go through registered type information rather than the object's IDispatch.
    bool HasTypeInfo() const { return m_info != nullptr; }

private:
    HRESULT ThroughTypeInfo(std::wstring_view method, DISPPARAMS& parameters, VARIANT* result, WORD flags) const;
    HRESULT ThroughDispatch(std::wstring_view method, DISPPARAMS& parameters, VARIANT* result, WORD flags) const;

    Ptr<IUnknown> m_interface; // the object's `iid` interface
    Ptr<ITypeInfo> m_info;     // its vtable description, or null
    Ptr<IDispatch> m_dispatch; // the fall-back, or null
};
} // namespace com
