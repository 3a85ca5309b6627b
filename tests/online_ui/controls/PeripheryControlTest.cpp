// The controls that show more than they edit: buttons, captions, texts, pictures, bars, LEDs,
// dates, addresses, options and the header's alarm icon.
#include "ControlTestSupport.h"

#include "online_ui/controls/AlarmIconControl.h"
#include "online_ui/controls/ButtonControls.h"
#include "online_ui/controls/DatePickerControl.h"
#include "online_ui/controls/FloatBarControl.h"
#include "online_ui/controls/IPAddressControl.h"
#include "online_ui/controls/ImageControl.h"
#include "online_ui/controls/LEDControl.h"
#include "online_ui/controls/OptionControl.h"
#include "online_ui/controls/StaticControls.h"
#include "online_ui/resources/OnlineUIArtIds.h"
#include "online_ui/shell/IconStore.h"
#include "online_ui/views/NavigationArea.h"

#include "platform/window/Gdi.h"

#include <cstdio>

using namespace controls_test;

namespace
{
// Controls hold raw pointers to the view and the controller. Each test makes its controls as
// locals of the test body, so they are destroyed before these two fixture members. Every test gets
// a fresh pair, so the recorded events and tooltips start out empty.
class PeripheryTest : public testing::Test
{
protected:
    // Has to run before the first control is made: the tests recognise a state icon by its global
    // id through IconIdOf, and that needs a loaded store.
    void SetUp() override { EnsureIcons(); }

    // Builds the control but not its window. The caller calls CreateControlWindow itself, so
    // settings such as an image path, a fixed height or the vertical direction can be given first.
    // The extra arguments go behind the common three to the control's constructor. The tag set
    // here is the one expected back in the label button's event, and view id 7 is the one TestView
    // and TestController report.
    template <class Control, class... Extra>
    std::unique_ptr<Control> Make(Extra... extra)
    {
        auto control = std::make_unique<Control>(3, &view, &controller, extra...);
        control->SetTag(L"Method_loop_test");
        control->SetViewId(7);
        return control;
    }
    // Feeds the control the way a DTM update does, from text to a parsed node. The parsed document
    // is a temporary that lives until the end of the full expression, so the raw node pointer
    // stays valid throughout UpdateFromXml but must not be kept after it.
    static void Update(IFdtControl& control, std::wstring_view controlData)
    {
        control.UpdateFromXml(ControlData(controlData).node.Get());
    }
    // The messages go straight to the window, so the real mouse position does not matter. Both
    // halves are needed, because a Windows button reports its click on the release, and only when
    // that lies inside it; point (4, 4) is inside each control clicked here. Pump then handles
    // whatever the click has posted.
    static void Click(HWND window)
    {
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        Pump();
    }

