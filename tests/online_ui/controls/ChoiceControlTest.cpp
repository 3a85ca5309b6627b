// Combo boxes and check boxes, driven with the keyboard and clicks.
#include "ControlTestSupport.h"

#include "online_ui/controls/ChoiceControls.h"
#include "online_ui/controls/CustomComboBoxControl.h"

using namespace controls_test;

namespace
{
// Tag and index differ on purpose: tag "1" is index 0, "2" is index 1 and "10" is index 2. Tag "1"
// also begins "10", so a lookup by prefix or by position would pick a wrong entry in the tests
// below.
CChoiceList Units()
{
    CChoiceList list;
    list.Add({L"inH2O", L"1"});
    list.Add({L"psi", L"2"});
    list.Add({L"bar", L"10"});
    return list;
}

class ChoiceTest : public testing::Test
{
protected:
    // A failed assertion in EnsureIcons counts as fatal, so the test body is skipped and no test
    // runs with null icons.
    void SetUp() override { EnsureIcons(); }

    // Builds the combo in the order the tests rely on: window first, then the read-only state, tag
    // and choices, and the control data last, because its value can only be matched against
    // choices already in the list. The combo keeps pointers to the fixture's view and controller,
    // which outlive it as long as it stays a local of the test body.
    template <class Combo>
    std::unique_ptr<Combo> MakeCombo(std::wstring_view controlData, bool readOnly = false)
    {
        auto combo = std::make_unique<Combo>(9, &view, &controller, true);
        combo->CreateControlWindow();
        combo->SetReadOnly(readOnly);
        combo->SetTag(L"44");
        combo->SetViewId(7);
        combo->SetChoices(Units());
        combo->UpdateFromXml(ControlData(controlData).node.Get());
        return combo;
    }

