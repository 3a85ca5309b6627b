#include "system/LateBoundFuzzer.h"

#include "platform/com/Dispatch.h"

#include <oleauto.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace
{
const wchar_t* const rightTexts[] = {L"", L"1", L"PT-101", L"<FDT/>", L"QuolanOnlineUI.UICtrl"};
constexpr LONG numbers[] = {0, 1, 2, -1, 10, 1005002, 0x7FFFFFFF};

// What a parameter is, as far as the calls need to know.
enum class EKind
{
    Text,
    Number,
    Flag,
    Real,
    Variant,
    Object,
    Other,
};

// The out storage of one parameter: zeroed, large enough for any value, freed by what it holds.
struct COut
{
    VARTYPE type = VT_EMPTY; // what the storage holds; VT_EMPTY for none
    VARIANT value{};

    COut() = default;
    COut(const COut&) = delete;
    COut& operator=(const COut&) = delete;
    ~COut()
    {
        void* slot = &value;
        switch (type)
        {
        case VT_BSTR: SysFreeString(*static_cast<BSTR*>(slot)); break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (auto* object = *static_cast<IUnknown**>(slot))
                object->Release();
            break;
        case VT_VARIANT: VariantClear(&value); break;
        default: break;
        }
    }
};

bool IsInterface(ITypeInfo& owner, const TYPEDESC& type)
{
    if (type.vt == VT_UNKNOWN || type.vt == VT_DISPATCH)
        return true;
    if (type.vt != VT_USERDEFINED)
        return false;
    com::Ptr<ITypeInfo> referred;
    if (FAILED(owner.GetRefTypeInfo(type.hreftype, &referred)))
        return false;
    const com::TypeAttr attr(*referred.Get());
    return attr &&
           (attr->typekind == TKIND_INTERFACE || attr->typekind == TKIND_DISPATCH || attr->typekind == TKIND_COCLASS);
}

EKind KindOf(ITypeInfo& owner, const TYPEDESC& type)
{
    switch (type.vt)
    {
    case VT_BSTR: return EKind::Text;
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT: return EKind::Number;
    case VT_BOOL: return EKind::Flag;
    case VT_R4:
    case VT_R8: return EKind::Real;
    case VT_VARIANT: return EKind::Variant;
    case VT_USERDEFINED:
        // An enumeration or alias travels as a number.
        return IsInterface(owner, type) ? EKind::Object : EKind::Number;
    default: return IsInterface(owner, type) ? EKind::Object : EKind::Other;
    }
}

// The variant type of storage that receives a value of this kind.
VARTYPE StorageOf(EKind kind)
{
    switch (kind)
    {
    case EKind::Text: return VT_BSTR;
    case EKind::Number: return VT_I4;
    case EKind::Flag: return VT_BOOL;
    case EKind::Real: return VT_R8;
    case EKind::Variant: return VT_VARIANT;
    case EKind::Object: return VT_UNKNOWN;
    default: return VT_I4;
    }
}

// One parameter as the calls see it: passed by the caller or not, written by the callee or not.
struct CParameter
{
    EKind kind = EKind::Other;
    bool out = false;      // a pointer the callee writes through
    bool returned = false; // the return value, which Invoke hands back in its result
    bool locale = false;   // filled in by Invoke, not passed by the caller
};

CParameter Describe(ITypeInfo& owner, const ELEMDESC& element)
{
    CParameter parameter;
    const USHORT flags = element.paramdesc.wParamFlags;
    parameter.returned = (flags & PARAMFLAG_FRETVAL) != 0;
    parameter.locale = (flags & PARAMFLAG_FLCID) != 0;
    const TYPEDESC& type = element.tdesc;
    if (type.vt == VT_PTR && type.lptdesc != nullptr)
    {
        const TYPEDESC& pointee = *type.lptdesc;
        // An [in] interface pointer is the object itself; a pointer to anything else is written.
        if (IsInterface(owner, pointee) && (flags & PARAMFLAG_FOUT) == 0)
        {
            parameter.kind = EKind::Object;
            return parameter;
        }
        parameter.out = true;
        parameter.kind = pointee.vt == VT_PTR ? EKind::Object : KindOf(owner, pointee);
        return parameter;
    }
    parameter.kind = KindOf(owner, type);
    return parameter;
}

std::vector<CParameter> ParametersOf(ITypeInfo& owner, const FUNCDESC& function)
{
    std::vector<CParameter> parameters;
    for (SHORT index = 0; index < function.cParams; ++index)
        parameters.push_back(Describe(owner, function.lprgelemdescParam[index]));
    return parameters;
}

// A by-reference variant over storage of its kind.
com::Variant Reference(COut& storage, EKind kind)
{
    storage.type = StorageOf(kind);
    com::Variant reference;
    V_VT(reference.Get()) = static_cast<VARTYPE>(VT_BYREF | storage.type);
    V_BYREF(reference.Get()) = &storage.value;
    return reference;
}
} // namespace