    // The view is declared before the controller and so is destroyed after it.
    TestView view;
    TestController controller;
};

// Two ways to trigger the button are counted together: the mouse click gives the first event and
// the Enter key the second. Without the explicit focus the key part would depend on what the click
// did to the focus.
TEST_F(PeripheryTest, ButtonSendsItsActionOnClickAndOnEnterRelease)
{
    auto button = Make<CFdtButtonControl>();
    button->CreateControlWindow();
    button->SetActionId(12);
    button->SetLabel(L"Loop test");
    EXPECT_EQ(button->GetSize().cx, 180);
    EXPECT_EQ(button->GetSize().cy, 24);
    Click(button->Handle());
    SetFocus(button->Handle());
    EXPECT_NE(GetWindowLongW(button->Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON, 0) << "default frame while focused";
    Press(button->Handle(), VK_RETURN);
    ASSERT_EQ(controller.events.size(), 2u);
    EXPECT_EQ(controller.events[0].kind, EUIEventKind::Action);
    EXPECT_EQ(controller.events[0].actionId, 12);
    // The frame follows the focus, so the style bit that was set above must be gone once another
    // window has the focus.
    FocusElsewhere(view);
    EXPECT_EQ(GetWindowLongW(button->Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON, 0);

    Update(*button, L"<ControlData enabled='0' label='Busy'/>");
    EXPECT_FALSE(IsWindowEnabled(button->Handle()));
    EXPECT_EQ(WindowText(button->Handle()), L"Busy");
    // A flag that cannot be read makes the update throw; it is not quietly taken as off.
    EXPECT_THROW(Update(*button, L"<ControlData enabled='yes'/>"), std::exception);
}

// The separator fills what the caption text leaves free: its left end depends on the text, its
// right end on the layout width or, without one, on the 400 pixel wide window.
TEST_F(PeripheryTest, CaptionLineStartsAfterTheTextAndEndsAtTheLayoutWidth)
{
    auto caption = Make<CFdtCaptionControl>();
    caption->CreateControlWindow();
    caption->SetLabel(L"Process variables");
    RECT line = RectInParent(caption->SeparatorWindow());
    EXPECT_GT(line.left, 40);
    EXPECT_EQ(line.right, 400) << "to the window's edge while the layout gives no width";
    caption->SetLayoutWidth(300);
    EXPECT_EQ(RectInParent(caption->SeparatorWindow()).right, 300);
    // With no text there is nothing to keep clear of, so the line covers the full width from 0.
    caption->SetLabel(L"");
    EXPECT_EQ(RectInParent(caption->SeparatorWindow()).left, 0);
    Update(*caption, L"<ControlData label='Output'/>");
    EXPECT_EQ(WindowText(caption->CaptionWindow()), L"Output");
}

TEST_F(PeripheryTest, StaticTextShowsEveryLineOfItsText)
{
    auto text = Make<CFdtStaticTextControl>();
    text->CreateControlWindow();
    // An empty text still takes the normal row height of 24, so the control does not collapse in
    // the layout.
    text->SetLabel(L"");
    EXPECT_EQ(text->GetSize().cy, 24);
    text->SetLabel(L"Loop current is fixed.\nThe loop will be returned to automatic control.\nWait 10 s.");
    // The expected height is built from a measured line and not from a fixed number, so the check
    // holds whatever size the GUI font has on the machine. It is a lower bound; the control may
    // add a margin.
    const int lineHeight = text->GetTextHeight(L"(", static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    EXPECT_GE(text->GetSize().cy, 3 * lineHeight);
    EXPECT_EQ(text->GetSize().cx, 400);

    // A method page gives its text more room; the text never shrinks it.
    auto tall = Make<CFdtStaticTextControl>();
    // The height of 60 is given before the window is created, and the one-line text set later
    // would need far less.
    tall->SetOverwriteControlHeight(60);
    tall->CreateControlWindow();
    tall->SetLabel(L"Short");
    EXPECT_EQ(tall->GetSize().cy, 60);
}

TEST_F(PeripheryTest, HeadingBarPaintsItsGradient)
{
    auto heading = Make<CFdtStaticControl>();
    heading->CreateControlWindow();
    heading->SetLabel(L"Device status");
    UpdateWindow(heading->BarWindow());
    window::WindowDC dc(heading->BarWindow());
    // Forces the paint to happen inside this call. GetPixel reads what is on the window, so a
    // paint still waiting in the queue would leave old pixels to compare.
    RedrawWindow(heading->BarWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(GetPixel(dc.Get(), 0, 1), RGB(32, 151, 64));
    const COLORREF last = GetPixel(dc.Get(), 399, 1);
    // The gradient runs in 255 steps from (32, 151, 64) on the left, and the last pixel is at step
    // 254, just short of the end colour. With integer division red is 32 + 254 * 108 / 255 = 32 +
    // 107 = 139, and green is 151 + 254 * 49 / 255 = 151 + 48 = 199. Rounding the other way in the
    // control would fail here by one.
    EXPECT_EQ(GetRValue(last), 32 + 254 * (140 - 32) / 255);
    EXPECT_EQ(GetGValue(last), 151 + 254 * (200 - 151) / 255);
}

// Writes a plain grey 24-bit bitmap into the temp folder and returns its path. The size is part of
// the name, so two sizes give two files, while the same size overwrites the earlier one.
std::wstring WriteBitmap(int width, int height)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path =
        std::wstring(folder) + L"quolan-picture-" + std::to_wstring(width) + L"x" + std::to_wstring(height) + L".bmp";
    // Bitmap rows are padded to a multiple of four bytes. A width of 40 gives 120 bytes and needs
    // no padding; a width of 10 would give 30 and be padded to 32.
    const int stride = (width * 3 + 3) & ~3;
    BITMAPINFOHEADER info{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    BITMAPFILEHEADER file{0x4D42, 0, 0, 0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    std::vector<unsigned char> pixels(static_cast<std::size_t>(stride) * height, 0x80);
    // The total size is known only once the pixel buffer exists. For 40 x 30 it is 54 header bytes
    // plus 120 * 30 = 3600 pixel bytes, 3654 in all.
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    FILE* out = _wfopen(path.c_str(), L"wb");
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::fwrite(pixels.data(), 1, pixels.size(), out);
    std::fclose(out);
    return path;
}

// Covers where a picture can come from (absolute path, resource, relative path), how its size is
// chosen, and what an update does to a picture already shown.
TEST_F(PeripheryTest, ImageLoadsAtItsOwnOrAGivenSizeAndClicksItsAction)
{
    const std::wstring path = WriteBitmap(40, 30);
    auto natural = Make<CFdtImageControl>();
    natural->SetImagePath(path);
    // A height of 0 means no size is given, so the width of 100 is ignored as well and the control
    // takes the picture's own 40 x 30.
    natural->SetSize(100, 0);
    natural->CreateControlWindow();
    ASSERT_TRUE(natural->HasImage());
    EXPECT_EQ(natural->GetSize().cx, 40);
    EXPECT_EQ(natural->GetSize().cy, 30);
    Click(natural->Handle());
    EXPECT_TRUE(controller.events.empty()) << "no action id";

    auto stretched = Make<CFdtImageControl>();
    stretched->SetImagePath(path);
    // With both sides given the picture is stretched to them, without regard to its proportions.
    stretched->SetSize(100, 50);
    stretched->SetActionId(4);
    stretched->CreateControlWindow();
    EXPECT_EQ(stretched->ImageSize().cx, 100);
    EXPECT_EQ(stretched->ImageSize().cy, 50);
    Click(stretched->Handle());
    ASSERT_EQ(controller.events.size(), 1u);
    EXPECT_EQ(controller.events[0].actionId, 4);

    auto resource = Make<CFdtImageControl>();
    resource->SetResourceId(IDB_ONLINE_UI_TOOLBOX);
    resource->CreateControlWindow();
    EXPECT_EQ(resource->GetSize().cx, 16);

    auto relative = Make<CFdtImageControl>();
    relative->SetImagePath(L"pics\\logo.bmp");
    // A relative path is completed with a folder when it is set, before a window exists. The
    // second check makes sure that joining the two parts does not double the backslash.
    EXPECT_TRUE(relative->ImagePath().ends_with(L"\\pics\\logo.bmp"));
    EXPECT_EQ(relative->ImagePath().find(L"\\\\"), std::wstring::npos);
    relative->CreateControlWindow();
    EXPECT_FALSE(relative->IsBound()) << "no picture, no window";

    // An update without a picture keeps the one shown; one with another picture shows that.
    const auto shown = [](HWND window) { return SendMessageW(window, STM_GETIMAGE, IMAGE_BITMAP, 0); };
    // The image handle held by the window stands for the picture itself: the same handle means it
    // was not loaded again, another one means it was replaced.
    const LRESULT before = shown(natural->Handle());
    Update(*natural, L"<ControlData width='0' height='0'/>");
    EXPECT_EQ(shown(natural->Handle()), before);
    Update(*natural, L"<ControlData imagePath='" + WriteBitmap(20, 10) + L"'/>");
    EXPECT_NE(shown(natural->Handle()), before);
    // The size follows the new picture; the old 40 x 30 is not kept as a frame for it.
    EXPECT_EQ(natural->ImageSize().cx, 20);
    const LRESULT second = shown(natural->Handle());
    Update(*natural, L"<ControlData imagePath='C:\\nowhere.bmp'/>");
    EXPECT_EQ(shown(natural->Handle()), second) << "a picture that does not load leaves the shown one";
}

// The button keeps a width of 150 until its text needs more, then grows in whole steps of 75. The
// test makes its own text long enough, because the pixel width of a given text differs with the
// font.
TEST_F(PeripheryTest, LabelButtonGrowsToItsTextAndSendsItsTag)
{
    auto button = Make<CFdtLabelButtonControl>();
    button->CreateControlWindow();
    const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    std::wstring text = L"Loop test";
    // The button needs 1.3 times the text width, written as 13 to 10 to stay in integers. The loop
    // ends at the first text wider than 115 pixels: 115 * 13 = 1495 still fits into 1500, 116 * 13
    // = 1508 does not.
    while (button->GetTextWidth(text, font) * 13 <= 150 * 10)
        text += L" and more";
    button->SetButtonText(text);
    const int width = button->GetTextWidth(text, font);
    // Adding 749 before dividing by 750 rounds the number of steps up. A text of 120 pixels gives
    // 1560 - 1500 = 60, so one step and a width of 225; one of 180 pixels gives 840, so two steps
    // and 300.
    const int expected = 150 + 75 * ((width * 13 - 150 * 10 + 749) / 750);
    EXPECT_EQ(RectInParent(button->ButtonWindow()).right - RectInParent(button->ButtonWindow()).left, expected);
    EXPECT_EQ(RectInParent(button->ButtonWindow()).left, 186);
    Click(button->ButtonWindow());
    ASSERT_EQ(controller.events.size(), 1u);
    // No action id was set, so the event carries -1 and the receiver has to go by the tag given in
    // Make.
    EXPECT_EQ(controller.events[0].actionId, -1);
    EXPECT_EQ(controller.events[0].tag, L"Method_loop_test");
}

// The control's own icon files, as the host sees them.
std::wstring ArtFile(std::wstring_view name)
{
    // The folder is a string literal supplied by a macro, joined to its neighbours by the
    // compiler. It is written with forward slashes, which are turned into backslashes below.
    std::wstring path = L"Z:" QUOLAN_ART_FOLDER L"/";
    path += name;
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

HBITMAP ButtonImage(HWND button)
{
    // The icon is asked for as a bitmap, matching the BS_BITMAP style the tests look for. The
    // result is null when the button has no image.
    return reinterpret_cast<HBITMAP>(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0));
}

TEST_F(PeripheryTest, LabelButtonIconSurvivesAnEmptyText)
{
    auto print = Make<CFdtLabelButtonControl>();
    print->CreateControlWindow();
    print->SetIcon(ArtFile(L"print.ico"));
    // The order matters: the icon is set first, so the empty text that follows has the chance to
    // switch the button back to text style, which it must not do.
    print->SetButtonText(L"");
    EXPECT_NE(ButtonImage(print->ButtonWindow()), nullptr);
    EXPECT_NE(GetWindowLongW(print->ButtonWindow(), GWL_STYLE) & BS_BITMAP, 0) << "an empty text keeps the icon";

    auto other = Make<CFdtLabelButtonControl>();
    other->CreateControlWindow();
    other->SetIcon(ArtFile(L"status-not-available.ico"));
    EXPECT_NE(ButtonImage(other->ButtonWindow()), nullptr);
    EXPECT_NE(ButtonImage(other->ButtonWindow()), ButtonImage(print->ButtonWindow()));

    // A text switches back to the text style; a file that does not load shows no image.
    other->SetButtonText(L"Print");
    EXPECT_EQ(GetWindowLongW(other->ButtonWindow(), GWL_STYLE) & BS_BITMAP, 0);
    auto missing = Make<CFdtLabelButtonControl>();
    missing->CreateControlWindow();
    missing->SetIcon(ArtFile(L"none.ico"));
    EXPECT_EQ(ButtonImage(missing->ButtonWindow()), nullptr);
}

// The position is the value's share of the range in percent: 12 between 4 and 20 gives (12 - 4) /
// (20 - 4) = 50. The updates build on each other, since an attribute left out keeps its earlier
// value.
TEST_F(PeripheryTest, FloatBarStandsBetweenItsBounds)
{
    auto bar = Make<CFdtFloatBarControl>(true);
    bar->CreateControlWindow();
    Update(*bar, L"<ControlData value='12' min='4' max='20' unit='mA' label='Loop current'/>");
    EXPECT_EQ(bar->Position(), 50);
    EXPECT_EQ(WindowText(bar->ValueWindow()), L"12mA");
    EXPECT_EQ(WindowText(bar->MinimumWindow()), L"4mA");
    EXPECT_EQ(IconIdOf(bar->IconWindow()), 34);
    // Below the minimum the bar stops at 0 and does not go negative. The bounds are absent from
    // this update, so 3 is still judged against 4 and 20.
    Update(*bar, L"<ControlData value='3'/>");
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(WindowText(bar->MaximumWindow()), L"20mA") << "an absent bound keeps its window";
    EXPECT_EQ(IconIdOf(bar->IconWindow()), 30);
    EXPECT_EQ(view.TooltipOf(bar->BarWindow()), L"The value is outside the range of the bar.");
    // The upper bound belongs to the range: exactly 20 gives 100 and brings back icon 34.
    Update(*bar, L"<ControlData value='20'/>");
    EXPECT_EQ(bar->Position(), 100);
    EXPECT_EQ(IconIdOf(bar->IconWindow()), 34);
    // Text that is no number leaves the bar where the last value put it, at 100; only the icon
    // tells that the value is not usable.
    Update(*bar, L"<ControlData value='x'/>");
    EXPECT_EQ(bar->Position(), 100);
    EXPECT_EQ(IconIdOf(bar->IconWindow()), 30);

    // Bounds so far apart that the arithmetic overflows put the bar at 0.
    Update(*bar, L"<ControlData value='0' min='-1e308' max='1e308'/>");
    // The span of 2e308 is beyond the largest double, about 1.8e308. The value lies in the exact
    // middle, yet the expected position is 0 and not 50.
    EXPECT_EQ(bar->Position(), 0);

    auto vertical = Make<CFdtFloatBarControl>(false);
    // The direction is chosen before the window is created, and the bar then stands upright, 24
    // wide and 240 high, with the maximum above the minimum.
    vertical->SetVertical(true);
    vertical->CreateControlWindow();
    const RECT column = RectInParent(vertical->BarWindow());
    EXPECT_EQ(column.right - column.left, 24);
    EXPECT_EQ(column.bottom - column.top, 240);
    EXPECT_LT(RectInParent(vertical->MaximumWindow()).top, RectInParent(vertical->MinimumWindow()).top);
}

// A value of 5 is 4 + 1, so the LEDs for 1 and 4 are lit and the one for 2 stays dark. The colour
// depends on the status alone: the dark LED has one too.
TEST_F(PeripheryTest, LedsLightForTheirBitsInTheirStatusColours)
{
    auto leds = Make<CFdtLEDControl>(false);
    leds->CreateControlWindow();
    Update(*leds, L"<ControlData value='5'><BitEnumerator value='1' label='Device malfunction' status='error'/>"
                  L"<BitEnumerator value='2' label='Configuration changed' status='Error'/>"
                  L"<BitEnumerator value='4' label='Cold start' status='function_check'/></ControlData>");
    ASSERT_EQ(leds->Count(), 3u);
    EXPECT_TRUE(leds->Item(0).GetControl().IsLit());
    EXPECT_FALSE(leds->Item(1).GetControl().IsLit());
    EXPECT_TRUE(leds->Item(2).GetControl().IsLit());
    EXPECT_EQ(leds->Item(0).GetControl().Color(), RGB(255, 0, 0));
    // The capital letter makes this status an unknown one, which gets the green used as the
    // default.
    EXPECT_EQ(leds->Item(1).GetControl().Color(), RGB(0, 255, 0)) << "status compared exactly";
    EXPECT_EQ(leds->Item(2).GetControl().Color(), RGB(255, 128, 0));
    // Rows lie 25 apart and the last has no gap below it, so the height is 25 * count - 5: 70 for
    // three LEDs and 95 for four. No LEDs at all must give 0 and not the -5 of that formula.
    EXPECT_EQ(leds->GetSize().cy, 70);
    // Kept so that a later comparison can tell whether the update reused the LED window or made a
    // new one.
    const HWND firstLed = leds->Item(0).GetControlWindow();
    EXPECT_EQ(RectInParent(firstLed).left, 186);
    EXPECT_EQ(RectInParent(leds->Item(2).GetControlWindow()).top, 50);

    // The same bits in another order keep their LEDs; a new bit rebuilds them all.
    Update(*leds, L"<ControlData value='0'><BitEnumerator value='4' label='Cold start'/>"
                  L"<BitEnumerator value='2' label='Changed'/><BitEnumerator value='1' label='Malfunction'/>"
                  L"</ControlData>");
    EXPECT_EQ(leds->Item(0).GetControlWindow(), firstLed);
    // Entries are matched by bit value and not by position: the entry for 1 now comes last, yet
    // its label goes to the first LED.
    EXPECT_EQ(WindowText(leds->Item(0).LabelWindow()), L"Malfunction");
    EXPECT_FALSE(leds->Item(0).GetControl().IsLit());
    Update(*leds, L"<ControlData value='0' inconsistentFlag='Status unknown'><BitEnumerator value='0' label='Ok'/>"
                  L"<BitEnumerator value='1'/><BitEnumerator value='2'/><BitEnumerator value='4'/></ControlData>");
    ASSERT_EQ(leds->Count(), 4u);
    // The value 0 shares no bit with an LED, so a plain mask test could never light this one; it
    // needs a comparison of its own.
    EXPECT_TRUE(leds->Item(0).GetControl().IsLit()) << "value 0 lights the LED of 0";
    EXPECT_EQ(leds->GetSize().cy, 95);
    EXPECT_EQ(IconIdOf(leds->IconWindow()), 30);
    EXPECT_EQ(view.TooltipOf(leds->IconWindow()), L"Status unknown");
    auto empty = Make<CFdtLEDControl>(false);
    empty->CreateControlWindow();
    Update(*empty, L"<ControlData value='0'/>");
    EXPECT_EQ(empty->GetSize().cy, 0) << "no LEDs, no height";

    // The four bits are the same as before. Without the inconsistentFlag the icon goes back to 34,
    // and a semanticError does not change that.
    Update(*leds, L"<ControlData value='0' semanticError='x'><BitEnumerator value='0'/><BitEnumerator value='1'/>"
                  L"<BitEnumerator value='2'/><BitEnumerator value='4'/></ControlData>");
    EXPECT_EQ(IconIdOf(leds->IconWindow()), 34);
}

// Follows one date from the DTM to the user's change and back. The start value is a leap day, so
// the parser has to accept 29 February in a leap year, while the list near the end has it refused
// for 2007.
TEST_F(PeripheryTest, DatePickerShowsTheDtmDateAndSendsAChangeOnce)
{
    auto date = Make<CFdtDatePickerControl>(false);
    date->CreateControlWindow();
    Update(*date, L"<ControlData value='2008-02-29' label='Date'/>");
    SYSTEMTIME shown{};
    SendMessageW(date->PickerWindow(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown.wYear, 2008);
    EXPECT_EQ(shown.wMonth, 2);
    EXPECT_EQ(shown.wDay, 29);
    EXPECT_EQ(RectInParent(date->PickerWindow()).left, 186);

    // The user steps a field of the date on with the arrow key, then presses Enter and leaves.
    SetFocus(date->PickerWindow());
    // Which field the arrow keys reach depends on the date format of the system. The test
    // therefore never expects a fixed new date; it reads the picker and compares the event with
    // that.
    Press(date->PickerWindow(), VK_RIGHT);
    Press(date->PickerWindow(), VK_UP);
    ASSERT_TRUE(date->IsChanged());
    Press(date->PickerWindow(), VK_RETURN);
    ASSERT_EQ(controller.events.size(), 1u);
    EXPECT_EQ(controller.events[0].kind, EUIEventKind::GenericSet);
    SendMessageW(date->PickerWindow(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(controller.events[0].text, CFdtDatePickerControl::FormatDate(shown));
    EXPECT_NE(controller.events[0].text, L"2008-02-29");
    EXPECT_EQ(controller.events[0].text.size(), 10u);
    FocusElsewhere(view);
    EXPECT_EQ(controller.events.size(), 2u) << "sent again until the DTM's update";
    // Sending alone does not end the change, only the DTM's answer does. With the sent date echoed
    // back, entering and leaving the control sends nothing more.
    Update(*date, L"<ControlData value='" + controller.events[0].text + L"'/>");
    SetFocus(date->PickerWindow());
    FocusElsewhere(view);
    EXPECT_EQ(controller.events.size(), 2u);

    // A text that is no valid date falls back to the current day, taken in UTC as GetSystemTime
    // gives it.
    SYSTEMTIME today{};
    GetSystemTime(&today);
    for (const wchar_t* unparsable : {L"29.02.2008", L"", L"2007-02-29"})
    {
        Update(*date, L"<ControlData value='" + std::wstring(unparsable) + L"'/>");
        SendMessageW(date->PickerWindow(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown));
        EXPECT_EQ(shown.wYear, today.wYear) << unparsable;
        EXPECT_EQ(shown.wDay, today.wDay) << unparsable;
    }
    // SYSTEMTIME lists year, month, day of week and day, so this is 2 January of the year 7. The
    // fields are padded with zeros to the fixed ten characters.
    EXPECT_EQ(CFdtDatePickerControl::FormatDate(SYSTEMTIME{7, 1, 0, 2}), L"0007-01-02");
}

TEST_F(PeripheryTest, ReadOnlyDatePickerSwallowsKeys)
{
    auto date = Make<CFdtDatePickerControl>(false);
    date->CreateControlWindow();
    date->SetReadOnly(true);
    // The update says enabled, but the read-only setting made before it has to win, or the key
    // below would change the date.
    Update(*date, L"<ControlData value='2010-05-05' enabled='1'/>");
    SetFocus(date->PickerWindow());
    Press(date->PickerWindow(), VK_UP);
    FocusElsewhere(view);
    SYSTEMTIME shown{};
    SendMessageW(date->PickerWindow(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown.wDay, 5);
    EXPECT_TRUE(controller.events.empty());
}

// What the picker tells its parent when the user picks in the calendar.
void Notify(HWND picker, UINT code, const SYSTEMTIME* date = nullptr)
{
    NMDATETIMECHANGE change{};
    // The id and the window handle are filled in as the real picker would do it, since the parent
    // uses them to pass the notification back to the right control.
    change.nmhdr = {picker, static_cast<UINT_PTR>(GetDlgCtrlID(picker)), code};
    if (date != nullptr)
        change.st = *date;
    SendMessageW(GetParent(picker), WM_NOTIFY, change.nmhdr.idFrom, reinterpret_cast<LPARAM>(&change));
}

TEST_F(PeripheryTest, CalendarPicksFollowTheEditableState)
{
    auto date = Make<CFdtDatePickerControl>(false);
    date->CreateControlWindow();
    Update(*date, L"<ControlData value='2010-05-05'/>");
    // The third member is the day of the week, left at 0; the day comes fourth.
    SYSTEMTIME other{2010, 5, 0, 6};
    // The picker is set first and the notification sent after it, so the date shown and the date
    // reported agree, as they do when a user picks.
    SendMessageW(date->PickerWindow(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&other));
    Notify(date->PickerWindow(), DTN_DATETIMECHANGE, &other);
    EXPECT_TRUE(date->IsChanged());
    SYSTEMTIME same{2010, 5, 0, 5};
    SendMessageW(date->PickerWindow(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&same));
    // The pick is compared with the DTM's date and not with the previous pick, so going back to
    // the fifth takes the change away again.
    Notify(date->PickerWindow(), DTN_DATETIMECHANGE, &same);
    EXPECT_FALSE(date->IsChanged()) << "the same date again is no change";
    Notify(date->PickerWindow(), DTN_CLOSEUP);
    EXPECT_TRUE(controller.events.empty());

    // Not editable: a pick is replaced by the DTM's date when the calendar closes.
    controller.editingAllowed = false;
    // The same pick as before, now with editing refused by the controller. The picker shows the
    // sixth until the close-up notification puts the fifth back, and nothing is sent.
    SendMessageW(date->PickerWindow(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&other));
    Notify(date->PickerWindow(), DTN_DATETIMECHANGE, &other);
    Notify(date->PickerWindow(), DTN_CLOSEUP);
    SYSTEMTIME shown{};
    SendMessageW(date->PickerWindow(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown.wDay, 5);
    EXPECT_TRUE(controller.events.empty());
}

TEST_F(PeripheryTest, AddressIsSentWhenTheControlIsLeftAfterAChange)
{
    auto address = Make<CFdtIPAddressControl>(false);
    address->CreateControlWindow();
    // 300 does not fit into one field of the address, which ends at 255. The whole address is
    // refused and shown as zeros, not just the bad field; a text with too few fields is treated
    // the same way.
    Update(*address, L"<ControlData value='192.168.1.300'/>");
    EXPECT_EQ(address->GetAddressText(), L"0.0.0.0");
    EXPECT_EQ(address->LastAddress(), L"0.0.0.0");
    Update(*address, L"<ControlData value='10.0.0'/>");
    EXPECT_EQ(address->GetAddressText(), L"0.0.0.0");
    // Tabbing through a malformed value changes nothing.
    SetFocus(GetWindow(address->AddressWindow(), GW_CHILD));
    FocusElsewhere(view);
    EXPECT_TRUE(controller.events.empty());

    Update(*address, L"<ControlData value='192.168.1.30'/>");
    EXPECT_EQ(address->GetAddressText(), L"192.168.1.30");
    // The address control holds four edit windows as children; the walk collects them in sibling
    // order.
    HWND field = GetWindow(address->AddressWindow(), GW_CHILD);
    std::vector<HWND> fields;
    for (; field != nullptr; field = GetWindow(field, GW_HWNDNEXT))
        fields.push_back(field);
    ASSERT_EQ(fields.size(), 4u);
    // The fields sit right to left or left to right depending on the system; find the one with 168.
    HWND second = nullptr;
    for (HWND f : fields)
        if (WindowText(f) == L"168")
            second = f;
    ASSERT_NE(second, nullptr);
    SetFocus(second);
    // Selecting the whole content makes the typed 7 replace 168 and not be added to it.
    SendMessageW(second, EM_SETSEL, 0, -1);
    Type(second, L"7");
    for (HWND f : fields)
        if (WindowText(f) == L"1")
            SetFocus(f);
    EXPECT_TRUE(controller.events.empty()) << "moving between fields sends nothing";
    // The focus now leaves the control as a whole, which is the moment the address is sent, once
    // and complete.
    FocusElsewhere(view);
    ASSERT_EQ(controller.events.size(), 1u);
    EXPECT_EQ(controller.events[0].text, L"192.7.1.30");
    EXPECT_TRUE(controller.events[0].valid);
    // Unlike the date, a sent address counts as done at once: no update has come from the DTM, and
    // leaving again still sends nothing.
    SetFocus(second);
    FocusElsewhere(view);
    EXPECT_EQ(controller.events.size(), 1u) << "no change since";
}

class OptionTest : public PeripheryTest
{
protected:
    // Makes choices whose labels count from 0 and whose tags count from 1, so a test can tell an
    // index from a tag: button 2 has tag 3. Choices and arrangement are set before the window is
    // created.
    std::unique_ptr<CFdtOptionControl> MakeOptions(int count, bool horizontal, std::uint32_t perLine)
    {
        auto options = Make<CFdtOptionControl>(false);
        CChoiceList choices;
        for (int index = 0; index < count; ++index)
            choices.Add({L"Choice " + std::to_wstring(index), std::to_wstring(index + 1)});
        options->SetChoices(choices);
        options->SetArrangement(horizontal, perLine);
        options->CreateControlWindow();
        return options;
    }
};

struct GridCase
{
    int count;
    bool horizontal;
    std::uint32_t perLine;
    std::vector<POINT> positions; // relative to (L + 26, 0)
};

// Columns are 110 apart and rows 26. In the first grid, five buttons in rows of three, button 3
// starts the second row at (0, 26). In the last one, filled downwards with two to a column, button
// 2 starts the second column at (110, 0). A count of 0 puts all buttons in one line, just as
// AllInOneLine does for the vertical case.
TEST_F(OptionTest, ButtonsWrapAfterTheirCountPerLine)
{
    const std::vector<GridCase> grids = {
        {5, true, 3, {{0, 0}, {110, 0}, {220, 0}, {0, 26}, {110, 26}}},
        {3, true, 1, {{0, 0}, {0, 26}, {0, 52}}},
        {3, true, 0, {{0, 0}, {110, 0}, {220, 0}}},
        {3, false, CFdtOptionControl::AllInOneLine, {{0, 0}, {0, 26}, {0, 52}}},
        {3, false, 2, {{0, 0}, {0, 26}, {110, 0}}},
    };
    for (const GridCase& grid : grids)
    {
        auto options = MakeOptions(grid.count, grid.horizontal, grid.perLine);
        for (std::size_t index = 0; index < grid.positions.size(); ++index)
        {
            const RECT at = RectInParent(options->Button(index));
            // The 186 is L + 26 from GridCase, the same left edge the LEDs and the date picker
            // have.
            EXPECT_EQ(at.left, 186 + grid.positions[index].x) << grid.perLine << " button " << index;
            EXPECT_EQ(at.top, grid.positions[index].y) << grid.perLine << " button " << index;
        }
    }
}

TEST_F(OptionTest, ChoosingAnotherButtonSendsItsChoice)
{
    auto options = MakeOptions(3, true, 4);
    Update(*options, L"<ControlData/>");
    EXPECT_EQ(SendMessageW(options->Button(0), BM_GETCHECK, 0, 0), BST_CHECKED) << "no value: the first";
    // A click on the button that is already chosen is no change and stays silent.
    Click(options->Button(0));
    EXPECT_TRUE(controller.events.empty());
    Click(options->Button(2));
    ASSERT_EQ(controller.events.size(), 1u);
    EXPECT_EQ(controller.events[0].kind, EUIEventKind::OptionSet);
    EXPECT_EQ(controller.events[0].text, L"3");
    // No choice has the tag 9. The control then shows none as chosen and does not fall back to the
    // first, as it does when the value is missing.
    Update(*options, L"<ControlData value='9'/>");
    for (std::size_t index = 0; index < 3; ++index)
        EXPECT_EQ(SendMessageW(options->Button(index), BM_GETCHECK, 0, 0), BST_UNCHECKED);

    options->SetReadOnly(true);
    options->EnableButtons(false);
    // An update that enables the control must not bring the buttons of a read-only one back to
    // life.
    Update(*options, L"<ControlData value='1' enabled='1'/>");
    EXPECT_FALSE(IsWindowEnabled(options->Button(0)));
}

// Stands in for the navigation tree and records the view ids it is asked to select; its other
// methods do nothing.
class TestNavigation final : public INavigationArea
{
public:
    std::vector<std::uint32_t> selected;
    void ExpandAll() override {}
    void CollapseAll() override {}
    void SetStateIconMode(int) override {}
    void RefreshViewState(std::uint32_t) override {}
    void RemoveAllEntries() override {}
    bool RemoveEntry(HTREEITEM) override { return false; }
    CNavigationEntry* AddEntry(std::uint32_t, std::wstring_view, HTREEITEM, HTREEITEM) override { return nullptr; }
    void RemoveChildEntries(HTREEITEM) override {}
    CNavigationEntry* FindEntryByTag(std::wstring_view) override { return nullptr; }
    HTREEITEM FindItemByViewId(std::uint32_t) override { return nullptr; }
    CNavigationEntry* GetEntry(HTREEITEM) override { return nullptr; }
    bool SelectView(std::uint32_t viewId) override
    {
        selected.push_back(viewId);
        return true;
    }
    int GetHighestState() override { return 0; }
    void UpdateStatesFromXml(std::wstring_view) override {}
    void ResetStateIcons() override {}
    void SetStateIcon(int, int) override {}
    void SetPopupHandler(std::unique_ptr<CPopupHandler>) override {}
    void Enable(bool) override {}
};

// The icon shows the alarm only while active, but it remembers the last alarm it took in, and the
// click goes by that memory and not by the icon shown.
TEST_F(PeripheryTest, AlarmIconFollowsTheAlarmWhileOnlineAndOpensTheStatusPage)
{
    TestNavigation navigation;
    controller.navigation = &navigation;
    CAlarmIconControl alarm;
    ASSERT_NE(alarm.Create(view.Handle(), 600, 10), nullptr);
    alarm.Initialize(&controller, nullptr, nullptr);
    // An alarm that arrives while inactive is dropped, not kept for later: the icon stays and a
    // click finds nothing to open.
    alarm.SetAlarm(0, true);
    EXPECT_EQ(IconIdOf(alarm.Handle()), 34) << "offline: nothing changes";
    Click(alarm.Handle());
    EXPECT_TRUE(navigation.selected.empty());

    alarm.SetActive(true);
    alarm.SetAlarm(2, true);
    EXPECT_EQ(IconIdOf(alarm.Handle()), 35);
    alarm.SetAlarm(2, false);
    ASSERT_NE(alarm.PassiveIcon(), nullptr);
    // The passive picture is compared by its handle with the one the control holds, not by an icon
    // id as the others are.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(alarm.Handle(), STM_GETICON, 0, 0)), alarm.PassiveIcon());
    alarm.SetAlarm(3, true);
    EXPECT_EQ(IconIdOf(alarm.Handle()), 11);
    Click(alarm.Handle());
    ASSERT_EQ(navigation.selected.size(), 1u);
    // The click asks the navigation for this fixed view id.
    EXPECT_EQ(navigation.selected[0], 1005014u);

    // Going offline resets the icon, and going online again does not restore it. The alarm 3 from
    // before is still stored, though, which is why the next click selects the page a second time.
    alarm.SetActive(false);
    EXPECT_EQ(IconIdOf(alarm.Handle()), 34);
    alarm.SetActive(true);
    EXPECT_EQ(IconIdOf(alarm.Handle()), 34) << "until the next alarm";
    Click(alarm.Handle());
    EXPECT_EQ(navigation.selected.size(), 2u) << "the stored alarm still opens the page";
    // An alarm of -1 means there is none. It clears the stored alarm too, so the click after it
    // leaves the count at two.
    alarm.SetAlarm(-1, false);
    EXPECT_EQ(IconIdOf(alarm.Handle()), 36);
    Click(alarm.Handle());
    EXPECT_EQ(navigation.selected.size(), 2u);
}
} // namespace