    // The result is the zero-based index, or -1 (CB_ERR) when no entry is selected.
    static int Selection(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

    TestView view;
    TestController controller;
};

TEST_F(ChoiceTest, ComboBoxSelectsByExactTagAndSendsEachChange)
{
    auto combo = MakeCombo<CFdtComboBoxControl>(L"<ControlData value='10' unit='u'/>");
    EXPECT_EQ(Selection(combo->ComboWindow()), 2);
    EXPECT_EQ(WindowText(combo->UnitWindow()), L"u");
    // '01' equals no tag as text, although it is 1 as a number, so the earlier selection of index
    // 2 has to be cleared.
    combo->UpdateFromXml(ControlData(L"<ControlData value='01'/>").node.Get());
    EXPECT_EQ(Selection(combo->ComboWindow()), -1);
    EXPECT_TRUE(controller.events.empty()) << "updates send nothing";

    // Value '1' selects index 0. One Down moves to index 1, whose tag "2" must arrive in the
    // event.
    combo->UpdateFromXml(ControlData(L"<ControlData value='1'/>").node.Get());
    SetFocus(combo->ComboWindow());
    Press(combo->ComboWindow(), VK_DOWN);
    ASSERT_EQ(controller.events.size(), 1u);
    EXPECT_EQ(controller.events[0].kind, EUIEventKind::ComboBoxSet);
    EXPECT_EQ(controller.events[0].text, L"2");
    EXPECT_EQ(controller.events[0].index, 1);
    EXPECT_EQ(controller.events[0].tag, L"44");

    // The controller refuses the event of the second Down, which moves from index 1 to 2. The
    // refusal text then shows as the tooltip of the error icon.
    controller.refuseNext = L"Not in this mode";
    Press(combo->ComboWindow(), VK_DOWN);
    EXPECT_EQ(IconIdOf(combo->IconWindow()), 30);
    EXPECT_EQ(view.TooltipOf(combo->IconWindow()), L"Not in this mode");

    combo->UpdateFromXml(ControlData(L"<ControlData value='2' available='0'/>").node.Get());
    EXPECT_EQ(Selection(combo->ComboWindow()), 1) << "the value is selected after availability";
    EXPECT_EQ(IconIdOf(combo->IconWindow()), 29);
}

// The list is replaced while the control is still inside its own call to SendEvent. Anything it
// keeps from the old list, such as a reference to the chosen entry or its index, is stale once the
// call returns. The event must still carry the old tag "2", and the selection the handler made
// must not be overwritten afterwards.
TEST_F(ChoiceTest, ViewRefreshDuringTheEventReplacesTheChoicesSafely)
{
    auto combo = MakeCombo<CFdtComboBoxControl>(L"<ControlData value='1'/>");
    // The edit model refreshes the view before SendEvent returns: new choices, new value.
    controller.onEvent = [&] {
        combo->UpdateFromXml(ControlData(L"<ControlData value='5'><ChoiceCollection><Choice caption='mbar' tag='5'/>"
                                         L"</ChoiceCollection></ControlData>")
                                 .node.Get());
    };
    SetFocus(combo->ComboWindow());
    Press(combo->ComboWindow(), VK_DOWN);
    ASSERT_EQ(controller.events.size(), 1u);
    EXPECT_EQ(controller.events[0].text, L"2");
    EXPECT_EQ(WindowText(combo->ComboWindow()), L"mbar");
    EXPECT_EQ(combo->Choices().GetCount(), 1);
}

TEST_F(ChoiceTest, ChoiceCollectionRefillsOnlyWhenItDiffers)
{
    auto combo = MakeCombo<CFdtComboBoxControl>(L"<ControlData value='2'/>");
    // These three choices equal those of Units, so the count stays 3. Appending them would give 6.
    combo->UpdateFromXml(ControlData(L"<ControlData value='2'><ChoiceCollection><Choice caption='inH2O' tag='1'/>"
                                     L"<Choice caption='psi' tag='2'/><Choice caption='bar' tag='10'/>"
                                     L"</ChoiceCollection></ControlData>")
                             .node.Get());
    EXPECT_EQ(SendMessageW(combo->ComboWindow(), CB_GETCOUNT, 0, 0), 3);
    // The value is '2' as before, but that tag now belongs to another caption. The text shows that
    // the selection was made from the new list.
    combo->UpdateFromXml(ControlData(L"<ControlData value='2'><ChoiceCollection><Choice caption='mbar' tag='2'/>"
                                     L"</ChoiceCollection></ControlData>")
                             .node.Get());
    EXPECT_EQ(SendMessageW(combo->ComboWindow(), CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(WindowText(combo->ComboWindow()), L"mbar");
    EXPECT_THROW(combo->UpdateFromXml(ControlData(L"<ControlData value='2' enabled='yes'/>").node.Get()),
                 std::exception);
}

// This combo compares its selection with the index last received from the data and sends on close,
// on Enter and on loss of focus, not on each selection change.
TEST_F(ChoiceTest, CustomComboSendsOnCloseOnlyWhatDiffersFromTheReceivedValue)
{
    auto combo = MakeCombo<CFdtCustomComboBoxControl>(L"<ControlData value='2'/>");
    EXPECT_EQ(combo->ReceivedIndex(), 1);
    SetFocus(combo->ComboWindow());
    SendMessageW(combo->ComboWindow(), CB_SHOWDROPDOWN, TRUE, 0);
    // Pump lets messages posted while the list closes run before the events are counted.
    SendMessageW(combo->ComboWindow(), CB_SHOWDROPDOWN, FALSE, 0);
    Pump();
    EXPECT_TRUE(controller.events.empty()) << "closed on the received entry";

    // Down moves from the received index 1 to index 2. The close that follows finds 2 against 1
    // and sends tag "10".
    Press(combo->ComboWindow(), VK_DOWN);
    EXPECT_TRUE(controller.events.empty()) << "a selection change alone sends nothing";
    SendMessageW(combo->ComboWindow(), CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageW(combo->ComboWindow(), CB_SHOWDROPDOWN, FALSE, 0);
    Pump();
    ASSERT_EQ(controller.events.size(), 1u);
    EXPECT_EQ(controller.events[0].text, L"10");
    EXPECT_EQ(controller.events[0].index, 2);
    EXPECT_EQ(IconIdOf(combo->IconWindow()), 31);

    // Until the DTM's value arrives, Enter and focus loss send the choice again.
    Press(combo->ComboWindow(), VK_RETURN);
    // The received index is still 1 here, so Enter sends the second event and the loss of focus
    // the third. Once value '10' arrives, both indexes are 2 and Enter adds nothing.
    FocusElsewhere(view);
    EXPECT_EQ(controller.events.size(), 3u);
    combo->UpdateFromXml(ControlData(L"<ControlData value='10'/>").node.Get());
    SetFocus(combo->ComboWindow());
    Press(combo->ComboWindow(), VK_RETURN);
    EXPECT_EQ(controller.events.size(), 3u);
    EXPECT_EQ(IconIdOf(combo->IconWindow()), 34);

    // Marked modified, every close sends.
    combo->UpdateFromXml(ControlData(L"<ControlData value='10' modified='1'/>").node.Get());
    SendMessageW(combo->ComboWindow(), CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageW(combo->ComboWindow(), CB_SHOWDROPDOWN, FALSE, 0);
    Pump();
    EXPECT_EQ(controller.events.size(), 4u);
}

// The list can still be opened and moved through. Closing it must restore index 1, and neither the
// close, Enter nor the loss of focus may send.
TEST_F(ChoiceTest, CustomComboThatMayNotBeEditedPutsTheReceivedEntryBack)
{
    auto combo = MakeCombo<CFdtCustomComboBoxControl>(L"<ControlData value='2'/>", true);
    EXPECT_TRUE(IsWindowEnabled(combo->ComboWindow()));
    SetFocus(combo->ComboWindow());
    SendMessageW(combo->ComboWindow(), CB_SHOWDROPDOWN, TRUE, 0);
    Press(combo->ComboWindow(), VK_DOWN);
    SendMessageW(combo->ComboWindow(), CB_SHOWDROPDOWN, FALSE, 0);
    Pump();
    Press(combo->ComboWindow(), VK_RETURN);
    FocusElsewhere(view);
    EXPECT_EQ(Selection(combo->ComboWindow()), 1);
    EXPECT_TRUE(controller.events.empty());

    // The list is never disabled; its grey background tells that it may not be edited.
    HDC dc = GetDC(combo->ComboWindow());
    // The parent is asked for the background as Windows would ask it, and the view reflects the
    // message to the combo. System colour brushes are shared handles, so comparing the handle is
    // enough.
    const auto brush = SendMessageW(view.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                    reinterpret_cast<LPARAM>(combo->ComboWindow()));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetSysColorBrush(COLOR_BTNFACE));
    ReleaseDC(combo->ComboWindow(), dc);

    // Without a value the user's choice is no change.
    auto open = MakeCombo<CFdtCustomComboBoxControl>(L"<ControlData/>");
    SetFocus(open->ComboWindow());
    Press(open->ComboWindow(), VK_DOWN);
    FocusElsewhere(view);
    EXPECT_TRUE(controller.events.empty());
}

class BitsTest : public ChoiceTest
{
protected:
    // The order of the enumerators gives the index for CheckBox and BitLabel. They are handed over
    // before the window is created, while MakeCombo sets its choices afterwards.
    std::unique_ptr<CFdtBitEnumeratedControl> MakeBits(std::vector<CBitEnumerator> bits, std::wstring_view controlData)
    {
        auto control = std::make_unique<CFdtBitEnumeratedControl>(4, &view, &controller, false);
        control->SetBitEnumerators(std::move(bits));
        control->CreateControlWindow();
        control->SetTag(L"36");
        control->SetViewId(7);
        control->UpdateFromXml(ControlData(controlData).node.Get());
        return control;
    }
    static bool Checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // The release must fall inside the box to count as a click, so both messages use the same
    // client point.
    static void Click(HWND box)
    {
        SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        Pump();
    }
};

// A box is checked only when the value holds its whole mask. For mask 6, value 7 gives 7 & 6 = 6
// and checks it, while value 4 gives 4 and does not.
TEST_F(BitsTest, CheckBoxStandsForAllOfItsBits)
{
    auto bits =
        MakeBits({{L"Primary", L"", 1}, {L"Loop current fixed and saturated", L"tip", 6}}, L"<ControlData value='7'/>");
    EXPECT_TRUE(Checked(bits->CheckBox(1)));
    bits->UpdateFromXml(ControlData(L"<ControlData value='4'/>").node.Get());
    EXPECT_FALSE(Checked(bits->CheckBox(1)));
    bits->UpdateFromXml(ControlData(L"<ControlData value='1'/>").node.Get());
    // Starting from value 1, checking mask 6 gives 1 | 6 = 7, and the next click takes both bits
    // away again, leaving 1. The second click builds on the control's own state, since no new data
    // came between.
    Click(bits->CheckBox(1));
    ASSERT_EQ(controller.events.size(), 1u);
    EXPECT_EQ(controller.events[0].kind, EUIEventKind::BitEnumSet);
    EXPECT_EQ(controller.events[0].bits, 7u);
    Click(bits->CheckBox(1));
    ASSERT_EQ(controller.events.size(), 2u);
    EXPECT_EQ(controller.events[1].bits, 1u);
    EXPECT_EQ(view.TooltipOf(bits->CheckBox(1)), L"tip");

    // The size covers the bit labels right of the boxes.
    RECT label{};
    GetWindowRect(bits->BitLabel(1), &label);
    const POINT at = bits->GetPosition();
    const SIZE size = bits->GetSize();
    POINT right{label.right, label.bottom};
    // The label's corner is in screen coordinates and has to be converted to the view's before it
    // is compared with the control's position.
    ScreenToClient(view.Handle(), &right);
    EXPECT_GE(at.x + size.cx, right.x);
    EXPECT_GE(at.y + size.cy, right.y);
}

// The unreadable value leaves the mark of the earlier value 2 in place, while the inconsistency
// text, the modified flag and the disabled state of the same element still take effect.
TEST_F(BitsTest, ValueThatIsNoNumberKeepsTheMarksAndTheRestApplies)
{
    auto bits = MakeBits({{L"A", L"", 1}, {L"B", L"", 2}}, L"<ControlData value='2'/>");
    bits->UpdateFromXml(
        ControlData(L"<ControlData value='abc' inconsistentFlag='Bits disagree' modified='1' enabled='0'/>")
            .node.Get());
    EXPECT_TRUE(Checked(bits->CheckBox(1)));
    EXPECT_EQ(IconIdOf(bits->IconWindow()), 30);
    EXPECT_EQ(view.TooltipOf(bits->IconWindow()), L"Bits disagree");
    EXPECT_FALSE(IsWindowEnabled(bits->CheckBox(0)));
    EXPECT_TRUE(bits->IsModified());

    bits->UpdateFromXml(ControlData(L"<ControlData value='2' semanticError='ignored'/>").node.Get());
    EXPECT_EQ(IconIdOf(bits->IconWindow()), 34);
    // Unlike the combo box, which still selects its value when unavailable, this control clears
    // its marks even though value 2 is given.
    bits->UpdateFromXml(ControlData(L"<ControlData value='2' available='0'/>").node.Get());
    EXPECT_FALSE(Checked(bits->CheckBox(1)));
    EXPECT_EQ(IconIdOf(bits->IconWindow()), 29);

    // With no enumerators there are no boxes or labels to widen the control beyond its label.
    auto none = MakeBits({}, L"<ControlData value='0'/>");
    EXPECT_EQ(none->GetSize().cx, CFdtControlBase::s_LabelWidth + 16);
}
} // namespace
