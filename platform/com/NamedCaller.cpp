#include "platform/com/NamedCaller.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Guard.h"
#include "platform/com/Registry.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace com
{
namespace
{
std::optional<std::wstring> ReadDefault(HKEY key, const wchar_t* name)
{
    DWORD size = 0;
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
    {
        return std::nullopt;
    }
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
    {
        return std::nullopt;
    }
    text.resize(text.find(L'\0'));
    return text;
}

// "major.minor" in hexadecimal, as the registry spells a library version.
std::pair<WORD, WORD> ParseVersion(std::wstring_view text)
{
    std::string narrow(text.begin(), text.end());
    unsigned major = 1;
    unsigned minor = 0;
    const char* end = narrow.data() + narrow.size();
    const auto [next, error] = std::from_chars(narrow.data(), end, major, 16);
    if (error == std::errc{} && next != end && *next == '.')
    {
        std::from_chars(next + 1, end, minor, 16);
    }
    return {static_cast<WORD>(major), static_cast<WORD>(minor)};
}

// What a callee reports through EXCEPINFO, owned for the length of one call.
class ExceptionInfo
{
public:
    ExceptionInfo() = default;
    ExceptionInfo(const ExceptionInfo&) = delete;
    ExceptionInfo& operator=(const ExceptionInfo&) = delete;
    ~ExceptionInfo()
    {
        SysFreeString(m_info.bstrSource);
        SysFreeString(m_info.bstrDescription);
        SysFreeString(m_info.bstrHelpFile);
    }
    EXCEPINFO* Out() { return &m_info; }

    // The callee's own code for DISP_E_EXCEPTION; any other result as it stands.
    HRESULT Resolve(HRESULT result)
    {
        if (result != DISP_E_EXCEPTION)
        {
            return result;
        }
        if (m_info.pfnDeferredFillIn != nullptr)
        {
            m_info.pfnDeferredFillIn(&m_info);
        }
        return FAILED(m_info.scode) ? m_info.scode : E_FAIL;
    }

private:
    EXCEPINFO m_info{};
};
} // namespace

HRESULT RegisteredTypeInfo(REFIID iid, ITypeInfo** info) noexcept
{
    if (info == nullptr)
    {
        return E_POINTER;
    }
    *info = nullptr;
    return Guard([&] {
        RegKey key;
        const std::wstring path = L"Interface\\" + GuidText(iid) + L"\\TypeLib";
        CheckWin32(RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, key.Out()));
        const auto libId = ReadDefault(key.Get(), nullptr);
        GUID library{};
        if (!libId || FAILED(CLSIDFromString(libId->c_str(), &library)))
        {
            return TYPE_E_LIBNOTREGISTERED;
        }
        const auto [major, minor] = ParseVersion(ReadDefault(key.Get(), L"Version").value_or(L"1.0"));
        Ptr<ITypeLib> loaded;
        Check(LoadRegTypeLib(library, major, minor, 0, &loaded));
        return VtableTypeInfo(*loaded.Get(), iid, info);
    });
}

NamedCaller::NamedCaller(IUnknown* object, REFIID iid) noexcept
{
    if (object == nullptr)
    {
        return;
    }
    if (SUCCEEDED(object->QueryInterface(iid, reinterpret_cast<void**>(m_interface.Out()))))
    {
        RegisteredTypeInfo(iid, &m_info);
    }
    object->QueryInterface(IID_PPV_ARGS(&m_dispatch));
}

HRESULT NamedCaller::Call(std::wstring_view method, std::span<const VARIANT> arguments, VARIANT* result,
                          WORD flags) const noexcept
{
    return Guard([&] {
        if (!m_interface && !m_dispatch)
        {
            return E_POINTER;
        }
        // Automation lists the arguments last first. The copies are shallow: the callee only
        // reads [in] arguments.
        std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
        DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        const HRESULT typed = ThroughTypeInfo(method, parameters, result, flags);
        return typed == DISP_E_UNKNOWNNAME ? ThroughDispatch(method, parameters, result, flags) : typed;
    });
}

HRESULT NamedCaller::Call(std::wstring_view method, std::initializer_list<Variant> arguments,
                          VARIANT* result) const noexcept
{
    return Guard([&] {
        std::vector<VARIANT> values;
        std::ranges::transform(arguments, std::back_inserter(values),
                               [](const Variant& value) { return *value.Get(); });
        return Call(method, values, result);
    });
}

HRESULT NamedCaller::ThroughTypeInfo(std::wstring_view method, DISPPARAMS& parameters, VARIANT* result,
                                     WORD flags) const
{
    if (!m_info)
    {
        return DISP_E_UNKNOWNNAME;
    }
    std::wstring name(method);
    LPOLESTR names[] = {name.data()};
    MEMBERID member = MEMBERID_NIL;
    if (FAILED(m_info->GetIDsOfNames(names, 1, &member)))
    {
        return DISP_E_UNKNOWNNAME;
    }
    ExceptionInfo exception;
    UINT argumentError = 0;
    return exception.Resolve(
        m_info->Invoke(m_interface.Get(), member, flags, &parameters, result, exception.Out(), &argumentError));
}

HRESULT NamedCaller::ThroughDispatch(std::wstring_view method, DISPPARAMS& parameters, VARIANT* result,
                                     WORD flags) const
{
    if (!m_dispatch)
    {
        return E_NOINTERFACE;
    }
    std::wstring name(method);
    LPOLESTR names[] = {name.data()};
    DISPID member = DISPID_UNKNOWN;
    const HRESULT found = m_dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member);
    if (FAILED(found))
    {
        return found;
    }
    ExceptionInfo exception;
    UINT argumentError = 0;
    return exception.Resolve(m_dispatch->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, result,
                                                exception.Out(), &argumentError));
}
} // namespace com
