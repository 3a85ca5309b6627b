#include "ViewTestSupport.h"

#include "online_ui/areas/ActionArea.h"
#include "online_ui/areas/IdentificationArea.h"
#include "online_ui/areas/StatusArea.h"
#include "online_ui/areas/ToolbarArea.h"
#include "online_ui/shell/IconStore.h"

#include "platform/window/Gdi.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
using view_test::CFakeController;
using view_test::Host;

RECT RectIn(HWND window, HWND parent)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class StatusAreaTest : public testing::Test
{
protected:
    StatusAreaTest()
    {
        EXPECT_NE(status.Create(host.Handle()), nullptr);
        status.SetTextResource(&texts);
        status.Move(0, 400, 960, status.GetHeight(), true);
    }
    HICON Icon(int pane) const { return status.Bar().PaneIcon(pane); }
    std::wstring Text(int pane) const { return status.Bar().PaneText(pane); }
    std::wstring Tip(int pane) const { return status.Bar().PaneTipText(pane); }

    Host host;
    view_test::CEnglishUiTexts texts;
    CStatusArea status;
};

TEST_F(StatusAreaTest, ShowsTheConnectionStateOfTheDtmStateFragment)
{
    struct Case
    {
        const wchar_t* state;
        int icon;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"Online", GlobalIcon::Online, L"Connected"},
        {L"GoingOnline", GlobalIcon::GoingOnline, L""},
        {L"GoingOffline", GlobalIcon::GoingOffline, L""},
        {L"Aborted", GlobalIcon::ConnectionAborted, L""},
        {L"Configured", GlobalIcon::Offline, L"Disconnected"},
        {L"online", GlobalIcon::Offline, L"Disconnected"}, // case-sensitive
    };
    for (const Case& c : cases)
    {
        status.UpdateUI(1, std::wstring(L"<DtmInfo state='") + c.state + L"'/>");
        EXPECT_EQ(Icon(CStatusArea::ConnectionPane), GetGlobalIcon(c.icon)) << c.state;
        EXPECT_EQ(Text(CStatusArea::ConnectionPane), c.text) << c.state;
    }
    status.SetConnectionState(7);
    EXPECT_EQ(Icon(CStatusArea::ConnectionPane), GetGlobalIcon(GlobalIcon::Offline)) << "above 4 is offline";
    status.SetConnectionState(-1);
    EXPECT_EQ(Icon(CStatusArea::ConnectionPane), nullptr);
    EXPECT_EQ(Text(CStatusArea::ConnectionPane), L"");

    status.UpdateUI(2, L"<DtmInfo state='Online'/>");
    EXPECT_EQ(Icon(CStatusArea::ConnectionPane), nullptr) << "only code 1 is a state fragment";
    status.UpdateUI(1, L"<DtmInfo dataSetState='validModified'/>");
    EXPECT_EQ(Icon(CStatusArea::ConnectionPane), nullptr) << "an absent attribute leaves its pane";
}

