/*
 * Checks the menus built from the family's tables by comparing the XML they produce with
 * expectations written out here. A test asks `menus` for a layout, view data or parameter
 * description, parses the returned string, selects nodes by query and reduces them to short
 * strings that are matched in order. The `views` table drives the layout, view data and control
 * data tests, so a changed page is corrected there once. Further tests cover name lookup, a
 * refused value, an initializer without a builder, and the help topics on disk, which must hold
 * the same texts as the built pages.
 */
#include "FamilyDeviceSupport.h"

#include "dtm_server/DTMSpecific/MenuInitializer.h"
#include "dtm_server/DTMSpecific/MethodInitializer.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include "FamilyTablesSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

using namespace quolan;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

namespace
{
XmlDocumentPtr Parse(const std::wstring& xml)
{
    return GetXMLLoader().LoadFromString(xml, false, g_NullNamespaceManager);
}

// Copies the matches into a vector so that callers can use size(), an index and a range-based for
// on them. They keep the order of the node list, which the order checks rely on, and a query
// without matches gives an empty vector.
std::vector<XmlNodePtr> SelectAll(const XmlDocumentPtr& document, const std::wstring& query)
{
    std::vector<XmlNodePtr> nodes;
    const XmlNodeListPtr list = SelectNodes(*document.Get(), query);
    for (long i = 0; i < XmlDom::Length(*list.Get()); ++i)
        nodes.push_back(XmlDom::Item(*list.Get(), i));
    return nodes;
}

std::wstring AttributeOf(const XmlNodePtr& element, const wchar_t* name)
{
    return CXMLUtilities::GetAttributeValue(element.Get(), L"", name, false);
}

// Each control of a view as "<kind> <tag>", in order; captions as "Caption".
std::vector<std::wstring> Controls(const XmlNodePtr& view)
{
    constexpr std::pair<const wchar_t*, const wchar_t*> kinds[] = {
        {L"FdtCaptionControl", L"Caption"},         {L"FdtNumericControl", L"Numeric"},
        {L"FdtCustomComboBoxControl", L"Combo"},    {L"FdtLEDControl", L"LED"},
        {L"FdtPackedAsciiControl", L"Packed"},      {L"FdtTextControl", L"Text"},
        {L"FdtDatePickerControl", L"Date"},         {L"FdtButtonControl", L"Button"},
        {L"FdtLabelButtonControl", L"LabelButton"},
    };
    std::vector<std::wstring> controls;
    for (XmlNodePtr child = XmlDom::FirstChild(*view.Get()); child; child = XmlDom::NextSibling(*child.Get()))
    {
        const std::wstring name = XmlDom::NodeName(*child.Get());
        // A node name missing from `kinds` stays as it is. A new control type then appears under
        // its full name in the failure message instead of being dropped from the list.
        std::wstring kind = name;
        for (const auto& [element, shortName] : kinds)
            if (name == element)
                kind = shortName;
        // Captions are listed without a tag. For the others the tag says what the control is bound
        // to: a parameter id, as in "Numeric 17", or a method name, as in "Button loop_test".
        controls.push_back(kind == L"Caption" ? kind : kind + L" " + AttributeOf(child, L"tag"));
    }
    return controls;
}

// Shared by the online page 1005013 and the print page 1005017, so both must show the same
// controls in the same order. The later captions head the sections inside the page, such as the
// one before "LED 38".
const std::vector<std::wstring> reviewControls = {
    L"Caption",    L"Packed 2",   L"Combo 69",   L"Combo 29",   L"Combo 14",   L"Text 30",
    L"Numeric 73", L"Numeric 10", L"Numeric 17", L"Numeric 16", L"Numeric 7",  L"Combo 12",
    L"Combo 23",   L"Numeric 13", L"Numeric 5",  L"Numeric 19", L"Caption",    L"LED 38",
    L"Caption",    L"LED 35",     L"Caption",    L"LED 37",     L"Caption",    L"LED 36",
    L"Caption",    L"LED 42",     L"Caption",    L"LED 41",     L"Caption",    L"LED 40",
    L"Caption",    L"Numeric 43", L"Numeric 44", L"Numeric 45", L"Numeric 46", L"Numeric 47",
};

// A method with a button text is a label button, one without a plain button.
// The views as the parameter table leaves the parameters: the ones it creates invisible (21, 22,
// 24 to 28) are not shown until a relation updater shows them.
struct ViewCase
{
    // Menus are requested by program id and menu id together, so each case carries both.
    const wchar_t* progId;
    std::int32_t menu;
    const wchar_t* caption;
    std::vector<std::wstring> controls;
};
// The first entry of each control list is the page's own caption, and `caption` holds its text. A
// page with nothing else, such as 1005002, lists that caption alone. Parameter tags are written as
// decimal ids, which the control data test converts back to numbers.
const ViewCase views[] = {
    {OnlineUIProgId, 1005002, L"Online", {L"Caption"}},
    {OnlineUIProgId,
     1005003,
     L"Process variables",
     {L"Caption", L"Numeric 5", L"Numeric 13", L"Numeric 11", L"Numeric 19", L"Numeric 17", L"Numeric 16"}},
    {OnlineUIProgId, 1005004, L"Device setup", {L"Caption"}},
    {OnlineUIProgId,
     1005006,
     L"Basic setup",
     {L"Caption", L"Numeric 17", L"Numeric 16", L"Numeric 7", L"Numeric 10", L"Combo 14"}},
    {OnlineUIProgId,
     1005007,
     L"Pressure and temperature sensors",
     {L"Caption", L"Numeric 5", L"Combo 6", L"Numeric 7", L"Numeric 19", L"Combo 20"}},
    {OnlineUIProgId,
     1005008,
     L"Signal conditioning",
     {L"Caption", L"Numeric 17", L"Numeric 16", L"Numeric 7", L"Numeric 10", L"Combo 14",
      L"LabelButton cutoff_mode_method", L"Numeric 13", L"LabelButton applied_zero_method",
      L"LabelButton applied_span_method", L"LabelButton set_lrv_actual_method"}},
    {OnlineUIProgId, 1005009, L"Output conditioning", {L"Caption", L"Numeric 11", L"Button loop_test", L"Combo 12"}},
    {OnlineUIProgId, 1005010, L"Display", {L"Caption", L"Combo 23", L"Combo 14", L"LabelButton display_type_method"}},
    {OnlineUIProgId,
     1005011,
     L"Calibration",
     {L"Caption", L"Button zero_trim", L"LabelButton correct_inp_lrv_method", L"LabelButton correct_inp_urv_method",
      L"LabelButton restore_factory_setting_method", L"LabelButton reset_correct_method", L"Button dac_trim",
      L"Button scaled_dac_trim"}},
    {OnlineUIProgId,
     1005012,
     L"Device information",
     {L"Caption", L"Combo 68", L"Combo 69", L"Combo 29", L"Numeric 77", L"Packed 2", L"Date 80", L"Packed 79",
      L"Packed 78", L"Numeric 18", L"Text 30", L"Numeric 83", L"Numeric 73", L"Numeric 70"}},
    {OnlineUIProgId, 1005013, L"Review", reviewControls},
    {OnlineUIProgId, 1005005, L"Diagnostics", {L"Caption"}},
    {OnlineUIProgId,
     1005014,
     L"Device status",
     {L"Caption", L"LED 38", L"Caption", L"LED 35", L"Caption", L"LED 37", L"Caption", L"LED 36"}},
    {OnlineUIProgId,
     1005015,
     L"Status record",
     {L"Caption", L"LED 42", L"Caption", L"LED 41", L"Caption", L"LED 40", L"Caption",
      L"LabelButton clear_status_record_method"}},
    {OnlineUIProgId,
     1005016,
     L"Zero trim history",
     {L"Caption", L"Numeric 43", L"Numeric 44", L"Numeric 45", L"Numeric 46", L"Numeric 47"}},
    {PrintUIProgId, 1005017, L"Review", reviewControls},
};

class MenuTreeTest : public FamilyDevice
{
protected:
    // Returns the view ids of the entries directly below `entry`. The single slash in the query
    // leaves out deeper levels, so each level of the tree has to be asked for with its own path.
    std::vector<std::wstring> ChildIds(const XmlDocumentPtr& document, const std::wstring& entry)
    {
        std::vector<std::wstring> ids;
        for (const XmlNodePtr& child : SelectAll(document, entry + L"/Entry"))
            ids.push_back(AttributeOf(child, L"assignedApplicationViewId"));
        return ids;
    }
};
} // namespace

