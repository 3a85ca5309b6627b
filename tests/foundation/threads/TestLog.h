#pragma once
// The process-wide logger of the thread tests writes to one file (levels 1 and 2), configured at
// first use; tests count what a step added to it.
#include "foundation/log/Logger.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

namespace ThreadTest
{
inline const std::wstring& TestLogFile()
{
    static const std::wstring path = [] {
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        std::wstring file = std::wstring(folder) + L"quolan_threads_test.log";
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        EXPECT_TRUE(GetLogger().Configure(MakeLoggerConfiguration(file, L"2", L"1")));
        CoUninitialize();
        return file;
    }();
    return path;
}

// Occurrences of the (ASCII) text in the log so far.
inline int CountInLog(const std::string& text)
{
    std::ifstream file(TestLogFile().c_str(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    const std::string all = content.str();
    int count = 0;
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
    {
        ++count;
    }
    return count;
}
} // namespace ThreadTest