TEST_F(StatusAreaTest, ShowsDataSetSourceDeviceStatusAndFlagsByTheirTables)
{
    struct Case
    {
        void (CStatusArea::*set)(int);
        int value;
        int pane;
        int icon; // 0: none
        const wchar_t* text;
        const wchar_t* tip;
    };
    const Case cases[] = {
        {&CStatusArea::SetDataSetState, 1, CStatusArea::DataSetPane, GlobalIcon::Modified, L"", L"ValidModified"},
        {&CStatusArea::SetDataSetState, 2, CStatusArea::DataSetPane, GlobalIcon::Invalid, L"", L"InvalidModified"},
        {&CStatusArea::SetDataSetState, 3, CStatusArea::DataSetPane, 0, L"", L"AllDataLoaded"},
        {&CStatusArea::SetDataSetState, 7, CStatusArea::DataSetPane, 0, L"", L"Default"},
        {&CStatusArea::SetDataSourceState, 3, CStatusArea::DataSourcePane, GlobalIcon::Device, L"Device", L""},
        {&CStatusArea::SetDataSourceState, 2, CStatusArea::DataSourcePane, GlobalIcon::DataSetLocked,
         L"Data set locked", L""},
        {&CStatusArea::SetDataSourceState, 5, CStatusArea::DataSourcePane, 0, L"", L""},
        {&CStatusArea::SetDeviceStatus, 5, CStatusArea::DeviceStatusPane, GlobalIcon::StatusOk, L"", L"OK"},
        {&CStatusArea::SetDeviceStatus, 1, CStatusArea::DeviceStatusPane, GlobalIcon::Failure, L"", L"Failure"},
        {&CStatusArea::SetDeviceStatus, 6, CStatusArea::DeviceStatusPane, 0, L"", L""},
        {&CStatusArea::SetDeviceStatus, 0, CStatusArea::DeviceStatusPane, 0, L"", L""},
    };
    for (const Case& c : cases)
    {
        (status.*c.set)(c.value);
        EXPECT_EQ(Icon(c.pane), c.icon == 0 ? nullptr : GetGlobalIcon(c.icon)) << c.pane << " " << c.value;
        EXPECT_EQ(Text(c.pane), c.text) << c.pane << " " << c.value;
        EXPECT_EQ(Tip(c.pane), c.tip) << c.pane << " " << c.value;
    }
    status.UpdateUI(1, L"<DtmInfo modifiedInDevice='true'/>");
    EXPECT_EQ(Icon(CStatusArea::ModifiedInDevicePane), GetGlobalIcon(GlobalIcon::ModifiedInDevice));
    EXPECT_EQ(Tip(CStatusArea::ModifiedInDevicePane), L"Data modified in device");
    status.SetModifiedInDevice(false);
    EXPECT_EQ(Icon(CStatusArea::ModifiedInDevicePane), nullptr);
    status.SetDirectMode(true);
    EXPECT_EQ(Icon(CStatusArea::DirectModePane), GetGlobalIcon(GlobalIcon::DirectMode));
    EXPECT_EQ(Tip(CStatusArea::DirectModePane), L"Direct mode");
    status.SetMessageText(L"Ready");
    EXPECT_EQ(Text(CStatusArea::MessagePane), L"Ready");
}

TEST_F(StatusAreaTest, KeepsTheCommunicationIconAHundredMillisecondsAfterItEnds)
{
    const auto communicating = [&] { return Icon(CStatusArea::CommunicatingPane) != nullptr; };
    status.UpdateUI(1, L"<DtmInfo isCommunicating='1'/>");
    EXPECT_TRUE(communicating());
    EXPECT_EQ(Tip(CStatusArea::CommunicatingPane), L"Communication with device is in progress");
    status.UpdateUI(1, L"<DtmInfo isCommunicating='0'/>");
    status.UpdateUI(1, L"<DtmInfo isCommunicating='1'/>");
    const auto start = std::chrono::steady_clock::now();
    view_test::PumpUntil([&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(250); });
    EXPECT_TRUE(communicating()) << "a true flag within 100 ms keeps the icon";

    status.SetCommunicating(false);
    EXPECT_TRUE(communicating()) << "the icon stays until the timer fires";
    EXPECT_TRUE(view_test::PumpUntil([&] { return !communicating(); }));
    EXPECT_EQ(Tip(CStatusArea::CommunicatingPane), L"");
}

TEST_F(StatusAreaTest, PlacesTheNinePanesAfterEachOther)
{
    const int gap = status.Bar().Borders()[2];
    EXPECT_EQ(status.Bar().PaneCount(), 9);
    const int widths[] = {120, 24, 140, 24, 24, 24, 24, 24};
    int right = 0;
    for (int pane = 0; pane < 8; ++pane)
    {
        right = (pane == 0 ? 0 : right + gap) + widths[pane];
        int edges[9]{};
        SendMessageW(status.Bar().Handle(), SB_GETPARTS, 9, reinterpret_cast<LPARAM>(edges));
        EXPECT_EQ(edges[pane], right) << pane;
    }
    EXPECT_EQ(GetDlgCtrlID(status.Bar().Handle()), 0xE801);
}

class ActionAreaTest : public testing::Test
{
protected:
    ActionAreaTest()
    {
        EXPECT_NE(area.CreateArea(host.Handle()), nullptr);
        height = area.GetHeight();
        MoveWindow(area.Handle(), 0, 0, 400, height, TRUE);
    }
    RECT Button(int id) const { return RectIn(area.ButtonWindow(id), area.Handle()); }

    Host host;
    CActionArea area;
    int height = 0;
};