TEST_F(MenuTreeTest, OnlineNavigationIsTheTreeOfTheFamily)
{
    const std::wstring layout = menus.GetLayoutDescription(nullptr, OnlineUIProgId, 2);
    const XmlDocumentPtr document = Parse(layout);
    EXPECT_THAT(ChildIds(document, L"/UILayoutDescription/NavigationArea"), ElementsAreArray({L"1005002"}));
    // The area has a single top entry, 1005002, as checked just before, so this path means that
    // one node and the queries below start from it.
    const std::wstring root = L"/UILayoutDescription/NavigationArea/Entry";
    EXPECT_THAT(ChildIds(document, root), ElementsAreArray({L"1005003", L"1005004", L"1005005"}));
    EXPECT_THAT(ChildIds(document, root + L"/Entry[1]"),
                ElementsAreArray(
                    {L"1005006", L"1005007", L"1005008", L"1005009", L"1005010", L"1005011", L"1005012", L"1005013"}));
    EXPECT_THAT(ChildIds(document, root + L"/Entry[2]"), ElementsAreArray({L"1005014", L"1005015", L"1005016"}));
    // A key without a text is shown as "##" followed by the key, so this one search covers each
    // label in the layout.
    EXPECT_THAT(layout, Not(HasSubstr(L"##")));
    EXPECT_EQ(AttributeOf(SelectAll(document, L"//Entry[@assignedApplicationViewId='1005010']")[0], L"label"),
              L"Display");
}

