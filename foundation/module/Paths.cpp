/*
 * Finds the folder of a loaded module and joins folder or URL parts with exactly one added
 * separator where the first part lacks it. The two system queries retry with a larger buffer until
 * the path fits, and throw InvalidArgument with the system's error number when a call fails.
 */
#include "foundation/module/Paths.h"

#include "foundation/errors/BaseException.h"

#include <vector>

namespace
{
std::wstring ModuleFileName(HMODULE module)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;)
    {
        const DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
        {
            ThrowError(EFrameworkError::InvalidArgument,
                       L"GetModuleFileNameW error " + std::to_wstring(GetLastError()));
        }
        // A cut path fills the buffer exactly.
        if (length < buffer.size())
        {
            return std::wstring(buffer.data(), length);
        }
        // Truncation does not reveal the length needed, so the buffer doubles: 260, 520, 1040
        // characters and so on.
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring FullPath(const std::wstring& path)
{
    std::vector<wchar_t> buffer(path.size() + MAX_PATH);
    for (;;)
    {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0)
        {
            ThrowError(EFrameworkError::InvalidArgument, L"GetFullPathNameW error " + std::to_wstring(GetLastError()));
        }
        // On success the returned length leaves out the terminator and is thus below the buffer
        // size; a larger value means that the buffer was too small.
        if (length < buffer.size())
        {
            return std::wstring(buffer.data(), length);
        }
        buffer.resize(length + 1); // the size it asks for, terminator included
    }
}
} // namespace

std::wstring GetModuleDirectory(HMODULE module)
{
    std::wstring path = FullPath(ModuleFileName(module));
    // Keeps the trailing backslash: "C:\Dtm\a.dll" becomes "C:\Dtm\". With no backslash, npos + 1
    // wraps to 0 and the result is empty.
    path.erase(path.find_last_of(L'\\') + 1);
    return path;
}

std::wstring CombinePath(std::wstring_view folder, std::wstring_view fileName)
{
    // An empty folder stands for the current directory, which also ensures that back() below has a
    // character to read.
    std::wstring path = folder.empty() ? std::wstring(L".\\") : std::wstring(folder);
    if (path.back() != L'\\')
    {
        path += L'\\';
    }
    return path += fileName;
}

std::wstring CombineUrl(std::wstring_view base, std::wstring_view relative)
{
    std::wstring url(base);
    // The empty test must come first, since back() on an empty string is undefined. An empty base
    // therefore gives "/" plus the relative part.
    if (url.empty() || url.back() != L'/')
    {
        url += L'/';
    }
    return url += relative;
}
