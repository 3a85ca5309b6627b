// The controls of the online user interface over the real DTM and the simulated transmitter: what
// a technician changes in them reaches the device as the HART command that writes it, and what
// the device reports shows in them. Expected request bytes are those of the HART command
// definitions, worked out by hand.
#include "OnlineUIFixture.h"

#include <map>
#include <utility>

namespace
{
using namespace ui_test;

// Command 18 writes tag (bytes 0-5, packed ASCII), descriptor (6-17) and date (18-20: day,
// month, year - 1900); command 44 writes the primary variable's unit code (byte 0).
constexpr std::uint8_t WriteTagDescriptorDate = 18;
constexpr std::uint8_t WritePrimaryUnit = 44;

class OnlineUIControlsTest : public OnlineUISystemTest
{
protected:
    // The last request of the command, once one has come.
    std::optional<LoggedRequest> WaitForRequest(std::uint8_t command, DWORD deadline = 15000)
    {
        std::optional<LoggedRequest> found;
        PumpUntil(
            [&] {
                const std::vector<LoggedRequest> requests = m_transmitter.RequestsOf(command);
                if (!requests.empty())
                    found = requests.back();
                return found.has_value();
            },
            deadline);
        return found;
    }

    // The header's tag field: the one edit above the toolbar.
    HWND HeaderTag() const
    {
        for (HWND edit : FindChildren(Top(), L"Edit"))
            if (ScreenRect(edit).bottom <= ScreenRect(Toolbar()).top)
                return edit;
        return nullptr;
    }

    // What the view does with a child's notification: the parent reflects it to the control.
    static void Notify(HWND control, UINT code)
    {
        SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                     reinterpret_cast<LPARAM>(control));
    }

    // The user picks a day in the date picker's calendar: the picker takes it and tells its
    // parent.
    static void PickDate(HWND picker, WORD year, WORD month, WORD day)
    {
        NMDATETIMECHANGE change{};
        change.nmhdr.hwndFrom = picker;
        change.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(picker));
        change.nmhdr.code = DTN_DATETIMECHANGE;
        change.dwFlags = GDT_VALID;
        SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&change.st));
        change.st.wYear = year;
        change.st.wMonth = month;
        change.st.wDay = day;
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&change.st));
        SendMessageW(GetParent(picker), WM_NOTIFY, change.nmhdr.idFrom, reinterpret_cast<LPARAM>(&change));
    }

    static void ReleaseEnter(HWND window) { SendMessageW(window, WM_KEYUP, VK_RETURN, 0xC0000001); }
};

std::vector<std::uint8_t> Bytes(const LoggedRequest& request, std::size_t first, std::size_t count)
{
    if (request.data.size() < first + count)
        return {};
    return {request.data.begin() + static_cast<std::ptrdiff_t>(first),
            request.data.begin() + static_cast<std::ptrdiff_t>(first + count)};
}

TEST_F(OnlineUIControlsTest, TheTagIsWrittenFromItsPageAndTheHeaderFollowsWhileItOnlyShowsIt)
{
    OpenUI();
    AnswerDialogs(L"buttonOk");
    // The header shows the device's tag; the tag is written on the device information page.
    const HWND header = HeaderTag();
    ASSERT_NE(header, nullptr) << Dump(Top());
    ASSERT_TRUE(PumpUntil([&] { return TextOf(header) == L"PT-101"; })) << Dump(Top());
    EXPECT_NE(GetWindowLongW(header, GWL_STYLE) & ES_READONLY, 0);
    m_transmitter.ClearRequests();
    Type(header, L"XX");
    PressEnter(header);
    EXPECT_EQ(TextOf(header), L"PT-101");

    OpenPage(L"Device information", L"Tag");
    const HWND tag = FieldBeside(Top(), L"Tag", L"Edit");
    ASSERT_NE(tag, nullptr) << Dump(Top());
    ASSERT_TRUE(PumpUntil([&] { return TextOf(tag) == L"PT-101"; }));
    Type(tag, L"pt-202");
    EXPECT_EQ(TextOf(tag), L"PT-202") << "packed ASCII shows capitals";
    PressEnter(tag);

    // "PT-202  " in packed ASCII: 010000 010100 101101 110010 110000 110010 100000 100000.
    const auto write = WaitForRequest(WriteTagDescriptorDate);
    ASSERT_TRUE(write) << "no tag write";
    EXPECT_EQ(Bytes(*write, 0, 6), (std::vector<std::uint8_t>{0x41, 0x4B, 0x72, 0xC3, 0x28, 0x20}));
    EXPECT_TRUE(PumpUntil([&] { return TextOf(header) == L"PT-202"; })) << "the header keeps the old tag";
    PumpUntil([] { return false; }, 1000);
    EXPECT_EQ(RequestsOf(WriteTagDescriptorDate), 1u);
    // The page is built anew by then: look for its field again.
    EXPECT_TRUE(PumpUntil([&] {
        const HWND field = FieldBeside(Top(), L"Tag", L"Edit");
        return field && TextOf(field) == L"PT-202";
    })) << Dump(Top());
}

