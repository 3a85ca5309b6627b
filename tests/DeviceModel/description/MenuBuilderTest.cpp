/*
 * Tests the menu builder from a hand-written menu table to the XML it answers. The fixture creates
 * the parameters first and then the nested menus that refer to them by identifier. Tests ask for
 * the navigation tree, for the view of one menu or for its view data, and compare elements and
 * attributes. A parameterised suite at the end adds a menu with a single parameter and checks
 * which control each value type gets.
 */
#include "DescriptionTestSupport.h"

#include "DeviceModel/description/MenuBuilder.h"
#include "DeviceModel/parameters/ImageAndIndexParameters.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/XmlDom.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::Pair;

namespace
{
// Compared with the raw answer, without parsing, so the tab, the quotes and the order of
// attributes all count.
constexpr wchar_t DefaultDocument[] =
    L"<UILayoutDescription><NavigationArea/><ApplicationArea enableIconTooltip='1'>\t"
    L"<GenericView viewId='0' layoutManager='SingleColumnLayout'/></ApplicationArea></UILayoutDescription>";
// The navigation document writes this identifier as its progId without the braces and with ## in
// front.
constexpr wchar_t Control[] = L"{5D1C0A3E-0000-4000-8000-00000000C0DE}";

class MenuBuilderTest : public DescriptionTest
{
protected:
    MenuBuilderTest()
    {
        CLanguageSupport& texts = GetLanguageSupport();
        for (const auto& [key, text] : std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>{
                 {L"root_Label", L"Device"},
                 {L"setup_Label", L"Setup"},
                 {L"hidden_Label", L"Hidden"},
                 {L"under_Label", L"Under hidden"},
                 {L"expert_Label", L"Expert"},
                 {L"auto_Label", L"Automatic"},
                 {L"caption_Label", L"Basic setup"},
                 {L"zero_trim_Label", L"Zero trim"},
             })
            texts.SetText(key, text);

        CNumericParameter& pressure = *onlineFactory.CreateNumericParameter(10, L"pressure", 50);
        pressure.SetEditFormat(L"%.3f");
        onlineFactory.CreateNumericParameter(11, L"count", 19);
        // The factory returns the base type. The cast is needed for the value list and relies on
        // value type 60 producing a CEnum8Parameter.
        auto& mode = static_cast<CEnum8Parameter&>(*onlineFactory.CreateEnumParameter(30, L"mode", 60));
        mode.AddPossibleValue(0, L"mode_0_EnumDescr", L"");
        mode.AddPossibleValue(1, L"mode_1_EnumDescr", L"");
        // With this auxiliary value the enumeration is shown as an FdtOptionControl that lists its
        // choices.
        mode.SetAuxiliaryValue(2);
        CBitEnumParameter& status = *onlineFactory.CreateBitEnumParameter(20, L"status", 70);
        status.AddBit(1, L"status_1_BitEnumDescr", L"status_1_BitEnumHelp");
        // The second bit has no help text, so its element is expected to have no tooltip attribute
        // at all.
        status.AddBit(2, L"status_2_BitEnumDescr", L"");
        onlineFactory.CreateStringParameter(50, L"tag", 80, 8);

        // The hand-written menu table.
        menus.AddUIControl(Control, false);
        // Menus nest by call order: whatever is added between BeginMenu and its EndMenu belongs to
        // that menu. Every BeginMenu and BeginMenuItem needs its own EndMenu, or later records
        // land in the wrong menu.
        menus.BeginMenu(1005002, L"root_menu", L"{root_Label}", true, -1);
        {
            menus.BeginMenu(1005003, L"setup", L"{setup_Label}", true, 77);
            menus.AddCaption(L"{caption_Label}", true);
            menus.AddParameter(10, true, false, false, -1);
            menus.AddMethod(L"zero_trim", true);
            // The arguments after the identifier are visible, read-only, auto size and help
            // context id. This record therefore yields enabled 0 and helpContextID 5, while -1 in
            // the other records leaves the help attribute out.
            menus.AddParameter(30, true, true, false, 5);
            menus.AddParameter(20, true, false, false, -1);
            menus.AddParameter(50, true, false, true, -1);
            menus.EndMenu();

            menus.BeginMenu(1005004, L"hidden_menu", L"{hidden_Label}", false, -1);
            // This menu is itself shown, but its parent is not. It exists so that the navigation
            // test can prove that a hidden menu takes its children along.
            menus.BeginMenu(1005005, L"under_hidden", L"{under_Label}", true, -1);
            menus.AddParameter(11, true, false, false, -1);
            menus.EndMenu();
            menus.EndMenu();

            menus.BeginMenu(1005006, L"expert", L"{expert_Label}", true, -1);
            menus.AddAccessRights(AccessPlanningEngineer);
            menus.AddParameter(11, true, false, false, -1);
            // An item begun without a name or number receives both from the builder: number
            // 1000001 and name MenuItem1000001.
            menus.BeginMenuItem(L"{auto_Label}", L"", true);
            menus.AddParameter(10, true, false, false, -1);
            menus.EndMenu();
            menus.EndMenu();

            menus.BeginMenu(1005007, L"columns", L"{setup_Label}", true, -1);
            menus.AddParameter(10, true, false, false, -1);
            menus.AddParameter(11, true, false, false, -1);
            // Places are written as newRow/column. The two parameters above get 1/0 and 0/0; after
            // the break the next one moves to the second column and gets 0/1.
            menus.AddColumnBreak();
            menus.AddParameter(10, true, false, false, -1);
            // The column goes back to 0 and the next visible record starts the row. Parameter 999
            // uses that up without producing a control, so the last parameter gets 0/0 and not
            // 1/0.
            menus.AddNewRow();
            menus.AddParameter(999, true, false, false, -1); // no such parameter: still ends the row
            menus.AddParameter(11, false, false, false, -1); // invisible record: changes nothing
            menus.AddParameter(11, true, false, false, -1);
            menus.EndMenu();

            menus.BeginMenu(1005008, L"broken", L"{setup_Label}", true, -1);
            // The method table holds this method, but the name lookup does not know its name. The
            // whole menu then falls back to the default document.
            menus.AddMethod(L"unnamed_method", true);
            menus.EndMenu();
        }
        menus.EndMenu();
    }
    // Answers null if the document has no view for the menu, as with the default document, whose
    // only view is 0. The raw text stays in layout so that a failing assertion can print it, and
    // each call replaces the previous document.
    XmlNodePtr ViewOf(std::int32_t menuId)
    {
        layout = menus.GetLayoutDescriptionForMenu(nullptr, Control, 2, menuId);
        document = Parse(layout);
        return Select(document, L"//GenericView[@viewId='" + std::to_wstring(menuId) + L"']");
    }
    std::vector<std::wstring> ElementNames(const XmlNodePtr& view)
    {
        std::vector<std::wstring> names;
        // Walks the direct children only, so choices, bits and locations inside a control are not
        // listed.
        for (XmlNodePtr child = XmlDom::FirstChild(*view.Get()); child; child = XmlDom::NextSibling(*child.Get()))
            names.push_back(XmlDom::NodeName(*child.Get()));
        return names;
    }

