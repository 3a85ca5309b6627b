/*
 * Looks up a menu item's children and control records by position or id, and turns a user's level
 * and roles into the bit mask that IsPermitted tests against an item's rights.
 */
#include "DeviceModel/description/MenuItem.h"

#include "fdt/documents/UserInfo.h"

#include <algorithm>

CMenuItemBase::CMenuItemBase(long id, std::wstring label, IMenuItem* parent, bool shownInNavigation)
    : m_id(id), m_parent(parent), m_label(std::move(label)), m_shown(shownInNavigation)
{}

IMenuItem* CMenuItemBase::GetChild(long index) const
{
    return index >= 0 && index < GetChildCount() ? m_children[static_cast<std::size_t>(index)].get() : nullptr;
}

CMenuControlRecord* CMenuItemBase::GetControl(long index) const
{
    return index >= 0 && index < GetControlCount() ? m_controls[static_cast<std::size_t>(index)].get() : nullptr;
}

// Records that carry no id, such as captions, keep the default 0, so a search for 0 finds the
// first of those.
CMenuControlRecord* CMenuItemBase::FindControl(long id) const
{
    const auto found = std::ranges::find_if(m_controls, [id](const auto& record) { return record->id == id; });
    return found != m_controls.end() ? found->get() : nullptr;
}

long GetAccessRightsMask(const CUserInfo& user)
{
    long mask = 0;
    switch (static_cast<int>(user.GetUserLevel()))
    {
    case 0: mask = AccessObserver; break;
    case 1: mask = AccessOperator; break;
    case 2: mask = AccessMaintenance; break;
    case 3: mask = AccessPlanningEngineer; break;
    default: break;
    }
    // Without a user document both questions throw; the level's bit is then the whole mask.
    try
    {
        // The bits add to the level's: an operator who is administrator gets 2 | 32 = 34. The
        // administrator bit stays if the second question throws.
        if (user.IsAdministrator())
            mask |= AccessAdministrator;
        if (user.IsOEMService())
            mask |= AccessOEMService;
    }
    catch (...)
    {}
    return mask;
}
