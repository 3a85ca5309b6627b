#pragma once
// The edit model of the Quolan family: builds the user interface from the DTM's layout
// description, fills the identification area, the toolbar and the action area, and turns UI
// events and DTM notifications into calls of the DTM's private interfaces. Device methods are the
// method proxy's, the consistency upload page the consistency proxy's. Every IParameterAccess
// call passes the online data set (2) and, where the DTM needs the requester, the control's
// ProgID. Frame's user-interface thread only.
#include "online_ui/editing/ConsistencyUploader.h"
#include "online_ui/editing/IUIEditModel.h"
#include "online_ui/editing/MethodProxy.h"
#include "online_ui/shell/UIEvents.h"
#include "online_ui/views/ApplicationView.h"

#include "platform/com/Owners.h"

#include <HalvoxSatellite.h>
#include <MireloSatellite.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Parameters and views that the user interface knows by id.
namespace FixedIds
{
constexpr long DeviceTag = 2;
constexpr long AlarmStatus = 38; // with 35, 37 and 36 behind the alarm icon
constexpr long ZeroTrimLog = 43; // its read brings the whole log (43 to 47)
constexpr ViewId ZeroTrimLogPage = 1005016;
} // namespace FixedIds

// The actions of IParameterAccess::ManageEditSession that the user interface asks for.
namespace EditSessionAction
{
constexpr long StartOnlineChecks = 0; // identity check and consistency upload
constexpr long Cancel = 1;
constexpr long ConsistencyFailed = 11;
constexpr long PreEditActions = 12;
constexpr long PostEditActions = 13;
} // namespace EditSessionAction

// Posted to the control by the print command; the control answers it with RequestPrint.
constexpr UINT PrintMessage = 0x9020;

class CParameterDescriptionFactory;
class CCustomControlFactory;
class CTimerView;
class CAlarmIconControl;
class CTagTextControl;

// An IApplicationView that stands for a window which is no application view (the identification
// area), so that the tag control has a view to live in.
class CApplicationViewAdapter final : public IApplicationView
{
public:
    void SetWindow(HWND window) { m_window = window; }
    std::uint32_t GetViewId() override { return 0; }
    HWND GetHwnd() override { return m_window; }
    bool IsActive() override { return false; }
    void Activate() override {}
    void Deactivate() override {}
    void UpdateControls(std::wstring_view) override {}
    void SetUIController(IUIController*) override {}
    bool GetScrollOffset(POINT&) override { return false; }
    void SetScrollOffset(POINT) override {}
    void AddToolTip(HWND, std::wstring_view) override {}
    void RemoveToolTip(HWND) override {}
    void UpdateViewState(int) override {}
    int GetViewState() override { return 0; }
    void UpdateUI(int, std::wstring_view) override {}
    std::wstring GetListOfControls() override { return {}; }
    void UpdateEditableState() override {}
    void OnDestroy() override {}

private:
    HWND m_window = nullptr;
};

// What any edit model needs: the collaborators, the DTM's base services and the user's level.
class CEditModelBase : public IUIEditModel, public IUIEventCallback
{
public:
    void Initialize(IUIController& controller, ITextResource& texts, IUnknown& dtm, std::wstring_view invokeId,
                    std::wstring_view progId) override;
    void Start() override {}
    void Stop() override;
    bool HandleEvent(CUIEventBase& event) override { return event.Accept(*this); }
    void ShowHelp(ViewId, std::uint32_t) override {}
    void SetFunctionCall(std::wstring_view functionCall) override { m_functionCall = functionCall; }
    void SetUserLevel(std::wstring_view level) override { m_userLevel = level; }
    bool IsEditingAllowed() const override;
    bool CanClose() override { return true; }
    void OnControlWindowDestroyed() override {}
    void UpdateWithoutWindow(int) override {}
    void OnViewStateChanged(ViewId) override {}
    void UpdateUI(int, std::wstring_view) override {}

    bool OnActionEvent(CActionEvent&) override { return false; }
    bool OnViewActivatedEvent(CViewActivatedEvent&) override { return false; }
    bool OnViewRequestEvent(CViewRequestEvent&) override { return false; }
    bool OnBitEnumSetEvent(CBitEnumSetEvent&) override { return false; }
    bool OnComboBoxSetEvent(CComboBoxSetEvent&) override { return false; }
    bool OnTextDataSetEvent(CTextDataSetEvent&) override { return false; }
    bool OnGenericSetEvent(CGenericSetEvent&) override { return false; }
    bool OnOptionSetEvent(COptionSetEvent&) override { return false; }

protected:
    IUIController& Controller() const;
    ITextResource& Texts() const;
    // Throws E_POINTER while the DTM is not bound.
    IDTMBaseServices& BaseServices() const;
    // The DTMInfo document of the alternative services when the DTM has them.
    std::wstring GetDtmInfo() const;
    // The item's value as text; nothing when the call fails.
    std::optional<std::wstring> GetItemText(std::wstring_view name) const;

    IUIController* m_controller = nullptr;
    com::Ptr<IDTMBaseServices2> m_services2;
    com::Ptr<IDTMBaseServices> m_services;
    com::Ptr<IUnknown> m_dtm;
    std::wstring m_invokeId;
    ITextResource* m_texts = nullptr;
    std::wstring m_functionCall;
    std::wstring m_userLevel;
    std::wstring m_progId;
};