TEST_F(MenuTreeTest, PrintLayoutHoldsTheReviewPageAloneUnderItsOwnIdentifier)
{
    const std::wstring layout = menus.GetLayoutDescription(nullptr, PrintUIProgId, 2);
    const XmlDocumentPtr document = Parse(layout);
    EXPECT_THAT(ChildIds(document, L"/UILayoutDescription/NavigationArea"), ElementsAreArray({L"1005017"}));
    // The page has no entries below it, so the print tree ends at its first level.
    EXPECT_TRUE(ChildIds(document, L"/UILayoutDescription/NavigationArea/Entry").empty());
    EXPECT_EQ(AttributeOf(SelectAll(document, L"/UILayoutDescription")[0], L"progId"), PrintUIProgId);
    EXPECT_THAT(layout, Not(HasSubstr(L"##")));
}

TEST_F(MenuTreeTest, MenusAreFoundByIdAndNameAndOfferedToEveryUserLevel)
{
    EXPECT_EQ(services.GetNameLookup().GetIDForName(L"Online menu: review"), ReviewMenu);
    EXPECT_EQ(services.GetNameLookup().GetIDForName(L"Print menu: review"), PrintReviewMenu);
    EXPECT_EQ(services.GetNameLookup().GetIDForName(L"Online menu: diaplay_page"), DisplayMenu);
    // The lines below call through this pointer, so a missing menu has to end the test here.
    ASSERT_NE(menus.GetMenu(ReviewMenu), nullptr);
    // The count is 43 although reviewControls has 36 entries. The difference of seven equals the
    // number of parameters listed above as created invisible (21, 22 and 24 to 28): the menu keeps
    // its hidden controls, and the layout leaves them out.
    EXPECT_EQ(menus.GetMenu(ReviewMenu)->GetControlCount(), 43);
    EXPECT_EQ(menus.GetMenu(PrintReviewMenu)->GetControlCount(), 43);
    EXPECT_EQ(menus.GetMenu(ReviewMenu)->GetParent()->GetId(), DeviceRootMenu);
    for (const MenuTree& tree : FamilyMenuTrees())
        for (const MenuRow& row : tree.menus)
        {
            SCOPED_TRACE(row.id);
            // 63 is 1 + 2 + 4 + 8 + 16 + 32, the sum of the levels tried in the loop below. A menu
            // that lost one of these bits would fail here.
            EXPECT_EQ(menus.GetMenu(row.id)->GetAccessRights(), 63);
            // Each level is looked up by itself, and the result must be the same object that
            // GetMenu returns for the id, not merely a menu with the same name.
            for (const long level : {1L, 2L, 4L, 8L, 16L, 32L})
                EXPECT_EQ(menus.FindMenuItemByName(level, tree.progId, row.name), menus.GetMenu(row.id)) << level;
        }
}

