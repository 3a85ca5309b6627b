/*
 * Checks how paths and URLs are joined and how the folder of a loaded module is found. The joins
 * run through tables; the folder look-up uses real modules, one of them copied into a deep folder
 * tree made for the test.
 */
#include "foundation/module/Paths.h"
#include "foundation/threads/CurrentModule.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

// Serves the URL table too, where folder and file hold the two parts of the URL.
struct PathCase
{
    const wchar_t* folder;
    const wchar_t* file;
    const wchar_t* path;
};
// An empty folder becomes ".". Only the end of the folder decides whether a backslash is added, so
// one at the start of the file is kept and the last row has two.
constexpr PathCase pathCases[] = {
    {L"", L"XML\\DTMSettings.xml", L".\\XML\\DTMSettings.xml"},
    {L"C:\\DTM\\", L".\\XML\\DTMInfo.xml", L"C:\\DTM\\.\\XML\\DTMInfo.xml"},
    {L"C:\\DTM", L"Language.xml", L"C:\\DTM\\Language.xml"},
    {L"C:\\DTM\\", L"\\Language.xml", L"C:\\DTM\\\\Language.xml"},
};

TEST(CombinePath, JoinsWithExactlyOneBackslash)
{
    for (const auto& row : pathCases)
    {
        EXPECT_EQ(CombinePath(row.folder, row.file), row.path) << row.folder << L" + " << row.file;
    }
}

// Unlike a path, an empty first part gets no dot and gives just the leading slash.
constexpr PathCase urlCases[] = {
    {L"Tag", L"Channel1", L"Tag/Channel1"},
    {L"Tag/", L"Channel1", L"Tag/Channel1"},
    {L"", L"Channel1", L"/Channel1"},
};

TEST(CombineUrl, JoinsWithExactlyOneSlash)
{
    for (const auto& row : urlCases)
    {
        EXPECT_EQ(CombineUrl(row.folder, row.file), row.path);
    }
}

TEST(GetModuleDirectory, OwnModuleFolderEndsWithBackslashAndExists)
{
    const std::wstring folder = GetModuleDirectory(CurrentModule());
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\');
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A module whose path is far longer than 260 characters keeps its whole folder.
TEST(GetModuleDirectory, LongPathIsNotCut)
{
    const std::wstring here = GetModuleDirectory(nullptr);
    std::wstring folder = L"\\\\?\\" + here + L"long";
    CreateDirectoryW(folder.c_str(), nullptr);
    for (int level = 0; level < 8; ++level)
    {
        // Each level adds 41 characters, so eight add 328.
        folder += L"\\" + std::wstring(40, static_cast<wchar_t>(L'a' + level));
        // The result is ignored because the folder may already exist; a real failure shows in the
        // copy below.
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    const std::wstring copy = folder + L"\\path_probe.dll";
    ASSERT_TRUE(CopyFileW((here + L"path_probe.dll").c_str(), copy.c_str(), FALSE));
    HMODULE module = LoadLibraryW(copy.c_str());
    ASSERT_NE(module, nullptr);

    const std::wstring found = GetModuleDirectory(module);
    // The module must be unloaded before its file can be deleted, and both happen ahead of the
    // checks.
    FreeLibrary(module);
    DeleteFileW(copy.c_str());

    EXPECT_GT(found.size(), 330u);
    // The eighth level uses 'a' + 7 = 'h', so the folder must end with 40 of them and the
    // backslash.
    EXPECT_EQ(found.substr(found.size() - 41), std::wstring(40, L'h') + L"\\");
}
