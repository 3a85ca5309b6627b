#pragma once
// The navigation tree in the left pane: one tree item per navigation entry of the layout
// description, each bound to an application view by view id. Selecting an item makes the UI
// controller show its view. Items can carry state icons, either reported by the DTM (mode 1)
// or computed from the states of their views and those below them (mode 2); mode 0 shows none.
#include "online_ui/areas/AreaInterfaces.h"

#include "platform/window/Gdi.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class IUIController;
class ITextResource;

struct CNavigationEntry
{
    std::uint32_t viewId = 0;
    HTREEITEM item = nullptr;
    int state = 0;
    std::wstring tag;
};

// A map from integer to integer that keeps the reverse pairs too: the tree's state to image
// index and back. Add replaces earlier pairs of either number; Find answers 0 for an absent key.
class CIconMapping
{
public:
    void Add(int key, int value);
    int Find(int key) const;
    void Clear();

private:
    std::map<int, int> m_forward;
    std::map<int, int> m_reverse;
};

// A context menu of the tree; commands arrive through OnCommand.
class CPopupHandler
{
public:
    CPopupHandler();
    CPopupHandler(const CPopupHandler&) = delete;
    CPopupHandler& operator=(const CPopupHandler&) = delete;
    virtual ~CPopupHandler();
    virtual void OnCommand(UINT command, LPARAM value);
    // Tracks the menu at the screen point (moved onto the nearest monitor when it lies on
    // none); the chosen command goes to the owner as WM_COMMAND.
    void ShowMenu(HWND owner, POINT screen);
    HMENU Menu() const { return m_menu; }

private:
    HMENU m_menu;
};

class INavigationArea;

// "Collapse" (100) and "Expand" (101).
class CDefaultPopupHandler final : public CPopupHandler
{
public:
    static constexpr UINT Collapse = 100;
    static constexpr UINT Expand = 101;
    CDefaultPopupHandler(INavigationArea& area, ITextResource* texts);
    void OnCommand(UINT command, LPARAM value) override;

private:
    INavigationArea& m_area;
};

namespace StateIconMode
{
constexpr int None = 0;
constexpr int Reported = 1;
constexpr int Computed = 2;
} // namespace StateIconMode

class INavigationArea
{
public:
    virtual ~INavigationArea() = default;
    virtual void ExpandAll() = 0;
    virtual void CollapseAll() = 0;
    virtual void SetStateIconMode(int mode) = 0;
    virtual void RefreshViewState(std::uint32_t viewId) = 0;
    virtual void RemoveAllEntries() = 0;
    // False when the item still has children.
    virtual bool RemoveEntry(HTREEITEM item) = 0;
    virtual CNavigationEntry* AddEntry(std::uint32_t viewId, std::wstring_view label, HTREEITEM parent,
                                       HTREEITEM insertAfter) = 0;
    virtual void RemoveChildEntries(HTREEITEM item) = 0;
    virtual CNavigationEntry* FindEntryByTag(std::wstring_view tag) = 0;
    virtual HTREEITEM FindItemByViewId(std::uint32_t viewId) = 0;
    virtual CNavigationEntry* GetEntry(HTREEITEM item) = 0;
    virtual bool SelectView(std::uint32_t viewId) = 0;
    virtual int GetHighestState() = 0;
    virtual void UpdateStatesFromXml(std::wstring_view text) = 0;
    virtual void ResetStateIcons() = 0;
    virtual void SetStateIcon(int state, int globalIconId) = 0;
    virtual void SetPopupHandler(std::unique_ptr<CPopupHandler> handler) = 0;
    virtual void Enable(bool enable) = 0;
};

class CNavigationArea final : public window::Window, public IInternalUpdateUI, public INavigationArea
{
public:
    CNavigationArea();
    ~CNavigationArea() override;

    // The tree as a child of the parent (the splitter), with buttons, lines and lines at root.
    HWND CreateTree(HWND parent, UINT id = 0);
    void SetUIController(IUIController* controller) { m_controller = controller; }
    void SetEntryStateForView(std::uint32_t viewId, int state);
    int StateIconModeValue() const { return m_mode; }
    // The image index that an item of the state shows.
    int ImageOfState(int state) const;
    HIMAGELIST StateImages() const { return m_images.Get(); }
    // The caret (selected) item, and the first top-level item; null when there is none.
    HTREEITEM CaretItem() const;
    HTREEITEM FirstItem() const;
    // Makes the item the caret item; the selection change activates its view.
    void SelectItem(HTREEITEM item);
    // While quiet, selection changes activate no view (items being removed or rebuilt).
    void SetQuiet(bool quiet) { m_quiet = quiet; }
    // Quiet for a scope; a null area is allowed.
    class QuietScope
    {
    public:
        explicit QuietScope(CNavigationArea* area) : m_area(area)
        {
            if (m_area != nullptr)
                m_area->SetQuiet(true);
        }
        QuietScope(const QuietScope&) = delete;
        QuietScope& operator=(const QuietScope&) = delete;
        ~QuietScope()
        {
            if (m_area != nullptr)
                m_area->SetQuiet(false);
        }

    private:
        CNavigationArea* m_area;
    };

    // IInternalUpdateUI
    void UpdateUI(int, std::wstring_view) override {}

    // INavigationArea
    void ExpandAll() override;
    void CollapseAll() override;
    void SetStateIconMode(int mode) override;
    void RefreshViewState(std::uint32_t viewId) override;
    void RemoveAllEntries() override;
    bool RemoveEntry(HTREEITEM item) override;
    CNavigationEntry* AddEntry(std::uint32_t viewId, std::wstring_view label, HTREEITEM parent,
                               HTREEITEM insertAfter) override;
    void RemoveChildEntries(HTREEITEM item) override;
    CNavigationEntry* FindEntryByTag(std::wstring_view tag) override;
    HTREEITEM FindItemByViewId(std::uint32_t viewId) override;
    CNavigationEntry* GetEntry(HTREEITEM item) override;
    bool SelectView(std::uint32_t viewId) override;
    int GetHighestState() override;
    void UpdateStatesFromXml(std::wstring_view text) override;
    void ResetStateIcons() override;
    void SetStateIcon(int state, int globalIconId) override;
    void SetPopupHandler(std::unique_ptr<CPopupHandler> handler) override { m_popup = std::move(handler); }
    void Enable(bool enable) override;

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    int ComputeEntryState(HTREEITEM item);
    void RecomputeAllStates();
    void ShowState(HTREEITEM item, int state);
    void ExpandBranch(HTREEITEM item, UINT action);
    void OnRightClick();

    std::map<HTREEITEM, std::unique_ptr<CNavigationEntry>> m_entries;
    CIconMapping m_icons; // state to image index and back
    IUIController* m_controller = nullptr;
    int m_mode = StateIconMode::None;
    window::ImageList m_images;
    std::unique_ptr<CPopupHandler> m_popup;
    // Deleting items moves the selection; that must not activate views.
    bool m_removing = false;
    bool m_quiet = false;
};
