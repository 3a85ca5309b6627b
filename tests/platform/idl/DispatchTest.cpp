// A late-binding caller and a C++ implementation must meet in the same method with the same
// arguments: the standard dispatcher maps names to vtable slots through the type library, so a
// header that disagrees with its library sends the call to the wrong method or garbles it.
#include <windows.h>

#include <oleauto.h>
#include <wrl/client.h>

#include <Fdt.h>
#include <HalvoxSatellite.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace
{
// resource: the index of the type library among the executable's TYPELIB resources.
ComPtr<ITypeInfo> VtableInfo(int resource, REFIID iid)
{
    // Builds a path such as "C:\tests\test.exe\2", which LoadTypeLibEx reads as TYPELIB resource 2
    // of that file. The resize cuts the buffer to the length actually written, or the suffix would
    // follow the padding nulls.
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    path += L"\\" + std::to_wstring(resource);
    ComPtr<ITypeLib> typeLib;
    ComPtr<ITypeInfo> dispatchHalf, vtable;
    HREFTYPE ref = 0;
    // REGKIND_NONE keeps the registry untouched. Looking up a dual interface by its id gives the
    // dispatch half; index -1 then leads to the partner that describes the vtable.
    if (SUCCEEDED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &typeLib)) &&
        SUCCEEDED(typeLib->GetTypeInfoOfGuid(iid, &dispatchHalf)) &&
        SUCCEEDED(dispatchHalf->GetRefTypeOfImplType(-1, &ref)))
    {
        dispatchHalf->GetRefTypeInfo(ref, &vtable);
    }
    // Null after a failure at any step; the tests assert on it.
    return vtable;
}

