#pragma once
// The process-wide logger of a test executable writes to one file, configured at the first use
// (the logger keeps its first configuration); tests count what a step added to it.
#include "foundation/log/Logger.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

namespace TestLog
{
// A file in the temporary folder that receives the records up to `maximumLevel` ("1" to "5").
inline std::wstring Configure(const wchar_t* name, const wchar_t* maximumLevel)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::wstring file = std::wstring(folder) + name;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EXPECT_TRUE(GetLogger().Configure(MakeLoggerConfiguration(file, maximumLevel, L"1")));
    CoUninitialize();
    return file;
}

inline std::string Read(const std::wstring& file)
{
    std::ifstream stream(file.c_str(), std::ios::binary);
    std::stringstream content;
    content << stream.rdbuf();
    return content.str();
}

inline int Occurrences(const std::string& written, std::string_view text)
{
    int count = 0;
    for (auto at = written.find(text); at != std::string::npos; at = written.find(text, at + text.size()))
        ++count;
    return count;
}

// Occurrences of the (ASCII) text in the file so far.
inline int Count(const std::wstring& file, const std::string& text)
{
    return Occurrences(Read(file), text);
}

// What a step adds to the file: counts only what was written after the watch began.
class CWatch
{
public:
    explicit CWatch(std::wstring file) : m_file(std::move(file)), m_start(Read(m_file).size()) {}
    int Count(std::string_view text) const { return Occurrences(Read(m_file).substr(m_start), text); }

private:
    std::wstring m_file;
    std::string::size_type m_start;
};
} // namespace TestLog
