// Text, packed-ASCII and numeric fields, typed into as the user types.
#include "ControlTestSupport.h"

#include "online_ui/controls/NumericControl.h"
#include "online_ui/controls/TextControl.h"

using namespace controls_test;

namespace
{
// GoogleTest builds a new fixture object for each test, so events, tooltips and refusals recorded
// in one test never reach the next. The fields are given the addresses of view and controller and
// go on using them after construction. A field made in a test body must therefore end before the
// fixture does, which holds as long as it stays a local of that body.
class TextFieldTest : public testing::Test
{
protected:
    void SetUp() override { EnsureIcons(); }

    // Creates the windows first, then sets tag and view id, and applies the data last, so the data
    // meets a field that already has its edit, label, icon and unit windows. Control id 5, tag 38
    // and view id 7 are the numbers that come back in the committed event.
    template <class Control = CFdtTextControl>
    std::unique_ptr<Control> Make(std::wstring_view controlData, bool iconTooltips = false)
    {
        auto control = std::make_unique<Control>(5, &view, &controller, iconTooltips);
        control->CreateControlWindow();
        control->SetTag(L"38");
        control->SetViewId(7);
        // The ControlData temporary lives until the end of the full statement, so the node pointer
        // is valid during UpdateFromXml and not after it.
        if (!controlData.empty())
            control->UpdateFromXml(ControlData(controlData).node.Get());
        return control;
    }