TEST_F(MenuTreeTest, EveryViewShowsItsCaptionAndTheVisibleRecordsInOrder)
{
    for (const ViewCase& expected : views)
    {
        SCOPED_TRACE(expected.menu);
        const std::wstring layout = menus.GetLayoutDescriptionForMenu(nullptr, expected.progId, 2, expected.menu);
        const XmlDocumentPtr document = Parse(layout);
        const auto view = SelectAll(document, L"//GenericView[@viewId='" + std::to_wstring(expected.menu) + L"']");
        // The next checks read view[0], so the test stops unless exactly one view has the
        // requested id. The layout is printed on failure to show what was built instead.
        ASSERT_EQ(view.size(), 1u) << testing::PrintToString(layout);
        EXPECT_EQ(AttributeOf(view[0], L"layoutManager"), L"SingleColumnLayout");
        EXPECT_THAT(Controls(view[0]), ElementsAreArray(expected.controls));
        // The first caption in document order is the page's title. Section captions come later and
        // are compared only by their position in the control list.
        EXPECT_EQ(AttributeOf(SelectAll(document, L"//FdtCaptionControl")[0], L"label"), expected.caption);
        EXPECT_THAT(layout, Not(HasSubstr(L"##")));
    }
}

TEST_F(MenuTreeTest, ViewDataDescribesEachShownControlWithItsTexts)
{
    for (const ViewCase& expected : views)
    {
        SCOPED_TRACE(expected.menu);
        const std::wstring viewData = menus.GetViewData(nullptr, expected.progId, 2, expected.menu);
        const XmlDocumentPtr document = Parse(viewData);
        std::vector<std::wstring> tags;
        for (const XmlNodePtr& control : SelectAll(document, L"/ViewData/ControlData"))
            tags.push_back(AttributeOf(control, L"tag"));
        std::vector<std::wstring> shown;
        // View data is expected to hold no entry for a caption, so captions are left out. For the
        // rest the part after the first space is the tag: "Combo 69" gives "69" and "LabelButton
        // applied_zero_method" gives "applied_zero_method". The order is kept, because the two
        // lists are compared element by element.
        for (const std::wstring& control : expected.controls)
            if (control != L"Caption")
                shown.push_back(control.substr(control.find(L' ') + 1));
        EXPECT_THAT(tags, ElementsAreArray(shown));
        EXPECT_THAT(viewData, Not(HasSubstr(L"##")));
    }
}

TEST_F(MenuTreeTest, ControlDataOfEveryMenuParameterCarriesItsTexts)
{
    for (const ViewCase& expected : views)
        for (const std::wstring& control : expected.controls)
        {
            // Searching for "Button" matches both "Button ..." and "LabelButton ...". Their tags
            // are method names, on which std::stoi below would throw.
            if (control == L"Caption" || control.find(L"Button") != std::wstring::npos)
                continue;
            // "Combo 69" gives 69. An id that stands on several pages, such as 17, is simply
            // checked again for each of them.
            const int id = std::stoi(control.substr(control.find(L' ') + 1));
            std::int32_t type = -1;
            const std::wstring data = menus.GetParameterDescription(2, id, &type);
            EXPECT_THAT(data, Not(HasSubstr(L"##"))) << id;
            EXPECT_THAT(data, HasSubstr(L"label=")) << id;
            EXPECT_NE(type, 5) << id;
        }
}

TEST_F(MenuTreeTest, DampingRefusesAValueBeyondItsRangeAndKeepsItsValue)
{
    // The value is read before the refused write, so the test does not depend on what the fixture
    // starts with.
    const std::wstring before = Online(SensorDampingValue).GetEngineeringValue();
    const std::wstring error = menus.SetEngineeringValue(2, SensorDampingValue, L"129", nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_THAT(error, Not(HasSubstr(L"##")));
    // 129 is just past the limit of 128, and the message must name that limit so that the user
    // learns what is allowed.
    EXPECT_THAT(error, HasSubstr(L"128")) << testing::PrintToString(error);
    EXPECT_EQ(Online(SensorDampingValue).GetEngineeringValue(), before);
    EXPECT_EQ(menus.SetEngineeringValue(2, SensorDampingValue, L"2", nullptr), L"");
    // A valid value is written after the refusal to show that the parameter still accepts changes.
    // 2.0 has an exact float representation, so a plain comparison is enough.
    EXPECT_EQ(Online(SensorDampingValue).GetValueWrapper().GetFloat(), 2.0F);
}

TEST(MenuTreeFailure, InitializerWithoutABuilderLogsAtLevelOneAndReturns)
{
    // The recorder has to exist before Initialize runs, since the record it checks is made during
    // that call. No exception may leave Initialize, or the test would fail before it reaches the
    // checks.
    CRecordingLog log;
    CMenuInitializer(nullptr).Initialize();
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].context, L"");
}

