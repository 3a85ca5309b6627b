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

// OLE Automation reads the first name whatever the count says.
HRESULT CheckNamesCall(REFIID iid, const LPOLESTR* names, UINT, const DISPID* ids) noexcept
{
    if (iid != IID_NULL)
    {
        return DISP_E_UNKNOWNINTERFACE;
    }
    if (names == nullptr || ids == nullptr)
    {
        return E_POINTER;
    }
    return S_OK;
}

namespace
{
// Whether `count` arguments fit the member: neither the return value nor the locale parameter
// is passed by the caller, and the optional ones may be left out.
bool TakesArguments(const FUNCDESC& function, UINT count)
{
    UINT most = 0;
    UINT least = 0;
    for (SHORT index = 0; index < function.cParams; ++index)
    {
        const USHORT flags = function.lprgelemdescParam[index].paramdesc.wParamFlags;
        if (flags & (PARAMFLAG_FRETVAL | PARAMFLAG_FLCID))
        {
            continue;
        }
        ++most;
        const bool optional = (flags & PARAMFLAG_FOPT) || index >= function.cParams - function.cParamsOpt;
        if (!optional)
        {
            least = most;
        }
    }
    const bool variable = function.cParamsOpt == -1;
    return count >= least && (variable || count <= most);
}

// DISP_E_BADPARAMCOUNT when the members of `id` that `flags` asks for exist and none of them
// takes the count; S_OK otherwise (what is unknown, OLE Automation answers itself). Looks each
// asked kind up by its member id instead of walking the interface's functions: it runs before
// every late-bound call.
HRESULT CheckCount(ITypeInfo& vtable, DISPID id, WORD flags, UINT count)
{
    Ptr<ITypeInfo2> described;
    if (FAILED(vtable.QueryInterface(IID_PPV_ARGS(described.Out()))))
    {
        return E_UNEXPECTED;
    }
    bool known = false;
    // The DISPATCH_ flags and the invocation kinds share their values.
    for (const INVOKEKIND kind : {INVOKE_FUNC, INVOKE_PROPERTYGET, INVOKE_PROPERTYPUT, INVOKE_PROPERTYPUTREF})
    {
        UINT index = 0;
        FUNCDESC* function = nullptr;
        if ((flags & kind) == 0 || FAILED(described->GetFuncIndexOfMemId(id, kind, &index)) ||
            FAILED(vtable.GetFuncDesc(index, &function)))
        {
            continue;
        }
        const bool fits = TakesArguments(*function, count);
        vtable.ReleaseFuncDesc(function);
        if (fits)
        {
            return S_OK;
        }
        known = true;
    }
    return known ? DISP_E_BADPARAMCOUNT : S_OK;
}
} // namespace

HRESULT CheckInvokeCall(ITypeInfo& vtable, REFIID iid, DISPID id, WORD flags, const DISPPARAMS* params) noexcept
{
    if (iid != IID_NULL)
    {
        return DISP_E_UNKNOWNINTERFACE;
    }
    if (params == nullptr || (params->cArgs > 0 && params->rgvarg == nullptr) ||
        (params->cNamedArgs > 0 && params->rgdispidNamedArgs == nullptr))
    {
        return E_POINTER;
    }
    if (params->cNamedArgs > params->cArgs)
    {
        return E_INVALIDARG;
    }
    return Guard([&] { return CheckCount(vtable, id, flags, params->cArgs); });
}

HRESULT VtableTypeInfo(ITypeLib& library, REFIID iid, ITypeInfo** info) noexcept
{
    Ptr<ITypeInfo> found;
    const HRESULT result = library.GetTypeInfoOfGuid(iid, &found);
    return FAILED(result) ? result : VtableTypeInfo(*found.Get(), info);
}
} // namespace com
