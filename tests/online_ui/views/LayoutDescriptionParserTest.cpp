/*
 * Feeds layout XML to CLayoutDescriptionParser and checks what it leaves behind in a real
 * navigation tree and a fake controller: entries, views, layout managers, label widths and
 * windows. In the fixture tests every Parse call uses a new parser while the tree and controller
 * live on, so a second call acts as a reload. Many expected ids, counts and positions come from
 * the shared Layout text, so a change there reaches several tests. The static
 * CFdtControlBase::s_LabelWidth is shared by all tests in the process, and they rely on it being
 * 160 again after a parse. The last test builds a complete page around the same layout and takes
 * named snapshots, with few assertions.
 */
#include "ViewTestSupport.h"

#include "online_ui/areas/ActionArea.h"
#include "online_ui/areas/IdentificationArea.h"
#include "online_ui/areas/StatusArea.h"
#include "online_ui/areas/ToolbarArea.h"
#include "online_ui/controls/ControlBase.h"
#include "online_ui/controls/ControlFactory.h"
#include "online_ui/controls/TextControl.h"
#include "online_ui/shell/IconStore.h"
#include "online_ui/views/LayoutDescriptionParser.h"
#include "online_ui/views/NavigationArea.h"
#include "online_ui/views/TabbedViews.h"

#include "platform/window/Gdi.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using view_test::CFakeController;
using view_test::Host;

// A hand-written layout with what the family's menus never use: a tabbed container, double
// columns with a divider, groups sharing a row, fixed positions, nested entries, a view id given
// twice, comments and unknown elements.
const wchar_t* const Layout = LR"(<UILayoutDescription>
  <NavigationArea>
    <Entry label="Device" assignedApplicationViewId="100" tag="device">
      <Entry label="Ranges" assignedApplicationViewId="200">
        <Entry label="Deep" assignedApplicationViewId="400abc"/>
      </Entry>
      <Entry label="Pages" assignedApplicationViewId="300" tag="pages"/>
    </Entry>
    <Entry label="Unbound"/>
  </NavigationArea>
  <ApplicationArea enableIconTooltip="1">
    <!-- views -->
    <GenericView viewId="100" layoutManager="SingleColumnLayout" autoSizeLables="1" helpContextId="4711">
      <FdtCaptionControl controlId="6" label="Identification"/>
      <FdtTextControl controlId="1" tag="38" label="Tag" enabled="1"/>
      <!-- a comment among the controls -->
      <FdtTextControl controlId="2" tag="39" label="A much longer descriptor label" enabled="0" unit="mbar"/>
      <FdtButtonControl controlId="3" actionId="10" label="Apply" groupType="5"/>
      <FdtButtonControl controlId="4" actionId="11" label="Cancel" groupType="5"/>
      <Unknown controlId="5"/>
    </GenericView>
    <GenericView viewId="200" layoutManager="DoubleColumnLayout" verticalDivider="1">
      <FdtTextControl controlId="1" tag="40" label="Lower range"><Location column="0"/>
        <OverwriteSize controlWidth="100"/></FdtTextControl>
      <FdtTextControl controlId="2" tag="41" label="Upper range"><Location column="0"/>
        <OverwriteSize controlWidth="100"/></FdtTextControl>
      <FdtTextControl controlId="3" tag="42" label="Damping" unit="s"><Location column="1" newRow="0"/>
        <OverwriteSize controlWidth="100"/></FdtTextControl>
      <FdtComboBoxControl controlId="4" tag="43" label="Transfer function">
        <Location column="1" newRow="0"/><Choice caption="Linear" tag="0"/><Choice caption="Square root" tag="1"/>
      </FdtComboBoxControl>
      <FdtStaticTextControl controlId="5" label="Both limits in the unit of the sensor"><Location column="0"/>
      </FdtStaticTextControl>
    </GenericView>
    <Unrecognised viewId="900"/>
    <TabbedContainer viewId="300" helpContextId="12">
      <GenericView viewId="301" label="General" layoutManager="SingleColumnLayout">
        <FdtTextControl controlId="1" tag="50" label="Message"/>
      </GenericView>
      <GenericView viewId="302" label="Limits" layoutManager="DoubleColumnLayout" verticalDivider="1">
        <FdtTextControl controlId="1" tag="51" label="Low"><Location column="0"/></FdtTextControl>
        <FdtTextControl controlId="2" tag="52" label="High"><Location column="1"/></FdtTextControl>
      </GenericView>
      <GenericView viewId="303" layoutManager="SingleColumnLayout">
        <FdtStaticTextControl controlId="1" label="Settings the family's own pages never show"/>
        <FdtBitEnumeratedControl controlId="2" tag="53" label="Alarm mask">
          <BitEnumerator value="1" label="Sensor failure"/><BitEnumerator value="2" label="Overrange"/>
          <BitEnumerator value="4" label="Underrange"/>
        </FdtBitEnumeratedControl>
        <FdtOptionControl controlId="3" tag="54" label="Write protection" horizontal="1">
          <Choice caption="Off" tag="0"/><Choice caption="On" tag="1"/>
        </FdtOptionControl>
        <FdtNumericControl controlId="4" tag="55" label="Polling address" editFormat="%d"/>
      </GenericView>
    </TabbedContainer>
    <GenericView viewId="400" layoutManager="DummyLayout">
      <FdtTextControl controlId="1" tag="60" label="Placed"><Location x="300" y="200"/></FdtTextControl>
      <FdtIPAddressControl controlId="2" tag="61" label="Gateway"><Location x="300" y="240"/></FdtIPAddressControl>
      <FdtDatePickerControl controlId="3" tag="62" label="Calibration date"><Location x="300" y="280"/>
      </FdtDatePickerControl>
    </GenericView>
    <GenericView viewId="500" layoutManager="SingleColumnLayout"><FdtTextControl controlId="1" tag="first"/></GenericView>
    <GenericView viewId="500" layoutManager="SingleColumnLayout"><FdtTextControl controlId="1" tag="second"/></GenericView>
  </ApplicationArea>
