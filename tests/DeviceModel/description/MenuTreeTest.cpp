/*
 * Checks menu items as a tree: lookup by position and by id, the state of a new item, how access
 * rights add up, and who owns what. A child is built with its parent's address and then moved into
 * that parent, which owns it from then on, as it owns its control records; the link back to the
 * parent is a plain pointer. The last test ties the rights an item carries to the mask derived
 * from a user.
 */
#include "DeviceModel/description/MenuItem.h"

#include "fdt/documents/UserInfo.h"

#include <gtest/gtest.h>

namespace
{
// Counts its destructions, so that a test sees every item of a tree go exactly once.
struct CountingItem : CMenuItemBase
{
    CountingItem(long id, IMenuItem* parent, int& deleted) : CMenuItemBase(id, L"", parent, true), deleted(deleted) {}
    ~CountingItem() override { ++deleted; }
    // Refers to a counter in the test body, which must outlive the item because the destructor
    // writes to it.
    int& deleted;
};

std::unique_ptr<CMenuItemBase> Item(long id, IMenuItem* parent = nullptr)
{
    return std::make_unique<CMenuItemBase>(id, L"{menu_Label}", parent, true);
}

TEST(MenuTree, ChildAndControlIndexesOutsideTheListsGiveNone)
{
    CMenuItemBase root(CMenuItemBase::RootId, L"", nullptr, true);
    root.AddChild(Item(1005002, &root));
    root.AddControl(std::make_unique<CMenuControlRecord>());

    EXPECT_EQ(root.GetChild(-1), nullptr);
    EXPECT_EQ(root.GetChild(root.GetChildCount()), nullptr);
    ASSERT_NE(root.GetChild(0), nullptr);
    EXPECT_EQ(root.GetChild(0)->GetId(), 1005002);
    EXPECT_EQ(root.GetChild(0)->GetParent(), &root);
    EXPECT_EQ(root.GetControl(-1), nullptr);
    EXPECT_EQ(root.GetControl(root.GetControlCount()), nullptr);
    EXPECT_NE(root.GetControl(0), nullptr);
}

TEST(MenuTree, FindControlAnswersTheFirstRecordWithTheId)
{
    CMenuItemBase item(1005003, L"", nullptr, true);
    auto first = std::make_unique<CMenuControlRecord>();
    first->id = 12;
    first->kind = EMenuParameter;
    auto second = std::make_unique<CMenuControlRecord>();
    second->id = 12;
    second->kind = EMenuFloatBar;
    // Taken before the move below, which leaves first empty; the record itself stays at the same
    // address, so the pointer can still be compared.
    CMenuControlRecord* expected = first.get();
    item.AddControl(std::move(first));
    item.AddControl(std::move(second));

    EXPECT_EQ(item.FindControl(12), expected);
    EXPECT_EQ(item.FindControl(13), nullptr);
}

TEST(MenuTree, NewItemHasItsDefaultsAndNoRights)
{
    const CMenuItemBase item(1005004, L"{review_Label}", nullptr, false);
    EXPECT_EQ(item.GetAccessRights(), 0);
    EXPECT_EQ(item.GetHelpContextId(), -1);
    EXPECT_EQ(item.IsDoubleColumn(), 0);
    EXPECT_TRUE(item.HasVerticalDivider());
    EXPECT_FALSE(item.IsShownInNavigation());
    EXPECT_EQ(item.GetLabel(), L"{review_Label}");
    EXPECT_EQ(item.GetChildCount(), 0);
    // Tries each of the six bits alone and then all together (1+2+4+8+16+32 = 63), so rights of 0
    // match no mask.
    for (const long mask : {1L, 2L, 4L, 8L, 16L, 32L, 63L})
        EXPECT_FALSE(IsPermitted(item, mask)) << mask;
}

TEST(MenuTree, AccessRightsAccumulate)
{
    CMenuItemBase item(1005005, L"", nullptr, true);
    item.AddAccessRights(0);
    EXPECT_EQ(item.GetAccessRights(), 0);
    item.AddAccessRights(AccessMaintenance | AccessAdministrator);
    item.AddAccessRights(AccessMaintenance);
    // The second AccessMaintenance changes nothing: rights are combined bit by bit, not summed.
    EXPECT_EQ(item.GetAccessRights(), 36);
    EXPECT_TRUE(IsPermitted(item, AccessMaintenance));
    EXPECT_FALSE(IsPermitted(item, AccessObserver));
}

TEST(MenuTree, DeletingARootDeletesEveryDescendantOnce)
{
    int deleted = 0;
    {
        auto root = std::make_unique<CountingItem>(CMenuItemBase::RootId, nullptr, deleted);
        auto top = std::make_unique<CountingItem>(1005002, root.get(), deleted);
        top->AddChild(std::make_unique<CountingItem>(1005003, top.get(), deleted));
        top->AddChild(std::make_unique<CountingItem>(1005004, top.get(), deleted));
        top->AddControl(std::make_unique<CMenuControlRecord>());
        root->AddChild(std::move(top));
        EXPECT_EQ(deleted, 0);
    }
    // Root, top and its two children make four; the control record is not a CountingItem and does
    // not count.
    EXPECT_EQ(deleted, 4);
}

TEST(MenuTree, UserWithoutUserInformationIsAnObserver)
{
    const CUserInfo user;
    EXPECT_EQ(GetAccessRightsMask(user), 1);
}
} // namespace