namespace
{
// The English texts of every file, as the help file's topics write them (UTF-8, XML escapes).
std::map<std::wstring, std::string> HelpTexts()
{
    // The four files share one map. If two of them held the same key, the text of the later file
    // would replace the earlier one.
    std::map<std::wstring, std::string> texts;
    for (const char* name : {"Parameters.en.xml", "Menus.en.xml", "Methods.en.xml", "DeviceModel.en.xml"})
        for (const auto& [key, text] : FamilyTexts(name))
        {
            // The first call gets no buffer and returns only the number of bytes needed, and the
            // second one fills the string. The length is passed explicitly, so no terminator is
            // counted or written. For an empty text both calls return 0 and the string stays
            // empty.
            std::string utf8(static_cast<std::size_t>(WideCharToMultiByte(
                                 CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr)),
                             '\0');
            WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                                static_cast<int>(utf8.size()), nullptr, nullptr);
            std::string escaped;
            // Going byte by byte is sound in UTF-8, because the bytes of a multi-byte character
            // are never equal to '&', '<' or '>'. One pass also avoids escaping twice: "a<b"
            // becomes "a&lt;b", and the new '&' is not visited again.
            for (const char c : utf8)
                escaped += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
            texts[key] = escaped;
        }
    return texts;
}
} // namespace

// The build writes the help file's topics from the family's tables by reading their source: the
// topic of each online page must show what the built page shows, under the keys the built
// parameters and methods carry.
TEST_F(MenuTreeTest, HelpTopicOfEveryOnlinePageShowsItsParametersAndMethods)
{
    const std::map<std::wstring, std::string> texts = HelpTexts();
    // No key, no text: the topic leaves that cell empty. A key without a text fails here, since
    // the topic shows "##" and the key for it just as the page would.
    const auto english = [&](const std::wstring& key) -> std::string {
        if (key.empty())
            return {};
        const auto found = texts.find(key);
        if (found != texts.end())
            return found->second;
        ADD_FAILURE() << "no English text for " << testing::PrintToString(key);
        return "\x01"; // found in no topic
    };
    int topics = 0;
    // Only the first tree is walked, so this test relies on the online tree standing first in the
    // table.
    for (const MenuRow& menu : FamilyMenuTrees()[0].menus)
    {
        const std::wstring name(menu.name);
        // The file name is the part of the menu name after ": ", so "Online menu: review" leads to
        // review.htm. A menu name must contain that separator.
        const std::filesystem::path file =
            std::filesystem::path(QUOLAN_HELP_TOPICS) / (name.substr(name.find(L": ") + 2) + L".htm");
        std::ifstream stream(file, std::ios::binary);
        if (!stream)
            continue; // a page without a help context has no topic
        SCOPED_TRACE(menu.id);
        // Pages whose file does not open are skipped without a message, so the total checked at
        // the end is what reveals a topic that was not written.
        ++topics;
        const std::string topic{std::istreambuf_iterator<char>(stream), {}};
        const std::wstring label(menu.label);
        // The label in the table has one extra character on each side of its key. substr(1, size -
        // 2) removes both: from a label of ten characters it keeps the eight in the middle.
        EXPECT_THAT(topic, HasSubstr("<h1>" + english(label.substr(1, label.size() - 2)) + "</h1>"));
        for (const MenuRecord& record : menu.records)
        {
            if (record.kind == EMenuRecord::Method)
            {
                // Making one side a std::wstring compares the characters of the names instead of
                // the addresses of two literals.
                const auto row = std::ranges::find_if(FamilyMethodTable(), [&](const MethodRow& method) {
                    return method.name == std::wstring(record.method);
                });
                ASSERT_NE(row, FamilyMethodTable().end());
                EXPECT_THAT(topic, HasSubstr("<dt>" + english(row->label) + "</dt>"));
                // A row may have a null help pointer. It is turned into an empty key, for which
                // the topic must contain an empty cell.
                EXPECT_THAT(topic, HasSubstr("<dd>" + english(row->help ? row->help : L"") + "</dd>"));
            }
            // This fixture makes the three standard HART parameters without their texts.
            else if (record.kind != EMenuRecord::Separator && record.parameter > Tag)
            {
                const CPrimitiveParameter& parameter = Online(record.parameter);
                // The cell is left open after the label, so the topic may write more behind it.
                // The help text below must fill its whole cell and be the last one in its row.
                EXPECT_THAT(topic, HasSubstr("<td>" + english(parameter.GetLabel()))) << record.parameter;
                EXPECT_THAT(topic, HasSubstr("<td>" + english(parameter.GetHelp()) + "</td></tr>")) << record.parameter;
            }
        }
    }
    EXPECT_EQ(topics, 13) << "one topic for each page with a help context";
}
