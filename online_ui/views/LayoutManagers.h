#pragma once
// Layout managers place the controls of one view and report the size of its scrollable area.
// They see the controls only as ILayoutItem and the view only as IApplicationViewLayout, and
// own neither: the view owns its controls and its manager. Coordinates are pixels of the view
// window's client area.
#include "platform/window/Win32.h"

#include <memory>
#include <string_view>
#include <vector>

class ILayoutItem;
class IApplicationViewLayout;

class ILayoutManager
{
public:
    virtual ~ILayoutManager() = default;
    // Appends the item in call order; null is ignored.
    virtual void AddItem(ILayoutItem* item) = 0;
    virtual void DoLayout() = 0;
    virtual void SetViewLayout(IApplicationViewLayout* view) = 0;
};

// The controls below each other; equal non-zero group types of consecutive items share a row.
class CSingleColumnLayout final : public ILayoutManager
{
public:
    void AddItem(ILayoutItem* item) override;
    void DoLayout() override;
    void SetViewLayout(IApplicationViewLayout* view) override { m_view = view; }

private:
    std::vector<ILayoutItem*> m_items;
    IApplicationViewLayout* m_view = nullptr;
};

// A left column (column 0) and a right one (any other column), with an optional etched line
// between them in generic views and tabbed pages.
class CDoubleColumnLayout final : public ILayoutManager
{
public:
    void AddItem(ILayoutItem* item) override;
    void DoLayout() override;
    void SetViewLayout(IApplicationViewLayout* view) override { m_view = view; }
    void SetVerticalDivider(bool divider) { m_divider = divider; }
    bool HasVerticalDivider() const { return m_divider; }
    // The divider line, null until a layout created it; a child of the view's window.
    HWND DividerWindow() const { return m_dividerWindow; }

private:
    IApplicationViewLayout* m_view = nullptr;
    std::vector<ILayoutItem*> m_items;
    HWND m_dividerWindow = nullptr;
    bool m_divider = false;
};

// Leaves every control where it was created and reports the area they cover. The covered size
// only grows: a later layout reports at least what an earlier one did.
class CDummyLayout final : public ILayoutManager
{
public:
    void AddItem(ILayoutItem* item) override;
    void DoLayout() override;
    void SetViewLayout(IApplicationViewLayout* view) override { m_view = view; }

private:
    std::vector<ILayoutItem*> m_items;
    LONG m_width = 0;
    LONG m_height = 0;
    IApplicationViewLayout* m_view = nullptr;
};

class CLayoutManagerFactory
{
public:
    virtual ~CLayoutManagerFactory() = default;
    // "SingleColumnLayout", "DummyLayout" or "DoubleColumnLayout", letter case included; null
    // for any other name. Only the double-column layout uses the divider flag.
    std::unique_ptr<ILayoutManager> CreateLayoutManager(std::wstring_view name, IApplicationViewLayout* view,
                                                        bool verticalDivider) const;
};

// The module's one factory.
CLayoutManagerFactory& GetLayoutManagerFactory();
