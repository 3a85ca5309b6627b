#include "platform/com/Dispatch.h"

#include "platform/com/Guard.h"
#include "platform/com/Module.h"

namespace com
{
std::wstring TypeLibPath(std::wstring_view modulePath, UINT resource)
{
    std::wstring path(modulePath);
    if (resource != 1)
    {
        path += L'\\';
        path += std::to_wstring(resource);
    }
    return path;
}

HRESULT LoadModuleTypeLib(UINT resource, ITypeLib** library) noexcept
{
    return Guard([&] { return LoadTypeLibEx(TypeLibPath(Module::Path(), resource).c_str(), REGKIND_NONE, library); });
}

HRESULT VtableTypeInfo(ITypeInfo& info, ITypeInfo** vtable) noexcept
{
    if (vtable == nullptr)
    {
        return E_POINTER;
    }
    *vtable = nullptr;
    const TypeAttr attr(info);
    if (!attr)
    {
        return E_UNEXPECTED;
    }
    if (attr->typekind == TKIND_DISPATCH && (attr->wTypeFlags & TYPEFLAG_FDUAL))
    {
        HREFTYPE interfacePart = 0;
        const HRESULT result = info.GetRefTypeOfImplType(-1, &interfacePart);
        return FAILED(result) ? result : info.GetRefTypeInfo(interfacePart, vtable);
    }
    info.AddRef();
    *vtable = &info;
    return S_OK;
}

HRESULT VtableTypeInfo(ITypeLib& library, REFIID iid, ITypeInfo** info) noexcept
{
    Ptr<ITypeInfo> found;
    const HRESULT result = library.GetTypeInfoOfGuid(iid, &found);
    return FAILED(result) ? result : VtableTypeInfo(*found.Get(), info);
}
} // namespace com
