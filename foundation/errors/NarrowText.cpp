/*
 * Converts between wide and narrow text with the Windows code page functions. Each conversion
 * calls the system twice, first with no buffer to learn the length and then to fill a string of
 * exactly that size. Empty input returns early, because the system functions treat a length of
 * zero as an error.
 */
#include "foundation/errors/NarrowText.h"

#include <windows.h>

std::string ToNarrowText(std::wstring_view text)
{
    return ToNarrowText(text, CP_UTF8);
}

std::string ToNarrowText(std::wstring_view text, unsigned codePage)
{
    if (text.empty())
        return {};
    // The length is passed explicitly, so the view needs no terminator and the count returned
    // includes none.
    const int length =
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                        nullptr);
    return narrow;
}

std::wstring FromNarrowText(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    UINT codePage = CP_UTF8;
    // The strict flag makes invalid UTF-8 yield 0 instead of replacement characters. A lone byte
    // 0xE9, for instance, fails here and is read in the ANSI code page below.
    int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length == 0)
    {
        codePage = CP_ACP;
        length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}
