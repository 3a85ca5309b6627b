#pragma once
// The module's own folder and the joining of paths and URLs.
#include <windows.h>

#include <string>
#include <string_view>

// The module whose code calls this: the DLL that links this library, not the host process.
HMODULE CurrentModule();

// The folder of the module's file as a full path ending with a backslash. Paths of any length
// (the buffer grows). Throws CBaseException 551 for a handle that names no module.
std::wstring GetModuleDirectory(HMODULE module);

// The folder (".\" when empty), one backslash unless the folder ends with one, the file name.
// A file name that begins with a backslash is not treated specially.
std::wstring CombinePath(std::wstring_view folder, std::wstring_view fileName);

// The base, one "/" unless the base ends with one, the relative part; an empty base gives "/"
// and the relative part.
std::wstring CombineUrl(std::wstring_view base, std::wstring_view relative);