    // Declared before the builder, which is given its address: members are constructed in this
    // order and destroyed in reverse.
    MethodTable methods{parameters, services};
    CMenuBuilder menus{&parameters, nullptr, &services, nullptr, nullptr, nullptr, &methods};
    std::wstring layout;
    XmlDocumentPtr document;
};

TEST_F(MenuBuilderTest, NavigationTreeHoldsTheShownAndPermittedMenusWithTexts)
{
    layout = menus.GetLayoutDescription(nullptr, Control, 2);
    document = Parse(layout);

    const auto top = SelectAll(document, L"/UILayoutDescription/NavigationArea/Entry");
    ASSERT_EQ(top.size(), 1u) << layout;
    EXPECT_THAT(AttributesOf(top[0]),
                ElementsAre(Pair(L"label", L"Device"), Pair(L"assignedApplicationViewId", L"1005002"),
                            Pair(L"tag", L"RootItem")));
    std::vector<std::wstring> ids;
    // The path has exactly two Entry steps, so it finds the menus directly below the root. The tag
    // RootItem is expected on the root entry alone.
    for (const XmlNodePtr& entry : SelectAll(document, L"/UILayoutDescription/NavigationArea/Entry/Entry"))
    {
        ids.push_back(Attribute(entry, L"assignedApplicationViewId"));
        EXPECT_EQ(Attribute(entry, L"tag"), L"<none>");
    }
    // 1005004 is not shown, and takes its shown child along; 1005006 is for planning engineers.
    EXPECT_THAT(ids, ElementsAre(L"1005003", L"1005007", L"1005008"));
    EXPECT_EQ(Attribute(Select(document, L"/UILayoutDescription"), L"progId"),
              L"##5D1C0A3E-0000-4000-8000-00000000C0DE");
    EXPECT_EQ(Attribute(Select(document, L"//NavigationArea"), L"hide"), L"0");
    EXPECT_TRUE(Select(document, L"//ApplicationArea/GenericView[@viewId='0']"));
}

TEST_F(MenuBuilderTest, DefaultRightsComeFromTheRootNotTheParent)
{
    EXPECT_EQ(menus.GetMenu(1005006)->GetAccessRights(), AccessPlanningEngineer);
    EXPECT_EQ(menus.GetMenu(1005003)->GetAccessRights(), AccessAll);
    EXPECT_EQ(menus.GetMenu(1005005)->GetAccessRights(), AccessAll);
    // The automatic item lies inside the expert menu, which is limited to planning engineers, but
    // it takes its rights from the root. An observer therefore finds the item by name, though not
    // the menu around it.
    IMenuItem* automatic = menus.FindMenuItemByName(AccessObserver, Control, L"MenuItem1000001");
    ASSERT_NE(automatic, nullptr);
    EXPECT_EQ(automatic->GetId(), 1000001);
    EXPECT_EQ(automatic->GetAccessRights(), AccessAll);
    EXPECT_EQ(menus.FindMenuItemByName(AccessObserver, Control, L"expert"), nullptr);
    EXPECT_EQ(menus.FindMenuItemByName(AccessPlanningEngineer, Control, L"expert"), menus.GetMenu(1005006));
    EXPECT_EQ(menus.FindMenuItemByName(AccessObserver, Control, L"no_such_menu"), nullptr);
    EXPECT_EQ(menus.FindMenuItemByName(AccessObserver, L"other", L"setup"), nullptr);
}

TEST_F(MenuBuilderTest, ViewOfAMenuDescribesItsControls)
{
    const XmlNodePtr view = ViewOf(1005003);
    ASSERT_TRUE(view) << layout;
    EXPECT_THAT(AttributesOf(view),
                ElementsAre(Pair(L"viewId", L"1005003"), Pair(L"layoutManager", L"SingleColumnLayout"),
                            Pair(L"helpContextId", L"77")));
    EXPECT_THAT(ElementNames(view),
                ElementsAre(L"FdtCaptionControl", L"FdtNumericControl", L"FdtButtonControl", L"FdtOptionControl",
                            L"FdtBitEnumeratedControl", L"FdtPackedAsciiControl"));
    EXPECT_EQ(Attribute(Select(document, L"//FdtCaptionControl"), L"label"), L"Basic setup");
    EXPECT_THAT(AttributesOf(Select(document, L"//FdtNumericControl")),
                ElementsAre(Pair(L"tag", L"10"), Pair(L"editFormat", L"%.3f")));
    EXPECT_THAT(AttributesOf(Select(document, L"//FdtButtonControl")),
                ElementsAre(Pair(L"tag", L"zero_trim"), Pair(L"actionId", L"20000")));
    EXPECT_THAT(AttributesOf(Select(document, L"//FdtOptionControl")),
                ElementsAre(Pair(L"tag", L"30"), Pair(L"helpContextID", L"5"), Pair(L"enabled", L"0"),
                            Pair(L"horizontal", L"0"), Pair(L"itemsEachLine", L"-1")));
    const auto choices = SelectAll(document, L"//FdtOptionControl/ChoiceCollection/Choice");
    ASSERT_EQ(choices.size(), 2u);
    // The choices keep the order in which the values were added, so index 1 is value 1 with the
    // caption On.
    EXPECT_THAT(AttributesOf(choices[1]), ElementsAre(Pair(L"caption", L"On"), Pair(L"tag", L"1")));
    const auto bits = SelectAll(document, L"//FdtBitEnumeratedControl/BitEnumeratorList/BitEnumerator");
    ASSERT_EQ(bits.size(), 2u);
    EXPECT_THAT(AttributesOf(bits[0]), ElementsAre(Pair(L"label", L"Malfunction"), Pair(L"value", L"1"),
                                                   Pair(L"tooltip", L"The device is faulty"), Pair(L"status", L"ok")));
    EXPECT_EQ(Attribute(bits[1], L"tooltip"), L"<none>");
    EXPECT_THAT(AttributesOf(Select(document, L"//FdtPackedAsciiControl")),
                ElementsAre(Pair(L"tag", L"50"), Pair(L"autoSize", L"1"), Pair(L"stringLength", L"8")));
    // Places are written only for two-column views; this menu has no column break.
    EXPECT_EQ(Select(document, L"//Location"), nullptr);
    EXPECT_THAT(XmlDom::Xml(*Select(document, L"//ApplicationArea").Get()), Not(HasSubstr(L"##")));
    // The document for one menu leaves the navigation area empty, and its progId marker must not
    // leak into the application area.
    EXPECT_THAT(SelectAll(document, L"//NavigationArea/Entry"), testing::IsEmpty());
}

TEST_F(MenuBuilderTest, DoubleColumnViewPlacesEachControl)
{
    const XmlNodePtr view = ViewOf(1005007);
    ASSERT_TRUE(view) << layout;
    EXPECT_EQ(Attribute(view, L"layoutManager"), L"DoubleColumnLayout");
    EXPECT_EQ(Attribute(view, L"verticalDivider"), L"1");
    std::vector<std::wstring> places;
    // The star takes the location of any kind of control, in document order. Four places for six
    // parameter records show that the unknown and the invisible one produced nothing.
    for (const XmlNodePtr& location : SelectAll(document, L"//GenericView[@viewId='1005007']/*/Location"))
        places.push_back(Attribute(location, L"newRow") + L"/" + Attribute(location, L"column"));
    EXPECT_THAT(places, ElementsAre(L"1/0", L"0/0", L"0/1", L"0/0"));
}

TEST_F(MenuBuilderTest, RequestsWithoutAViewAnswerTheDefaultDocument)
{
    EXPECT_EQ(menus.GetLayoutDescriptionForMenu(nullptr, L"other", 2, 1005003), DefaultDocument);
    EXPECT_EQ(menus.GetLayoutDescriptionForMenu(nullptr, Control, 2, 4242), DefaultDocument);
    EXPECT_EQ(menus.GetLayoutDescriptionForMenu(nullptr, Control, 2, 1005006), DefaultDocument); // not permitted
    EXPECT_EQ(menus.GetLayoutDescriptionForMenu(nullptr, Control, 2, 1005008), DefaultDocument); // unnamed method
    // An unknown data set is treated differently from an unknown control or menu: it throws and
    // does not fall back to the default document.
    EXPECT_THROW(menus.GetLayoutDescriptionForMenu(nullptr, Control, 7, 1005003), std::exception);

    document = Parse(menus.GetLayoutDescription(nullptr, L"other", 2));
    EXPECT_EQ(Attribute(Select(document, L"/UILayoutDescription"), L"progId"), L"<none>");
}

TEST_F(MenuBuilderTest, RootViewWithoutControlsHasNoPictureWithoutBranding)
{
    // The root holds submenus but no controls of its own. Its view still has to exist, only
    // without children.
    const XmlNodePtr view = ViewOf(CMenuItemBase::RootId);
    ASSERT_TRUE(view) << layout;
    EXPECT_THAT(ElementNames(view), testing::IsEmpty());
}

TEST_F(MenuBuilderTest, MenusAreRegisteredByNameAndALaterMenuOfTheSameIdWins)
{
    EXPECT_EQ(services.GetNameLookup().GetIDForName(L"setup"), 1005003);
    EXPECT_EQ(services.GetNameLookup().GetIDForName(L"MenuItem1000001"), 1000001);

    // The root menu was already closed by the constructor, yet a menu begun now becomes a child of
    // the root, as the parent check below shows.
    menus.BeginMenu(1005003, L"setup_again", L"{setup_Label}", true, -1);
    IMenuItem* second = menus.GetMenu(1005003);
    menus.EndMenu();
    EXPECT_EQ(second->GetParent()->GetId(), CMenuItemBase::RootId);
    // The number now leads to the new menu, while a search for the old name must not return it.
    EXPECT_NE(second, menus.FindMenuItemByName(AccessObserver, Control, L"setup"));
}
} // namespace

