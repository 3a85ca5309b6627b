/*
 * Checks the geometry of the three layout managers and the factory that makes them by name, using
 * fakes for the items and, except in the divider test, for the view. LayOut hands the fakes to a
 * layout by pointer, runs it and returns the size the layout reports to the view; the tests then
 * read the recorded positions from the same items. Both column layouts start at (22, 20) and leave
 * 8 between rows. A layout holds addresses into the vector, so the vector is filled first and not
 * grown afterwards.
 */
#include "ViewTestSupport.h"

#include "online_ui/views/ApplicationViews.h"
#include "online_ui/views/LayoutManagers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records what a layout does to an item. The tables give width, height, group, column and new-row
// flag in that order, so {80, 20, 0, 1, true} is an 80 by 20 item in column 1 that starts a new
// row.
struct FakeItem final : ILayoutItem
{
    FakeItem(int width, int height, int group = 0, int column = 0, bool newRow = false)
        : size{width, height}, group(group), column(column), newRow(newRow)
    {}
    SIZE GetSize() override { return size; }
    POINT GetPosition() override { return position; }
    void SetPosition(int x, int y) override
    {
        position = POINT{x, y};
        ++moves;
    }
    int GetGroupType() const override { return group; }
    // Stores the move count instead of a flag, so the order of calls can be checked: 1 means
    // OnPositioned came after the first SetPosition, 0 that it came before any.
    void OnPositioned() override { positioned = moves; }
    bool IsNewRow() const override { return newRow; }
    void SetNewRow(bool flag) override { newRow = flag; }
    int GetColumn() const override { return column; }
    void SetColumn(int value) override { column = value; }
    void SetLayoutWidth(int width) override { layoutWidth = width; }

    SIZE size;
    int group;
    int column;
    bool newRow;
    POINT position{};
    int moves = 0;
    // Here and in layoutWidth, -1 means that the layout never made the call.
    int positioned = -1;
    int layoutWidth = -1;
};

struct FakeView final : IApplicationViewLayout
{
    ILayoutManager* GetLayoutManager() override { return nullptr; }
    void SetLayoutManager(std::unique_ptr<ILayoutManager>) override {}
    void SetScrollSize(SIZE value) override
    {
        size = value;
        ++reports;
    }
    // The expected sizes are all positive, so a layout that never reports shows up in the
    // comparison.
    SIZE size{-1, -1};
    int reports = 0;
};

// The layout keeps using the view and the items after this returns: the DummyLayout test moves an
// item and calls DoLayout again, so both must still exist then.
template <class Layout>
SIZE LayOut(Layout& layout, std::vector<FakeItem>& items, FakeView& view)
{
    layout.SetViewLayout(&view);
    for (FakeItem& item : items)
        layout.AddItem(&item);
    // A null item has to be ignored; the expected positions and sizes count the real items only.
    layout.AddItem(nullptr);
    layout.DoLayout();
    return view.size;
}

struct Placed
{
    LONG x, y;
};

struct SingleColumnCase
{
    const char* name;
    std::vector<FakeItem> items;
    std::vector<Placed> positions;
    SIZE size;
};