class CEditModel final : public CEditModelBase
{
public:
    static constexpr long OnlineDataSet = 2;
    static constexpr UINT_PTR CyclicReadTimer = 10;
    static constexpr UINT_PTR StatusTimer = 11;

    CEditModel();
    ~CEditModel() override;

    void Start() override;
    void Stop() override;
    bool HandleEvent(CUIEventBase& event) override;
    void ShowHelp(ViewId id, std::uint32_t helpContextId) override;
    bool IsEditingAllowed() const override;
    bool CanClose() override;
    void OnControlWindowDestroyed() override;
    void UpdateWithoutWindow(int code) override;
    void OnViewStateChanged(ViewId id) override;
    void UpdateUI(int code, std::wstring_view text) override;

    bool OnActionEvent(CActionEvent& event) override;
    bool OnViewActivatedEvent(CViewActivatedEvent& event) override;
    bool OnViewRequestEvent(CViewRequestEvent& event) override;
    bool OnBitEnumSetEvent(CBitEnumSetEvent& event) override;
    bool OnComboBoxSetEvent(CComboBoxSetEvent& event) override;
    bool OnTextDataSetEvent(CTextDataSetEvent& event) override;
    bool OnGenericSetEvent(CGenericSetEvent& event) override;
    bool OnOptionSetEvent(COptionSetEvent& event) override;

    void OnTimer(UINT_PTR timerId);
    void ReloadLayout();
    void RebuildUI();
    void ReloadActiveView();
    void RequestPrint();
    void RefreshActiveView(bool readAll);

    // The view data with the handling of each parameter applied to its enabled and available
    // attributes.
    static std::wstring ApplyParameterHandling(std::wstring_view viewData);
    // The decimal ids of "//*[@refreshing='1']/@parameterID", in document order.
    static std::vector<std::uint32_t> RefreshingParameters(std::wstring_view viewData);
    struct AlarmValue
    {
        std::int32_t value = 0;
        bool available = false;
    };
    // The value of a ControlData text, its bits reduced to those that its enumerators name when
    // asked; not available when anything fails.
    static AlarmValue ReadAlarmValue(std::wstring_view controlData, bool enumerator);

    CMethodProxy& MethodProxy() { return m_methodProxy; }
    CConsistencyUploaderProxy& ConsistencyProxy() { return m_consistencyProxy; }
    bool IsOnline() const { return m_online; }
    UINT CyclicPeriod() const { return m_cyclicPeriod; }
    UINT StatusPeriod() const { return m_statusPeriod; }
    const std::vector<std::uint32_t>& RefreshingList() const { return m_refreshing; }
    const std::deque<ViewId>& RecentViews() const { return m_recentViews; }
    CTimerView* TimerView() const { return m_timerView.get(); }
    // For tests and for a family without handle quotas: replaces the check of the process's
    // GDI and USER handles.
    void SetHandleLimitCheck(std::function<bool()> check) { m_handleLimitCheck = std::move(check); }

private:
    IParameterAccess& Access() const;
    // Action 400: asks the frame to close the user interface.
    void Close();
    // False when a device method runs and the user chose to stay.
    bool ConfirmClose();
    void SetupActionArea();
    void SetupIdentification();
    void SetupToolbar();
    void ApplyDtmState();
    void OnDtmStateText(std::wstring_view state);
    void OnDtmStateFragment(std::wstring_view fragment);
    void StartupChecks();
    void ReadCyclicInterval();
    void TrimViewCache();
    bool IsNearHandleLimit() const;
    void StopCyclicRead();
    void StartCyclicTimer();
    void RequestRead(std::uint32_t parameterId);
    void RequestListReads(std::wstring_view viewData);
    void UpdateParameterControls(std::wstring_view parameterId);
    void RefreshTagControl();
    void UpdateAlarmIcon();
    // Steps 1 to 4 of every value event; false when the tag is no number or the event failed.
    bool WriteValue(CUIEventBase& event, std::wstring_view tag, std::wstring_view value, bool signedId);

    long m_dataSet = OnlineDataSet;
    std::unique_ptr<CParameterDescriptionFactory> m_descriptionFactory;
    CMethodProxy m_methodProxy;
    CConsistencyUploaderProxy m_consistencyProxy;
    std::unique_ptr<CCustomControlFactory> m_controlFactory;
    bool m_noRefresh = false;
    bool m_online = false;
    UINT m_cyclicPeriod = 5000;
    UINT m_statusPeriod = 5000;
    std::vector<std::uint32_t> m_refreshing;
    ViewId m_savedView = 0;
    std::deque<ViewId> m_recentViews;
    bool m_navigationStateSaved = false;
    bool m_savedNavigationHidden = false;
    // A language change during a method would replace the page the method waits on: the layout
    // is reloaded when the method has ended.
    bool m_reloadAfterMethod = false;
    com::Ptr<IParameterAccess> m_access;
    std::unique_ptr<CTimerView> m_timerView;
    std::unique_ptr<CAlarmIconControl> m_alarmIcon;
    CApplicationViewAdapter m_viewAdapter;
    std::unique_ptr<CTagTextControl> m_tagControl;
    std::function<bool()> m_handleLimitCheck;
};
