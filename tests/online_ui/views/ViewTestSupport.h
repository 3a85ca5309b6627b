#pragma once
// Real windows for the view and area tests: a visible top-level window, hosts that reflect
// notifications to their children as the control's frame does, a controller that keeps views
// and records what reaches it, and a small control with one window.
#include "online_ui/controls/FdtControl.h"
#include "online_ui/shell/IUIController.h"
#include "online_ui/validators/TextResource.h"
#include "online_ui/views/ApplicationView.h"

#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace view_test
{
// One top-level window for the whole run (hiding or destroying a top-level window under Wine
// without a window manager waits for the display; a child's does not).
HWND TopLevel();
// Dispatches what is queued for this thread.
void Pump();
// Pumps until the condition holds or the deadline passes; the test fails then.
bool PumpUntil(const std::function<bool()>& condition, int milliseconds = 3000);
// Sends a click (down and up) to the point of the window's client area.
void Click(HWND window, POINT client);

// A child of the top-level window that reflects its children's notifications back to them.
class Host final : public window::Window
{
public:
    explicit Host(RECT rect = RECT{0, 0, 960, 720});
    ~Host() override;
    std::function<bool(window::Message&)> handler;

protected:
    bool ProcessMessage(window::Message& message) override;
};

// What a sender handed to SendEvent.
struct SentEvent
{
    EUIEventKind kind;
    std::uint32_t viewId = 0; // view events
    int actionId = 0;         // action events
    int checkState = 0;
    std::wstring text; // value events
};

// Keeps views by id and shows the activated one in its host, as the controller does.
class CFakeController final : public IUIController
{
public:
    explicit CFakeController(HWND applicationArea = nullptr) : m_area(applicationArea) {}
    ~CFakeController() override;

    std::vector<SentEvent> events;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> helpRequests;
    std::vector<std::uint32_t> stateChanges;
    int hideNavigationCalls = 0;
    bool editingAllowed = true;
    ITextResource* texts = nullptr;

    std::size_t ViewCount() const { return m_views.size(); }

    bool SendEvent(CUIEventBase& event) override;
    void ActivateApplicationView(ViewId id) override;
    void UpdateViewControls(ViewId id, std::wstring_view controlData) override;
    void LoadLayoutDescription(std::wstring_view) override {}
    bool AddApplicationView(ViewId id, std::unique_ptr<IApplicationView> view) override;
    bool AddTabbedPage(int, std::unique_ptr<ITabbedPage>) override { return false; }
    HWND GetApplicationAreaWindow() const override { return m_area; }
    void RemoveAllApplicationViews() override;
    void DestroyApplicationView(std::unique_ptr<IApplicationView> view) override;
    void RemoveApplicationView(ViewId id) override;
    ViewId GetActiveViewId() const override { return m_active; }
    IIdentificationArea* GetIdentificationArea() const override { return nullptr; }
    IActionArea* GetActionArea() const override { return nullptr; }
    IStatusArea* GetStatusArea() const override { return nullptr; }
    IToolbarArea* GetToolbarArea() const override { return nullptr; }
    INavigationArea* GetNavigationArea() const override { return nullptr; }
    IApplicationView* FindApplicationView(ViewId id) const override;
    ITabbedPage* FindTabbedPage(int) const override { return nullptr; }
    void HideActionArea(bool) override {}
    void HideToolbarArea(bool) override {}
    void HideNavigationArea(bool) override { ++hideNavigationCalls; }
    bool IsNavigationAreaHidden() const override { return hideNavigationCalls > 0; }
    bool HasDataLock() const override { return true; }
    void SetDataLock(bool) override {}
    bool IsPrivateDialogEnabled() const override { return false; }
    void SetPrivateDialogEnabled(bool) override {}
    void SetNavigationWidth(int) override {}
    void SetNavigationWidthRatio(double) override {}
    void ShowHelp(ViewId id, std::uint32_t helpContextId) override { helpRequests.emplace_back(id, helpContextId); }
    void SetUserLevel(std::wstring_view) override {}
    std::wstring GetUserLevel() const override { return {}; }
    bool IsEditingAllowed() const override { return editingAllowed; }
    void UpdateEditableStateOfAllViews() override {}
    void SetProgId(std::wstring_view) override {}
    std::wstring GetProgId() const override { return {}; }
    void OnViewStateChanged(ViewId id) override { stateChanges.push_back(id); }
    void SetTextResource(ITextResource* t) override { texts = t; }
    ITextResource* GetTextResource() const override { return texts; }
    void SetUpdateAllViews(bool) override {}
    bool IsSendingEvent() const override { return false; }
    void DestroyWindowObject(std::unique_ptr<IWindowObject>) override {}
    ICustomValidatorFactory* GetCustomValidatorFactory() const override { return nullptr; }
    void SetCustomValidatorFactory(ICustomValidatorFactory*) override {}
    ICustomFdtControlFactory* GetCustomControlFactory() const override { return m_custom; }
    void SetCustomControlFactory(ICustomFdtControlFactory* factory) override { m_custom = factory; }

private:
    HWND m_area;
    std::map<ViewId, std::unique_ptr<IApplicationView>> m_views;
    ViewId m_active = ViewIds::None;
    ICustomFdtControlFactory* m_custom = nullptr;
};

// A control with one window of a fixed size: a static text, or an edit field that commits its
// text to the controller when it loses the focus, as the text controls do.
class CTestControl final : public IFdtControl, public ILayoutItem
{
public:
    enum class Kind
    {
        Static,
        Edit
    };
    CTestControl(int id, std::wstring tag, IApplicationView& view, IUIController* controller, SIZE size,
                 Kind kind = Kind::Static);
    ~CTestControl() override;

    HWND Window() const { return m_window; }
    void SetState(int state) { m_state = state; }
    void SetGroupType(int group) { m_group = group; }
    int updates = 0;
    std::wstring lastValue;
    int layoutWidth = -1;
    int editableUpdates = 0;

    // IFdtControl
    void CreateControlWindow() override;
    void DestroyControlWindow() override;
    void SetLabel(std::wstring_view) override {}
    std::wstring GetTypeName() const override { return L"TestControl"; }
    int GetControlId() const override { return m_id; }
    std::wstring GetTag() const override { return m_tag; }
    void SetViewId(int viewId) override { m_viewId = viewId; }
    void UpdateFromXml(IXMLDOMNode* controlData) override;
    int GetState() const override { return m_state; }
    void UpdateEditableState() override { ++editableUpdates; }
    bool NeedsViewNotifications() const override { return false; }
    void OnViewActivated() override {}
    void AttachToView(IApplicationView*) override {}
    void OnViewDestroying(IApplicationView*) override {}

    // ILayoutItem
    SIZE GetSize() override;
    POINT GetPosition() override;
    void SetPosition(int x, int y) override;
    int GetGroupType() const override { return m_group; }
    void OnPositioned() override {}
    bool IsNewRow() const override { return true; }
    void SetNewRow(bool) override {}
    int GetColumn() const override { return 0; }
    void SetColumn(int) override {}
    void SetLayoutWidth(int width) override { layoutWidth = width; }

private:
    int m_id;
    std::wstring m_tag;
    IApplicationView& m_view;
    IUIController* m_controller;
    SIZE m_size;
    Kind m_kind;
    HWND m_window = nullptr;
    int m_viewId = 0;
    int m_state = 0;
    int m_group = 0;
    std::unique_ptr<window::ContainedWindow> m_commit;
};

// The built-in English texts by UI text id.
class CEnglishUiTexts final : public ITextResource
{
public:
    std::wstring GetTextByKey(std::wstring_view key) override { return std::wstring(key); }
    std::wstring GetTextById(int id) override;
};

// A 24-bit bitmap file in the temporary folder: the given colour with a top-left pixel of its own.
std::wstring WriteBitmapFile(const wchar_t* name, int width, int height, COLORREF colour, COLORREF corner);

// Saves the whole screen of the test display when QUOLAN_SHOTS names a folder.
void Snapshot(const wchar_t* name);
} // namespace view_test