TEST(SingleColumnLayout, PlacesRowsAndGroupsAndReportsTheCoveredSize)
{
    // A row starts 8 below the bottom of the one before: 20, then 20 + 20 + 8 = 48, then 48 + 30 +
    // 8 = 86. The size reaches the right edge of the widest row and the bottom of the last: 22 +
    // 140 = 162 by 86 + 10 = 96. In the interrupted group the two items of type 5 are not
    // neighbours, so the third opens a row of its own.
    const SingleColumnCase cases[] = {
        {"three rows", {{100, 20}, {140, 30}, {60, 10}}, {{22, 20}, {22, 48}, {22, 86}}, {162, 96}},
        // 5 and 5 share a row: the third at 22 + 80 + 22; the fourth 8 below the taller one.
        {"a group of two",
         {{50, 20}, {80, 20, 5}, {70, 40, 5}, {30, 10}},
         {{22, 20}, {22, 48}, {124, 48}, {22, 96}},
         {194, 106}},
        {"an interrupted group", {{50, 20, 5}, {60, 20}, {70, 20, 5}}, {{22, 20}, {22, 48}, {22, 76}}, {92, 96}},
        // A page's lone button of a group is within the scroll size.
        {"a lone grouped item", {{300, 200, 7}}, {{22, 20}}, {322, 220}},
        {"no items", {}, {}, {22, 8}},
    };
    for (const SingleColumnCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<FakeItem> items = c.items;
        CSingleColumnLayout layout;
        FakeView view;
        const SIZE size = LayOut(layout, items, view);
        // Ends the test on a mismatch, before the loop can index positions past its end.
        ASSERT_EQ(items.size(), c.positions.size());
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ(items[i].position.x, c.positions[i].x) << i;
            EXPECT_EQ(items[i].position.y, c.positions[i].y) << i;
            EXPECT_EQ(items[i].positioned, 1) << "OnPositioned right after SetPosition";
            EXPECT_EQ(items[i].layoutWidth, size.cx) << "every item gets the same layout width";
        }
        EXPECT_EQ(size.cx, c.size.cx);
        EXPECT_EQ(size.cy, c.size.cy);
        EXPECT_EQ(view.reports, 1);
    }
}

struct DoubleColumnCase
{
    const char* name;
    std::vector<FakeItem> items;
    // Needs one entry for each item, as the loop reads both lists with the same index.
    std::vector<Placed> positions;
    SIZE size;
};

TEST(DoubleColumnLayout, PutsTheRightColumnBesideTheWidestLeftItem)
{
    // The height includes the gap after the last row, unlike in the single column. In the first
    // case the left column ends at 20 + 20 + 8 + 30 + 8 = 86 and the right one at 20 + 25 + 8 =
    // 53; the larger counts. In the new-row case the columns stand at 88 and 48, so the flagged
    // item goes to 88 although its own column is free from 48 on.
    const DoubleColumnCase cases[] = {
        // Left widths 100 and 140: the right column starts at 140 + 110.
        {"two columns", {{100, 20, 0, 0}, {140, 30, 0, 0}, {50, 25, 0, 1}}, {{22, 20}, {22, 48}, {250, 20}}, {300, 86}},
        // A new-row item continues both columns below the lower of the two.
        {"a new row",
         {{100, 60, 0, 0}, {50, 20, 0, 1}, {80, 20, 0, 1, true}},
         {{22, 20}, {210, 20}, {210, 88}},
         {290, 116}},
        {"left column only", {{100, 20}, {120, 20}}, {{22, 20}, {22, 48}}, {22, 76}},
        {"group types are ignored", {{100, 20, 5}, {100, 20, 5}}, {{22, 20}, {22, 48}}, {22, 76}},
    };
    for (const DoubleColumnCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<FakeItem> items = c.items;
        CDoubleColumnLayout layout;
        FakeView view;
        const SIZE size = LayOut(layout, items, view);
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ(items[i].position.x, c.positions[i].x) << i;
            EXPECT_EQ(items[i].position.y, c.positions[i].y) << i;
            EXPECT_EQ(items[i].layoutWidth, -1) << "the double column gives no layout width";
        }
        EXPECT_EQ(size.cx, c.size.cx);
        EXPECT_EQ(size.cy, c.size.cy);
        EXPECT_EQ(layout.DividerWindow(), nullptr) << "no divider outside generic views";
    }
}

