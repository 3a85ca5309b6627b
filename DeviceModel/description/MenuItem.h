#pragma once
// The device's online menus: one tree of menu items per user-interface control. An item is a node
// of the navigation tree and at the same time the description of one view, whose ordered control
// records say which parameters, method buttons, texts, images and bars it shows. Items and
// records are only added, never removed or reordered.
#include "DeviceModel/commands/CommandModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CUserInfo;

// Access-right bits, shared by the items and the user's mask.
enum EAccessRight : long
{
    AccessObserver = 1,
    AccessOperator = 2,
    AccessMaintenance = 4,
    AccessPlanningEngineer = 8,
    AccessOEMService = 16,
    AccessAdministrator = 32,
    AccessAll = 63,
};

enum EMenuControlKind : long
{
    EMenuParameter = 1,
    EMenuMethod = 2,
    EMenuCaption = 3,
    EMenuStaticText = 4,
    EMenuIndexedParameter = 5,
    EMenuImage = 6,
    EMenuFloatBar = 7,
    EMenuColumnBreak = 8,
    EMenuNewRow = 9,
    EMenuCustomDialog = 10,
};

struct CMenuControlRecord
{
    bool readOnly = false;
    EMenuControlKind kind = static_cast<EMenuControlKind>(0);
    long id = 0;                        // parameter id (kinds 1, 5, 7) or custom-dialog id (10)
    std::wstring text;                  // method name (2), caption (3), static text (4), image path (6)
    bool visible = true;                // an invisible record writes no element
    std::vector<CIndexEntry> indexList; // the path from the parameter to the element (kind 5)
    bool horizontal = true;
    bool autoSize = false;
    long helpContextId = -1; // -1: none
};

class IMenuItem
{
public:
    virtual ~IMenuItem() = default;
    // The item owns what is added to it.
    virtual void AddChild(std::unique_ptr<IMenuItem> child) = 0;
    virtual void AddControl(std::unique_ptr<CMenuControlRecord> record) = 0;
    virtual void AddAccessRights(long bits) = 0;
    virtual long GetAccessRights() const = 0;
    virtual long GetId() const = 0;
    // None for the root of a user-interface control.
    virtual IMenuItem* GetParent() const = 0;
    virtual std::wstring GetLabel() const = 0;
    virtual void SetLabel(const std::wstring& label) = 0;
    virtual bool IsShownInNavigation() const = 0;
    virtual void SetShownInNavigation(bool shown) = 0;
    virtual long GetChildCount() const = 0;
    // None outside 0 .. count - 1.
    virtual IMenuItem* GetChild(long index) const = 0;
    virtual long GetControlCount() const = 0;
    virtual CMenuControlRecord* GetControl(long index) const = 0;
    // The first record added with the id.
    virtual CMenuControlRecord* FindControl(long id) const = 0;
    virtual void SetDoubleColumn(long doubleColumn) = 0;
    virtual long IsDoubleColumn() const = 0;
    virtual void SetVerticalDivider(bool divider) = 0;
    virtual bool HasVerticalDivider() const = 0;
    virtual void SetHelpContextId(long id) = 0;
    virtual long GetHelpContextId() const = 0;
};

class CMenuItemBase : public IMenuItem
{
public:
    // The root of every user-interface control; top-level menus are recognised by it.
    static constexpr long RootId = 999999;

    CMenuItemBase(long id, std::wstring label, IMenuItem* parent, bool shownInNavigation);

    void AddChild(std::unique_ptr<IMenuItem> child) override { m_children.push_back(std::move(child)); }
    void AddControl(std::unique_ptr<CMenuControlRecord> record) override { m_controls.push_back(std::move(record)); }
    void AddAccessRights(long bits) override { m_accessRights |= bits; }
    long GetAccessRights() const override { return m_accessRights; }
    long GetId() const override { return m_id; }
    IMenuItem* GetParent() const override { return m_parent; }
    std::wstring GetLabel() const override { return m_label; }
    void SetLabel(const std::wstring& label) override { m_label = label; }
    bool IsShownInNavigation() const override { return m_shown; }
    void SetShownInNavigation(bool shown) override { m_shown = shown; }
    long GetChildCount() const override { return static_cast<long>(m_children.size()); }
    IMenuItem* GetChild(long index) const override;
    long GetControlCount() const override { return static_cast<long>(m_controls.size()); }
    CMenuControlRecord* GetControl(long index) const override;
    CMenuControlRecord* FindControl(long id) const override;
    void SetDoubleColumn(long doubleColumn) override { m_doubleColumn = doubleColumn; }
    long IsDoubleColumn() const override { return m_doubleColumn; }
    void SetVerticalDivider(bool divider) override { m_verticalDivider = divider; }
    bool HasVerticalDivider() const override { return m_verticalDivider; }
    void SetHelpContextId(long id) override { m_helpContextId = id; }
    long GetHelpContextId() const override { return m_helpContextId; }

private:
    long m_id;
    IMenuItem* m_parent;
    std::wstring m_label;
    bool m_shown;
    long m_accessRights = 0;
    std::vector<std::unique_ptr<IMenuItem>> m_children;
    std::vector<std::unique_ptr<CMenuControlRecord>> m_controls;
    long m_doubleColumn = 0;
    bool m_verticalDivider = true;
    long m_helpContextId = -1;
};

// An item is offered to a user when the two share a bit.
inline bool IsPermitted(const IMenuItem& item, long userMask)
{
    return (item.GetAccessRights() & userMask) != 0;
}

// The user's mask: the bit of the user level (observer for an unknown level), then the
// administrator and OEM-service bits while the user information answers those questions.
long GetAccessRightsMask(const CUserInfo& user);
