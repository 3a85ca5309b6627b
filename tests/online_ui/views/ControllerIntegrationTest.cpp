// The views and the tree under the real UI controller, in a splitter whose parent reflects
// notifications as the control's frame does.
#include "ViewTestSupport.h"

#include "online_ui/controls/ControlFactory.h"
#include "online_ui/shell/UIController.h"
#include "online_ui/views/NavigationArea.h"
#include "online_ui/views/TabbedViews.h"

#include "platform/window/Splitter.h"

#include <gtest/gtest.h>

namespace
{
// One controller goes through load, tree selection, reload and teardown in turn. Each block starts
// from the state the one before left, so the blocks can't be reordered or split without repeating
// the setup.
TEST(ViewsUnderTheController, TheTreeShowsEachViewInTheRightPane)
{
    view_test::Host frame(RECT{0, 0, 900, 600});
    window::Splitter splitter;
    ASSERT_NE(splitter.Create(frame.Handle(), RECT{0, 0, 900, 600}, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN), nullptr);
    CNavigationArea tree;
    ASSERT_NE(tree.CreateTree(splitter.Handle(), 1), nullptr);
    splitter.SetPane(window::Splitter::Pane::Left, tree.Handle());
    // Of the 900 pixels at most 680 remain to the right of 220, which is what lets the later width
    // check ask for more than 600.
    splitter.SetPosition(220);

    view_test::CEnglishUiTexts texts;
    CCustomControlFactory custom;
    // Declared after the splitter, tree, texts and factory, so it is destroyed before them and the
    // pointers it receives below stay valid for its whole life.
    CUIController controller;
    controller.SetSplitter(&splitter);
    controller.SetNavigationArea(&tree);
    controller.SetTextResource(&texts);
    controller.SetCustomControlFactory(&custom);
    // The link runs both ways and must be complete before the load, because a selection in the
    // tree changes the view through this pointer.
    tree.SetUIController(&controller);

    controller.LoadLayoutDescription(LR"(<UILayoutDescription>
      <NavigationArea>
        <Entry label="Process" assignedApplicationViewId="1"/>
        <Entry label="Pages" assignedApplicationViewId="2"/>
      </NavigationArea>
      <ApplicationArea>
        <GenericView viewId="1" layoutManager="SingleColumnLayout">
          <FdtTextControl controlId="1" tag="38" label="Primary value" unit="bar"/>
        </GenericView>
        <TabbedContainer viewId="2">
          <GenericView viewId="21" label="First" layoutManager="SingleColumnLayout">
            <FdtTextControl controlId="1" tag="40" label="Lower range"/>
          </GenericView>
          <GenericView viewId="22" label="Second" layoutManager="DoubleColumnLayout" verticalDivider="1">
            <FdtTextControl controlId="1" tag="41" label="Upper range"/>
          </GenericView>
        </TabbedContainer>
      </ApplicationArea>
    </UILayoutDescription>)");

    IApplicationView* first = controller.FindApplicationView(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(controller.GetActiveViewId(), 1u) << "the first entry's view is shown after the load";
    EXPECT_EQ(splitter.GetPane(window::Splitter::Pane::Right), first->GetHwnd());
    EXPECT_TRUE(IsWindowVisible(first->GetHwnd()));
    EXPECT_TRUE(first->IsActive());

    // A selection in the tree reaches it through the splitter and the frame's reflection.
    ASSERT_TRUE(tree.SelectView(2));
    // The cast gives null for a missing view as well as for one of another type, so the single
    // assertion below covers both.
    auto* tabbed = dynamic_cast<CGenericTabbedApplicationView*>(controller.FindApplicationView(2));
    ASSERT_NE(tabbed, nullptr);
    EXPECT_EQ(controller.GetActiveViewId(), 2u);
    EXPECT_EQ(splitter.GetPane(window::Splitter::Pane::Right), tabbed->GetHwnd());
    EXPECT_FALSE(first->IsActive());
    EXPECT_FALSE(IsWindowVisible(first->GetHwnd()));
    // Showing the container must also activate its first page, here view 21, which has no
    // navigation entry of its own.
    EXPECT_TRUE(tabbed->Tabs().Pages()[0]->IsActive());
    RECT pane{};
    GetWindowRect(tabbed->GetHwnd(), &pane);
    EXPECT_GT(pane.right - pane.left, 600) << "the view fills the right pane";
    view_test::Snapshot(L"controller-tabbed");

    // A reload keeps the shown view.
    controller.LoadLayoutDescription(L"<UILayoutDescription><NavigationArea><Entry label='Pages' "
                                     L"assignedApplicationViewId='2'/></NavigationArea><ApplicationArea>"
                                     L"<GenericView viewId='2' layoutManager='SingleColumnLayout'/></ApplicationArea>"
                                     L"</UILayoutDescription>");
    // Id 2 now names a plain GenericView instead of the tabbed container. Only the id survives the
    // reload, so the view is looked up afresh and not through the earlier pointer.
    EXPECT_EQ(controller.GetActiveViewId(), 2u);
    EXPECT_EQ(splitter.GetPane(window::Splitter::Pane::Right), controller.FindApplicationView(2)->GetHwnd());
    controller.Teardown();
    EXPECT_EQ(controller.FindApplicationView(2), nullptr);
}
} // namespace
