/*
 * Drives a real tree control with four entries and checks how selection, state icons, the context
 * menu and help requests pass between the tree and a fake controller. The entries carry the view
 * ids 10 to 13, and a test registers views under these ids only where it needs them. Selecting an
 * entry activates the view of that id at the controller; in the computed mode, view states come
 * back as icons, while in the reported mode an XML document supplies them. Several tests send the
 * window messages themselves in place of user input.
 */
#include "ViewTestSupport.h"

#include "online_ui/views/ApplicationViews.h"
#include "online_ui/views/NavigationArea.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using view_test::CFakeController;
using view_test::CTestControl;
using view_test::Host;

// A view whose state the test sets through its one control.
struct StatedView
{
    CGenericApplicationView* view;
    CTestControl* control;
};

class NavigationTest : public testing::Test
{
protected:
    NavigationTest() : controller(host.Handle())
    {
        // The 1 is the tree's control id, which the right-click test repeats in its notification.
        EXPECT_NE(tree.CreateTree(host.Handle(), 1), nullptr);
        MoveWindow(tree.Handle(), 0, 0, 240, 400, TRUE);
        tree.SetUIController(&controller);
        // 1 (view 10) > 2 (view 11), 3 (view 12); 4 (view 13)
        top = tree.AddEntry(10, L"Device", TVI_ROOT, TVI_LAST);
        first = tree.AddEntry(11, L"Process variables", top->item, TVI_LAST);
        second = tree.AddEntry(12, L"Range", top->item, TVI_LAST);
        other = tree.AddEntry(13, L"Diagnosis", TVI_ROOT, TVI_LAST);
        // Differs from the entry's text only in the case of one letter, so the lookup test shows
        // that case counts and that the text is not what is searched.
        second->tag = L"range";
    }

    // Takes the raw pointers before ownership moves on, the control to the view and the view to
    // the controller. They are valid for as long as the controller keeps the view.
    StatedView AddView(std::uint32_t id)
    {
        auto view = std::make_unique<CGenericApplicationView>();
        EXPECT_NE(view->CreateView(host.Handle()), nullptr);
        view->SetViewId(id);
        view->SetUIController(&controller);
        auto control = std::make_unique<CTestControl>(1, L"t", *view, &controller, SIZE{10, 10});
        StatedView stated{view.get(), control.get()};
        view->AddControl(std::move(control));
        controller.AddApplicationView(id, std::move(view));
        return stated;
    }

    // The view has to take up the control's state through UpdateViewState first; a test then calls
    // RefreshViewState to bring the tree up to date.
    static void SetState(StatedView& view, int controlState)
    {
        view.control->SetState(controlState);
        view.view->UpdateViewState(0);
    }

