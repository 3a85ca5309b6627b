// Controls made by the two factories from control elements, and one hand-written layout with
// every kind of control, filled from control data and typed into.
#include "ControlTestSupport.h"

#include "online_ui/controls/ButtonControls.h"
#include "online_ui/controls/ChoiceControls.h"
#include "online_ui/controls/ControlFactory.h"
#include "online_ui/controls/FloatBarControl.h"
#include "online_ui/controls/IPAddressControl.h"
#include "online_ui/controls/NumericControl.h"
#include "online_ui/controls/OptionControl.h"
#include "online_ui/controls/StaticControls.h"
#include "online_ui/controls/TextControl.h"
#include "online_ui/validators/ControlDataXml.h"

#include "foundation/xml/XmlSelection.h"

using namespace controls_test;

namespace
{
class FactoryTest : public testing::Test
{
protected:
    void SetUp() override { EnsureIcons(); }

    // Wraps the element in a layout and returns whatever the factory makes of it, which may be
    // null. The selected node is released on return, so a control has to take what it needs from
    // the element while it is being created.
    std::unique_ptr<IFdtControl> Create(std::wstring_view elementXml, bool iconTooltips = false)
    {
        const SelectedNode element = Element(elementXml, iconTooltips);
        return CFdtControlFactory::GetInstance().Create(element.node.Get(), &view, &controller, &custom);
    }

