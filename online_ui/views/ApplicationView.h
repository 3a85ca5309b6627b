#pragma once
// An application view: one page of parameter controls in the application pane, addressed by
// its view id. The UI controller owns the views, shows one at a time and forwards control data
// and notifications to it. Frame's user-interface thread only.
#include "platform/window/Win32.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class IUIController;
class ILayoutManager;

// States of a view, worst last; the navigation tree shows them as icons.
namespace ViewState
{
constexpr int Normal = 0;
constexpr int NotAvailable = 1;
constexpr int Refreshing = 2;
constexpr int Modified = 3;
constexpr int Invalid = 4;
} // namespace ViewState

class IApplicationView
{
public:
    virtual ~IApplicationView() = default;
    virtual std::uint32_t GetViewId() = 0;
    virtual HWND GetHwnd() = 0;
    virtual bool IsActive() = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    // Applies a ViewData (or ControlData) text to the controls whose tag it names.
    virtual void UpdateControls(std::wstring_view controlData) = 0;
    virtual void SetUIController(IUIController* controller) = 0;
    virtual bool GetScrollOffset(POINT& offset) = 0;
    virtual void SetScrollOffset(POINT offset) = 0;
    virtual void AddToolTip(HWND window, std::wstring_view text) = 0;
    virtual void RemoveToolTip(HWND window) = 0;
    // A control's state changed; the view recomputes its own. The argument is not used.
    virtual void UpdateViewState(int controlState) = 0;
    virtual int GetViewState() = 0;
    virtual void UpdateUI(int code, std::wstring_view text) = 0;
    // "<ListOfControls id='view id'><Control tag='...'/>...</ListOfControls>", controls in
    // ascending control-id order.
    virtual std::wstring GetListOfControls() = 0;
    virtual void UpdateEditableState() = 0;
    // Called by the controller right before it destroys the view's window. From here on the
    // view's controls send no more events (a half-typed field is not committed).
    virtual void OnDestroy() = 0;
};

// The side of a view that its layout manager sees.
class IApplicationViewLayout
{
public:
    virtual ~IApplicationViewLayout() = default;
    virtual ILayoutManager* GetLayoutManager() = 0;
    // The view owns the manager from now on; a previous one is deleted.
    virtual void SetLayoutManager(std::unique_ptr<ILayoutManager> manager) = 0;
    // Back to the top-left corner, then the scrollable size.
    virtual void SetScrollSize(SIZE size) = 0;
};