TEST_F(OnlineUIControlsTest, ADatePickedInTheCalendarIsWrittenWithTheDevicesTag)
{
    OpenUI();
    AnswerDialogs(L"buttonOk");
    OpenPage(L"Device information", L"Date");
    const HWND picker = FieldBeside(Top(), L"Date", DATETIMEPICK_CLASSW);
    ASSERT_NE(picker, nullptr) << Dump(Top());
    m_transmitter.ClearRequests();

    PickDate(picker, 2024, 2, 29);
    ReleaseEnter(picker);
    const auto write = WaitForRequest(WriteTagDescriptorDate);
    ASSERT_TRUE(write) << "no date write";
    // 29 February 2024: day 29, month 2, year 124; the tag "PT-101  " goes with it unchanged.
    EXPECT_EQ(Bytes(*write, 18, 3), (std::vector<std::uint8_t>{0x1D, 0x02, 0x7C}));
    EXPECT_EQ(Bytes(*write, 0, 6), (std::vector<std::uint8_t>{0x41, 0x4B, 0x71, 0xC3, 0x18, 0x20}));
}

TEST_F(OnlineUIControlsTest, AUnitChosenInItsListIsWrittenWhenTheListClosesAndShowsBesideTheValue)
{
    OpenUI();
    AnswerDialogs(L"buttonOk");
    OpenPage(L"Pressure and temperature sensors", L"PV unit");
    const HWND unit = FieldBeside(Top(), L"PV unit", WC_COMBOBOXW);
    ASSERT_NE(unit, nullptr) << Dump(Top());
    ASSERT_TRUE(PumpUntil([&] { return TextOf(unit) == L"kPa"; })) << Dump(Top());
    const LRESULT bar =
        SendMessageW(unit, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"bar"));
    ASSERT_NE(bar, CB_ERR);
    m_transmitter.ClearRequests();

    // Opening the list and closing it on the same entry sends nothing.
    Notify(unit, CBN_DROPDOWN);
    Notify(unit, CBN_CLOSEUP);
    PumpUntil([] { return false; }, 1000);
    EXPECT_EQ(RequestsOf(WritePrimaryUnit), 0u);

    Notify(unit, CBN_DROPDOWN);
    SendMessageW(unit, CB_SETCURSEL, static_cast<WPARAM>(bar), 0);
    Notify(unit, CBN_SELCHANGE);
    Notify(unit, CBN_SELENDOK);
    Notify(unit, CBN_CLOSEUP);
    const auto write = WaitForRequest(WritePrimaryUnit);
    ASSERT_TRUE(write) << "no unit write";
    EXPECT_EQ(write->data, (std::vector<std::uint8_t>{7})) << "bar is unit code 7";
    // The value's unit follows the device.
    EXPECT_TRUE(PumpUntil([&] {
        const HWND value = FieldBeside(Top(), L"PV", L"Edit");
        const HWND field = FieldBeside(Top(), L"PV unit", WC_COMBOBOXW);
        return value && field && TextOf(field) == L"bar" && FindChild(Top(), L"Static", L"bar");
    })) << Dump(Top());
}

// A list that the page only shows is drawn on the face colour, one that the user may change on
// the window colour: in the selection field as the screen shows it and as it prints, and in its
// opened list. The point lies right of the shown text, left of the drop-down button.
TEST_F(OnlineUIControlsTest, AListThatMayNotBeChangedIsDrawnGreyAndOneThatMayWhite)
{
    OpenUI();
    // The screen shows only what a shown window paints.
    ShowWindow(Top(), SW_SHOWNOACTIVATE);
    struct Field
    {
        const wchar_t* page;
        const wchar_t* label;
        int colour;
    };
    constexpr Field fields[] = {
        {L"Display", L"Transfer function", COLOR_BTNFACE},
        {L"Device information", L"Type code", COLOR_BTNFACE},
        {L"Pressure and temperature sensors", L"PV unit", COLOR_WINDOW},
    };
    for (const Field& field : fields)
    {
        OpenPage(field.page, field.label);
        const HWND combo = FieldBeside(Top(), field.label, WC_COMBOBOXW);
        ASSERT_NE(combo, nullptr) << Dump(Top());
        ASSERT_TRUE(PumpUntil([&] { return !TextOf(combo).empty(); })) << Dump(Top());
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        ASSERT_TRUE(GetComboBoxInfo(combo, &info));
        const POINT point{info.rcButton.left - 4, (info.rcItem.top + info.rcItem.bottom) / 2};
        const COLORREF expected = GetSysColor(field.colour);
        EXPECT_EQ(ShownPixel(combo, point), expected) << TextOf(combo);
        EXPECT_EQ(PaintedPixel(combo, point), expected) << TextOf(combo);
        // The opened list asks its combo box for its colours as it paints.
        HDC dc = GetDC(info.hwndList);
        const LRESULT brush = SendMessageW(combo, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                                           reinterpret_cast<LPARAM>(info.hwndList));
        EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetSysColorBrush(field.colour)) << TextOf(combo);
        EXPECT_EQ(GetBkColor(dc), expected) << TextOf(combo) << ": the opened list";
        ReleaseDC(info.hwndList, dc);
    }
}

