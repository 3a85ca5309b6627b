#pragma once
// IDispatch of a dual interface, served from type information, in place of ATL's.
//
//   class CThing final : public com::Object<CThing, com::Dual<IThing, com::ModuleTypeLib<1>>>
//
// The type information is loaded on the first IDispatch call of each object and kept by it;
// the objects that use this live in one apartment, so no lock guards that.
#include "platform/com/Owners.h"

#include <windows.h>

#include <oaidl.h>

#include <string>

namespace com
{
// "path" for the first TYPELIB resource of a module, "path\N" for the others, as the type
// library loader and the registry spell a library inside a module.
std::wstring TypeLibPath(std::wstring_view modulePath, UINT resource);

// The type library in TYPELIB resource `resource` of the module this code is linked into.
HRESULT LoadModuleTypeLib(UINT resource, ITypeLib** library) noexcept;

// The type information that describes the vtable of `iid`: for a dual interface the
// interface half, not the dispinterface that ITypeLib::GetTypeInfoOfGuid answers.
HRESULT VtableTypeInfo(ITypeLib& library, REFIID iid, ITypeInfo** info) noexcept;
HRESULT VtableTypeInfo(ITypeInfo& info, ITypeInfo** vtable) noexcept;

// What a server refuses before OLE Automation sees the call: OLE Automation trusts its
// caller's pointers and crashes on a null one, and its Invoke keeps a reference to an
// interface argument when it refuses a call for its count. S_OK when the call may go on.
HRESULT CheckNamesCall(REFIID iid, const LPOLESTR* names, UINT count, const DISPID* ids) noexcept;
HRESULT CheckInvokeCall(ITypeInfo& vtable, REFIID iid, DISPID id, WORD flags, const DISPPARAMS* params) noexcept;

template <UINT Resource = 1>
struct ModuleTypeLib
{
    static HRESULT Load(ITypeLib** library) noexcept { return LoadModuleTypeLib(Resource, library); }
};

template <const GUID* LibId, WORD Major, WORD Minor>
struct RegisteredTypeLib
{
    static HRESULT Load(ITypeLib** library) noexcept { return LoadRegTypeLib(*LibId, Major, Minor, 0, library); }
};

// Takes one reference to each library, once, and keeps it for the life of the process. Wine's
// type library loader frees a library on its last release outside the lock of its cache, so
// another thread can take the library from the cache while it is freed, and a proxy built from
// it then calls into freed memory. With a reference kept, no release is the last.
template <class... Libraries>
void KeepLoaded() noexcept
{
    [[maybe_unused]] static const bool kept = [] {
        // Never released: the references go with the process.
        (([] {
             ITypeLib* library = nullptr;
             Libraries::Load(&library);
         }()),
         ...);
        return true;
    }();
}

template <class I, class Library>
class Dual : public I
{
public:
    using Interface = I;

    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (count == nullptr)
        {
            return E_POINTER;
        }
        *count = 1;
        return S_OK;
    }

    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override
    {
        if (info == nullptr)
        {
            return E_POINTER;
        }
        *info = nullptr;
        if (index != 0)
        {
            return DISP_E_BADINDEX;
        }
        const HRESULT result = Load();
        if (SUCCEEDED(result))
        {
            m_dispatch.CopyTo(info);
        }
        return result;
    }

    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        HRESULT result = CheckNamesCall(iid, names, count, ids);
        if (SUCCEEDED(result))
        {
            result = Load();
        }
        return FAILED(result) ? result : m_vtable->GetIDsOfNames(names, count, ids);
    }

    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override
    {
        // Automation clients read a collection's default member as a property even when it
        // is declared as a method, and call a property getter as a method.
        if (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))
        {
            flags |= DISPATCH_METHOD | DISPATCH_PROPERTYGET;
        }
        HRESULT checked = Load();
        if (SUCCEEDED(checked))
        {
            checked = CheckInvokeCall(*m_vtable.Get(), iid, id, flags, params);
        }
        return FAILED(checked)
                   ? checked
                   : m_vtable->Invoke(static_cast<I*>(this), id, flags, params, result, exception, argumentError);
    }

protected:
    Dual() = default;
    ~Dual() = default;

private:
    HRESULT Load() noexcept
    {
        if (m_vtable)
        {
            return S_OK;
        }
        Ptr<ITypeLib> library;
        HRESULT result = Library::Load(&library);
        if (SUCCEEDED(result))
        {
            result = library->GetTypeInfoOfGuid(__uuidof(I), &m_dispatch);
        }
        if (SUCCEEDED(result))
        {
            result = VtableTypeInfo(*m_dispatch.Get(), &m_vtable);
        }
        return result;
    }

    Ptr<ITypeInfo> m_dispatch;
    Ptr<ITypeInfo> m_vtable;
};
} // namespace com
