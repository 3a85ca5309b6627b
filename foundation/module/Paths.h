#pragma once
// Module folders and the joining of paths and URLs. The module that runs this code is
// CurrentModule() (foundation/threads/CurrentModule.h).
#include <windows.h>

#include <string>
#include <string_view>

// The folder of the module's file as a full path ending with a backslash. Paths of any length
// (the buffer grows). Throws CBaseException 551 for a handle that names no module.
std::wstring GetModuleDirectory(HMODULE module);

// The folder (".\" when empty), one backslash unless the folder ends with one, the file name.
// A file name that begins with a backslash is not treated specially.
std::wstring CombinePath(std::wstring_view folder, std::wstring_view fileName);

// The base, one "/" unless the base ends with one, the relative part; an empty base gives "/"
// and the relative part.
std::wstring CombineUrl(std::wstring_view base, std::wstring_view relative);
