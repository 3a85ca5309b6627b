#pragma once
// Owners for what COM hands out: interfaces, BSTR, VARIANT, registry keys, loaded modules and
// the attribute blocks of type information. Each is taken on the line that acquires it.
#include <windows.h>

#include <oleauto.h>
#include <unknwn.h>

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace com
{
// A counted interface reference. Constructing or assigning from a raw pointer takes a reference
// of its own; Attach takes over one that the caller held (the Attach of MinGW's ComPtr adds a
// reference, unlike the one of the Windows SDK, so it is not used here).
template <class T>
class Ptr
{
public:
    Ptr() noexcept = default;
    Ptr(std::nullptr_t) noexcept {}
    Ptr(T* object) noexcept : m_object(object) { AddRef(); }
    Ptr(const Ptr& other) noexcept : Ptr(other.m_object) {}
    Ptr(Ptr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ptr(const Ptr<U>& other)
    noexcept : Ptr(other.Get()) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ptr(Ptr<U>&& other)
    noexcept : m_object(other.Detach()) {}
    Ptr& operator=(Ptr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~Ptr() { Reset(); }

    T* Get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    friend bool operator==(const Ptr& a, const Ptr& b) noexcept { return a.m_object == b.m_object; }
    friend bool operator==(const Ptr& a, std::nullptr_t) noexcept { return a.m_object == nullptr; }

    // For an [out] interface: the old reference is released first. `&ptr` is the same, so that
    // IID_PPV_ARGS(&ptr) works.
    T** Out() noexcept
    {
        Reset();
        return &m_object;
    }
    T** operator&() noexcept { return Out(); }

    void Attach(T* object) noexcept
    {
        Reset();
        m_object = object;
    }
    [[nodiscard]] T* Detach() noexcept { return std::exchange(m_object, nullptr); }
    void Reset() noexcept
    {
        if (T* object = std::exchange(m_object, nullptr))
        {
            object->Release();
        }
    }
    // Hands a new reference to an [out] parameter.
    HRESULT CopyTo(T** out) const noexcept
    {
        if (out == nullptr)
        {
            return E_POINTER;
        }
        AddRef();
        *out = m_object;
        return S_OK;
    }
    // `ptr.As(&other)`: the interface U of the same object, or a failure and null.
    template <class U>
    HRESULT As(U** out) const noexcept
    {
        return m_object == nullptr ? E_POINTER : m_object->QueryInterface(__uuidof(U), reinterpret_cast<void**>(out));
    }

private:
    void AddRef() const noexcept
    {
        if (m_object != nullptr)
        {
            m_object->AddRef();
        }
    }

    T* m_object = nullptr;
};

// A unique owner of a BSTR. A null BSTR is the empty text, as automation treats it.
class Bstr
{
public:
    Bstr() = default;
    explicit Bstr(std::wstring_view text) : m_value(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
        if (m_value == nullptr)
        {
            throw std::bad_alloc();
        }
    }
    Bstr(Bstr&& other) noexcept : m_value(std::exchange(other.m_value, nullptr)) {}
    Bstr& operator=(Bstr&& other) noexcept
    {
        std::swap(m_value, other.m_value);
        return *this;
    }
    ~Bstr() { SysFreeString(m_value); }

    BSTR Get() const { return m_value; }
    // For an [out] BSTR: the old text is freed first.
    BSTR* Out()
    {
        SysFreeString(std::exchange(m_value, nullptr));
        return &m_value;
    }
    // Hands the text to a caller that frees it (an [out] parameter of ours).
    [[nodiscard]] BSTR Detach() { return std::exchange(m_value, nullptr); }
    std::wstring_view View() const { return {m_value ? m_value : L"", SysStringLen(m_value)}; }
    std::wstring Text() const { return std::wstring(View()); }

private:
    BSTR m_value = nullptr;
};

// A unique owner of a VARIANT (VT_EMPTY when default-constructed).
class Variant
{
public:
    Variant() { VariantInit(&m_value); }
    explicit Variant(long value) : Variant() { V_VT(&m_value) = VT_I4, V_I4(&m_value) = value; }
    explicit Variant(bool value) : Variant()
    {
        V_VT(&m_value) = VT_BOOL, V_BOOL(&m_value) = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    explicit Variant(std::wstring_view text) : Variant()
    {
        V_BSTR(&m_value) = Bstr(text).Detach(), V_VT(&m_value) = VT_BSTR;
    }
    // Takes a counted reference of its own.
    explicit Variant(IUnknown* object) : Variant()
    {
        V_VT(&m_value) = VT_UNKNOWN, V_UNKNOWN(&m_value) = object;
        if (object)
        {
            object->AddRef();
        }
    }
    explicit Variant(IDispatch* object) : Variant()
    {
        V_VT(&m_value) = VT_DISPATCH, V_DISPATCH(&m_value) = object;
        if (object)
        {
            object->AddRef();
        }
    }
    Variant(Variant&& other) noexcept : m_value(other.m_value) { VariantInit(&other.m_value); }
    Variant& operator=(Variant&& other) noexcept
    {
        std::swap(m_value, other.m_value);
        return *this;
    }
    ~Variant() { VariantClear(&m_value); }

    const VARIANT* Get() const { return &m_value; }
    VARIANT* Get() { return &m_value; }
    VARTYPE Type() const { return V_VT(&m_value); }
    // For an [out] VARIANT: the old value is cleared first.
    VARIANT* Out()
    {
        VariantClear(&m_value);
        return &m_value;
    }
    // Hands the value to a caller that clears it.
    [[nodiscard]] VARIANT Detach()
    {
        VARIANT value = m_value;
        VariantInit(&m_value);
        return value;
    }

private:
    VARIANT m_value;
};

// A unique owner of a handle that one function closes; `Empty` is the "no handle" value.
template <class H, auto Close, H Empty = H{}>
class Unique
{
public:
    Unique() = default;
    explicit Unique(H handle) : m_handle(handle) {}
    Unique(Unique&& other) noexcept : m_handle(std::exchange(other.m_handle, Empty)) {}
    Unique& operator=(Unique&& other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    ~Unique() { Reset(); }

    H Get() const { return m_handle; }
    H* Out()
    {
        Reset();
        return &m_handle;
    }
    explicit operator bool() const { return m_handle != Empty; }
    void Reset()
    {
        if (m_handle != Empty)
        {
            Close(std::exchange(m_handle, Empty));
        }
    }

private:
    H m_handle = Empty;
};

using RegKey = Unique<HKEY, RegCloseKey>;
using Library = Unique<HMODULE, FreeLibrary>;
using Handle = Unique<HANDLE, CloseHandle>;

// TYPEATTR and FUNCDESC blocks belong to the ITypeInfo that lent them.
class TypeAttr
{
public:
    explicit TypeAttr(ITypeInfo& info) : m_info(&info) { m_info->GetTypeAttr(&m_attr); }
    TypeAttr(const TypeAttr&) = delete;
    TypeAttr& operator=(const TypeAttr&) = delete;
    ~TypeAttr()
    {
        if (m_attr)
        {
            m_info->ReleaseTypeAttr(m_attr);
        }
    }
    explicit operator bool() const { return m_attr != nullptr; }
    const TYPEATTR* operator->() const { return m_attr; }

private:
    Ptr<ITypeInfo> m_info;
    TYPEATTR* m_attr = nullptr;
};

class LibAttr
{
public:
    explicit LibAttr(ITypeLib& library) : m_library(&library) { m_library->GetLibAttr(&m_attr); }
    LibAttr(const LibAttr&) = delete;
    LibAttr& operator=(const LibAttr&) = delete;
    ~LibAttr()
    {
        if (m_attr)
        {
            m_library->ReleaseTLibAttr(m_attr);
        }
    }
    explicit operator bool() const { return m_attr != nullptr; }
    const TLIBATTR* operator->() const { return m_attr; }

private:
    Ptr<ITypeLib> m_library;
    TLIBATTR* m_attr = nullptr;
};
} // namespace com
