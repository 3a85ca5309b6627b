#pragma once
// The one-attribute DTMInfo fragments that tell the online user interfaces of a changed flag
// (notification code 1). The controls parse them, so the texts are fixed to the character: single
// quotes and a blank before "/>", except in the language fragment.
#include <string>
#include <string_view>

namespace DTMInfo
{
inline constexpr std::wstring_view LanguageChanged = L"<DTMInfo languageChanged='1'/>";
inline constexpr std::wstring_view Aborted = L"<DTMInfo state='Aborted' />";

// `attribute` is one of state, dataSetState, isCommunicating, isPrivateDialogEnabled,
// modifiedInDevice; the value is a state name, a data-set state text, "1" or "0".
inline std::wstring Fragment(std::wstring_view attribute, std::wstring_view value)
{
    std::wstring text = L"<DTMInfo ";
    text.append(attribute).append(L"='").append(value).append(L"' />");
    return text;
}
inline std::wstring FlagFragment(std::wstring_view attribute, bool flag)
{
    return Fragment(attribute, flag ? L"1" : L"0");
}
} // namespace DTMInfo