</UILayoutDescription>)";

// Holds the two host windows and the objects a parse writes to. GoogleTest builds a new fixture
// for each test, so views and entries don't carry over, but static state such as the label width
// does.
class ParserTest : public testing::Test
{
protected:
    // The controller takes the handle of area, so area must be created first. The tree check is an
    // EXPECT because GoogleTest's ASSERT macros return from the function and can't be used in a
    // constructor.
    ParserTest() : area(RECT{250, 0, 950, 500}), controller(area.Handle())
    {
        controller.SetTextResource(&texts);
        controller.SetCustomControlFactory(&custom);
        EXPECT_NE(tree.CreateTree(treeHost.Handle(), 1), nullptr);
        MoveWindow(tree.Handle(), 0, 0, 240, 500, TRUE);
        tree.SetUIController(&controller);
    }

    // The parser lives for one call only, so whatever a reload remembers must come from the
    // controller, the tree or static state. An exception from the parse passes through to the
    // caller, which the test of the auto-size flag needs.
    void Parse(std::wstring_view layout)
    {
        CLayoutDescriptionParser parser;
        parser.Initialize(area.Handle(), &controller, &tree, &texts);
        parser.Parse(layout);
    }

    // Returns null when the id is unknown or the view has another base. Most callers dereference
    // the result at once, so use it for ids the layout is known to register, or check it first as
    // the default layout test does.
    CApplicationViewBase* View(std::uint32_t id) const
    {
        return dynamic_cast<CApplicationViewBase*>(controller.FindApplicationView(id));
    }

