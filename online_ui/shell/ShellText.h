#pragma once
// Registry and text helpers of the online user interface.
#include "platform/window/Win32.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A string value of at most 255 characters; the empty text when key or value cannot be read.
std::wstring ReadRegistryString(HKEY root, std::wstring_view path, std::wstring_view name);
// ToULong, the C library's lenient unsigned reading, is ControlElement.h's.

namespace ShellText
{
// Without leading and trailing tab, line feed, carriage return and space.
std::wstring Trim(std::wstring_view text);
// The part before the first character of the set; the whole text when there is none.
std::wstring LeftOfAny(std::wstring_view text, std::wstring_view characters);
// First and second with exactly one separator between them (none for an empty separator).
std::wstring JoinWithSeparator(std::wstring_view first, std::wstring_view second, std::wstring_view separator);
// Appends the fields between delimiters; empty fields are kept (n delimiters, n + 1 fields).
void Split(std::wstring_view text, std::wstring_view delimiters, std::vector<std::wstring>& fields);
} // namespace ShellText