// The object lives on the test's stack; the standard dispatcher holds no reference that
// outlives the test.
template <typename Interface>
class StackObject : public Interface
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        // Takes no reference, as the counts are constants. IUnknown and IDispatch are answered
        // with the same pointer, since Interface derives from both.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(Interface))
        {
            *out = static_cast<Interface*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Constant counts: the stack frame decides the lifetime, and no Release may delete the object.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // The object's own IDispatch answers nothing, so a call by name can arrive only through the
    // standard dispatcher and the type library.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

class UpdateUISink : public StackObject<IUpdateUI>
{
public:
    HRESULT STDMETHODCALLTYPE UpdateUI(long notificationId, VARIANT value) override
    {
        code = notificationId;
        // The type is checked before the union is read. Any other argument type leaves a text that
        // fails the comparison, and the copy outlives the caller's BSTR.
        text = value.vt == VT_BSTR && value.bstrVal ? value.bstrVal : L"(not a text)";
        return S_OK;
    }
    long code = 0;
    std::wstring text;
};

// Init answers TRUE and PrepareToRelease FALSE, and they leave different marks, so a call that
// lands in the other's slot is noticed.
class ControlSink : public StackObject<IDtmActiveXControl>
{
public:
    HRESULT STDMETHODCALLTYPE Init(BSTR invokeId, BSTR, IDtm*, VARIANT_BOOL* accepted) override
    {
        initialized = invokeId ? invokeId : L"";
        *accepted = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PrepareToRelease(VARIANT_BOOL* ready) override
    {
        released = true;
        *ready = VARIANT_FALSE;
        return S_OK;
    }
    std::wstring initialized;
    bool released = false;
};

DISPID IdOf(IDispatch* dispatch, const wchar_t* name)
{
    // Keeps this value if the lookup fails; the failure is recorded with the name, and the test
    // goes on to Invoke.
    DISPID id = DISPID_UNKNOWN;
    // GetIDsOfNames takes a pointer to non-const text although it only reads the name.
    auto* names = const_cast<LPOLESTR>(name);
    EXPECT_HRESULT_SUCCEEDED(dispatch->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id)) << name;
    return id;
}

// Arguments are given in call order; DISPPARAMS wants them reversed.
HRESULT CallByName(IDispatch* dispatch, const wchar_t* name, std::initializer_list<VARIANT> arguments, VARIANT* result)
{
    // {Long(1), Text(t)} becomes {Text(t), Long(1)}. The copies share the caller's BSTRs, so they
    // are not cleared here.
    std::vector<VARIANT> reversed(arguments.begin(), arguments.end());
    std::reverse(reversed.begin(), reversed.end());
    // Order of the fields: arguments, ids of named arguments, number of arguments, number of named
    // ones. No named arguments are used.
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return dispatch->Invoke(IdOf(dispatch, name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result,
                            nullptr, nullptr);
}

VARIANT Long(long value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// Borrows the BSTR: the caller keeps it until the call is over and frees it, and the VARIANT must
// not be cleared.
VARIANT Text(BSTR value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = value;
    return v;
}

class Dispatch : public testing::Test
{
protected:
    // The interface pointers are locals of the test bodies, so they are released before TearDown
    // leaves COM.
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(Dispatch, UpdateUIByNameReachesTheMethodWithCodeAndText)
{
    const auto info = VtableInfo(2, IID_IUpdateUI);
    ASSERT_TRUE(info);
    UpdateUISink sink;
    ComPtr<IUnknown> unknown;
    // The cast picks the pointer whose vtable the type information describes. The null outer
    // object means no aggregation, and the result is an IUnknown that must be asked for IDispatch.
    ASSERT_HRESULT_SUCCEEDED(CreateStdDispatch(nullptr, static_cast<IUpdateUI*>(&sink), info.Get(), &unknown));
    ComPtr<IDispatch> dispatch;
    ASSERT_HRESULT_SUCCEEDED(unknown.As(&dispatch));

    BSTR fragment = SysAllocString(L"<DTMInfo state='Online' />");
    EXPECT_HRESULT_SUCCEEDED(CallByName(dispatch.Get(), L"UpdateUI", {Long(1), Text(fragment)}, nullptr));
    SysFreeString(fragment);
    EXPECT_EQ(sink.code, 1);
    EXPECT_EQ(sink.text, L"<DTMInfo state='Online' />");
}

TEST_F(Dispatch, ControlIsInitialisedThenReleasedByName)
{
    const auto info = VtableInfo(1, IID_IDtmActiveXControl);
    ASSERT_TRUE(info);
    ControlSink control;
    ComPtr<IUnknown> unknown;
    ASSERT_HRESULT_SUCCEEDED(
        CreateStdDispatch(nullptr, static_cast<IDtmActiveXControl*>(&control), info.Get(), &unknown));
    ComPtr<IDispatch> dispatch;
    ASSERT_HRESULT_SUCCEEDED(unknown.As(&dispatch));

    BSTR invokeId = SysAllocString(L"invoke-7");
    BSTR functionCall = SysAllocString(L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'/>");
    // A null interface pointer typed VT_DISPATCH, to match Init's IDtm parameter.
    VARIANT noDtm;
    VariantInit(&noDtm);
    noDtm.vt = VT_DISPATCH;
    noDtm.pdispVal = nullptr;
    VARIANT accepted;
    VariantInit(&accepted);
    // Init has four C++ parameters but gets three arguments here: the last is its return value,
    // which the dispatcher delivers through accepted.
    EXPECT_HRESULT_SUCCEEDED(
        CallByName(dispatch.Get(), L"Init", {Text(invokeId), Text(functionCall), noDtm}, &accepted));
    SysFreeString(functionCall);
    SysFreeString(invokeId);
    EXPECT_EQ(control.initialized, L"invoke-7");
    // Shows that Init did not reach the neighbouring slot.
    EXPECT_FALSE(control.released);
    EXPECT_EQ(accepted.vt, VT_BOOL);
    EXPECT_EQ(accepted.boolVal, VARIANT_TRUE);

    VARIANT ready;
    VariantInit(&ready);
    // No arguments at all; the only parameter is the return value.
    EXPECT_HRESULT_SUCCEEDED(CallByName(dispatch.Get(), L"PrepareToRelease", {}, &ready));
    EXPECT_TRUE(control.released);
    EXPECT_EQ(ready.vt, VT_BOOL);
    EXPECT_EQ(ready.boolVal, VARIANT_FALSE);
}
} // namespace