TEST_F(ActionAreaTest, PlacesLeftButtonsFromTheLeftAndRightButtonsFromTheRight)
{
    ASSERT_GT(height, 28);
    EXPECT_TRUE(area.AddActionDefaultSize(500, L"Help", ActionAlignment::Left));
    EXPECT_TRUE(area.AddActionDefaultSize(400, L"Close", ActionAlignment::Right));
    EXPECT_TRUE(area.AddActionDefaultSize(401, L"Apply", ActionAlignment::Right));
    EXPECT_EQ(Button(500).left, 10);
    EXPECT_EQ(Button(500).top, height / 2 - 14);
    EXPECT_EQ(Button(500).right - Button(500).left, 100);
    EXPECT_EQ(Button(401).left, 400 - 100 - 10) << "the last added stands at the right edge";
    EXPECT_EQ(Button(400).left, 400 - 100 - 10 - 100 - 10);

    EXPECT_FALSE(area.AddActionDefaultSize(500, L"Again", ActionAlignment::Left)) << "an id is added once";
    EXPECT_FALSE(area.RemoveAction(999));
    EXPECT_FALSE(area.SetActionText(L"x", 999));
    EXPECT_TRUE(area.RemoveAction(401));
    EXPECT_EQ(Button(400).left, 290);
    EXPECT_FALSE(area.SetBackgroundImage(L"C:\\nowhere\\picture.bmp"));
}

TEST_F(ActionAreaTest, ShiftsTheLeftButtonsByTheCaption)
{
    area.AddActionDefaultSize(500, L"Help", ActionAlignment::Left);
    LOGFONTW font{};
    wcscpy_s(font.lfFaceName, L"Tahoma");
    font.lfWeight = FW_BOLD;
    ASSERT_TRUE(area.SetCaption(L"Device", font, RGB(0, 0, 128)));
    font.lfHeight = height - 20;
    const window::Font measured(CreateFontIndirectW(&font));
    const window::WindowDC dc(area.Handle());
    const window::Selection selected(dc.Get(), measured.Get());
    SIZE text{};
    GetTextExtentPoint32W(dc.Get(), L"Device", 6, &text);
    EXPECT_EQ(Button(500).left, text.cx + 3 + 13 + 10);
    EXPECT_EQ(area.DecorationRect().left, 10);
    EXPECT_EQ(area.DecorationRect().top, 10);
}

TEST_F(ActionAreaTest, FitsThePictureToTheCaptionHeightAndLeavesItsCornerColourOut)
{
    area.AddActionDefaultSize(500, L"Help", ActionAlignment::Left);
    const int captionHeight = height - 20;
    const std::wstring path =
        view_test::WriteBitmapFile(L"action-picture.bmp", 120, 60, RGB(0, 128, 0), RGB(255, 0, 255));
    ASSERT_TRUE(area.SetBackgroundImage(path));
    const double factor = 60.0 / captionHeight;
    const RECT picture = area.DecorationRect();
    EXPECT_EQ(picture.right - picture.left, static_cast<int>(120 / factor));
    EXPECT_EQ(picture.bottom - picture.top, static_cast<int>(60 / factor));
    EXPECT_EQ(picture.left, 10);
    EXPECT_EQ(area.TransparentColour(), RGB(255, 0, 255));
    EXPECT_EQ(Button(500).left, static_cast<int>(120 / factor) + 13 + 10);
    DeleteFileW(path.c_str());
}

TEST_F(ActionAreaTest, AClickSendsTheActionOfTheButtonOnlyWithAController)
{
    area.AddActionDefaultSize(500, L"Help", ActionAlignment::Left);
    SendMessageW(area.ButtonWindow(500), BM_CLICK, 0, 0);
    CFakeController controller;
    area.SetUIController(&controller);
    SendMessageW(area.ButtonWindow(500), BM_CLICK, 0, 0);
    ASSERT_EQ(controller.events.size(), 1u);
    EXPECT_EQ(controller.events[0].kind, EUIEventKind::Action);
    EXPECT_EQ(controller.events[0].actionId, 500);
    EXPECT_EQ(controller.events[0].checkState, 2);
}

