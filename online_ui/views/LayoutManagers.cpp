/*
 * Three strategies arrange the controls of a view and tell that view how large its scrollable area
 * is. AddItem collects borrowed pointers, and DoLayout walks them in that order, so the order of
 * adding decides the arrangement. The two column layouts compute positions themselves, while the
 * third only measures where the controls already are. The factory picks a strategy by name and
 * hands it the view before returning it; without a view, a layout still runs but reports no scroll
 * size.
 */
#include "online_ui/views/LayoutManagers.h"

#include "online_ui/controls/FdtControl.h"
#include "online_ui/views/ApplicationViews.h"

#include <algorithm>

namespace
{
constexpr int LeftMargin = 22;
constexpr int FirstRow = 20;
constexpr int RowGap = 8;
constexpr int GroupGap = 22;
// The smallest scroll size the column layouts report; with no items they report exactly 22 by 8.
constexpr SIZE StartSize{22, 8};
constexpr int RightColumnOffset = 110;
constexpr int DividerOffset = 66;

// OnPositioned comes after SetPosition, so the item can react to its final place.
void Place(ILayoutItem& item, int x, int y)
{
    item.SetPosition(x, y);
    item.OnPositioned();
}
} // namespace

void CSingleColumnLayout::AddItem(ILayoutItem* item)
{
    if (item != nullptr)
        m_items.push_back(item);
}

void CSingleColumnLayout::DoLayout()
{
    LONG width = StartSize.cx;
    LONG height = StartSize.cy;
    int rowY = 0;
    int lastGroup = 0;
    bool inGroup = false;
    POINT previous{0, 0};
    SIZE previousSize{0, 12}; // so that the first row lands at y 20
    for (ILayoutItem* item : m_items)
    {
        const int group = item->GetGroupType();
        const SIZE size = item->GetSize();
        // An ungrouped item ends the row: group types 1, 0, 1 give three rows, because inGroup is
        // false when the second 1 arrives although lastGroup still holds 1.
        const bool continuesRow = group != 0 && group == lastGroup && inGroup;
        int x = LeftMargin;
        if (continuesRow)
        {
            x = previous.x + previousSize.cx + GroupGap;
        }
        else
        {
            rowY = previous.y + previousSize.cy + RowGap;
            inGroup = group != 0;
            if (inGroup)
                lastGroup = group;
        }
        // A group's first item counts too, so that a page's lone button of a group stays within
        // reach of the scroll bars.
        width = std::max<LONG>(width, x + size.cx);
        height = std::max<LONG>(height, rowY + size.cy);
        Place(*item, x, rowY);
        // Size and position are read back after placing, so the next item follows what the control
        // really occupies, even if being positioned changed it.
        const SIZE placed = item->GetSize();
        previous = item->GetPosition();
        previousSize.cx = placed.cx;
        // Within a shared row the tallest item so far counts. Heights 14 and 24 in a row at y 20
        // put the next row at 20 + 24 + 8 = 52.
        previousSize.cy = continuesRow ? std::max(previousSize.cy, placed.cy) : placed.cy;
    }
    // This needs a second pass, because the width is final only after the last item has been
    // placed.
    for (ILayoutItem* item : m_items)
        item->SetLayoutWidth(width);
    if (m_view != nullptr)
        m_view->SetScrollSize(SIZE{width, height});
}

void CDoubleColumnLayout::AddItem(ILayoutItem* item)
{
    if (item != nullptr)
        m_items.push_back(item);
}

void CDoubleColumnLayout::DoLayout()
{
    // The widest left item fixes where the right column starts, so it must be known before
    // anything is placed.
    int leftWidth = 0;
    for (ILayoutItem* item : m_items)
        if (item->GetColumn() == 0)
            leftWidth = std::max<int>(leftWidth, item->GetSize().cx);

    LONG width = StartSize.cx;
    LONG height = StartSize.cy;
    int leftY = FirstRow;
    int rightY = FirstRow;
    for (ILayoutItem* item : m_items)
    {
        // A new row starts both columns below the longer one: with leftY 60 and rightY 90, both
        // continue at 90.
        if (item->IsNewRow())
            leftY = rightY = std::max(leftY, rightY);
        if (item->GetColumn() == 0)
        {
            Place(*item, LeftMargin, leftY);
            leftY += item->GetSize().cy + RowGap;
        }
        else
        {
            // With a left column 150 wide, right items start at x 260 and the divider stands at x
            // 216.
            Place(*item, leftWidth + RightColumnOffset, rightY);
            const SIZE size = item->GetSize();
            rightY += size.cy + RowGap;
            width = std::max<LONG>(width, leftWidth + RightColumnOffset + size.cx);
        }
        height = std::max<LONG>(height, std::max(leftY, rightY));
    }

    // The line is created once; later layouts keep the existing window. The layout interface is
    // cast to the concrete view classes to get at the parent window.
    if (m_divider && m_dividerWindow == nullptr)
    {
        IApplicationView* view = dynamic_cast<CGenericApplicationView*>(m_view);
        if (view == nullptr)
            view = dynamic_cast<CGenericTabbedPage*>(m_view);
        if (view != nullptr)
            m_dividerWindow = CreateWindowExW(
                0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | SS_ETCHEDVERT, leftWidth + DividerOffset,
                FirstRow, 1, std::max(leftY, rightY) - FirstRow, view->GetHwnd(), nullptr, nullptr, nullptr);
    }
    if (m_view != nullptr)
        m_view->SetScrollSize(SIZE{width, height});
}

void CDummyLayout::AddItem(ILayoutItem* item)
{
    if (item != nullptr)
        m_items.push_back(item);
}

void CDummyLayout::DoLayout()
{
    for (ILayoutItem* item : m_items)
    {
        const SIZE size = item->GetSize();
        const POINT position = item->GetPosition();
        m_width = std::max<LONG>(m_width, position.x + size.cx);
        m_height = std::max<LONG>(m_height, position.y + size.cy);
    }
    if (m_view != nullptr)
        m_view->SetScrollSize(SIZE{m_width, m_height});
}

std::unique_ptr<ILayoutManager> CLayoutManagerFactory::CreateLayoutManager(std::wstring_view name,
                                                                           IApplicationViewLayout* view,
                                                                           bool verticalDivider) const
{
    std::unique_ptr<ILayoutManager> manager;
    if (name == L"SingleColumnLayout")
        manager = std::make_unique<CSingleColumnLayout>();
    else if (name == L"DummyLayout")
        manager = std::make_unique<CDummyLayout>();
    else if (name == L"DoubleColumnLayout")
    {
        auto columns = std::make_unique<CDoubleColumnLayout>();
        columns->SetVerticalDivider(verticalDivider);
        manager = std::move(columns);
    }
    // An unknown name leaves the manager null, so there is nothing to attach the view to.
    if (manager)
        manager->SetViewLayout(view);
    return manager;
}

CLayoutManagerFactory& GetLayoutManagerFactory()
{
    static CLayoutManagerFactory factory;
    return factory;
}