namespace
{
TEST_F(MenuBuilderTest, ViewDataOfAMenuDescribesItsParametersAndMethods)
{
    const XmlDocumentPtr view = Parse(menus.GetViewData(nullptr, Control, 2, 1005003));
    std::vector<std::wstring> tags;
    for (const XmlNodePtr& control : SelectAll(view, L"/ViewData/ControlData"))
        tags.push_back(Attribute(control, L"tag"));
    // Five tags for six records: the caption carries no data and is left out. Parameters are
    // tagged with their number, the method with its name.
    EXPECT_THAT(tags, ElementsAre(L"10", L"zero_trim", L"30", L"20", L"50"));
    EXPECT_EQ(Attribute(SelectAll(view, L"/ViewData/ControlData")[2], L"enabled"), L"0"); // read-only option control
    const XmlDocumentPtr none = Parse(menus.GetViewData(nullptr, Control, 2, 4242));
    EXPECT_TRUE(SelectAll(none, L"/ViewData/*").empty());
    // An unknown menu gives a bare ViewData element, without children and without this attribute.
    EXPECT_EQ(Attribute(Select(none, L"/ViewData"), L"preEditActionFlag"), L"<none>");
}
} // namespace

namespace
{
// A value of a type that no factory of this system creates (time, custom date, the fieldbus
// types, boolean): the control builder only looks at its value type.
class CBareParameter final : public CPrimitiveParameter
{
public:
    CBareParameter(IVirtualMemory& memory, int id, EValueType type)
        : CPrimitiveParameter(memory, id, L"", type, EByteOrder::AsStored,
                              std::make_unique<CValueWrapper>(type, id, memory, 4))
    {}
    // These overrides exist because the base class needs them to be concrete. The control tests
    // depend on the value type alone.
    std::wstring GetEngineeringValue() const override { return L""; }
    bool SetFromEngineeringValue(const std::wstring&, std::wstring&) override { return false; }
    void ApplyDefaultValue() override {}
};

// Selects how Create builds the parameter. OptionEnumeration and LedBits differ from their plain
// forms by an auxiliary value, 2 and 1, which changes the expected control.
enum class Make
{
    Numeric,
    Index,
    Enumeration,
    OptionEnumeration,
    Bits,
    LedBits,
    Text,
    Date,
    Bare,
};

// The flags go into the menu record, and the expected text shows which of them survive. Type 19 is
// read-only with auto size and help id 5: it keeps enabled and helpContextID, but auto size leaves
// no trace. Type 51 has all of them off and writes only its tag.
struct ControlCase
{
    int type;
    Make make;
    bool readOnly;
    bool autoSize;
    long helpContextId;
    const wchar_t* control; // the element as written; null for none
};

// Each value type with the record's read-only flag, auto size and help context id, and what of
// them its control keeps.
constexpr ControlCase controlCases[] = {
    {19, Make::Numeric, true, true, 5,
     L"<FdtNumericControl tag=\"100\" enabled=\"0\" helpContextID=\"5\" editFormat=\"%d\"/>"},
    {51, Make::Numeric, false, false, -1, L"<FdtNumericControl tag=\"100\"/>"},
    {40, Make::Index, true, true, 5, L"<FdtCustomComboBoxControl tag=\"100\" enabled=\"0\"/>"},
    {61, Make::Enumeration, true, true, 5,
     L"<FdtCustomComboBoxControl tag=\"100\" helpContextID=\"5\" enabled=\"0\"/>"},
    {60, Make::OptionEnumeration, false, true, -1,
     L"<FdtOptionControl tag=\"100\" enabled=\"1\" horizontal=\"0\" itemsEachLine=\"-1\">"
     L"<ChoiceCollection><Choice caption=\"On\" tag=\"1\"/></ChoiceCollection></FdtOptionControl>"},
    {71, Make::LedBits, true, true, 5,
     L"<FdtLEDControl tag=\"100\" enabled=\"0\"><BitEnumeratorList/></FdtLEDControl>"},
    {70, Make::Bits, false, false, 5,
     L"<FdtBitEnumeratedControl tag=\"100\"><BitEnumeratorList/></FdtBitEnumeratedControl>"},
    {80, Make::Text, true, true, 5,
     L"<FdtPackedAsciiControl tag=\"100\" autoSize=\"1\" stringLength=\"8\" enabled=\"0\"/>"},
    {81, Make::Text, true, true, 5,
     L"<FdtTextControl tag=\"100\" helpContextID=\"5\" autoSize=\"1\" stringLength=\"8\" enabled=\"0\"/>"},
    {82, Make::Text, false, false, 5, L"<FdtTextControl tag=\"100\" helpContextID=\"5\"/>"},
    {91, Make::Bare, false, true, 5, L"<FdtTextControl tag=\"100\" helpContextID=\"5\"/>"},
    {83, Make::Text, false, true, 5, L"<FdtTextControl tag=\"100\" autoSize=\"1\" stringLength=\"8\"/>"},
    {101, Make::Bare, false, true, 5, L"<FdtTextControl tag=\"100\"/>"},
    {104, Make::Bare, false, true, 5, L"<FdtTextControl tag=\"100\" enabled=\"0\"/>"},
    {90, Make::Date, false, true, 5, L"<FdtDatePickerControl tag=\"100\" helpContextID=\"5\"/>"},
    {92, Make::Bare, true, true, -1, L"<FdtDatePickerControl tag=\"100\" enabled=\"0\"/>"},
    {110, Make::Bare, false, false, 5, nullptr},
    {0, Make::Bare, false, false, 5, nullptr},
};

// GoogleTest finds this overload through the namespace of ControlCase and uses it to print a
// failing row, where it would otherwise dump the bytes of the structure.
void PrintTo(const ControlCase& row, std::ostream* out)
{
    *out << "value type " << row.type;
}

// The element's text without the line breaks and indents that the document's writer puts
// between elements.
std::wstring Unindented(const XmlNodePtr& element)
{
    std::wstring text = XmlDom::Xml(*element.Get());
    // Spaces stay, since they separate the attributes. The comparison is therefore exact in
    // attribute order and quoting, and only the layout between elements is ignored.
    std::erase_if(text, [](wchar_t c) { return c == L'\r' || c == L'\n' || c == L'\t'; });
    return text;
}

class ParameterControlTest : public MenuBuilderTest, public testing::WithParamInterface<ControlCase>
{
protected:
    CPrimitiveParameter& Create(const ControlCase& row)
    {
        // Not used by the fixture's own parameters (10, 11, 20, 30 and 50), and equal to the tag
        // in every expected element.
        constexpr int id = 100;
        switch (row.make)
        {
        case Make::Numeric: return *onlineFactory.CreateNumericParameter(id, L"", row.type);
        case Make::Index:
        {
            auto index = std::make_unique<CIndexParameter>(online, id, L"", static_cast<EValueType>(row.type), 0);
            // The reference is taken before the pointer is moved. The object itself stays where it
            // is when the data set takes ownership, so the reference remains valid.
            CPrimitiveParameter& created = *index;
            online.RegisterParameter(std::move(index), id);
            return created;
        }
        case Make::Enumeration: return *onlineFactory.CreateEnumParameter(id, L"", row.type);
        case Make::OptionEnumeration:
        {
            auto& enumeration = static_cast<CEnum8Parameter&>(*onlineFactory.CreateEnumParameter(id, L"", row.type));
            // One value is enough to show the list: it becomes the single Choice with the caption
            // On and the tag 1 in the expected text.
            enumeration.AddPossibleValue(1, L"mode_1_EnumDescr", L"");
            enumeration.SetAuxiliaryValue(2);
            return enumeration;
        }
        case Make::Bits:
        case Make::LedBits:
        {
            CBitEnumParameter& bits = *onlineFactory.CreateBitEnumParameter(id, L"", row.type);
            if (row.make == Make::LedBits)
                bits.SetAuxiliaryValue(1);
            return bits;
        }
        case Make::Text: return *onlineFactory.CreateStringParameter(id, L"", row.type, 8);
        case Make::Date: return *onlineFactory.CreateDateParameter(id, L"");
        // Leaves the switch for the shared code below, which registers a CBareParameter; the other
        // cases return on their own.
        case Make::Bare: break;
        }
        auto bare = std::make_unique<CBareParameter>(online, id, static_cast<EValueType>(row.type));
        CPrimitiveParameter& created = *bare;
        online.RegisterParameter(std::move(bare), id);
        return created;
    }
};

TEST_P(ParameterControlTest, TheValueTypeChoosesTheControlAndWhatItKeepsOfTheRecord)
{
    const ControlCase& row = GetParam();
    Create(row);
    // The menu is added at run time below the root, after the parameter exists, and holds a single
    // record, so the first child of its view is the control under test.
    menus.BeginMenu(1005100, L"one_control", L"{setup_Label}", true, -1);
    menus.AddParameter(100, true, row.readOnly, row.autoSize, row.helpContextId);
    menus.EndMenu();
    const XmlNodePtr view = ViewOf(1005100);
    ASSERT_TRUE(view) << layout;
    const XmlNodePtr control = XmlDom::FirstChild(*view.Get());
    // A null expectation means the view exists but stays empty. Otherwise a missing control is
    // compared as an empty string, so the test fails with a message and does not dereference null.
    if (row.control == nullptr)
        EXPECT_EQ(control, nullptr) << layout;
    else
        EXPECT_EQ(control ? Unindented(control) : L"", row.control);
}
INSTANTIATE_TEST_SUITE_P(EveryValueType, ParameterControlTest, testing::ValuesIn(controlCases),
                         [](const testing::TestParamInfo<ControlCase>& info) {
                             // Test names have to be unique and made of letters, digits and
                             // underscores. The second row, value type 51, becomes Type51Row1; the
                             // index keeps names apart even if two rows shared a type.
                             return "Type" + std::to_string(info.param.type) + "Row" + std::to_string(info.index);
                         });

TEST_F(MenuBuilderTest, AnInvisibleParameterHasNoControl)
{
    // Here the parameter itself is hidden while its menu record is visible, the reverse of the
    // invisible record in the columns menu. Either one is enough to suppress the control.
    onlineFactory.CreateNumericParameter(100, L"", 19)->SetVisible(false);
    menus.BeginMenu(1005100, L"one_control", L"{setup_Label}", true, -1);
    menus.AddParameter(100, true, false, false, -1);
    menus.EndMenu();
    const XmlNodePtr view = ViewOf(1005100);
    ASSERT_TRUE(view) << layout;
    EXPECT_EQ(XmlDom::FirstChild(*view.Get()), nullptr) << layout;
}
} // namespace
