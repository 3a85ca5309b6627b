#pragma once
// Helpers of the foundation core tests: a COM apartment for the test's thread and scratch files.
#include <windows.h>

#include "tests/support/Apartment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using ComApartment = TestSupport::CApartment;

// A fresh file path in the temporary folder, removed with the object.
class ScratchFile
{
public:
    explicit ScratchFile(const wchar_t* name)
    {
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        m_path = std::wstring(folder) + L"quolan_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
        DeleteFileW(m_path.c_str());
    }
    ~ScratchFile() { DeleteFileW(m_path.c_str()); }
    const std::wstring& Path() const { return m_path; }

    void Write(const std::vector<unsigned char>& bytes) const
    {
        std::ofstream(m_path.c_str(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void Write(const std::string& text) const { Write(std::vector<unsigned char>(text.begin(), text.end())); }
    std::string Read() const
    {
        std::ifstream in(m_path.c_str(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::wstring m_path;
};
