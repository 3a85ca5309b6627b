#pragma once
// The process-wide logger of a test executable writes to one file, configured at the first use
// (the logger keeps its first configuration); tests count what a step added to it.
#include "foundation/log/Logger.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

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

// Occurrences of the (ASCII) text in the file so far.
inline int Count(const std::wstring& file, const std::string& text)
{
    std::ifstream stream(file.c_str(), std::ios::binary);
    std::stringstream content;
    content << stream.rdbuf();
    const std::string all = content.str();
    int count = 0;
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
        ++count;
    return count;
}
} // namespace TestLog
