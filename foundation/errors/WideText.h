#pragma once
// Text conversions of the exception module's edges: compiler and runtime texts are narrow.
#include <windows.h>

#include <comdef.h>

#include <string>
#include <string_view>

namespace quolan::errors_detail
{
inline std::wstring Widen(std::string_view text, UINT codePage)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// A null _bstr_t is the empty text.
inline std::wstring ToText(const _bstr_t& text)
{
    const wchar_t* chars = static_cast<const wchar_t*>(text);
    return chars ? std::wstring(chars, text.length()) : std::wstring();
}
} // namespace quolan::errors_detail