class ToolbarTest : public testing::Test
{
protected:
    ToolbarTest()
    {
        EXPECT_NE(toolbar.Create(host.Handle()), nullptr);
        toolbar.SetTextResource(&texts);
        MoveWindow(toolbar.Handle(), 0, 0, 960, toolbar.GetHeight(), TRUE);
    }
    std::wstring Tooltip(int command)
    {
        NMTTDISPINFOW info{};
        if (!toolbar.GetButtonTooltip(command, info))
            return L"<none>";
        return info.lpszText;
    }
    void ClickButton(int command)
    {
        RECT rect{};
        SendMessageW(toolbar.Handle(), TB_GETRECT, command, reinterpret_cast<LPARAM>(&rect));
        view_test::Click(toolbar.Handle(), POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    }

    Host host;
    view_test::CEnglishUiTexts texts;
    CToolbarArea toolbar;
};

TEST_F(ToolbarTest, ACheckButtonReportsItsStateAfterTheClick)
{
    CFakeController controller;
    toolbar.SetUIController(&controller);
    toolbar.AddButtonWithIcon(10, GetGlobalIcon(GlobalIcon::NavigationTree), ToolbarButtonKind::CheckedCheck,
                              L"Show tree");
    toolbar.AddSeparator();
    toolbar.AddButtonWithIcon(13, GetGlobalIcon(GlobalIcon::Refreshing), ToolbarButtonKind::Push, L"Refresh");
    EXPECT_EQ(toolbar.ButtonCount(), 3);
    EXPECT_TRUE(SendMessageW(toolbar.Handle(), TB_ISBUTTONCHECKED, 10, 0));
    ClickButton(10);
    ClickButton(10);
    ClickButton(13);
    ASSERT_EQ(controller.events.size(), 3u);
    EXPECT_EQ(controller.events[0].actionId, 10);
    EXPECT_EQ(controller.events[0].checkState, 1) << "unchecked after the first click";
    EXPECT_EQ(controller.events[1].checkState, 0);
    EXPECT_EQ(controller.events[2].actionId, 13);
    EXPECT_EQ(controller.events[2].checkState, 2) << "a push button leaves the default";
    view_test::Snapshot(L"toolbar");
}

TEST_F(ToolbarTest, TooltipsAreCutAt255AndDisabledButtonsSaySo)
{
    const HICON icon = GetGlobalIcon(GlobalIcon::Device);
    const std::wstring longText(300, L'x');
    toolbar.AddButtonWithIcon(11, icon, ToolbarButtonKind::Push, longText);
    toolbar.AddButtonWithIcon(12, icon, ToolbarButtonKind::Disabled, L"Print");
    toolbar.AddButtonWithIcon(14, nullptr, ToolbarButtonKind::Push, L"No icon");
    EXPECT_EQ(Tooltip(11), std::wstring(255, L'x') + L"...");
    EXPECT_FALSE(SendMessageW(toolbar.Handle(), TB_ISBUTTONENABLED, 12, 0)) << "kind 3 is added disabled";
    EXPECT_EQ(Tooltip(12), L"This button is currently disabled!");
    toolbar.EnableButton(12, true);
    EXPECT_EQ(Tooltip(12), L"Print");
    EXPECT_EQ(toolbar.ButtonCount(), 2) << "a null icon adds nothing";
    toolbar.RemoveButton(99);
    EXPECT_EQ(toolbar.ButtonCount(), 2);
    toolbar.RemoveButton(11);
    EXPECT_EQ(toolbar.ButtonCount(), 1);
}

window::Bitmap MakeBitmap(int width, int height, COLORREF colour)
{
    const window::WindowDC screen(nullptr);
    window::Bitmap bitmap(CreateCompatibleBitmap(screen.Get(), width, height));
    const window::MemoryDC dc(CreateCompatibleDC(screen.Get()));
    const window::Selection selected(dc.Get(), bitmap.Get());
    const window::Brush brush(CreateSolidBrush(colour));
    const RECT all{0, 0, width, height};
    FillRect(dc.Get(), &all, brush.Get());
    return bitmap;
}

class IdentificationAreaTest : public testing::Test
{
protected:
    IdentificationAreaTest()
    {
        EXPECT_NE(area.CreateArea(host.Handle()), nullptr);
        RECT client{};
        GetClientRect(area.Handle(), &client);
        height = client.bottom;
        MoveWindow(area.Handle(), 0, 0, 800, height, TRUE);
    }
    Host host;
    CIdentificationArea area;
    int height = 0;
};

TEST_F(IdentificationAreaTest, FitsPicturesToTheBandAndLaysTheLinesOutBetweenThem)
{
    const int limit = height - 6;
    ASSERT_GT(limit, 40);
    const window::Bitmap tall = MakeBitmap(100, 200, RGB(0, 128, 0));
    area.SetDeviceImage(tall.Get());
    EXPECT_EQ(area.DeviceImageSize().cy, limit);
    EXPECT_EQ(area.DeviceImageSize().cx, static_cast<int>(100 / (200.0 / limit)));
    EXPECT_NE(GetObjectType(tall.Get()), 0u) << "the caller keeps its bitmap";

    const window::Bitmap small = MakeBitmap(120, 40, RGB(200, 0, 0));
    area.SetCompanyLogo(small.Get());
    EXPECT_EQ(area.LogoSize().cx, 120);
    EXPECT_EQ(area.LogoSize().cy, 40);
    const HBITMAP first = area.LogoBitmap();
    const window::Bitmap wide = MakeBitmap(180, 30, RGB(0, 0, 200));
    area.SetCompanyLogo(wide.Get());
    EXPECT_EQ(GetObjectType(first), 0u) << "the previous logo is deleted";

    const RECT logo = RectIn(area.LogoWindow(), area.Handle());
    EXPECT_EQ(logo.left, 800 - 180 - 3);
    EXPECT_EQ(logo.top, 3);
    const int deviceWidth = area.DeviceImageSize().cx;
    const RECT line = RectIn(GetDlgItem(area.Handle(), CIdentificationArea::FirstLineId), area.Handle());
    EXPECT_EQ(line.left, deviceWidth + 20);
    EXPECT_EQ(line.right - line.left, 800 - 40 - 180 - deviceWidth);
    EXPECT_EQ(line.top, 10);
    const RECT third = RectIn(GetDlgItem(area.Handle(), CIdentificationArea::ThirdLineId), area.Handle());
    EXPECT_EQ(third.top, 2 * (line.bottom - line.top) + 18);

    area.SetFirstLine(L"Quolan P&T transmitter");
    area.SetSecondLine(L"Tag: PT-101");
    area.SetThirdLine(L"HART 5");
    EXPECT_TRUE(GetWindowLongPtrW(GetDlgItem(area.Handle(), CIdentificationArea::FirstLineId), GWL_STYLE) & SS_NOPREFIX)
        << "an ampersand shows as it is";
    view_test::Snapshot(L"identification");

    area.SetDeviceImageFromFile(L"C:\\nowhere\\device.bmp");
    EXPECT_EQ(area.DeviceImageSize().cx, 0) << "a picture that does not load leaves none";
}

TEST_F(IdentificationAreaTest, LoadsPicturesFromFilesAtTheFittedSize)
{
    const int limit = height - 6;
    const std::wstring device = view_test::WriteBitmapFile(L"device.bmp", 100, 200, RGB(0, 0, 128), RGB(0, 0, 128));
    const std::wstring logo = view_test::WriteBitmapFile(L"logo.bmp", 80, 30, RGB(128, 0, 0), RGB(128, 0, 0));
    area.SetDeviceImageFromFile(device);
    area.SetCompanyLogoFromFile(logo);
    EXPECT_EQ(area.DeviceImageSize().cy, limit);
    EXPECT_EQ(area.DeviceImageSize().cx, static_cast<int>(100 / (200.0 / limit)));
    EXPECT_EQ(area.LogoSize().cx, 80) << "a picture that fits keeps its size";
    EXPECT_EQ(area.LogoSize().cy, 30);
    DeleteFileW(device.c_str());
    DeleteFileW(logo.c_str());
}

TEST_F(IdentificationAreaTest, ReflectsTheClickOfAPictureControlPlacedOnIt)
{
    const HWND icon = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ICON | SS_NOTIFY, 400, 5, 16, 16,
                                      area.Handle(), reinterpret_cast<HMENU>(77), nullptr, nullptr);
    int clicks = 0;
    window::ContainedWindow alarm([&](window::Message& m) {
        if (m.id == window::Reflected(WM_COMMAND) && HIWORD(m.wParam) == STN_CLICKED)
            ++clicks;
        return false;
    });
    alarm.Subclass(icon);
    SendMessageW(area.Handle(), WM_COMMAND, MAKEWPARAM(77, STN_CLICKED), reinterpret_cast<LPARAM>(icon));
    EXPECT_EQ(clicks, 1);
}
} // namespace
