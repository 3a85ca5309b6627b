#pragma once
// The interfaces through which the UI controller and the edit model reach the areas of the
// online user interface: the identification header, the status bar, the action band and the
// toolbar. The areas are windows of the frame's user-interface thread; every call comes from
// that thread. Texts are copied; windows and bitmaps handed in stay their callers'.
#include "platform/idl/NotificationIds.h"
#include "platform/window/Win32.h"

#include <cstdint>
#include <string>
#include <string_view>

// Codes that the online user interface handles beside the DTM's ENotificationId. The DTM never
// sends them; the edit model hands itself the loading code when it starts with the checks.
enum EOnlineUINotificationId : std::int32_t
{
    ENotifyReloadView = 120,
    ENotifyLoading = 999,
};

// Notifications of the DTM, fanned out by the UI controller to the areas, the edit model and
// the views: the notification code (ENotificationId or EOnlineUINotificationId) and its text.
class IInternalUpdateUI
{
public:
    virtual ~IInternalUpdateUI() = default;
    virtual void UpdateUI(int code, std::wstring_view text) = 0;
};

// A flag that the frame reads to count an area's height; the controller shows and hides the
// window itself.
class IWindowVisibility
{
public:
    virtual ~IWindowVisibility() = default;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() = 0;
};

class IIdentificationArea
{
public:
    virtual ~IIdentificationArea() = default;
    virtual void SetFirstLine(std::wstring_view text) = 0;
    virtual void SetSecondLine(std::wstring_view text) = 0;
    virtual void SetThirdLine(std::wstring_view text) = 0;
    // A copy is kept, fitted to the band's height; a null bitmap is ignored.
    virtual void SetDeviceImage(HBITMAP bitmap) = 0;
    virtual void SetDeviceImageFromResource(UINT bitmapId) = 0;
    virtual void SetDeviceImageFromFile(std::wstring_view path) = 0;
    virtual void SetCompanyLogo(HBITMAP bitmap) = 0;
    virtual void SetCompanyLogoFromResource(UINT bitmapId) = 0;
    virtual void SetCompanyLogoFromFile(std::wstring_view path) = 0;
};

// Values of the status panes.
namespace ConnectionState
{
constexpr int Online = 0;
constexpr int Offline = 1;
constexpr int GoingOnline = 2;
constexpr int GoingOffline = 3;
constexpr int Aborted = 4;
} // namespace ConnectionState
namespace DataSetState
{
constexpr int Default = 0;
constexpr int ValidModified = 1;
constexpr int InvalidModified = 2;
constexpr int AllDataLoaded = 3;
} // namespace DataSetState
namespace DataSourceState
{
constexpr int DataSet = 1;
constexpr int DataSetLocked = 2;
constexpr int Device = 3;
constexpr int DeviceLocked = 4;
} // namespace DataSourceState
namespace DeviceStatus
{
constexpr int Failure = 1;
constexpr int FunctionalCheck = 2;
constexpr int OffSpecification = 3;
constexpr int MaintenanceRequired = 4;
constexpr int Ok = 5;
} // namespace DeviceStatus

class IStatusArea
{
public:
    virtual ~IStatusArea() = default;
    virtual void SetMessageText(std::wstring_view text) = 0;
    virtual void SetConnectionState(int state) = 0;
    virtual void SetDataSetState(int state) = 0;
    virtual void SetDataSourceState(int state) = 0;
    virtual void SetDeviceStatus(int status) = 0;
    virtual void SetCommunicating(bool communicating) = 0;
    virtual void SetModifiedInDevice(bool modified) = 0;
    virtual void SetDirectMode(bool direct) = 0;
};

// Alignment of an action button in the band.
namespace ActionAlignment
{
constexpr int Right = 0;
constexpr int Left = 1;
} // namespace ActionAlignment

class IActionArea
{
public:
    virtual ~IActionArea() = default;
    virtual void EnableAction(int actionId, bool enable) = 0;
    // Enables the button after that many milliseconds (at once for 0), unless the area's window
    // has gone by then; a later call for the action replaces the earlier one.
    virtual void EnableActionLater(int actionId, UINT milliseconds) = 0;
    virtual void EnableAllActions(bool enable) = 0;
    // False when a button with the action id exists already.
    virtual bool AddAction(int actionId, std::wstring_view label, int alignment, const RECT& rect) = 0;
    // A button of 100 x 28 pixels.
    virtual bool AddActionDefaultSize(int actionId, std::wstring_view label, int alignment) = 0;
    virtual bool RemoveAction(int actionId) = 0;
    virtual bool SetBackgroundImage(std::wstring_view path) = 0;
    virtual bool SetCaption(std::wstring_view text, const LOGFONTW& font, COLORREF colour) = 0;
    virtual void RemoveAllActions() = 0;
    virtual bool SetActionText(std::wstring_view text, int actionId) = 0;
};

// Kinds of toolbar buttons.
namespace ToolbarButtonKind
{
constexpr int CheckedCheck = 0; // a check button that starts checked
constexpr int Check = 1;
constexpr int Push = 2;
constexpr int Disabled = 3; // any other value too
} // namespace ToolbarButtonKind

class IToolbarArea
{
public:
    virtual ~IToolbarArea() = default;
    // The toolbar keeps a copy of the icon.
    virtual void AddButtonWithIcon(int command, HICON icon, int kind, std::wstring_view tooltip) = 0;
    virtual void AddButtonFromResource(int command, UINT bitmapId, int kind, std::wstring_view tooltip) = 0;
    virtual void AddButtonFromFile(int command, std::wstring_view bitmapPath, int kind, std::wstring_view tooltip) = 0;
    virtual void RemoveButton(int command) = 0;
    virtual void EnableButton(int command, bool enable) = 0;
    virtual void AddSeparator() = 0;
    // Fills a TTN_GETDISPINFOW request for the button; the text stays valid until the next call.
    virtual bool GetButtonTooltip(int command, NMTTDISPINFOW& request) = 0;
};