    TestView view;
    TestController controller;
    // Passed to every Create call, because names such as FdtNumericControl give no control without
    // it.
    CCustomControlFactory custom;
};

// An element without a controlId takes the next number of one running count, whichever factory
// makes the control. A fixed id uses up no number, so the third automatic id is first + 2 and not
// first + 3.
TEST_F(FactoryTest, AutomaticIdsCountOnAcrossLayouts)
{
    auto first = Create(L"<FdtTextControl tag='1'/>");
    auto second = Create(L"<FdtNumericControl tag='2'/>");
    auto fixed = Create(L"<FdtTextControl controlId='7' tag='3'/>");
    auto third = Create(L"<FdtCaptionControl label='x'/>");
    ASSERT_TRUE(first && second && fixed && third);
    // Only a lower bound is checked, since the factory is one shared instance and tests that ran
    // earlier may have moved the count on.
    EXPECT_GE(first->GetControlId(), 20000);
    EXPECT_EQ(second->GetControlId(), first->GetControlId() + 1);
    EXPECT_EQ(fixed->GetControlId(), 7);
    EXPECT_EQ(third->GetControlId(), first->GetControlId() + 2);
}

// One row of the name table: a layout element and the type name its control must report.
struct NameCase
{
    const wchar_t* element;
    const wchar_t* typeName; // null: no control
};

// The rows with null cover an image whose file does not exist, a name that no control is made for,
// a name with one letter in the wrong case, and an XML comment. Each must give a null control and
// not an exception.
constexpr NameCase names[] = {
    {L"<FdtTextControl/>", L"FdtTextControl"},
    {L"<FdtPackedAsciiControl/>", L"FdtPackedAsciiControl"},
    {L"<FdtButtonControl/>", L"FdtButtonControl"},
    {L"<FdtComboBoxControl/>", L"FdtComboBoxControl"},
    {L"<FdtImageControl resourceId='102'/>", L"FdtImageControl"},
    {L"<FdtImageControl imagePath='C:\\nowhere\\none.bmp'/>", nullptr},
    {L"<FdtBitEnumeratedControl/>", L"FdtBitEnumeratedControl"},
    {L"<FdtCaptionControl/>", L"FdtCaptionControl"},
    {L"<FdtStaticTextControl/>", L"FdtStaticTextControl"},
    {L"<FdtOptionControl/>", L"FdtOptionControl"},
    {L"<FdtIPAddressControl/>", L"FdtIPAddressControl"},
    {L"<FdtStaticControl/>", L"FdtStaticControl"},
    {L"<FdtDatePickerControl/>", L"FdtDatePickerControl"},
    {L"<FdtLEDControl/>", L"FdtLEDControl"},
    {L"<FdtNumericControl/>", L"FdtNumericControl"},
    {L"<FdtCustomComboBoxControl/>", L"FdtCustomComboBoxControl"},
    {L"<FdtLabelButtonControl/>", L"FdtLabelButtonControl"},
    {L"<FdtFloatBarControl/>", L"FdtFloatBarControl"},
    {L"<FdtCustomDialogControl tag='9'/>", nullptr},
    {L"<FdtTextcontrol/>", nullptr},
    {L"<!-- between two controls -->", nullptr},
};

TEST_F(FactoryTest, ElementNameSelectsTheClass)
{
    for (const NameCase& c : names)
    {
        // The path ends in node() and not in *, because * selects elements only and would pass
        // over the row with the XML comment. That is why the Element helper is not used here.
        const SelectedNode element = Select(std::wstring(L"<UILayoutDescription><GenericView>") + c.element +
                                                L"</GenericView></UILayoutDescription>",
                                            L"//GenericView/node()");
        auto control = CFdtControlFactory::GetInstance().Create(element.node.Get(), &view, &controller, &custom);
        if (c.typeName == nullptr)
        {
            EXPECT_EQ(control, nullptr) << c.element;
            // Skipping the rest of the loop keeps the null control from being dereferenced.
            continue;
        }
        ASSERT_NE(control, nullptr) << c.element;
        EXPECT_EQ(control->GetTypeName(), c.typeName);
        control->DestroyControlWindow();
    }
    // A null element is allowed and gives no control.
    EXPECT_EQ(CFdtControlFactory::GetInstance().CreateControl(nullptr, &view, &controller, &custom), nullptr);
    const SelectedNode numeric = Element(L"<FdtNumericControl/>");
    EXPECT_EQ(CFdtControlFactory::GetInstance().CreateControl(numeric.node.Get(), &view, &controller, nullptr), nullptr)
        << "custom names need the custom factory";
}

// Malformed attributes fall into two groups: some fall back to a default, such as column 'x'
// becoming 1, and some throw, such as a groupType that is no number. A change that moves an
// attribute from one group to the other alters which layouts load.
TEST_F(FactoryTest, ElementAttributesConfigureTheControl)
{
    // For a text field 'true' counts as not enabled, so the edit is created read-only. The button
    // further down accepts 'true' as enabled.
    auto text = Create(L"<FdtTextControl enabled='true' label='Message' unit='m' tag='12'>"
                       L"<OverwriteSize controlWidth='0' controlHeight='-1'/><Location column='x'/></FdtTextControl>");
    auto& field = dynamic_cast<CFdtTextControl&>(*text);
    EXPECT_NE(GetWindowLongW(field.EditWindow(), GWL_STYLE) & ES_READONLY, 0) << "only '1' enables";
    // Control data can disable a control but cannot enable one whose element created it disabled.
    text->UpdateFromXml(ControlData(L"<ControlData enabled='1'/>").node.Get());
    EXPECT_NE(GetWindowLongW(field.EditWindow(), GWL_STYLE) & ES_READONLY, 0) << "created disabled, stays so";
    EXPECT_EQ(RectInParent(field.EditWindow()).right - RectInParent(field.EditWindow()).left, 0);
    EXPECT_EQ(WindowText(field.LabelWindow()), L"Message");
    EXPECT_EQ(WindowText(field.UnitWindow()), L"m");
    EXPECT_EQ(text->GetTag(), L"12");
    EXPECT_EQ(LayoutItemOf(text.get())->GetColumn(), 1);

    // A controlWidth of 0 is taken literally by the text field above but leaves the combo box at
    // its width of 150.
    auto combo = Create(L"<FdtComboBoxControl><OverwriteSize controlWidth='0'/><Choice caption='A' tag='1'/>"
                        L"<Choice caption='B' tag='2'/><Location x='0' y='0' newRow='0'/></FdtComboBoxControl>");
    auto& box = dynamic_cast<CFdtComboBoxControl&>(*combo);
    EXPECT_EQ(RectInParent(box.ComboWindow()).right - RectInParent(box.ComboWindow()).left, 150);
    EXPECT_EQ(box.Choices().GetCount(), 2);
    EXPECT_FALSE(LayoutItemOf(combo.get())->IsNewRow());
    // A location of 0 is a real position, not a sign that none was given.
    EXPECT_EQ(LayoutItemOf(combo.get())->GetPosition().x, 0);

    auto placed = Create(L"<FdtCaptionControl label='Here' groupType='3'><Location x='30' y='200'/>"
                         L"</FdtCaptionControl>");
    EXPECT_EQ(LayoutItemOf(placed.get())->GetPosition().x, 30);
    EXPECT_EQ(LayoutItemOf(placed.get())->GetPosition().y, 200);
    EXPECT_EQ(LayoutItemOf(placed.get())->GetGroupType(), 3);

    // The static heading uses its label as its tag and ignores the tag attribute, so data lookups
    // by tag search for "Range" and not "99".
    auto heading = Create(L"<FdtStaticControl label='Range' tag='99'/>");
    EXPECT_EQ(heading->GetTag(), L"Range");

    auto button = Create(L"<FdtButtonControl enabled='true' label='Go' actionId='5'/>");
    EXPECT_TRUE(IsWindowEnabled(dynamic_cast<CFdtButtonControl&>(*button).Handle()));
    EXPECT_EQ(dynamic_cast<CFdtButtonControl&>(*button).GetActionId(), 5);
    // A word that is neither a number nor a boolean, a non-numeric group type and an empty length
    // each stop the creation with an exception.
    EXPECT_THROW(Create(L"<FdtButtonControl enabled='yes'/>"), std::exception);
    EXPECT_THROW(Create(L"<FdtTextControl groupType='abc'/>"), std::exception);
    EXPECT_THROW(Create(L"<FdtTextControl stringLength=''/>"), std::exception);
}

// Pairs an element with a function that finds the window to test, since each control class exposes
// its windows through a different method.
struct DisabledCase
{
    const wchar_t* element;
    // The window that must stay unusable, found from the control.
    HWND (*window)(IFdtControl&);
};

// Casting to a reference throws std::bad_cast for a wrong type, so a mismatched row fails the test
// at once. The function serves the numeric rows too, so the numeric control has to remain a kind
// of text control.
HWND EditOf(IFdtControl& c)
{
    return dynamic_cast<CFdtTextControl&>(c).EditWindow();
}
HWND ComboOf(IFdtControl& c)
{
    return dynamic_cast<CFdtComboBoxControl&>(c).ComboWindow();
}
HWND FirstBitOf(IFdtControl& c)
{
    return dynamic_cast<CFdtBitEnumeratedControl&>(c).CheckBox(0);
}
HWND FirstOptionOf(IFdtControl& c)
{
    return dynamic_cast<CFdtOptionControl&>(c).Button(0);
}

// An edit field that may not be edited stays enabled and is only read-only, while the other
// controls are disabled, so both are checked. ES_READONLY is an edit style, and other window
// classes use the same bit for styles of their own. A combo box created with CBS_DISABLENOSCROLL
// would count as unusable here.
bool Usable(HWND window)
{
    return IsWindowEnabled(window) && (GetWindowLongW(window, GWL_STYLE) & ES_READONLY) == 0;
}

// Tries both ways that could wrongly enable the control: data with enabled='1', and a refresh of
// the editable state while the controller allows editing.
TEST_F(FactoryTest, ControlCreatedDisabledStaysSo)
{
    const DisabledCase cases[] = {
        {L"<FdtTextControl enabled='0'/>", EditOf},
        {L"<FdtNumericControl enabled='0'/>", EditOf},
        {L"<FdtComboBoxControl enabled='0'><Choice caption='A' tag='1'/></FdtComboBoxControl>", ComboOf},
        {L"<FdtBitEnumeratedControl enabled='0'><BitEnumerator value='1' label='A'/></FdtBitEnumeratedControl>",
         FirstBitOf},
        {L"<FdtOptionControl enabled='0'><Choice caption='A' tag='1'/></FdtOptionControl>", FirstOptionOf},
    };
    for (const DisabledCase& c : cases)
    {
        auto control = Create(c.element);
        ASSERT_NE(control, nullptr) << c.element;
        control->UpdateFromXml(ControlData(L"<ControlData value='1' enabled='1'/>").node.Get());
        control->UpdateEditableState();
        EXPECT_FALSE(Usable(c.window(*control))) << c.element;
        // Each control's windows are removed before the next row creates its own in the same view.
        control->DestroyControlWindow();
    }
    // The counterpart: a control created without the enabled attribute follows the controller's
    // editingAllowed flag in both directions. The second change needs no new data, only
    // UpdateEditableState.
    auto enabled = Create(L"<FdtComboBoxControl><Choice caption='A' tag='1'/></FdtComboBoxControl>");
    controller.editingAllowed = false;
    enabled->UpdateFromXml(ControlData(L"<ControlData value='1'/>").node.Get());
    EXPECT_FALSE(Usable(ComboOf(*enabled))) << "editing not allowed";
    controller.editingAllowed = true;
    enabled->UpdateEditableState();
    EXPECT_TRUE(Usable(ComboOf(*enabled)));
}

TEST_F(FactoryTest, MenuBuilderTextsLoad)
{
    // The menu builder writes itemsEachLine="-1" for every option control.
    auto options = Create(L"<FdtOptionControl itemsEachLine='-1' horizontal='1'><Choice caption='A' tag='1'/>"
                          L"<Choice caption='B' tag='2'/><Choice caption='C' tag='3'/></FdtOptionControl>");
    ASSERT_NE(options, nullptr);
    auto& buttons = dynamic_cast<CFdtOptionControl&>(*options);
    EXPECT_EQ(RectInParent(buttons.Button(2)).top, 0) << "one row";

    // A negative label count is no count.
    auto text = Create(L"<FdtTextControl><OverwriteLabelLines labelLines='-3'/></FdtTextControl>");
    auto& field = dynamic_cast<CFdtTextControl&>(*text);
    EXPECT_EQ(RectInParent(field.LabelWindow()).bottom, 32);
    auto lines = Create(L"<FdtTextControl><OverwriteLabelLines labelLines='3'/></FdtTextControl>");
    const int paren = field.GetTextHeight(L"(", nullptr);
    EXPECT_EQ(RectInParent(dynamic_cast<CFdtTextControl&>(*lines).LabelWindow()).bottom, 3 * paren);

    // The float bar keeps the label of its element.
    auto bar = Create(L"<FdtFloatBarControl label='Loop current' horizontalBar='0'/>");
    EXPECT_EQ(WindowText(dynamic_cast<CFdtFloatBarControl&>(*bar).LabelWindow()), L"Loop current");
}

// One page with every kind of control, as a layout description writes it.
constexpr wchar_t Layout[] =
    L"<UILayoutDescription><ApplicationArea enableIconTooltip='1'/><GenericView viewId='7'>"
    L"<FdtStaticControl label='All controls'/>"
    L"<FdtCaptionControl label='Identification'/>"
    L"<FdtPackedAsciiControl tag='2' label='Tag' stringLength='8'/>"
    L"<FdtTextControl tag='3' label='Message' stringLength='20' autoSize='1'/>"
    L"<FdtDatePickerControl tag='4' label='Date'/>"
    L"<FdtNumericControl tag='5' label='Damping' editFormat='%.2f'/>"
    L"<FdtComboBoxControl tag='6' label='Units'><Choice caption='inH2O' tag='1'/><Choice caption='bar' tag='7'/>"
    L"</FdtComboBoxControl>"
    L"<FdtCustomComboBoxControl tag='7' label='Transfer function'><Choice caption='Linear' tag='0'/>"
    L"<Choice caption='Square root' tag='1'/></FdtCustomComboBoxControl>"
    L"<FdtIPAddressControl tag='8' label='Address'/>"
    L"<FdtOptionControl tag='9' label='Alarm direction' horizontal='1'><Choice caption='High' tag='0'/>"
    L"<Choice caption='Low' tag='1'/></FdtOptionControl>"
    L"<FdtBitEnumeratedControl tag='10' label='Write protection'><BitEnumerator value='1' label='Local'/>"
    L"<BitEnumerator value='2' label='Remote'/></FdtBitEnumeratedControl>"
    L"<FdtLEDControl tag='11' label='Device status'><BitEnumerator value='1' label='Device malfunction'/>"
    L"<BitEnumerator value='2' label='Configuration changed'/><BitEnumerator value='4' label='Cold start'/>"
    L"</FdtLEDControl>"
    L"<FdtFloatBarControl tag='12' label='Loop current'/>"
    L"<FdtStaticTextControl label='The loop test fixes the output current.&#10;Put the loop in manual first.'/>"
    L"<FdtImageControl resourceId='102'/>"
    L"<FdtLabelButtonControl tag='Loop_test' label='Loop test' buttonText='Start' actionId='3'/>"
    L"<FdtButtonControl label='Refresh' actionId='1'/>"
    L"</GenericView></UILayoutDescription>";

// Tags here match those of the layout, and the headings, image and buttons have no entry. The data
// covers several states at once: modified for tag 4, refreshing for tag 8 and unavailable for tag
// 10. LED value 5 sets bits 1 and 4, so the first and third lamps are on and the second is off.
constexpr wchar_t ViewData[] =
    L"<ViewData>"
    L"<ControlData tag='2' value='PT-101'/>"
    L"<ControlData tag='3' value='Reactor feed line'/>"
    L"<ControlData tag='4' value='2026-12-28' modified='1'/>"
    L"<ControlData tag='5' value='2.00' valueType='EFloat' editFormat='%.2f' unit='s'>"
    L"<Validator type='numericRange_double' min='0' max='128'/></ControlData>"
    L"<ControlData tag='6' value='7' unit='unit'/>"
    L"<ControlData tag='7' value='1'/>"
    L"<ControlData tag='8' value='192.168.0.12' refreshing='1'/>"
    L"<ControlData tag='9' value='1'/>"
    L"<ControlData tag='10' value='2' available='0'/>"
    L"<ControlData tag='11' value='5'><BitEnumerator value='1' label='Device malfunction' status='error'/>"
    L"<BitEnumerator value='2' label='Configuration changed' status='warning'/>"
    L"<BitEnumerator value='4' label='Cold start' status='function_check'/></ControlData>"
    L"<ControlData tag='12' value='12' min='4' max='20' unit=' mA'/>"
    L"</ViewData>";

// Runs the whole path in order: create from the layout, place, fill with data, then operate. The
// later steps pick controls by their index in document order, for instance 5 for the damping field
// and 16 for the last button, so adding or moving an element in Layout means changing these
// indexes, the count of 17 and the column split.
TEST_F(FactoryTest, HandWrittenLayoutShowsEveryControl)
{
    const XmlDocumentPtr layout = Document(Layout);
    std::vector<std::unique_ptr<IFdtControl>> controls;
    ControlDataXml::ForEachNode(*layout.Get(), L"//GenericView/*", [&](IXMLDOMNode& element) {
        // Elements that give no control are dropped, so the count checked below also shows that
        // none was refused.
        if (auto control = CFdtControlFactory::GetInstance().Create(&element, &view, &controller, &custom))
            controls.push_back(std::move(control));
    });
    ASSERT_EQ(controls.size(), 17u);

    // Two columns, as the double-column layout would put them.
    int y[2] = {4, 4};
    for (std::size_t index = 0; index < controls.size(); ++index)
    {
        // The first nine controls go to the left column at x = 4 and the other eight to the right
        // one at x = 454.
        const int column = index < 9 ? 0 : 1;
        ILayoutItem* item = LayoutItemOf(controls[index].get());
        item->SetPosition(4 + column * 450, y[column]);
        // The next control starts 6 pixels below the bottom of this one, and the overlap check at
        // the end relies on this spacing.
        y[column] += item->GetSize().cy + 6;
    }
    const XmlDocumentPtr data = Document(ViewData);
    for (auto& control : controls)
    {
        control->SetViewId(7);
        // The tag is put between single quotes in the path, so a tag in the layout must not
        // contain an apostrophe. Controls whose tag has no entry in the data are left as created.
        const XmlNodePtr node = SelectNode(*data.Get(), L"//ControlData[@tag='" + control->GetTag() + L"']");
        if (node)
            control->UpdateFromXml(node.Get());
    }

    // The damping field of the page refuses 128.5 and takes 12.5, each commit sent once.
    auto& damping = dynamic_cast<CFdtNumericControl&>(*controls[5]);
    SetFocus(damping.EditWindow());
    // Selecting the whole text makes the typed characters replace the old value "2.00" instead of
    // being inserted into it.
    SendMessageW(damping.EditWindow(), EM_SETSEL, 0, -1);
    Type(damping.EditWindow(), L"128.5");
    // The range is checked while typing, so the message is there before Enter commits anything.
    // The limits appear in the field's own format, %.2f.
    EXPECT_EQ(view.TooltipOf(damping.IconWindow()), L"Numeric value must be within 0.00 and 128.00");
    Screenshot("all-controls-invalid-damping");
    Press(damping.EditWindow(), VK_RETURN);
    SendMessageW(damping.EditWindow(), EM_SETSEL, 0, -1);
    Type(damping.EditWindow(), L"12.5");
    Press(damping.EditWindow(), VK_RETURN);
    FocusElsewhere(view);
    // Enter sends the refused 128.5 marked invalid, then 12.5 marked valid. The loss of focus
    // after that adds no third event, as the text is already sent.
    ASSERT_EQ(controller.events.size(), 2u);
    EXPECT_FALSE(controller.events[0].valid);
    EXPECT_EQ(controller.events[1].text, L"12.5");
    EXPECT_TRUE(controller.events[1].valid);
    Screenshot("all-controls");

    // The controls that the family never shows send what their user chose.
    controller.events.clear();
    auto& units = dynamic_cast<CFdtComboBoxControl&>(*controls[6]);
    // CB_SETCURSEL raises no CBN_SELCHANGE, so the notification is sent to the view by hand, and
    // the view reflects it to the control.
    SendMessageW(units.ComboWindow(), CB_SETCURSEL, 0, 0);
    SendMessageW(view.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(units.ComboWindow()), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(units.ComboWindow()));
    auto& address = dynamic_cast<CFdtIPAddressControl&>(*controls[8]);
    SetFocus(address.AddressWindow());
    SendMessageW(address.AddressWindow(), IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 0, 0, 7));
    FocusElsewhere(view);
    // The notification is again sent by hand. The exact event count below also proves that the
    // address goes out only once.
    SendMessageW(view.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(address.AddressWindow()), EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(address.AddressWindow()));
    // BM_CLICK plays a full press and release, so the button notifies its parent as for a real
    // click.
    SendMessageW(dynamic_cast<CFdtOptionControl&>(*controls[9]).Button(0), BM_CLICK, 0, 0);
    SendMessageW(dynamic_cast<CFdtBitEnumeratedControl&>(*controls[10]).CheckBox(0), BM_CLICK, 0, 0);
    SendMessageW(dynamic_cast<CFdtLabelButtonControl&>(*controls[15]).ButtonWindow(), BM_CLICK, 0, 0);
    SendMessageW(dynamic_cast<CFdtButtonControl&>(*controls[16]).Handle(), BM_CLICK, 0, 0);
    Pump();
    // The expected part of one event. An empty text means that the text is not compared.
    struct Sent
    {
        EUIEventKind kind;
        const wchar_t* tag;
        const wchar_t* text;
        int actionId;
    };
    constexpr Sent sent[] = {
        {EUIEventKind::ComboBoxSet, L"6", L"1", 0},   {EUIEventKind::TextDataSet, L"8", L"10.0.0.7", 0},
        {EUIEventKind::OptionSet, L"9", L"0", 0},     {EUIEventKind::BitEnumSet, L"10", L"", 0},
        {EUIEventKind::Action, L"Loop_test", L"", 3}, {EUIEventKind::Action, L"", L"", 1},
    };
    // A wrong count has to end the test here, because the loop indexes the recorded events by the
    // expected table.
    ASSERT_EQ(controller.events.size(), std::size(sent));
    for (std::size_t index = 0; index < std::size(sent); ++index)
    {
        const SentEvent& event = controller.events[index];
        EXPECT_EQ(event.kind, sent[index].kind) << index;
        EXPECT_EQ(event.tag, sent[index].tag) << index;
        if (*sent[index].text)
        {
            EXPECT_EQ(event.text, sent[index].text) << index;
        }
        EXPECT_EQ(event.actionId, sent[index].actionId) << index;
    }
    // Tag 10 came with value 2 but as unavailable, which cleared its marks. Clicking the first box
    // therefore gives 1 and not 1 | 2 = 3.
    EXPECT_EQ(controller.events[3].bits, 1u);

    // Every control is in the view and none overlaps the next of its column.
    for (std::size_t index = 0; index + 1 < controls.size(); ++index)
    {
        // Index 8 is the last of the left column and its successor starts at the top of the right
        // one, so this pair is not comparable.
        if (index == 8)
            continue;
        ILayoutItem* item = LayoutItemOf(controls[index].get());
        ILayoutItem* next = LayoutItemOf(controls[index + 1].get());
        EXPECT_LE(item->GetPosition().y + item->GetSize().cy, next->GetPosition().y) << index;
    }
    for (auto& control : controls)
        control->DestroyControlWindow();
}
} // namespace