    TestView view;
    TestController controller;
};

// One change gives one event, whichever way it is committed: the field has to remember that its
// text was already sent.
TEST_F(TextFieldTest, ChangeIsCommittedOnceOnEnterOrFocusLoss)
{
    auto field = Make(L"<ControlData value='PT-101' label='Tag' unit='-'/>");
    EXPECT_EQ(WindowText(field->EditWindow()), L"PT-101");
    EXPECT_EQ(WindowText(field->LabelWindow()), L"Tag");
    EXPECT_EQ(WindowText(field->UnitWindow()), L"-");

    SetFocus(field->EditWindow());
    // Moves the caret behind PT-101, so that the typed A is appended to the text.
    Press(field->EditWindow(), VK_END);
    Type(field->EditWindow(), L"A");
    Press(field->EditWindow(), VK_RETURN);
    // The first Enter has sent PT-101A. This second Enter and the focus loss after it find no new
    // change, so the count stays at one.
    Press(field->EditWindow(), VK_RETURN);
    FocusElsewhere(view);
    ASSERT_EQ(controller.events.size(), 1u);
    // The reference points into the recorded events, so it is read out before the next commit adds
    // to them.
    const SentEvent& sent = controller.events[0];
    EXPECT_EQ(sent.kind, EUIEventKind::TextDataSet);
    EXPECT_EQ(sent.text, L"PT-101A");
    EXPECT_EQ(sent.tag, L"38");
    EXPECT_EQ(sent.viewId, 7u);
    EXPECT_EQ(sent.controlId, 5);
    EXPECT_TRUE(sent.valid);

    // Typing and leaving without Enter commits as well; leaving unchanged commits nothing.
    SetFocus(field->EditWindow());
    // The caret still stands at the end, which makes the text PT-101AB. The second visit to the
    // field changes nothing, so two events remain in total.
    Type(field->EditWindow(), L"B");
    FocusElsewhere(view);
    SetFocus(field->EditWindow());
    FocusElsewhere(view);
    ASSERT_EQ(controller.events.size(), 2u);
    EXPECT_EQ(controller.events[1].text, L"PT-101AB");
}

TEST_F(TextFieldTest, RefusedCommitShowsTheMessageUntilTheNextUpdate)
{
    auto field = Make(L"<ControlData value='1'/>");
    // Makes the controller turn down the coming commit with this text. The field shows it as an
    // error, with icon 30 and state 4, although no validator is involved.
    controller.refuseNext = L"Value not accepted";
    SetFocus(field->EditWindow());
    Type(field->EditWindow(), L"2");
    Press(field->EditWindow(), VK_RETURN);
    EXPECT_EQ(IconIdOf(field->IconWindow()), 30);
    EXPECT_EQ(view.TooltipOf(field->IconWindow()), L"Value not accepted");
    EXPECT_EQ(field->GetState(), 4);
    // Earlier state changes may have been reported as well, so the test compares against this
    // count instead of a fixed number.
    const int reports = view.stateReports;

    field->UpdateFromXml(ControlData(L"<ControlData value='12'/>").node.Get());
    EXPECT_EQ(view.stateReports, reports + 1) << "a changed state is reported to the view";
    EXPECT_EQ(IconIdOf(field->IconWindow()), 34);
    EXPECT_EQ(view.TooltipOf(field->IconWindow()), L"");
    EXPECT_EQ(field->GetState(), 0);
}

struct StateCase
{
    const wchar_t* controlData;
    // Handed to the constructor. The two rows with available='0' differ in this flag alone, and
    // without it the explanation of the state is left out. Error texts appear even when it is
    // false.
    bool iconTooltips;
    int icon;
    int state;
    const wchar_t* tooltip;
};

// The rows fix both the flag syntax and the precedence. '0' and '1' count as flags here, while
// available='false' and modified='true' leave the normal icon 34. Refreshing beats modified (16,
// not 31), a semantic error beats modified, and a failed validation beats the semantic error:
// 'abc' as EUInt8 shows the whole-number message instead of "Too high". An empty semanticError is
// still an error, with state 4 and no text.
constexpr StateCase states[] = {
    {L"<ControlData value='1'/>", false, 34, 0, L""},
    {L"<ControlData value='1' available='0'/>", true, 29, 3, L"Value is not available!"},
    {L"<ControlData value='1' available='0'/>", false, 29, 3, L""},
    {L"<ControlData value='1' available='false'/>", true, 34, 0, L""},
    {L"<ControlData value='1' refreshing='1' modified='1'/>", true, 16, 2,
     L"This value is read from device periodically!"},
    {L"<ControlData value='1' modified='1'/>", true, 31, 1, L"This value is modified!"},
    {L"<ControlData value='1' modified='true'/>", true, 34, 0, L""},
    {L"<ControlData value='1' modified='1' semanticError='Too high'/>", false, 30, 4, L"Too high"},
    {L"<ControlData value='1' semanticError=''/>", true, 30, 4, L""},
    {L"<ControlData value='abc' valueType='EUInt8' semanticError='Too high'><Validator type='numericRange' "
     L"min='0' max='10'/></ControlData>",
     false, 30, 4, L"Input is not a valid whole number"},
};

TEST_F(TextFieldTest, StateIconFollowsTheFirstMatchingRule)
{
    for (const StateCase& c : states)
    {
        // A new field for each row, because a flag taken from one row's data could otherwise still
        // be set when the next row is checked.
        auto field = Make(c.controlData, c.iconTooltips);
        EXPECT_EQ(IconIdOf(field->IconWindow()), c.icon) << c.controlData;
        EXPECT_EQ(field->GetState(), c.state) << c.controlData;
        EXPECT_EQ(view.TooltipOf(field->IconWindow()), c.tooltip) << c.controlData;
        field->DestroyControlWindow();
    }
}

// All updates go to the same field, so each step starts from what the one before it left behind.
// Reordering them changes what is tested.
TEST_F(TextFieldTest, ControlDataOfTheDtmShapesTheField)
{
    auto field = Make(L"<ControlData value='ABCDEFGHIJ' stringLength='4' label='Message'/>");
    EXPECT_EQ(WindowText(field->EditWindow()), L"ABCD");
    DWORD start = 0;
    DWORD end = 0;
    // EM_GETSEL writes the selection through the two pointers. A start of 4 is the place behind
    // ABCD, so after the cut the caret stands at the end.
    SendMessageW(field->EditWindow(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 4u);

    // Without a length in the data the limit stops typing only.
    field->UpdateFromXml(ControlData(L"<ControlData value='ABCDEFGHIJ'/>").node.Get());
    EXPECT_EQ(WindowText(field->EditWindow()), L"ABCDEFGHIJ");
    // A length of 0 is a real limit and does not mean "unlimited": ABC is cut down to nothing.
    field->UpdateFromXml(ControlData(L"<ControlData value='ABC' stringLength='0'/>").node.Get());
    EXPECT_EQ(WindowText(field->EditWindow()), L"");

    // A label that the data leaves out stays; an empty one empties it.
    EXPECT_EQ(WindowText(field->LabelWindow()), L"Message");
    field->UpdateFromXml(ControlData(L"<ControlData label=''/>").node.Get());
    EXPECT_EQ(WindowText(field->LabelWindow()), L"");

    field->UpdateFromXml(ControlData(L"<ControlData visible='0'/>").node.Get());
    for (HWND window : {field->EditWindow(), field->LabelWindow(), field->IconWindow(), field->UnitWindow()})
        EXPECT_FALSE(IsWindowVisible(window));
    // A missing visible attribute shows the field again. That differs from the label, which keeps
    // its old text when the data leaves it out.
    field->UpdateFromXml(ControlData(L"<ControlData/>").node.Get());
    EXPECT_TRUE(IsWindowVisible(field->EditWindow()));

    // A flag that does not convert ends the update after the refreshing flag.
    field->UpdateFromXml(ControlData(L"<ControlData value='X' modified='1'/>").node.Get());
    field->UpdateFromXml(ControlData(L"<ControlData value='Y' enabled='yes' modified='0' refreshing='1' "
                                     L"visible='0'/>")
                             .node.Get());
    // Y proves that the value is taken before the flags are converted. The modified flag, the
    // visibility and icon 31 are still those of the update before, although this data names other
    // values for them.
    EXPECT_EQ(WindowText(field->EditWindow()), L"Y");
    EXPECT_TRUE(field->IsModified());
    EXPECT_TRUE(IsWindowVisible(field->EditWindow()));
    EXPECT_EQ(IconIdOf(field->IconWindow()), 31);
}

// Two conditions each suffice to lock the edit: enabled='0' in the data, or a controller that does
// not allow editing. The test reads the result from the ES_READONLY bit of the window style.
TEST_F(TextFieldTest, ReadOnlyWhenDisabledOrEditingNotAllowed)
{
    auto field = Make(L"<ControlData value='1' enabled='0'/>");
    EXPECT_NE(GetWindowLongW(field->EditWindow(), GWL_STYLE) & ES_READONLY, 0);
    field->UpdateFromXml(ControlData(L"<ControlData value='1' enabled='1'/>").node.Get());
    EXPECT_EQ(GetWindowLongW(field->EditWindow(), GWL_STYLE) & ES_READONLY, 0);
    controller.editingAllowed = false;
    // The last data said enabled='1', so the controller's answer alone sets the bit this time. The
    // call is what makes the field look at that answer again.
    field->UpdateEditableState();
    EXPECT_NE(GetWindowLongW(field->EditWindow(), GWL_STYLE) & ES_READONLY, 0);

    // Read-only at creation: fixed whatever the data says later.
    controller.editingAllowed = true;
    field->SetReadOnly(true);
    // Going from disabled to enabled is the step that cleared the bit earlier. After
    // SetReadOnly(true) it no longer does.
    field->UpdateFromXml(ControlData(L"<ControlData value='1' enabled='0'/>").node.Get());
    field->UpdateFromXml(ControlData(L"<ControlData value='1' enabled='1'/>").node.Get());
    EXPECT_NE(GetWindowLongW(field->EditWindow(), GWL_STYLE) & ES_READONLY, 0);
}

TEST_F(TextFieldTest, PackedAsciiTakesItsCharacterSetInCapitals)
{
    auto field = Make<CFdtPackedAsciiControl>(L"<ControlData value=''/>");
    EXPECT_EQ(field->GetTypeName(), L"FdtPackedAsciiControl");
    SetFocus(field->EditWindow());
    // Packed ASCII covers the characters from the space (0x20) to the underscore (0x5F). Small
    // letters are raised to capitals and pass. The backquote, brace, tilde and accented e are
    // dropped, while the underscore, 1 and the trailing space stay, which leaves "ABC_1 ".
    Type(field->EditWindow(), L"abc`{~\u00e9_1 ");
    EXPECT_EQ(WindowText(field->EditWindow()), L"ABC_1 ");
    // Backspace arrives as a character outside the set, yet the filter has to let it through. Here
    // it removes the trailing space.
    Type(field->EditWindow(), L"\b");
    EXPECT_EQ(WindowText(field->EditWindow()), L"ABC_1");
    Press(field->EditWindow(), VK_RETURN);
    ASSERT_EQ(controller.events.size(), 1u);
    EXPECT_EQ(controller.events[0].text, L"ABC_1");
}

TEST_F(TextFieldTest, RowGeometryAndMoving)
{
    auto field = Make(L"<ControlData value='1'/>");
    // The columns follow from the left edges: the label ends at 160, the icon has 26 up to 186,
    // the edit 160 up to 346, and the total of 386 leaves 40 for the unit.
    EXPECT_EQ(RectInParent(field->LabelWindow()).right, 160);
    EXPECT_EQ(RectInParent(field->IconWindow()).left, 160);
    EXPECT_EQ(RectInParent(field->EditWindow()).left, 186);
    EXPECT_EQ(RectInParent(field->UnitWindow()).left, 346);
    const SIZE size = field->GetSize();
    EXPECT_EQ(size.cx, 386);
    EXPECT_EQ(size.cy, 32);
    field->SetPosition(20, 100);
    EXPECT_EQ(field->GetPosition().x, 20);
    EXPECT_EQ(field->GetPosition().y, 100);
    // Moving shifts the whole row: 186 + 20 gives 206.
    EXPECT_EQ(RectInParent(field->EditWindow()).left, 206);
    EXPECT_EQ(RectInParent(field->EditWindow()).top, 100);

    // GetSize must also answer before any window exists, and then gives 0 by 0.
    CFdtTextControl windowless(6, &view, &controller, false);
    EXPECT_EQ(windowless.GetSize().cx, 0);
    EXPECT_EQ(windowless.GetSize().cy, 0);
}
} // namespace

namespace
{
// The blanks around 2.00 are part of the test, as the edit shows the value without them. The
// format also shapes the limits in the error text, where min 0 and max 128 read 0.00 and 128.00.
constexpr wchar_t Damping[] = L"<ControlData value=' 2.00 ' valueType='EFloat' editFormat='%.2f' label='Damping' "
                              L"unit='s'><Validator type='numericRange_double' min='0' max='128'/></ControlData>";

TEST_F(TextFieldTest, DampingOutOfRangeIsMarkedAndSentAsInvalid)
{
    auto damping = Make<CFdtNumericControl>(Damping);
    EXPECT_EQ(damping->GetTypeName(), L"FdtNumericControl");
    EXPECT_EQ(WindowText(damping->EditWindow()), L"2.00");
    SetFocus(damping->EditWindow());
    // Selects the whole text, so the typed number replaces 2.00 instead of being added to it.
    SendMessageW(damping->EditWindow(), EM_SETSEL, 0, -1);
    Type(damping->EditWindow(), L"128.5");
    EXPECT_EQ(WindowText(damping->EditWindow()), L"128.5");
    // The range is checked while typing, before any commit. The key filter lets 128.5 in, because
    // leaving the range does not break the pattern of a number.
    EXPECT_EQ(IconIdOf(damping->IconWindow()), 30);
    EXPECT_EQ(view.TooltipOf(damping->IconWindow()), L"Numeric value must be within 0.00 and 128.00");
    EXPECT_TRUE(controller.events.empty()) << "typing sends nothing";

    // The edit model drops what comes invalid; the control only says so.
    Press(damping->EditWindow(), VK_RETURN);
    ASSERT_EQ(controller.events.size(), 1u);
    EXPECT_EQ(controller.events[0].text, L"128.5");
    EXPECT_FALSE(controller.events[0].valid);

    // Three backspaces turn 128.5 into 128., then 128, then 12. The error goes as soon as the text
    // is back in range, and the committed text is the typed 12, not 12.00.
    Type(damping->EditWindow(), L"\b\b\b");
    EXPECT_EQ(WindowText(damping->EditWindow()), L"12");
    EXPECT_EQ(IconIdOf(damping->IconWindow()), 34);
    Press(damping->EditWindow(), VK_RETURN);
    FocusElsewhere(view);
    ASSERT_EQ(controller.events.size(), 2u);
    EXPECT_EQ(controller.events[1].text, L"12");
    EXPECT_TRUE(controller.events[1].valid);
}

struct TypingCase
{
    const wchar_t* valueType;
    const wchar_t* editFormat;
    const wchar_t* typed;
    const wchar_t* shown;
};

// The type and the format together decide which keys pass. EUInt8 stops after three digits; a
// minus counts at the front only, so "1-2" becomes 12; a leading point is dropped. Under %5.2f the
// width limits the digits before the point: 123456.678 loses the 6 and the 8 and becomes 12345.67.
// %4X takes four hexadecimal digits and keeps their case, %b leaves EUInt8 a plain decimal field,
// and an unknown type takes no key at all.
constexpr TypingCase typings[] = {
    {L"EUInt8", L"", L"2555-a", L"255"},
    {L"EInt16", L"", L"1-2", L"12"},
    {L"EInt16", L"", L"-12", L"-12"},
    {L"EDouble", L"", L".1e-5", L"1e-5"},
    {L"EFloat", L"%5.2f", L"123456.678", L"12345.67"},
    {L"EUInt16", L"%4X", L"fF0a9", L"fF0a"},
    {L"EUInt8", L"%b", L"1234", L"123"},
    {L"EUnknownValueType", L"", L"12", L""},
};

TEST_F(TextFieldTest, KeyFilterDropsWhatBreaksThePattern)
{
    for (const TypingCase& c : typings)
    {
        std::wstring data = L"<ControlData value='' valueType='" + std::wstring(c.valueType) + L"' editFormat='" +
                            c.editFormat + L"'/>";
        auto field = Make<CFdtNumericControl>(data);
        SetFocus(field->EditWindow());
        // Keys are judged one at a time against the text so far, so a rejected key is skipped and
        // the ones after it still get their chance.
        Type(field->EditWindow(), c.typed);
        EXPECT_EQ(WindowText(field->EditWindow()), c.shown) << c.valueType << L" " << c.editFormat;
        field->DestroyControlWindow();
    }
}

// The edit holds hexadecimal digits, while validation and the event work on the decimal number: FF
// is checked and sent as 255.
TEST_F(TextFieldTest, HexadecimalFieldSendsAndValidatesItsDecimalNumber)
{
    auto field = Make<CFdtNumericControl>(L"<ControlData value='' valueType='EUInt8' editFormat='%2X'>"
                                          L"<Validator type='numericRange' min='0' max='255'/></ControlData>");
    SetFocus(field->EditWindow());
    Type(field->EditWindow(), L"FF");
    EXPECT_EQ(IconIdOf(field->IconWindow()), 34) << "FF is 255, inside the range";
    Press(field->EditWindow(), VK_RETURN);
    ASSERT_EQ(controller.events.size(), 1u);
    EXPECT_EQ(controller.events[0].text, L"255");
    EXPECT_TRUE(controller.events[0].valid);

    // The two backspaces remove FF. The new text 10 is read as hexadecimal and sent as 16.
    Type(field->EditWindow(), L"\b\b10");
    Press(field->EditWindow(), VK_RETURN);
    ASSERT_EQ(controller.events.size(), 2u);
    EXPECT_EQ(controller.events[1].text, L"16");

    // An emptied hexadecimal field has no number to send.
    Type(field->EditWindow(), L"\b\b");
    Press(field->EditWindow(), VK_RETURN);
    // The count stays at two because nothing is sent. An out-of-range decimal value is sent and
    // flagged invalid, but here there is no number to convert, so just the icon tells the user.
    EXPECT_EQ(controller.events.size(), 2u);
    EXPECT_EQ(IconIdOf(field->IconWindow()), 30);
}

TEST_F(TextFieldTest, PrintfWidthIsADigitLimit)
{
    // An eight-digit serial number under "%7d" does not fit.
    auto serial = Make<CFdtNumericControl>(L"<ControlData value='12345678' valueType='EUInt24' editFormat='%7d'/>");
    // 12345678 is below 16777215, the largest 24-bit number, so the type would accept it. The
    // error comes from the seven digits of the format, and it applies to values from the data as
    // well as to typed ones.
    EXPECT_EQ(IconIdOf(serial->IconWindow()), 30);
    serial->UpdateFromXml(ControlData(L"<ControlData value='1234567'/>").node.Get());
    EXPECT_EQ(IconIdOf(serial->IconWindow()), 34);
}

TEST_F(TextFieldTest, PastedTextFailsTheEditFormatCheck)
{
    auto field = Make<CFdtNumericControl>(L"<ControlData value='' valueType='EFloat' editFormat='%5.2f'/>");
    // Setting the text directly bypasses the key filter, as pasting can. 123.456 has three
    // decimals where %5.2f allows two, so the check at commit has to catch it.
    SetWindowTextW(field->EditWindow(), L"123.456");
    // SetWindowTextW does not mark the text as edited by the user. Without this message the field
    // would see no change to commit on focus loss.
    SendMessageW(field->EditWindow(), EM_SETMODIFY, TRUE, 0);
    SetFocus(field->EditWindow());
    FocusElsewhere(view);
    ASSERT_EQ(controller.events.size(), 1u);
    EXPECT_FALSE(controller.events[0].valid);
    EXPECT_EQ(view.TooltipOf(field->IconWindow()), L"The value does not fit the format of this field.");
}
} // namespace

namespace
{
TEST_F(TextFieldTest, AttachedFieldWorksOnWindowsItDidNotCreate)
{
    HWND label = CreateWindowExW(0, L"STATIC", L"Tag", WS_CHILD | WS_VISIBLE, 0, 300, 60, 16, view.Handle(), nullptr,
                                 nullptr, nullptr);
    HWND icon = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ICON, 60, 300, 16, 16, view.Handle(),
                                nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExW(0, L"EDIT", L"LONGER TEXT", WS_CHILD | WS_VISIBLE, 80, 300, 150, 20, view.Handle(),
                                nullptr, nullptr, nullptr);
    {
        // The inner block ends the field's life while the edit window goes on existing, so the
        // field must not leave anything on the window that still needs the control.
        CFdtPackedAsciiControl field(8, &view, &controller, false);
        // The length must be known before attaching, because attaching cuts the text that is
        // already there: LONGER TEXT becomes LONGER.
        field.SetStringLength(6);
        field.AttachWindows(label, icon, edit, nullptr);
        EXPECT_TRUE(field.IsAttached());
        EXPECT_EQ(WindowText(edit), L"LONGER");
        EXPECT_NE(GetWindowLongW(edit, GWL_STYLE) & ES_UPPERCASE, 0);
        field.SetTag(L"2");
        SetFocus(edit);
        // Backspace makes LONGE of LONGER, and the x arrives as a capital, which gives LONGEX.
        Type(edit, L"\bx");
        Press(edit, VK_RETURN);
        ASSERT_EQ(controller.events.size(), 1u);
        EXPECT_EQ(controller.events[0].text, L"LONGEX");
        field.DestroyControlWindow();
        EXPECT_TRUE(IsWindow(edit)) << "attached windows stay";
    }
    // The window lives on without the control.
    SetWindowTextW(edit, L"AFTER");
    EXPECT_EQ(WindowText(edit), L"AFTER");

    // A disabled edit makes the attached control read-only for good.
    EnableWindow(edit, FALSE);
    CFdtTextControl readOnly(9, &view, &controller, false);
    // The edit alone is enough; label, icon and unit may be null.
    readOnly.AttachWindows(nullptr, nullptr, edit, nullptr);
    EXPECT_TRUE(readOnly.IsReadOnly());
    // Here the window goes first: the destructor of readOnly runs at the end of the test and finds
    // the edit already destroyed.
    DestroyWindow(edit);
}
} // namespace