    // Reads the label from the tree control itself, not from the stored entry. The buffer holds 63
    // characters and the terminator, so a longer label would be cut; it starts zeroed, so a failed
    // read gives an empty string.
    std::wstring ItemText(HTREEITEM item) const
    {
        wchar_t text[64]{};
        TVITEMW tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = text;
        tv.cchTextMax = 64;
        SendMessageW(tree.Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        return text;
    }

    // The relation is a TVGN_ code: TVGN_CHILD goes to the first child, TVGN_NEXT to the next
    // sibling. The result is null when there is no such item.
    HTREEITEM Next(HTREEITEM item, UINT relation) const
    {
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(tree.Handle(), TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
    }

    // The member order matters: the hosts come first because the tree and the controller are set
    // up on their handles, and destruction runs backwards, so the tree goes before the controller
    // it points to and both go before the host windows.
    Host treeHost{RECT{0, 0, 240, 500}};
    Host area;
    view_test::CEnglishUiTexts texts;
    CCustomControlFactory custom;
    CFakeController controller;
    CNavigationArea tree;
};

TEST_F(ParserTest, BuildsTheTreeInDocumentOrderAndShowsTheFirstEntrysView)
{
    SetFocus(area.Handle()); // the user works in this window: the tree may take the keyboard
    Parse(Layout);
    const HTREEITEM device = tree.FirstItem();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(ItemText(device), L"Device");
    EXPECT_EQ(tree.GetEntry(device)->tag, L"device");
    const HTREEITEM ranges = Next(device, TVGN_CHILD);
    EXPECT_EQ(ItemText(ranges), L"Ranges");
    const HTREEITEM deep = Next(ranges, TVGN_CHILD);
    EXPECT_EQ(tree.GetEntry(deep)->viewId, 400u) << "the leading digits";
    EXPECT_EQ(ItemText(Next(ranges, TVGN_NEXT)), L"Pages");
    const HTREEITEM unbound = Next(device, TVGN_NEXT);
    // An entry without assignedApplicationViewId reads as 0. That is also a valid view id, as the
    // default layout test below registers a view under 0, so 0 alone doesn't prove that an entry
    // is unbound.
    EXPECT_EQ(tree.GetEntry(unbound)->viewId, 0u);
    EXPECT_EQ(tree.GetEntry(unbound)->tag, L"");

    // Nothing in the layout asks for a selection; on a first load the parse picks the first entry,
    // and through it view 100 becomes the active one.
    EXPECT_EQ(tree.CaretItem(), device);
    EXPECT_EQ(controller.GetActiveViewId(), 100u);
    EXPECT_EQ(GetFocus(), tree.Handle());
    EXPECT_EQ(controller.hideNavigationCalls, 0);
}

TEST_F(ParserTest, RegistersEveryViewAndTheLaterOfTwoWithOneId)
{
    Parse(Layout);
    // The pages 301 to 303 belong to their container and aren't registered on their own, and the
    // two views with id 500 count once.
    EXPECT_EQ(controller.ViewCount(), 5u) << "100, 200, 300, 400, 500";
    EXPECT_EQ(controller.FindApplicationView(900), nullptr);
    // The five are the caption with id 6, the text controls 1 and 2 and the buttons 3 and 4.
    EXPECT_EQ(View(100)->ControlCount(), 5u) << "the unknown element and the comment make no control";
    // Both views with id 500 have a control 1, so only its tag tells which of them was kept.
    EXPECT_EQ(View(500)->FindControl(1)->GetTag(), L"second");
    EXPECT_EQ(GetWindowContextHelpId(View(100)->Handle()), 4711u);
    EXPECT_EQ(GetParent(View(100)->Handle()), area.Handle());
    // View 100 sizes its labels automatically and so works with another width while it is built.
    // The value is static, so without the reset the views after it would inherit that width.
    EXPECT_EQ(CFdtControlBase::s_LabelWidth, 160) << "the label width comes back after each view";

    auto* tabbed = dynamic_cast<CGenericTabbedApplicationView*>(controller.FindApplicationView(300));
    ASSERT_NE(tabbed, nullptr);
    ASSERT_EQ(tabbed->Tabs().Pages().size(), 3u);
    EXPECT_EQ(tabbed->Tabs().Pages()[1]->GetViewId(), 302u);
    wchar_t text[32]{};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 32;
    // Tab indexes start at 0, so 2 is the page with id 303, the only one without a label; its tab
    // shows the element name instead.
    SendMessageW(tabbed->Tabs().Handle(), TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, L"GenericView") << "a page without a label";
    EXPECT_EQ(GetWindowContextHelpId(tabbed->Handle()), 12u);
}

TEST_F(ParserTest, LaysTheViewsOutWithTheirManagers)
{
    Parse(Layout);
    // Double column with its divider; the right column beside the widest left item.
    auto* columns = dynamic_cast<CDoubleColumnLayout*>(View(200)->GetLayoutManager());
    ASSERT_NE(columns, nullptr);
    EXPECT_TRUE(columns->HasVerticalDivider());
    ASSERT_NE(columns->DividerWindow(), nullptr);
    auto* lower = dynamic_cast<ILayoutItem*>(View(200)->FindControl(1));
    auto* damping = dynamic_cast<ILayoutItem*>(View(200)->FindControl(3));
    int leftWidest = 0;
    // Controls 1, 2 and 5 are those with column 0. The static text 5 has to be included, since it
    // may be wider than the two text controls.
    for (int id : {1, 2, 5})
        leftWidest = std::max<int>(leftWidest, dynamic_cast<ILayoutItem*>(View(200)->FindControl(id))->GetSize().cx);
    EXPECT_EQ(lower->GetPosition().x, 22);
    // Left items start at 22, so 110 leaves 88 pixels between the right edge of the widest one and
    // the right column. With a widest item of 300 pixels the column starts at 410.
    EXPECT_EQ(damping->GetPosition().x, leftWidest + 110);
    // "Upper range" starts a new row for both columns; "Damping" continues the right one there.
    EXPECT_EQ(damping->GetPosition().y, dynamic_cast<ILayoutItem*>(View(200)->FindControl(2))->GetPosition().y);

    // Single column: the two grouped buttons share a row.
    auto* apply = dynamic_cast<ILayoutItem*>(View(100)->FindControl(3));
    auto* cancel = dynamic_cast<ILayoutItem*>(View(100)->FindControl(4));
    EXPECT_EQ(apply->GetPosition().y, cancel->GetPosition().y);
    // The first 22 is the left margin, the second the gap between grouped buttons. If the first
    // button were 80 pixels wide, the second would start at 124.
    EXPECT_EQ(cancel->GetPosition().x, 22 + apply->GetSize().cx + 22);

    // The dummy layout leaves the control where the factory put it.
    auto* placed = dynamic_cast<ILayoutItem*>(View(400)->FindControl(1));
    EXPECT_EQ(placed->GetPosition().x, 300);
    EXPECT_EQ(placed->GetPosition().y, 200);
    // The scroll width ends at the right edge of the control with no margin added: a control 250
    // pixels wide at x 300 gives 550.
    EXPECT_EQ(View(400)->ScrollSize().cx, 300 + placed->GetSize().cx);
}

TEST_F(ParserTest, AutomaticLabelWidthIsTheWidestLabelOfTheView)
{
    Parse(Layout);
    int widest = 0;
    {
        // The texts are measured in the view's window DC with no font selected here. The result is
        // compared for equality below, so selecting a different font would break the check. The
        // block ends the DC's life before the label windows are examined.
        const window::WindowDC dc(View(100)->Handle());
        // All labels of view 100 take part, those of the caption and the buttons too, and not just
        // those of the text controls.
        for (const wchar_t* label : {L"Identification", L"Tag", L"A much longer descriptor label", L"Apply", L"Cancel"})
        {
            SIZE size{};
            GetTextExtentPoint32W(dc.Get(), label, static_cast<int>(wcslen(label)), &size);
            widest = std::max<int>(widest, size.cx);
        }
    }
    auto* tag = dynamic_cast<CFdtTextControl*>(View(100)->FindControl(1));
    ASSERT_NE(tag, nullptr);
    RECT label{};
    GetWindowRect(tag->LabelWindow(), &label);
    // Label windows get exactly the measured width, without padding. GetWindowRect gives screen
    // coordinates, but the difference of the two edges doesn't depend on where the window lies.
    EXPECT_EQ(label.right - label.left, widest);
    auto* other = dynamic_cast<CFdtTextControl*>(View(200)->FindControl(1));
    GetWindowRect(other->LabelWindow(), &label);
    EXPECT_EQ(label.right - label.left, 160) << "the next view has the start width again";
}

// A reload must return to the view that was shown, unlike the first load, which takes the first
// entry. View 200 is chosen because it is not the first, so falling back to view 100 would be
// noticed.
TEST_F(ParserTest, ReselectsTheShownViewAfterAReload)
{
    Parse(Layout);
    ASSERT_TRUE(tree.SelectView(200));
    // The keyboard focus is moved away from the tree first; otherwise the focus check after the
    // reload would hold even if the parse did nothing about it.
    SetFocus(area.Handle());
    Parse(Layout);
    EXPECT_EQ(tree.GetEntry(tree.CaretItem())->viewId, 200u);
    EXPECT_EQ(controller.GetActiveViewId(), 200u);
    EXPECT_EQ(GetFocus(), tree.Handle());

    // A layout without the shown view selects nothing.
    Parse(L"<UILayoutDescription><NavigationArea><Entry label='Other' assignedApplicationViewId='7'/></NavigationArea>"
          L"</UILayoutDescription>");
    // The entry for view 7 exists but isn't taken as a substitute: the first entry is chosen only
    // when no view was shown before.
    EXPECT_EQ(tree.CaretItem(), nullptr);
}

TEST_F(ParserTest, TheDefaultLayoutLeavesTheTreeAndAddsOneView)
{
    Parse(Layout);
    const HTREEITEM before = tree.FirstItem();
    Parse(L"<UILayoutDescription><NavigationArea/><ApplicationArea enableIconTooltip='1'>"
          L"<GenericView viewId='0' layoutManager='SingleColumnLayout'/></ApplicationArea></UILayoutDescription>");
    // The NavigationArea element is present but empty, and that doesn't clear the tree. Had the
    // entries been removed, FirstItem would give null here.
    EXPECT_EQ(tree.FirstItem(), before);
    ASSERT_NE(View(0), nullptr);
    EXPECT_NE(dynamic_cast<CSingleColumnLayout*>(View(0)->GetLayoutManager()), nullptr);

    const std::size_t views = controller.ViewCount();
    // The element for view 9 is complete; only the closing tags of its parents are missing. The
    // unchanged count shows that nothing is built from the readable part of a broken text.
    Parse(L"<UILayoutDescription><ApplicationArea><GenericView viewId='9'/>");
    EXPECT_EQ(controller.ViewCount(), views) << "text that is not well-formed changes nothing";
    EXPECT_EQ(tree.FirstItem(), before);
}

// The flags don't share one conversion. For hide, '1' counts and 'true' does not, while for
// verticalDivider even 'abc' counts, so don't unify the conversions without changing these
// expectations.
TEST_F(ParserTest, ReadsTheViewFlagsAsTheirConversionsSay)
{
    struct Case
    {
        const wchar_t* attribute;
        bool divider;
    };
    // Among these cases only the missing attribute and '0' give no divider. An attribute that is
    // present but empty does give one, so absent and empty must be kept apart.
    const Case cases[] = {{L"", false},
                          {L"verticalDivider='0'", false},
                          {L"verticalDivider='2'", true},
                          {L"verticalDivider='abc'", true},
                          {L"verticalDivider=''", true}};
    for (const Case& c : cases)
    {
        // Each pass registers view 8 again, and the later one replaces the earlier, so the lookup
        // below sees the view of this case. The root is named L here, which shows that the parser
        // accepts other root names than UILayoutDescription.
        Parse(std::wstring(L"<L><ApplicationArea><GenericView viewId='8' layoutManager='DoubleColumnLayout' ") +
              c.attribute + L"/></ApplicationArea></L>");
        auto* columns = dynamic_cast<CDoubleColumnLayout*>(View(8)->GetLayoutManager());
        ASSERT_NE(columns, nullptr);
        EXPECT_EQ(columns->HasVerticalDivider(), c.divider) << c.attribute;
    }
    Parse(L"<L><ApplicationArea><GenericView viewId='8' layoutManager='singleColumnLayout'/></ApplicationArea></L>");
    // An unmatched manager name still produces a registered view, but one without a layout
    // manager, so code that asks a view for its manager has to expect null.
    EXPECT_EQ(View(8)->GetLayoutManager(), nullptr) << "names match in letter case";

    Parse(L"<L><NavigationArea hide='true'/></L>");
    // The counter is never reset, so the expected values are running totals: 0 after 'true', then
    // 1 after '1'.
    EXPECT_EQ(controller.hideNavigationCalls, 0);
    Parse(L"<L><NavigationArea hide='1'/></L>");
    EXPECT_EQ(controller.hideNavigationCalls, 1);
}

// Serves both enumerations, by thread and by parent, and receives the address of the running count
// in its LPARAM. It has to return TRUE, since FALSE would end the enumeration at the first window.
BOOL CALLBACK CountWindow(HWND window, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    EnumChildWindows(window, CountWindow, count);
    return TRUE;
}

// Starts from the thread's top-level windows and not from the fixture's hosts, so that popups such
// as tooltips are included even though they are no children of the hosts.
int ThreadWindows()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

TEST_F(ParserTest, RebuildingAndRemovingTheViewsLeavesNoWindowBehind)
{
    // Taken after the fixture has built its hosts and tree, so those windows are part of the
    // baseline, and the last comparison covers only what the parses added.
    const int before = ThreadWindows();
    Parse(Layout);
    const int built = ThreadWindows();
    // Makes sure the parse really created windows. Without this check the equalities below would
    // also hold for a parser that builds nothing.
    EXPECT_GT(built, before + 20);
    Parse(Layout);
    EXPECT_EQ(ThreadWindows(), built) << "a reload replaces every view and its tooltip";
    controller.RemoveAllApplicationViews();
    tree.RemoveAllEntries();
    EXPECT_EQ(ThreadWindows(), before);
}

TEST_F(ParserTest, AnAutoSizeFlagThatIsNoBooleanStopsTheParse)
{
    // Sets a known start value, because the width is static and the last check compares it with
    // 160 after the parse has been broken off.
    CFdtControlBase::s_LabelWidth = 160;
    EXPECT_ANY_THROW(
        Parse(L"<L><ApplicationArea><GenericView viewId='1'/><GenericView viewId='2' autoSizeLables='yes'/>"
              L"<GenericView viewId='3'/></ApplicationArea></L>"));
    // Views are registered one by one in document order and aren't rolled back: view 1 is in place
    // when view 2 throws, and view 3 is never reached.
    EXPECT_NE(controller.FindApplicationView(1), nullptr) << "views before stay registered";
    EXPECT_EQ(controller.FindApplicationView(3), nullptr);
    // The label width has to be restored on the exception path too, or every view built later in
    // the process would start from a wrong one.
    EXPECT_EQ(CFdtControlBase::s_LabelWidth, 160);
}
} // namespace

namespace
{
// The whole online page put together from the hand-written layout, for the eye: header,
// toolbar, tree, view, buttons and status bar, before and after a resize, a scroll and a tab.
TEST(OnlinePage, ShowsEveryViewOfTheHandWrittenLayout)
{
    constexpr int Width = 1200;
    constexpr int Height = 860;
    Host page(RECT{0, 0, Width, Height});
    CIdentificationArea header;
    ASSERT_NE(header.CreateArea(page.Handle()), nullptr);
    RECT headerRect{};
    GetClientRect(header.Handle(), &headerRect);
    // A client rectangle starts at 0, 0, so its bottom is the height. It is read before the header
    // is moved, since the move needs it to keep the height while stretching the width.
    const int headerHeight = headerRect.bottom;
    MoveWindow(header.Handle(), 0, 0, Width, headerHeight, TRUE);
    header.SetFirstLine(L"Quolan pressure transmitter");
    header.SetSecondLine(L"PT-101 & PT-102");
    header.SetThirdLine(L"HART revision 5");

    view_test::CEnglishUiTexts texts;
    CToolbarArea toolbar;
    ASSERT_NE(toolbar.Create(page.Handle()), nullptr);
    toolbar.SetTextResource(&texts);
    toolbar.AddButtonWithIcon(10, GetGlobalIcon(GlobalIcon::NavigationTree), ToolbarButtonKind::CheckedCheck, L"Tree");
    toolbar.AddButtonWithIcon(13, GetGlobalIcon(GlobalIcon::Refreshing), ToolbarButtonKind::Push, L"Refresh");
    MoveWindow(toolbar.Handle(), 0, headerHeight, Width, toolbar.GetHeight(), TRUE);
    const int top = headerHeight + toolbar.GetHeight();

    CActionArea actions;
    ASSERT_NE(actions.CreateArea(page.Handle()), nullptr);
    CStatusArea status;
    ASSERT_NE(status.Create(page.Handle()), nullptr);
    status.SetTextResource(&texts);
    const int statusHeight = status.GetHeight();
    // The page is stacked from both ends: header and toolbar from the top, status bar and buttons
    // from the bottom, with tree and view between. With a status bar of 24 and buttons of 40
    // pixels, bottom would be 860 - 24 - 40 = 796.
    const int bottom = Height - statusHeight - actions.GetHeight();
    MoveWindow(actions.Handle(), 0, bottom, Width, actions.GetHeight(), TRUE);
    actions.AddActionDefaultSize(500, L"Help", ActionAlignment::Left);
    actions.AddActionDefaultSize(400, L"Close", ActionAlignment::Right);
    status.Move(0, Height - statusHeight, Width, statusHeight, true);
    status.UpdateUI(1, L"<DtmInfo state='Online' dataSetState='validModified' modifiedInDevice='1'/>");
    status.SetDataSourceState(DataSourceState::Device);
    status.SetDirectMode(true);

    CNavigationArea tree;
    ASSERT_NE(tree.CreateTree(page.Handle(), 1), nullptr);
    MoveWindow(tree.Handle(), 0, top, 230, bottom - top, TRUE);
    // Created small and on its own, then made a child of the page and given its real place. The
    // 234 is the tree's width of 230 plus a gap of 4.
    Host area(RECT{0, 0, 10, 10});
    SetParent(area.Handle(), page.Handle());
    MoveWindow(area.Handle(), 234, top, Width - 234, bottom - top, TRUE);

    CFakeController controller(area.Handle());
    controller.SetTextResource(&texts);
    CCustomControlFactory custom;
    controller.SetCustomControlFactory(&custom);
    tree.SetUIController(&controller);
    CLayoutDescriptionParser parser;
    parser.Initialize(area.Handle(), &controller, &tree, &texts);
    parser.Parse(Layout);
    tree.ExpandAll();
    // One text serves all views, since values are matched by tag. Choices and bits are given as
    // numbers: 5 for tag 53 is 1 + 4, thus "Sensor failure" and "Underrange", and 1 for tag 54 is
    // "On". The other attributes put single controls into states such as modified, refreshing,
    // unavailable or in error.
    const wchar_t* const data =
        L"<ViewData><ControlData tag='38' value='PT-101' modified='1'/><ControlData tag='39' value='Reactor inlet'/>"
        L"<ControlData tag='40' value='0.000' unit='bar'/><ControlData tag='41' value='16.000' unit='bar'/>"
        L"<ControlData tag='42' value='0.4' refreshing='1'/><ControlData tag='43' value='0'/>"
        L"<ControlData tag='50' value='All fine' available='0'/><ControlData tag='51' value='-1'/>"
        L"<ControlData tag='52' value='17' semanticError='Out of range'/><ControlData tag='53' value='5'/>"
        L"<ControlData tag='54' value='1'/><ControlData tag='55' value='3'/><ControlData tag='61' "
        L"value='192.168.0.20'/>"
        L"<ControlData tag='62' value='2026-12-29'/></ViewData>";
    for (std::uint32_t id : {100u, 200u, 300u, 400u})
        controller.UpdateViewControls(id, data);
    view_test::Snapshot(L"page-100");
    for (const std::uint32_t id : {200u, 300u, 400u})
    {
        tree.SelectView(id);
        controller.UpdateViewControls(id, data);
        view_test::Snapshot((L"page-" + std::to_wstring(id)).c_str());
    }
    tree.SelectView(300);
    auto* tabbed = dynamic_cast<CGenericTabbedApplicationView*>(controller.FindApplicationView(300));
    ASSERT_NE(tabbed, nullptr);
    SendMessageW(tabbed->Tabs().Handle(), TCM_SETCURSEL, 1, 0);
    // TCM_SETCURSEL moves the selection without sending TCN_SELCHANGE, so the notification is sent
    // to the container by hand. It names only the tab control and the code, not a page, and can
    // therefore be used again for the next tab.
    NMHDR change{tabbed->Tabs().Handle(), 0, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(tabbed->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
    controller.UpdateViewControls(300, data);
    view_test::Snapshot(L"page-300-limits");
    SendMessageW(tabbed->Tabs().Handle(), TCM_SETCURSEL, 2, 0);
    SendMessageW(tabbed->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
    controller.UpdateViewControls(300, data);
    // Changing the tab doesn't change the active view: it stays the container's 300 and doesn't
    // become the page's 303.
    EXPECT_EQ(controller.GetActiveViewId(), 300u);
    view_test::Snapshot(L"page-300-options");

    // A small window scrolls the view.
    tree.SelectView(100);
    MoveWindow(area.Handle(), 234, top, 300, 120, TRUE);
    controller.ActivateApplicationView(100);
    auto* view = dynamic_cast<CApplicationViewBase*>(controller.FindApplicationView(100));
    // The offset is read back because the view may limit it. The check below asks only for more
    // than 0, so a view that can scroll by less than 60 pixels still passes.
    view->SetScrollOffset(POINT{0, 60});
    POINT offset{};
    view->GetScrollOffset(offset);
    EXPECT_GT(offset.y, 0);
    view_test::Snapshot(L"page-small-scrolled");
}
} // namespace