TEST(DoubleColumnLayout, DrawsTheDividerInGenericViewsOnly)
{
    view_test::Host host;
    // A real view is needed here: the divider is a child window of it, and FakeView has no window.
    CGenericApplicationView view;
    ASSERT_NE(view.CreateView(host.Handle()), nullptr);
    std::vector<FakeItem> items{{100, 20, 0, 0}, {140, 30, 0, 0}, {50, 25, 0, 1}};
    CDoubleColumnLayout layout;
    layout.SetVerticalDivider(true);
    layout.SetViewLayout(&view);
    for (FakeItem& item : items)
        layout.AddItem(&item);
    layout.DoLayout();
    ASSERT_NE(layout.DividerWindow(), nullptr);
    EXPECT_EQ(GetParent(layout.DividerWindow()), view.Handle());
    RECT rect{};
    GetWindowRect(layout.DividerWindow(), &rect);
    // Turns screen coordinates into the view's client coordinates, taking the rectangle as its two
    // corner points, so they can be compared with layout positions.
    MapWindowPoints(nullptr, view.Handle(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, 206) << "140 + 66";
    EXPECT_EQ(rect.top, 20);
    // Created 1 wide and down to the lower column; the etched static adds its own edge.
    EXPECT_LE(rect.right - rect.left, 2);
    EXPECT_NEAR(rect.bottom - rect.top, 86 - 20, 2);
    EXPECT_TRUE(GetWindowLongPtrW(layout.DividerWindow(), GWL_STYLE) & SS_ETCHEDVERT);
}

TEST(DummyLayout, ReportsTheCoveredAreaWithoutMovingAndNeverShrinks)
{
    std::vector<FakeItem> items{{50, 20}, {30, 30}};
    items[0].position = POINT{10, 10};
    items[1].position = POINT{200, 40};
    CDummyLayout layout;
    FakeView view;
    const SIZE size = LayOut(layout, items, view);
    // The right edges are 10 + 50 = 60 and 200 + 30 = 230, the bottoms 10 + 20 = 30 and 40 + 30 =
    // 70; the larger of each is reported.
    EXPECT_EQ(size.cx, 230);
    EXPECT_EQ(size.cy, 70);
    EXPECT_EQ(items[0].moves + items[1].moves, 0);

    // The items now cover only 60 by 30, but the earlier maximum stays.
    items[1].position = POINT{0, 0};
    layout.DoLayout();
    EXPECT_EQ(view.size.cx, 230) << "the covered size is never reset";
    EXPECT_EQ(view.size.cy, 70);
}

TEST(LayoutManagerFactory, MakesTheThreeLayoutsByTheirExactNames)
{
    FakeView view;
    const CLayoutManagerFactory& factory = GetLayoutManagerFactory();
    EXPECT_NE(dynamic_cast<CSingleColumnLayout*>(factory.CreateLayoutManager(L"SingleColumnLayout", &view, true).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<CDummyLayout*>(factory.CreateLayoutManager(L"DummyLayout", &view, true).get()), nullptr);
    const auto columns = factory.CreateLayoutManager(L"DoubleColumnLayout", &view, true);
    // Has to be an ASSERT, because the static_cast below is valid only for this type and a
    // non-null manager.
    ASSERT_NE(dynamic_cast<CDoubleColumnLayout*>(columns.get()), nullptr);
    EXPECT_TRUE(static_cast<CDoubleColumnLayout&>(*columns).HasVerticalDivider());
    EXPECT_FALSE(static_cast<CDoubleColumnLayout&>(*factory.CreateLayoutManager(L"DoubleColumnLayout", &view, false))
                     .HasVerticalDivider());
    for (const wchar_t* name : {L"singlecolumnlayout", L"", L"Dummy"})
        EXPECT_EQ(factory.CreateLayoutManager(name, &view, false), nullptr) << name;

    // The manager reports to the view it was made for.
    const auto single = factory.CreateLayoutManager(L"SingleColumnLayout", &view, false);
    // SetViewLayout is not called here: the view came in through the factory, and 22 by 8 is what
    // a single column without items reports.
    single->DoLayout();
    EXPECT_EQ(view.size.cx, 22);
    EXPECT_EQ(view.size.cy, 8);
}
} // namespace