    // Asks the control itself and not the entry, so the tests see the icon on display as well as
    // the stored state.
    int ImageOf(HTREEITEM item) const
    {
        TVITEMW tv{};
        tv.mask = TVIF_IMAGE;
        tv.hItem = item;
        SendMessageW(tree.Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        return tv.iImage;
    }

    // Members are built in this order and destroyed in reverse: the host's handle is needed to
    // make the controller, and the tree goes before the controller it was given.
    Host host;
    CFakeController controller;
    CNavigationArea tree;
    CNavigationEntry* top = nullptr;
    CNavigationEntry* first = nullptr;
    CNavigationEntry* second = nullptr;
    CNavigationEntry* other = nullptr;
};

TEST_F(NavigationTest, FindsEntriesAndActivatesTheViewOfTheSelectedItem)
{
    AddView(12);
    EXPECT_EQ(tree.FindItemByViewId(12), second->item);
    EXPECT_EQ(tree.FindItemByViewId(99), nullptr);
    EXPECT_EQ(tree.FindEntryByTag(L"range"), second);
    EXPECT_EQ(tree.FindEntryByTag(L"Range"), nullptr) << "tags match in letter case";
    EXPECT_EQ(tree.GetEntry(first->item), first);

    EXPECT_TRUE(tree.SelectView(12));
    EXPECT_EQ(controller.GetActiveViewId(), 12u);
    EXPECT_FALSE(tree.SelectView(99));
}

TEST_F(NavigationTest, RemovesOnlyItemsWithoutChildren)
{
    // Refused because two children hang below the item. No view is registered in this test, so the
    // lookups that follow also show that FindItemByViewId works from the entries alone.
    EXPECT_FALSE(tree.RemoveEntry(top->item));
    EXPECT_EQ(tree.FindItemByViewId(10), top->item);
    tree.RemoveChildEntries(top->item);
    EXPECT_EQ(tree.FindItemByViewId(11), nullptr);
    EXPECT_EQ(tree.FindItemByViewId(12), nullptr);
    EXPECT_TRUE(tree.RemoveEntry(top->item));
    // Four entries less the two children and their parent leave one.
    EXPECT_EQ(SendMessageW(tree.Handle(), TVM_GETCOUNT, 0, 0), 1);
    tree.RemoveAllEntries();
    EXPECT_EQ(SendMessageW(tree.Handle(), TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(tree.GetHighestState(), 0);
}

TEST_F(NavigationTest, ComputedStatesShowTheWorstViewBelowEachTopLevelItem)
{
    // View 13 is left out, so the computed mode also has to cope with an entry that has no view.
    AddView(10);
    StatedView child = AddView(11);
    AddView(12);
    tree.SetStateIconMode(StateIconMode::Computed);
    EXPECT_EQ(SendMessageW(tree.Handle(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0),
              reinterpret_cast<LRESULT>(tree.StateImages()));
    // Control state 4 makes view 11 invalid. Refreshing that one view must carry the state up to
    // the parent entry, although view 10 itself has not changed.
    SetState(child, 4);
    tree.RefreshViewState(11);
    EXPECT_EQ(top->state, ViewState::Invalid);
    EXPECT_EQ(ImageOf(top->item), tree.ImageOfState(ViewState::Invalid));
    EXPECT_EQ(second->state, ViewState::Normal) << "a sibling keeps its own state";
    EXPECT_EQ(ImageOf(second->item), tree.ImageOfState(ViewState::Normal));
    EXPECT_EQ(tree.GetHighestState(), ViewState::Invalid);
    // If both states shared one image, the icon comparisons above would prove nothing.
    EXPECT_NE(tree.ImageOfState(ViewState::Invalid), tree.ImageOfState(ViewState::Normal));

    // The reported mode starts every item at the normal icon until the DTM reports states.
    tree.SetStateIconMode(StateIconMode::Reported);
    EXPECT_EQ(ImageOf(top->item), tree.ImageOfState(ViewState::Normal));
}

TEST_F(NavigationTest, ReportedStatesGoToEveryEntryOfTheViewWithoutAggregation)
{
    // Gives view 12 a second entry under another parent, so one reported state has to reach both.
    CNavigationEntry* again = tree.AddEntry(12, L"Range again", other->item, TVI_LAST);
    tree.SetStateIconMode(StateIconMode::Reported);
    // Only the first and the last node are usable: the second has an id that is not a number, the
    // third has none. Reading must go on past them, or view 13 would keep its old state.
    tree.UpdateStatesFromXml(L"<States><ApplicationView viewID='12' state='3'/><ApplicationView viewID='x' state='1'/>"
                             L"<ApplicationView state='2'/><ApplicationView viewID='13' state='2'/></States>");
    EXPECT_EQ(second->state, 3);
    EXPECT_EQ(again->state, 3);
    EXPECT_EQ(ImageOf(again->item), tree.ImageOfState(3));
    EXPECT_EQ(top->state, 0) << "parents are not aggregated";
    EXPECT_EQ(other->state, 2) << "malformed nodes are skipped, the next one read";
    // The nested entries hold 3, the top-level ones 0 and 2, so the answer is 2.
    EXPECT_EQ(tree.GetHighestState(), 2) << "nested entries are not looked at";

    // The text breaks off inside the element; a reader that used the part before the break would
    // set 4.
    tree.UpdateStatesFromXml(L"<States><ApplicationView viewID='13' state='4'");
    EXPECT_EQ(other->state, 2) << "a malformed document changes nothing";
    tree.SetStateIconMode(StateIconMode::None);
    // Well formed this time, so it is the mode alone that keeps the state at 2.
    tree.UpdateStatesFromXml(L"<S><ApplicationView viewID='13' state='4'/></S>");
    EXPECT_EQ(other->state, 2) << "only in the reported mode";
    EXPECT_EQ(SendMessageW(tree.Handle(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0), 0);
}

TEST_F(NavigationTest, ContextMenuCollapsesAndExpandsTheWholeTree)
{
    view_test::CEnglishUiTexts texts;
    auto popup = std::make_unique<CDefaultPopupHandler>(tree, &texts);
    const HMENU menu = popup->Menu();
    wchar_t text[32]{};
    GetMenuStringW(menu, 0, text, 32, MF_BYPOSITION);
    EXPECT_STREQ(text, L"Collapse");
    EXPECT_EQ(GetMenuItemID(menu, 0), 100u);
    GetMenuStringW(menu, 1, text, 32, MF_BYPOSITION);
    EXPECT_STREQ(text, L"Expand");
    EXPECT_EQ(GetMenuItemID(menu, 1), 101u);
    // The handler now belongs to the tree, so the commands below are sent to the tree, with the
    // ids checked above: 101 expands and 100 collapses.
    tree.SetPopupHandler(std::move(popup));

    const auto expanded = [&](HTREEITEM item) {
        return (SendMessageW(tree.Handle(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) &
                TVIS_EXPANDED) != 0;
    };
    // Expanding comes first, since a collapse that did nothing would go unnoticed on a closed
    // item.
    SendMessageW(tree.Handle(), WM_COMMAND, 101, 0);
    EXPECT_TRUE(expanded(top->item));
    SendMessageW(tree.Handle(), WM_COMMAND, 100, 0);
    EXPECT_FALSE(expanded(top->item));
    EXPECT_EQ(SendMessageW(tree.Handle(), WM_USER, 0, 0), 1);
}

TEST_F(NavigationTest, ARightClickSelectsTheItemUnderTheCursorWithoutAMenu)
{
    AddView(13);
    RECT item{};
    std::memcpy(&item, &other->item, sizeof(other->item)); // TVM_GETITEMRECT takes the item in the rectangle
    // TRUE asks for the rectangle of the label alone, so its centre lies on the item's text and
    // not beside it.
    ASSERT_TRUE(SendMessageW(tree.Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&item)));
    POINT point{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(tree.Handle(), &point);
    // The click's position is the cursor's when the last message was taken from the queue. The
    // display is shared with other tests, so the cursor stays: the tree moves under it.
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT hostRect{};
    GetWindowRect(host.Handle(), &hostRect);
    MapWindowPoints(nullptr, GetParent(host.Handle()), reinterpret_cast<POINT*>(&hostRect), 2);
    // Shifts the host by the cursor's position less the item's centre: with the item at (300, 200)
    // and the cursor at (500, 260) it moves 200 right and 60 down and takes its child, the tree,
    // along. MoveWindow wants coordinates of the parent, hence the mapping above.
    MoveWindow(host.Handle(), hostRect.left + cursor.x - point.x, hostRect.top + cursor.y - point.y,
               hostRect.right - hostRect.left, hostRect.bottom - hostRect.top, FALSE);
    // WM_NULL has no effect of its own; it gives Pump a message to take, which brings the position
    // of the last message up to date.
    PostMessageW(tree.Handle(), WM_NULL, 0, 0);
    view_test::Pump();
    NMHDR click{tree.Handle(), 1, static_cast<UINT>(NM_RCLICK)};
    // A tree control notifies its parent of clicks, so the message goes to the host and not to the
    // tree.
    SendMessageW(host.Handle(), WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(tree.CaretItem(), other->item);
    EXPECT_EQ(controller.GetActiveViewId(), 13u);
}

TEST_F(NavigationTest, HelpGoesWithTheShownViewOrWithTheRequestsOwnContext)
{
    HELPINFO help{sizeof(help)};
    help.dwContextId = 77;
    // No view is active yet, so the request goes out with view id 0 and its own context, 77.
    SendMessageW(tree.Handle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    SendMessageW(tree.Handle(), WM_HELP, 0, 0); // a request that carries nothing
    StatedView shown = AddView(13);
    SetWindowContextHelpId(shown.view->Handle(), 5005);
    tree.SelectView(13);
    // The same request again, still carrying 77; now that view 13 is shown, the help id of its
    // window, 5005, takes precedence.
    SendMessageW(tree.Handle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    ASSERT_EQ(controller.helpRequests.size(), 3u);
    EXPECT_EQ(controller.helpRequests[0], (std::pair<std::uint32_t, std::uint32_t>{0, 77}));
    EXPECT_EQ(controller.helpRequests[1], (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
    EXPECT_EQ(controller.helpRequests[2], (std::pair<std::uint32_t, std::uint32_t>{13, 5005}));
}
} // namespace
