// PaxtelResources.dll as the online user interface uses it: loaded as a data file, asked for the
// 16 x 16 icon of every global icon id from 1 to 37.
#include "ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace resources_test;

namespace
{
struct IconDestroy
{
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using IconOwner = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroy>;

// The build puts the test executables into tests/ and the product's DLLs into bin/ beside it.
std::wstring LibraryPath()
{
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), DWORD(path.size())));
    path.erase(path.find_last_of(L'\\'));
    path.erase(path.find_last_of(L'\\') + 1);
    return path + L"bin\\PaxtelResources.dll";
}

class IconLibrary : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_library = LoadLibraryExW(LibraryPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    static void TearDownTestSuite()
    {
        if (s_library)
            FreeLibrary(s_library);
        s_library = nullptr;
    }
    void SetUp() override { ASSERT_NE(s_library, nullptr) << "cannot load the icon library"; }

    static HMODULE s_library;
};
HMODULE IconLibrary::s_library = nullptr;

constexpr int FirstId = 1;
constexpr int LastId = 37;
constexpr int NormalState = 34;

// The device status icons after NE 107, and the colour the standard gives each.
struct StatusIcon
{
    int id;
    const char* role;
    Hue hue;
};
constexpr StatusIcon statusIcons[] = {
    {11, "maintenance required", Hue::Blue},   {12, "failure", Hue::Red}, {13, "function check", Hue::Orange},
    {35, "out of specification", Hue::Yellow}, {36, "OK", Hue::Green},
};
} // namespace

TEST_F(IconLibrary, EveryGlobalIdLoadsAsA16PixelIcon)
{
    for (int id = FirstId; id <= LastId; ++id)
    {
        IconOwner icon{static_cast<HICON>(LoadImageW(s_library, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0))};
        ASSERT_NE(icon, nullptr) << "icon " << id;
        auto size = IconSize(icon.get());
        ASSERT_TRUE(size) << "icon " << id;
        EXPECT_EQ(size->cx, 16) << "icon " << id;
        EXPECT_EQ(size->cy, 16) << "icon " << id;
    }
}

TEST_F(IconLibrary, EveryGlobalIdHoldsDrawn16And32PixelImagesWithAlpha)
{
    for (int id = FirstId; id <= LastId; ++id)
        for (int size : {16, 32})
        {
            auto image = ReadIconImageOfSize(s_library, id, size);
            ASSERT_TRUE(image) << "icon " << id << " has no 32-bit image of " << size << " pixels";
            EXPECT_EQ(image->width, size) << "icon " << id;
            EXPECT_EQ(image->height, size) << "icon " << id;
            EXPECT_EQ(image->bitCount, 32) << "icon " << id;
            // Only the normal state is meant to show nothing.
            if (id != NormalState)
            {
                EXPECT_GE(OpaquePixelCount(*image), size) << "icon " << id << " at " << size;
            }
        }
}

TEST_F(IconLibrary, NormalStateIsFullyTransparent)
{
    for (int size : {16, 32})
    {
        auto image = ReadIconImageOfSize(s_library, NormalState, size);
        ASSERT_TRUE(image);
        EXPECT_TRUE(IsFullyTransparent(*image)) << "at " << size;
    }
}

TEST_F(IconLibrary, DeviceStatusIconsCarryTheirNe107Colours)
{
    for (const StatusIcon& status : statusIcons)
    {
        auto image = ReadIconImageOfSize(s_library, status.id, 16);
        ASSERT_TRUE(image) << status.role;
        EXPECT_STREQ(HueName(HueOf(*image)), HueName(status.hue)) << "icon " << status.id << ", " << status.role;
    }
}

TEST_F(IconLibrary, DeviceStatusIconsDifferFromEachOther)
{
    for (const StatusIcon& a : statusIcons)
        for (const StatusIcon& b : statusIcons)
        {
            if (a.id >= b.id)
                continue;
            auto first = ReadIconImageOfSize(s_library, a.id, 16);
            auto second = ReadIconImageOfSize(s_library, b.id, 16);
            ASSERT_TRUE(first && second);
            EXPECT_NE(first->pixels, second->pixels) << a.role << " and " << b.role;
        }
}

TEST_F(IconLibrary, EachRoleHasItsOwnDrawing)
{
    constexpr int roles[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 20, 29, 30, 31, 37};
    for (int a : roles)
        for (int b : roles)
        {
            if (a >= b)
                continue;
            auto first = ReadIconImageOfSize(s_library, a, 16);
            auto second = ReadIconImageOfSize(s_library, b, 16);
            ASSERT_TRUE(first && second);
            EXPECT_NE(first->pixels, second->pixels) << "icons " << a << " and " << b << " look the same";
        }
}
