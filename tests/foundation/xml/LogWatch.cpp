#include "LogWatch.h"

#include "foundation/log/Logger.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace
{
const std::wstring& LogPath()
{
    static const std::wstring path = [] {
        // One file per test program, started afresh by each run.
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        wchar_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::wstring name = program;
        name = name.substr(name.find_last_of(L'\\') + 1);
        std::wstring file = std::wstring(folder) + L"quolan_" + name + L".log";
        const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        EXPECT_TRUE(GetLogger().Configure(MakeLoggerConfiguration(file, L"5", L"1")));
        if (SUCCEEDED(apartment))
            CoUninitialize();
        return file;
    }();
    return path;
}
} // namespace

CLogWatch::CLogWatch() : m_start(0)
{
    LogPath();
    m_start = Written().size();
}

std::string CLogWatch::Written() const
{
    std::ifstream in(LogPath().c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int CLogWatch::Count(std::string_view text) const
{
    const std::string added = Written().substr(m_start);
    int count = 0;
    for (auto at = added.find(text); at != std::string::npos; at = added.find(text, at + text.size()))
        ++count;
    return count;
}
