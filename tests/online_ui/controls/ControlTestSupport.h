#pragma once
// A view and a controller of the smallest kind for the controls: the view is a visible window
// that reflects its children's notifications back to them, as the application views do, and
// keeps the tooltips and state reports; the controller records every event it is sent and can
// refuse the next one with a message, as the edit model does.
#include "online_ui/controls/ControlBase.h"
#include "online_ui/shell/IUIController.h"
#include "online_ui/views/ApplicationView.h"

#include "../UiTestSupport.h"

#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace controls_test
{
// What an event carried, whatever its kind.
struct SentEvent
{
    EUIEventKind kind{};
    std::uint32_t viewId = 0;
    int controlId = 0;
    std::wstring tag;
    std::wstring text; // text and generic events; the chosen entry's tag for choices
    bool valid = false;
    int index = 0;
    std::uint32_t bits = 0;
    int actionId = 0;
    bool emptyChoice = false;
};

class TestView final : public window::Window, public IApplicationView
{
public:
    TestView();
    ~TestView() override;

    std::map<HWND, std::wstring> tooltips;
    int stateReports = 0;

    std::uint32_t GetViewId() override { return 7; }
    HWND GetHwnd() override { return Handle(); }
    bool IsActive() override { return true; }
    void Activate() override {}
    void Deactivate() override {}
    void UpdateControls(std::wstring_view) override {}
    void SetUIController(IUIController*) override {}
    bool GetScrollOffset(POINT&) override { return false; }
    void SetScrollOffset(POINT) override {}
    void AddToolTip(HWND window, std::wstring_view text) override { tooltips[window] = text; }
    void RemoveToolTip(HWND window) override { tooltips.erase(window); }
    void UpdateViewState(int) override { ++stateReports; }
    int GetViewState() override { return 0; }
    void UpdateUI(int, std::wstring_view) override {}
    std::wstring GetListOfControls() override { return {}; }
    void UpdateEditableState() override {}
    void OnDestroy() override {}

    // The tooltip of a window, empty when it has none.
    std::wstring TooltipOf(HWND window) const;

protected:
    bool ProcessMessage(window::Message& message) override;
};

class TestController final : public IUIController
{
public:
    std::vector<SentEvent> events;
    // The message with which the next event is refused.
    std::optional<std::wstring> refuseNext;
    bool editingAllowed = true;
    // Runs inside SendEvent, as the edit model's view refresh does.
    std::function<void()> onEvent;
    CEnglishTexts texts;
    INavigationArea* navigation = nullptr;
    IIdentificationArea* identification = nullptr;

    bool SendEvent(CUIEventBase& event) override;
    void ActivateApplicationView(ViewId) override {}
    void UpdateViewControls(ViewId, std::wstring_view) override {}
    void LoadLayoutDescription(std::wstring_view) override {}
    bool AddApplicationView(ViewId, std::unique_ptr<IApplicationView>) override { return false; }
    bool AddTabbedPage(int, std::unique_ptr<ITabbedPage>) override { return false; }
    HWND GetApplicationAreaWindow() const override { return nullptr; }
    void RemoveAllApplicationViews() override {}
    void DestroyApplicationView(std::unique_ptr<IApplicationView>) override {}
    void RemoveApplicationView(ViewId) override {}
    ViewId GetActiveViewId() const override { return 7; }
    IIdentificationArea* GetIdentificationArea() const override { return identification; }
    IActionArea* GetActionArea() const override { return nullptr; }
    IStatusArea* GetStatusArea() const override { return nullptr; }
    IToolbarArea* GetToolbarArea() const override { return nullptr; }
    INavigationArea* GetNavigationArea() const override { return navigation; }
    IApplicationView* FindApplicationView(ViewId) const override { return nullptr; }
    ITabbedPage* FindTabbedPage(int) const override { return nullptr; }
    void HideActionArea(bool) override {}
    void HideToolbarArea(bool) override {}
    void HideNavigationArea(bool) override {}
    bool IsNavigationAreaHidden() const override { return false; }
    bool HasDataLock() const override { return true; }
    void SetDataLock(bool) override {}
    bool IsPrivateDialogEnabled() const override { return false; }
    void SetPrivateDialogEnabled(bool) override {}
    void SetNavigationWidth(int) override {}
    void SetNavigationWidthRatio(double) override {}
    void ShowHelp(ViewId, std::uint32_t) override {}
    void SetUserLevel(std::wstring_view) override {}
    std::wstring GetUserLevel() const override { return L"maintenance"; }
    bool IsEditingAllowed() const override { return editingAllowed; }
    void UpdateEditableStateOfAllViews() override {}
    void SetProgId(std::wstring_view) override {}
    std::wstring GetProgId() const override { return L"QuolanOnlineUI.UICtrl"; }
    void OnViewStateChanged(ViewId) override {}
    void SetTextResource(ITextResource*) override {}
    ITextResource* GetTextResource() const override { return const_cast<CEnglishTexts*>(&texts); }
    void SetUpdateAllViews(bool) override {}
    bool IsSendingEvent() const override { return false; }
    void DestroyWindowObject(std::unique_ptr<IWindowObject>) override {}
    ICustomValidatorFactory* GetCustomValidatorFactory() const override { return nullptr; }
    void SetCustomValidatorFactory(ICustomValidatorFactory*) override {}
    ICustomFdtControlFactory* GetCustomControlFactory() const override { return nullptr; }
    void SetCustomControlFactory(ICustomFdtControlFactory*) override {}
};

// Loads the icon store for the whole run.
void EnsureIcons();
// The global icon id that a state icon window shows; 0 for none known.
int IconIdOf(HWND iconWindow);

// Runs the thread's queued messages (posted keys and the notifications they cause).
void Pump();
// Types the text into the window as the keyboard would: key down, character, key up for each.
// Backspace is the character 8.
void Type(HWND window, std::wstring_view text);
// Presses and releases one virtual key (Enter, Tab...).
void Press(HWND window, UINT key);
// Moves the keyboard focus to a window of its own, so that the focused control loses it.
void FocusElsewhere(TestView& view);

// The control's ControlData node, parsed from the text.
SelectedNode ControlData(std::wstring_view xml);
// A control element inside a layout description, for the factories.
SelectedNode Element(std::wstring_view elementXml, bool iconTooltips = false);

std::wstring WindowText(HWND window);
RECT RectInParent(HWND window);
// Saves the top-level test window as a PNG beside the test executable when QUOLAN_SHOTS is set.
void Screenshot(const char* name);
} // namespace controls_test