CLateBoundFuzzer::CLateBoundFuzzer(std::vector<com::Ptr<ITypeLib>> libraries, std::set<std::wstring> lifeCycle,
                                   std::mt19937& random, std::function<void(const std::wstring&)> onMember)
    : m_libraries(std::move(libraries)), m_lifeCycle(std::move(lifeCycle)), m_random(random),
      m_onMember(std::move(onMember))
{}

std::vector<CLateBoundFuzzer::Interface> CLateBoundFuzzer::DualsOf(IUnknown& object) const
{
    std::vector<Interface> found;
    for (const com::Ptr<ITypeLib>& library : m_libraries)
    {
        const UINT count = library->GetTypeInfoCount();
        for (UINT index = 0; index < count; ++index)
        {
            com::Ptr<ITypeInfo> info;
            if (FAILED(library->GetTypeInfo(index, &info)))
                continue;
            const com::TypeAttr attr(*info.Get());
            if (!attr || attr->typekind != TKIND_DISPATCH || (attr->wTypeFlags & TYPEFLAG_FDUAL) == 0)
                continue;
            com::Ptr<IUnknown> answered;
            if (FAILED(object.QueryInterface(attr->guid, reinterpret_cast<void**>(answered.Out()))))
                continue;
            Interface dual{{}, attr->guid, {}};
            com::Bstr name;
            info->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr);
            dual.name = name.Text();
            if (SUCCEEDED(com::VtableTypeInfo(*info.Get(), &dual.vtable)))
                found.push_back(std::move(dual));
        }
    }
    return found;
}

void CLateBoundFuzzer::ForEachMember(IUnknown& object,
                                     const std::function<void(IDispatch&, const Interface&, const FUNCDESC&)>& visit)
{
    for (const Interface& dual : DualsOf(object))
    {
        com::Ptr<IDispatch> target;
        if (FAILED(object.QueryInterface(dual.iid, reinterpret_cast<void**>(target.Out()))))
            continue;
        const com::TypeAttr attr(*dual.vtable.Get());
        for (UINT index = 0; attr && index < attr->cFuncs; ++index)
        {
            FUNCDESC* function = nullptr;
            if (FAILED(dual.vtable->GetFuncDesc(index, &function)))
                continue;
            visit(*target.Get(), dual, *function);
            dual.vtable->ReleaseFuncDesc(function);
        }
    }
}

void CLateBoundFuzzer::Round(IUnknown& object, IDispatch* self)
{
    m_self = self;
    ForEachMember(object, [&](IDispatch& target, const Interface& dual, const FUNCDESC& function) {
        Member(target, dual, function);
    });
}

void CLateBoundFuzzer::Member(IDispatch& target, const Interface& where, const FUNCDESC& function)
{
    com::Bstr name;
    where.vtable->GetDocumentation(function.memid, name.Out(), nullptr, nullptr, nullptr);
    const std::wstring member = where.name + L"." + name.Text();
    m_members.insert(member);
    m_onMember(member);
    const bool lifeCycle = m_lifeCycle.count(member) != 0;
    for (const EShape shape : {EShape::OneTooFew, EShape::OneTooMany, EShape::Right, EShape::WrongType})
    {
        if (!lifeCycle || shape == EShape::OneTooFew || shape == EShape::OneTooMany)
            Invoke(target, *where.vtable.Get(), function, shape);
    }
    if (lifeCycle)
        return;
    const std::vector<CParameter> parameters = ParametersOf(*where.vtable.Get(), function);
    const bool takesText = std::any_of(parameters.begin(), parameters.end(),
                                       [](const CParameter& p) { return p.kind == EKind::Text && !p.out; });
    if (!takesText)
        return;
    const std::optional<std::wstring> texts[] = {std::nullopt, std::wstring(), std::wstring(L"ab\0cd", 5),
                                                 std::wstring(70000, L'W')};
    for (const auto& text : texts)
        CallVtable(target, *where.vtable.Get(), function, text);
}