// The LEDs of one group of the device status page, from the top, with their texts.
std::vector<std::pair<std::wstring, HWND>> LedsOf(HWND top, const wchar_t* group)
{
    const HWND caption = FindChild(top, L"Static", group);
    if (!caption)
        return {};
    // The group ends where the next group's label starts.
    const RECT own = ScreenRect(caption);
    const std::vector<HWND> labels = FindChildren(top, L"Static");
    LONG end = LONG_MAX;
    for (HWND label : labels)
    {
        const RECT rect = ScreenRect(label);
        if (rect.left == own.left && rect.top > own.top && rect.right - rect.left == own.right - own.left &&
            !TextOf(label).empty())
            end = std::min(end, rect.top);
    }
    std::map<LONG, std::pair<std::wstring, HWND>> rows;
    for (HWND window : Descendants(top))
    {
        const RECT rect = ScreenRect(window);
        if (!ShownWithin(window, top) || rect.right - rect.left != 20 || rect.bottom - rect.top != 20 ||
            rect.top < own.top || rect.top >= end || ClassOf(window) == L"Static")
            continue;
        for (HWND label : labels)
            if (ScreenRect(label).top == rect.top && ScreenRect(label).left == rect.left + 25)
                rows[rect.top] = {TextOf(label), window};
    }
    std::vector<std::pair<std::wstring, HWND>> leds;
    for (const auto& row : rows)
        leds.push_back(row.second);
    return leds;
}

// The colour in the middle of an LED as it paints itself.
COLORREF Centre(HWND led)
{
    HDC screen = GetDC(led);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 20);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    SendMessageW(led, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    const COLORREF colour = GetPixel(dc, 12, 13);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(led, screen);
    return colour;
}

TEST_F(OnlineUIControlsTest, StatusBitsOfTheDeviceLightTheirLedsAndGoDarkWhenTheyClear)
{
    OpenUI();
    OpenPage(L"Device status", L"Failure");
    // Command 48 reports 32 status bits; the status parameters take them through their masks:
    // failure 0x76000101, function check 0x00080000 (one bit, value 1), out of specification
    // 0x00110000, maintenance 0x00460000 (values from the lowest bit of the mask).
    // Lit, an LED shows its bit's status colour in full: failure red, function check orange, out
    // of specification yellow, maintenance blue.
    struct Group
    {
        const wchar_t* label;
        COLORREF colour;
        const wchar_t* lit;
    };
    constexpr Group groups[] = {
        {L"Failure", RGB(255, 0, 0), L"Status bit 0x02000000"},
        {L"Function check", RGB(255, 128, 0), L"Status bit 0x00000001"},
        {L"Out of specification", RGB(255, 255, 0), nullptr},
        {L"Maintenance required", RGB(0, 0, 255), nullptr},
    };
    const auto showing = [&](bool bitsSet) {
        for (const Group& group : groups)
        {
            const auto leds = LedsOf(Top(), group.label);
            if (leds.empty())
                return false;
            for (const auto& [text, led] : leds)
                if ((Centre(led) == group.colour) != (bitsSet && group.lit && text == group.lit))
                    return false;
        }
        return true;
    };
    ASSERT_EQ(LedsOf(Top(), L"Failure").size(), 7u) << Dump(Top());
    ASSERT_EQ(LedsOf(Top(), L"Maintenance required").size(), 3u) << Dump(Top());
    EXPECT_TRUE(PumpUntil([&] { return showing(false); })) << "a calm device lights an LED";

    m_transmitter.SetAdditionalStatus(0x02000000 | 0x00080000);
    EXPECT_TRUE(PumpUntil([&] { return showing(true); }, 20000)) << "the LEDs do not follow the status bits";

    m_transmitter.SetAdditionalStatus(0);
    EXPECT_TRUE(PumpUntil([&] { return showing(false); }, 20000)) << "the LEDs stay lit";
}
} // namespace
