#pragma once
// The platform's own boundary: whatever a COM method of this layer throws becomes its HRESULT.
// The DTM server's entry points use the foundation's GuardedCall instead, which also logs.
#include <windows.h>

#include <comdef.h>

#include <new>
#include <stdexcept>
#include <type_traits>

namespace com
{
[[noreturn]] inline void Throw(HRESULT result)
{
    throw _com_error(result);
}

inline void Check(HRESULT result)
{
    if (FAILED(result))
    {
        Throw(result);
    }
}

// The Win32 status of a registry or module call, as an HRESULT failure when it is one.
inline void CheckWin32(LONG status)
{
    if (status != ERROR_SUCCESS)
    {
        Throw(HRESULT_FROM_WIN32(status));
    }
}

// Runs body (returning HRESULT or void) and answers its result; nothing escapes.
template <class Body>
HRESULT Guard(Body&& body) noexcept
{
    try
    {
        if constexpr (std::is_void_v<decltype(body())>)
        {
            body();
            return S_OK;
        }
        else
        {
            return body();
        }
    }
    catch (const _com_error& error)
    {
        return error.Error();
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    catch (const std::invalid_argument&)
    {
        return E_INVALIDARG;
    }
    catch (...)
    {
        return E_FAIL;
    }
}
} // namespace com