std::vector<CLateBoundFuzzer::NullPointerCall> CLateBoundFuzzer::NullPointerCalls(IUnknown& object)
{
    std::vector<NullPointerCall> calls;
    ForEachMember(object, [&](IDispatch& target, const Interface& dual, const FUNCDESC& function) {
        std::vector<BSTR> names(static_cast<std::size_t>(function.cParams) + 1, nullptr);
        UINT named = 0;
        dual.vtable->GetNames(function.memid, names.data(), static_cast<UINT>(names.size()), &named);
        const auto text = [&](std::size_t name) {
            return name < named && names[name] != nullptr ? std::wstring(names[name]) : std::wstring();
        };
        const std::vector<CParameter> parameters = ParametersOf(*dual.vtable.Get(), function);
        for (std::size_t at = 0; at < parameters.size(); ++at)
        {
            if (!parameters[at].out && !parameters[at].returned)
                continue;
            const std::wstring member = dual.name + L"." + text(0);
            const std::wstring argument = text(at + 1);
            m_onMember(member);
            calls.push_back(
                {member, argument, false, CallVtable(target, *dual.vtable.Get(), function, std::wstring(), at)});
            if (!parameters[at].returned)
                calls.push_back(
                    {member, argument, true, Invoke(target, *dual.vtable.Get(), function, EShape::Right, at)});
        }
        for (BSTR name : names)
            SysFreeString(name);
    });
    return calls;
}

void CLateBoundFuzzer::CallEachWithText(IUnknown& object, const std::wstring& text, const std::set<std::wstring>& skip,
                                        const std::function<void(const std::wstring&)>& after)
{
    ForEachMember(object, [&](IDispatch& target, const Interface& dual, const FUNCDESC& function) {
        com::Bstr name;
        dual.vtable->GetDocumentation(function.memid, name.Out(), nullptr, nullptr, nullptr);
        const std::wstring member = dual.name + L"." + name.Text();
        const std::vector<CParameter> parameters = ParametersOf(*dual.vtable.Get(), function);
        if (skip.count(member) != 0 || std::none_of(parameters.begin(), parameters.end(), [](const CParameter& p) {
                return p.kind == EKind::Text && !p.out;
            }))
            return;
        m_onMember(member);
        CallVtable(target, *dual.vtable.Get(), function, text);
        after(member);
    });
}

HRESULT CLateBoundFuzzer::Invoke(IDispatch& target, ITypeInfo& vtable, const FUNCDESC& function, EShape shape,
                                 std::optional<std::size_t> nullOut)
{
    // The right arguments, in the order of declaration; out parameters by reference.
    std::vector<com::Variant> arguments;
    std::vector<std::unique_ptr<COut>> storage;
    const std::vector<CParameter> declared = ParametersOf(vtable, function);
    for (std::size_t at = 0; at < declared.size(); ++at)
    {
        const CParameter& parameter = declared[at];
        if (parameter.returned || parameter.locale)
            continue;
        if (parameter.out)
        {
            storage.push_back(std::make_unique<COut>());
            arguments.push_back(Reference(*storage.back(), parameter.kind));
            if (nullOut == at)
                V_BYREF(arguments.back().Get()) = nullptr;
            continue;
        }
        switch (parameter.kind)
        {
        case EKind::Text:
            arguments.emplace_back(std::wstring_view(rightTexts[Below(static_cast<int>(std::size(rightTexts)))]));
            break;
        case EKind::Number:
            arguments.emplace_back(static_cast<long>(numbers[Below(static_cast<int>(std::size(numbers)))]));
            break;
        case EKind::Flag: arguments.emplace_back(Below(2) == 0); break;
        case EKind::Real:
        {
            com::Variant real;
            V_VT(real.Get()) = VT_R8, V_R8(real.Get()) = 1.5;
            arguments.push_back(std::move(real));
            break;
        }
        case EKind::Variant:
        {
            // Any variant: a text, a number, nothing, the object itself, a reference to nothing.
            com::Variant value;
            switch (Below(5))
            {
            case 0: value = com::Variant(std::wstring_view(L"Tag")); break;
            case 1:
                value = com::Variant(static_cast<long>(numbers[Below(static_cast<int>(std::size(numbers)))]));
                break;
            case 2: break;
            case 3:
                if (m_self != nullptr)
                    value = com::Variant(m_self);
                break;
            default: V_VT(value.Get()) = VT_BYREF | VT_BSTR, V_BSTRREF(value.Get()) = nullptr; break;
            }
            arguments.push_back(std::move(value));
            break;
        }
        case EKind::Object:
        {
            com::Variant none;
            V_VT(none.Get()) = VT_UNKNOWN, V_UNKNOWN(none.Get()) = nullptr;
            arguments.push_back(std::move(none));
            break;
        }
        default: arguments.emplace_back(); break;
        }
    }
    switch (shape)
    {
    case EShape::OneTooFew:
        if (arguments.empty())
            return S_OK;
        arguments.pop_back();
        break;
    case EShape::OneTooMany: arguments.emplace_back(1L); break;
    case EShape::WrongType:
    {
        if (arguments.empty())
            return S_OK;
        // Never a reference to nothing here: OLE Automation follows it itself while it
        // converts the argument to the declared type.
        com::Variant wrong;
        switch (Below(4))
        {
        case 0: V_VT(wrong.Get()) = VT_R8, V_R8(wrong.Get()) = -2.5e300; break;
        case 1: wrong = com::Variant(std::wstring_view(L"not a number")); break;
        case 2: V_VT(wrong.Get()) = VT_NULL; break;
        default: V_VT(wrong.Get()) = VT_DISPATCH, V_DISPATCH(wrong.Get()) = nullptr; break;
        }
        arguments[static_cast<std::size_t>(Below(static_cast<int>(arguments.size())))] = std::move(wrong);
        break;
    }
    case EShape::Right: break;
    }
    // Invoke takes its arguments last to first.
    std::vector<VARIANT> reversed;
    for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument)
        reversed.push_back(*argument->Get());
    DISPID put = DISPID_PROPERTYPUT;
    const bool putting = (function.invkind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF)) != 0;
    DISPPARAMS parameters{reversed.empty() ? nullptr : reversed.data(), putting ? &put : nullptr,
                          static_cast<UINT>(reversed.size()), putting && !reversed.empty() ? 1u : 0u};
    com::Variant result;
    EXCEPINFO exception{};
    UINT argumentError = 0;
    ++m_calls;
    const HRESULT answer =
        target.Invoke(function.memid, IID_NULL, LOCALE_USER_DEFAULT, static_cast<WORD>(function.invkind), &parameters,
                      result.Out(), &exception, &argumentError);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return answer == DISP_E_EXCEPTION && FAILED(exception.scode) ? exception.scode : answer;
}

