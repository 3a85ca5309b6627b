#include "online_ui/shell/ShellText.h"

#include "platform/com/Owners.h"

std::wstring ReadRegistryString(HKEY root, std::wstring_view path, std::wstring_view name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, std::wstring(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    {
        return {};
    }
    wchar_t buffer[255]{};
    DWORD size = sizeof(buffer); // 510 bytes: at most 255 characters, cut at the buffer's end
    DWORD type = 0;
    const LONG status =
        RegQueryValueExW(key, std::wstring(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
    {
        return {};
    }
    std::size_t length = size / sizeof(wchar_t);
    while (length > 0 && buffer[length - 1] == L'\0')
    {
        --length;
    }
    return std::wstring(buffer, length);
}

namespace ShellText
{
namespace
{
constexpr std::wstring_view Blanks = L"\t\n\r ";
}

std::wstring Trim(std::wstring_view text)
{
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == text.npos)
    {
        return {};
    }
    const std::size_t last = text.find_last_not_of(Blanks);
    return std::wstring(text.substr(first, last - first + 1));
}

std::wstring LeftOfAny(std::wstring_view text, std::wstring_view characters)
{
    return std::wstring(text.substr(0, text.find_first_of(characters)));
}

std::wstring JoinWithSeparator(std::wstring_view first, std::wstring_view second, std::wstring_view separator)
{
    if (separator.empty())
    {
        return std::wstring(first) + std::wstring(second);
    }
    const bool firstHas = first.ends_with(separator);
    const bool secondHas = second.starts_with(separator);
    if (firstHas && secondHas)
    {
        return std::wstring(first) + std::wstring(second.substr(separator.size()));
    }
    if (firstHas || secondHas)
    {
        return std::wstring(first) + std::wstring(second);
    }
    return std::wstring(first) + std::wstring(separator) + std::wstring(second);
}

void Split(std::wstring_view text, std::wstring_view delimiters, std::vector<std::wstring>& fields)
{
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = text.find_first_of(delimiters, start);
        if (end == text.npos)
        {
            fields.emplace_back(text.substr(start));
            return;
        }
        fields.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}
} // namespace ShellText
