#pragma once
// Text conversions of the exception module's edges.
#include <windows.h>

#include <comdef.h>

#include <string>

namespace quolan::errors_detail
{
// A null _bstr_t is the empty text.
inline std::wstring ToText(const _bstr_t& text)
{
    const wchar_t* chars = static_cast<const wchar_t*>(text);
    return chars ? std::wstring(chars, text.length()) : std::wstring();
}
} // namespace quolan::errors_detail