HRESULT CLateBoundFuzzer::CallVtable(IDispatch& target, ITypeInfo& vtable, const FUNCDESC& function,
                                     const std::optional<std::wstring>& text, std::optional<std::size_t> nullOut)
{
    const com::Bstr passed = text ? com::Bstr(*text) : com::Bstr();
    const std::vector<CParameter> parameters = ParametersOf(vtable, function);
    std::vector<com::Variant> values(parameters.size());
    std::vector<VARTYPE> types(parameters.size(), VT_I4);
    std::vector<std::unique_ptr<COut>> storage;
    for (std::size_t index = 0; index < parameters.size(); ++index)
    {
        const CParameter& parameter = parameters[index];
        VARIANT& value = *values[index].Get();
        if (parameter.out || parameter.returned)
        {
            storage.push_back(std::make_unique<COut>());
            values[index] = Reference(*storage.back(), parameter.kind);
            types[index] = V_VT(values[index].Get());
            if (nullOut == index)
                V_BYREF(values[index].Get()) = nullptr;
        }
        else if (parameter.kind == EKind::Text)
        {
            // Borrowed from `passed`; the variant gives it back below.
            V_VT(&value) = VT_BSTR, V_BSTR(&value) = passed.Get();
            types[index] = VT_BSTR;
        }
        else if (parameter.kind == EKind::Object)
        {
            V_VT(&value) = VT_UNKNOWN, V_UNKNOWN(&value) = nullptr;
            types[index] = VT_UNKNOWN;
        }
        else if (parameter.kind == EKind::Flag)
        {
            V_VT(&value) = VT_BOOL, V_BOOL(&value) = VARIANT_FALSE;
            types[index] = VT_BOOL;
        }
        else if (parameter.kind == EKind::Variant)
        {
            // The whole variant is the argument.
            values[index] = com::Variant(std::wstring_view(L"Tag"));
            types[index] = VT_VARIANT;
        }
        else
        {
            V_VT(&value) = VT_I4, V_I4(&value) = 0;
        }
    }
    std::vector<VARIANTARG*> pointers;
    for (com::Variant& value : values)
        pointers.push_back(value.Get());
    VARIANT result;
    VariantInit(&result);
    ++m_calls;
    const HRESULT called = DispCallFunc(&target, function.oVft, CC_STDCALL, VT_ERROR, static_cast<UINT>(values.size()),
                                        types.data(), pointers.data(), &result);
    for (com::Variant& value : values)
    {
        if ((V_VT(value.Get()) == VT_BSTR && V_BSTR(value.Get()) == passed.Get()) ||
            ((V_VT(value.Get()) & VT_BYREF) != 0 && V_BYREF(value.Get()) == nullptr))
            V_VT(value.Get()) = VT_EMPTY;
    }
    return FAILED(called) ? called : V_ERROR(&result);
}
