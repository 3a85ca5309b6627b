#pragma once
// The UI service of a device model whose menus are defined in code: the family's menu initializer
// builds one menu tree per user-interface control through IMenuBuilder, and the layout requests
// write UILayoutDescription documents from those trees (the navigation tree of a control, or the
// view of one menu).
//
// A layout request keeps its working state (data set, user mask, row and column texts) in the
// builder, so each request holds the parameter set's lock from start to end: a print on the worker
// and a request of the frame's thread never interleave. Nothing in a request waits for a page or
// exchanges HART frames.
#include "DeviceModel/commands/CommandModel.h"
#include "DeviceModel/description/MenuItem.h"
#include "DeviceModel/description/UIService.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class IMenuBuilder
{
public:
    virtual ~IMenuBuilder() = default;
    // A new tree whose root (999999, rights 63) becomes the current menu.
    virtual void AddUIControl(const std::wstring& progId, bool hide) = 0;
    // The Add operations append a control record to the current menu.
    virtual void AddParameter(long id, bool visible, bool readOnly, bool autoSize, long helpContextId) = 0;
    virtual void AddCustomDialog(long id) = 0;
    virtual void AddFloatBar(long id, bool horizontal, bool visible) = 0;
    virtual void AddMethod(const std::wstring& name, bool visible) = 0;
    virtual void AddCaption(const std::wstring& text, bool visible) = 0;
    virtual void AddStaticText(const std::wstring& text, bool visible) = 0;
    virtual void AddIndexedParameter(long id, std::span<const CIndexEntry> indexList, bool visible, bool readOnly) = 0;
    virtual void AddAccessRights(long bits) = 0;
    virtual void BeginMenu(long id, const std::wstring& name, const std::wstring& label, bool shownInNavigation,
                           long helpContextId) = 0;
    // An automatic id above 1000000; the name "MenuItem<id>" when none is given.
    virtual void BeginMenuItem(const std::wstring& label, const std::wstring& name, bool shownInNavigation) = 0;
    // Closing a top-level menu gives its items without rights the rights of the root.
    virtual void EndMenu() = 0;
    virtual IMenuItem* GetMenu(long id) const = 0;
    virtual IMenuItem* FindMenuItemByName(long userMask, const std::wstring& progId,
                                          const std::wstring& name) const = 0;
    virtual CPrimitiveParameter* GetPrimitiveParameter(long dataSet, long id) const = 0;
    virtual void AddImage(const std::wstring& path) = 0;
    // The three below make the current menu double-column.
    virtual void AddColumnBreak() = 0;
    virtual void AddNewRow() = 0;
    virtual void SetVerticalDivider(bool divider) = 0;
};

class CMenuBuilder final : public CUIServiceBase, public IMenuBuilder
{
public:
    static constexpr long FirstAutomaticId = 1000000;

    using CUIServiceBase::CUIServiceBase;
    ~CMenuBuilder() override;

    // IUIService
    std::wstring GetLayoutDescription(const CUserInfo* user, const std::wstring& progId, int dataSet) override;
    std::wstring GetLayoutDescriptionForMenu(const CUserInfo* user, const std::wstring& progId, int dataSet,
                                             std::int32_t menuId) override;

    // IMenuBuilder
    void AddUIControl(const std::wstring& progId, bool hide) override;
    void AddParameter(long id, bool visible, bool readOnly, bool autoSize, long helpContextId) override;
    void AddCustomDialog(long id) override;
    void AddFloatBar(long id, bool horizontal, bool visible) override;
    void AddMethod(const std::wstring& name, bool visible) override;
    void AddCaption(const std::wstring& text, bool visible) override;
    void AddStaticText(const std::wstring& text, bool visible) override;
    void AddIndexedParameter(long id, std::span<const CIndexEntry> indexList, bool visible, bool readOnly) override;
    void AddAccessRights(long bits) override;
    void BeginMenu(long id, const std::wstring& name, const std::wstring& label, bool shownInNavigation,
                   long helpContextId) override;
    void BeginMenuItem(const std::wstring& label, const std::wstring& name, bool shownInNavigation) override;
    void EndMenu() override;
    IMenuItem* GetMenu(long id) const override;
    IMenuItem* FindMenuItemByName(long userMask, const std::wstring& progId, const std::wstring& name) const override;
    CPrimitiveParameter* GetPrimitiveParameter(long dataSet, long id) const override;
    void AddImage(const std::wstring& path) override;
    void AddColumnBreak() override;
    void AddNewRow() override;
    void SetVerticalDivider(bool divider) override;

    // The first item of the id permitted to the mask, searched depth-first in child order.
    static IMenuItem* FindMenuItem(long userMask, IMenuItem* item, long id);

private:
    struct CUIControlMenuRecord
    {
        std::wstring progId;
        bool hide = false;
        std::unique_ptr<CMenuItemBase> root;
    };

    CUIControlMenuRecord* FindUIControl(const std::wstring& progId) const;
    CMenuControlRecord& AddRecord(EMenuControlKind kind);
    void OpenMenu(std::unique_ptr<CMenuItemBase> item);
    void BuildEntryXml(IMenuItem& item, IXMLDOMNode& parent);
    void BuildViewXml(IMenuItem& item, IXMLDOMNode& area);
    XmlNodePtr BuildParameterControlXml(IXMLDOMNode& view, long id, bool readOnly, bool autoSize, long helpContextId);
    XmlNodePtr BuildMethodControlXml(IXMLDOMNode& view, const std::wstring& name);
    XmlNodePtr BuildDevicePicture(IXMLDOMNode& view);
    XmlNodePtr BuildControlXml(IXMLDOMNode& view, const CMenuControlRecord& record);

    IVirtualMemory* m_currentMemory = nullptr;
    IMenuItem* m_currentMenu = nullptr;
    std::vector<std::unique_ptr<CUIControlMenuRecord>> m_controls;
    long m_automaticId = FirstAutomaticId;
    long m_userMask = 0;
    bool m_devicePictureForEmptyViews = true;
    std::wstring m_newRow = L"1";
    std::wstring m_column = L"0";
    std::map<long, IMenuItem*> m_menus;
};
