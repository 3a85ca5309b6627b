// The online user interface module's own pictures, compiled here through OnlineUIArt.rc just as
// the module compiles them.
#include "OnlineUIArtIds.h"
#include "ResourceTestSupport.h"

#include <gtest/gtest.h>

using namespace resources_test;

namespace
{
HMODULE Self()
{
    return GetModuleHandleW(nullptr);
}
} // namespace

TEST(ControlArt, IconsLoadAt16PixelsWithDrawn32BitImages)
{
    for (int id : {IDI_ONLINE_UI_PRINT, IDI_ONLINE_UI_STATUS_NOT_AVAILABLE})
    {
        HICON icon = static_cast<HICON>(LoadImageW(Self(), MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
        ASSERT_NE(icon, nullptr) << "icon " << id;
        auto size = IconSize(icon);
        DestroyIcon(icon);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->cx, 16);
        EXPECT_EQ(size->cy, 16);
        for (int pixels : {16, 32})
        {
            auto image = ReadIconImageOfSize(Self(), id, pixels);
            ASSERT_TRUE(image) << "icon " << id << " at " << pixels;
            EXPECT_GE(OpaquePixelCount(*image), pixels) << "icon " << id;
        }
    }
}

// The passive alarm icon stands where a status colour would: it must carry none.
TEST(ControlArt, StatusNotAvailableIsGrey)
{
    auto image = ReadIconImageOfSize(Self(), IDI_ONLINE_UI_STATUS_NOT_AVAILABLE, 16);
    ASSERT_TRUE(image);
    EXPECT_STREQ(HueName(HueOf(*image)), HueName(Hue::Grey));
}

TEST(ControlArt, ToolboxBitmapIs16By15With24BitColour)
{
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageW(Self(), MAKEINTRESOURCEW(IDB_ONLINE_UI_TOOLBOX), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObjectW(bitmap, sizeof info, &info), 0);
    DeleteObject(bitmap);
    EXPECT_EQ(info.bmWidth, 16);
    EXPECT_EQ(info.bmHeight, 15);
    EXPECT_EQ(info.bmBitsPixel, 24);
}
