#pragma once
// The hub of the online user interface. It keeps the application views by view id and shows one
// of them in the right pane of the splitter, hands UI events from the controls and areas to the
// edit model while it raises its sending flag, fans every DTM notification out to the areas, the
// edit model and the views, and keeps the small pieces of state that the controls ask for: user
// level, data lock, private dialogs, ProgID, text source. Frame's user-interface thread only.
//
// The areas, views and factories named here are declared by their own headers; the controller
// knows them only by these interfaces.
#include "online_ui/areas/AreaInterfaces.h"
#include "online_ui/shell/UIEvents.h"

#include "platform/window/Win32.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class IApplicationView;
class INavigationArea;
class ITextResource;
class ICustomValidatorFactory;
class ICustomFdtControlFactory;

// The fixed view ids of the online user interface. Ids of the layout description are unsigned
// 32-bit numbers; the ones below zero of the signed reading are the interface's own.
namespace ViewIds
{
constexpr ViewId None = static_cast<ViewId>(-1);       // no view shown yet
constexpr ViewId TagControl = static_cast<ViewId>(-2); // the device-tag control of the header
constexpr ViewId ConsistencyPage = 99999;
constexpr ViewId MethodPage = 999999;
} // namespace ViewIds

// An object that owns one window, destroyed by IUIController::DestroyWindowObject.
class IWindowObject
{
public:
    virtual ~IWindowObject() = default;
    virtual HWND GetHwnd() const = 0;
};

// A page of a tabbed view kept by the controller. Nothing in the family's layouts registers one;
// the controller passes pages every notification and tears them down with the views.
class ITabbedPage : public IWindowObject
{
public:
    virtual bool IsActive() const = 0;
    virtual void Deactivate() = 0;
    virtual void UpdateUI(int code, std::wstring_view text) = 0;
};

class IUIController
{
public:
    virtual ~IUIController() = default;

    // Hands the event to the edit model; false without one. Notifications that arrive meanwhile
    // (nested message loops) are queued by the control and applied afterwards.
    virtual bool SendEvent(CUIEventBase& event) = 0;
    // Shows the view in the right pane; a view that is missing is first requested from the edit
    // model. Sends a view-activated event once the view is shown.
    virtual void ActivateApplicationView(ViewId id) = 0;
    // IApplicationView::UpdateControls of that view; nothing for an unknown id.
    virtual void UpdateViewControls(ViewId id, std::wstring_view controlData) = 0;
    // Builds navigation entries and views from a UILayoutDescription; nothing for an empty text
    // or without a navigation area.
    virtual void LoadLayoutDescription(std::wstring_view layout) = 0;
    // The controller owns the view from here on. False when the id is present: the first view is
    // kept and the refused one is destroyed with its window, so the caller must not use it.
    virtual bool AddApplicationView(ViewId id, std::unique_ptr<IApplicationView> view) = 0;
    // The same for the tabbed pages.
    virtual bool AddTabbedPage(int pageId, std::unique_ptr<ITabbedPage> page) = 0;
    // The splitter window, parent of the views.
    virtual HWND GetApplicationAreaWindow() const = 0;
    // Destroys and removes every view, in id order.
    virtual void RemoveAllApplicationViews() = 0;
    // IApplicationView::OnDestroy, then the window, then the view; nothing for null.
    virtual void DestroyApplicationView(std::unique_ptr<IApplicationView> view) = 0;
    // Destroys and removes that view; nothing for an unknown id.
    virtual void RemoveApplicationView(ViewId id) = 0;
    virtual ViewId GetActiveViewId() const = 0;
    // Null while not set.
    virtual IIdentificationArea* GetIdentificationArea() const = 0;
    virtual IActionArea* GetActionArea() const = 0;
    virtual IStatusArea* GetStatusArea() const = 0;
    virtual IToolbarArea* GetToolbarArea() const = 0;
    virtual INavigationArea* GetNavigationArea() const = 0;
    // Null when absent; the controller keeps ownership.
    virtual IApplicationView* FindApplicationView(ViewId id) const = 0;
    virtual ITabbedPage* FindTabbedPage(int pageId) const = 0;
    // Hide or show; the control lays its areas out again (a hidden area gets height 0).
    virtual void HideActionArea(bool hide) = 0;
    virtual void HideToolbarArea(bool hide) = 0;
    // Only while an edit model is attached: true shows the right pane alone.
    virtual void HideNavigationArea(bool hide) = 0;
    virtual bool IsNavigationAreaHidden() const = 0;
    // Whether this user interface holds the DTM's data lock.
    virtual bool HasDataLock() const = 0;
    virtual void SetDataLock(bool locked) = 0;
    virtual bool IsPrivateDialogEnabled() const = 0;
    virtual void SetPrivateDialogEnabled(bool enabled) = 0;
    // The navigation tree's width: pixels (-1 puts the bar in the middle) unless a ratio of the
    // control's width (0 means: use the pixels) is set.
    virtual void SetNavigationWidth(int pixels) = 0;
    virtual void SetNavigationWidthRatio(double ratio) = 0;
    // IUIEditModel::ShowHelp when an edit model is attached; context id 0 means the view's own.
    virtual void ShowHelp(ViewId id, std::uint32_t helpContextId) = 0;
    // A level that differs from the stored one is stored and every view updates its editable
    // state.
    virtual void SetUserLevel(std::wstring_view level) = 0;
    virtual std::wstring GetUserLevel() const = 0;
    // The edit model's verdict; true without one.
    virtual bool IsEditingAllowed() const = 0;
    virtual void UpdateEditableStateOfAllViews() = 0;
    virtual void SetProgId(std::wstring_view progId) = 0;
    virtual std::wstring GetProgId() const = 0;
    // A view's state (its icon in the tree) changed.
    virtual void OnViewStateChanged(ViewId id) = 0;
    virtual void SetTextResource(ITextResource* texts) = 0;
    virtual ITextResource* GetTextResource() const = 0;
    // Notifications go to every view instead of the shown one alone.
    virtual void SetUpdateAllViews(bool all) = 0;
    // High exactly while SendEvent runs (also nested).
    virtual bool IsSendingEvent() const = 0;
    // Destroys the object's window, then the object; nothing for null.
    virtual void DestroyWindowObject(std::unique_ptr<IWindowObject> object) = 0;
    // Null in this system: nothing sets it.
    virtual ICustomValidatorFactory* GetCustomValidatorFactory() const = 0;
    virtual void SetCustomValidatorFactory(ICustomValidatorFactory* factory) = 0;
    // The edit model's custom control factory, taken by the layout description parser.
    virtual ICustomFdtControlFactory* GetCustomControlFactory() const = 0;
    virtual void SetCustomControlFactory(ICustomFdtControlFactory* factory) = 0;
};
