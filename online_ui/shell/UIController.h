#pragma once
// The one implementation of IUIController. The control owns it and wires it to the splitter and
// the five areas when its window is created; the edit model attaches itself at Init and detaches
// at PrepareToRelease; Teardown at the control's WM_DESTROY destroys every view.
#include "online_ui/shell/IUIController.h"
#include "online_ui/views/ApplicationView.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class IWindowVisibility;
class CTabNavigation;
class IUIEditModel;
namespace window
{
class Splitter;
}

class CUIController final : public IUIController
{
public:
    CUIController() = default;
    CUIController(const CUIController&) = delete;
    CUIController& operator=(const CUIController&) = delete;
    ~CUIController() override;

    bool SendEvent(CUIEventBase& event) override;
    void ActivateApplicationView(ViewId id) override;
    void UpdateViewControls(ViewId id, std::wstring_view controlData) override;
    void LoadLayoutDescription(std::wstring_view layout) override;
    bool AddApplicationView(ViewId id, std::unique_ptr<IApplicationView> view) override;
    bool AddTabbedPage(int pageId, std::unique_ptr<ITabbedPage> page) override;
    HWND GetApplicationAreaWindow() const override;
    void RemoveAllApplicationViews() override;
    void DestroyApplicationView(std::unique_ptr<IApplicationView> view) override;
    void RemoveApplicationView(ViewId id) override;
    ViewId GetActiveViewId() const override { return m_activeView; }
    IIdentificationArea* GetIdentificationArea() const override { return m_identification.area; }
    IActionArea* GetActionArea() const override { return m_action.area; }
    IStatusArea* GetStatusArea() const override { return m_status.area; }
    IToolbarArea* GetToolbarArea() const override { return m_toolbar.area; }
    INavigationArea* GetNavigationArea() const override { return m_navigation; }
    IApplicationView* FindApplicationView(ViewId id) const override;
    ITabbedPage* FindTabbedPage(int pageId) const override;
    void HideActionArea(bool hide) override;
    void HideToolbarArea(bool hide) override;
    void HideNavigationArea(bool hide) override;
    bool IsNavigationAreaHidden() const override;
    bool HasDataLock() const override { return m_dataLock; }
    void SetDataLock(bool locked) override { m_dataLock = locked; }
    bool IsPrivateDialogEnabled() const override { return m_privateDialog; }
    void SetPrivateDialogEnabled(bool enabled) override { m_privateDialog = enabled; }
    void SetNavigationWidth(int pixels) override { m_navigationWidth = pixels; }
    void SetNavigationWidthRatio(double ratio) override { m_navigationRatio = ratio; }
    void ShowHelp(ViewId id, std::uint32_t helpContextId) override;
    void SetUserLevel(std::wstring_view level) override;
    std::wstring GetUserLevel() const override { return m_userLevel; }
    bool IsEditingAllowed() const override;
    void UpdateEditableStateOfAllViews() override;
    void SetProgId(std::wstring_view progId) override { m_progId = progId; }
    std::wstring GetProgId() const override { return m_progId; }
    void OnViewStateChanged(ViewId id) override;
    void SetTextResource(ITextResource* texts) override { m_texts = texts; }
    ITextResource* GetTextResource() const override { return m_texts; }
    void SetUpdateAllViews(bool all) override { m_updateAllViews = all; }
    bool IsSendingEvent() const override { return m_sendingEvent; }
    void DestroyWindowObject(std::unique_ptr<IWindowObject> object) override;
    ICustomValidatorFactory* GetCustomValidatorFactory() const override { return m_validatorFactory; }
    void SetCustomValidatorFactory(ICustomValidatorFactory* factory) override { m_validatorFactory = factory; }
    ICustomFdtControlFactory* GetCustomControlFactory() const override { return m_controlFactory; }
    void SetCustomControlFactory(ICustomFdtControlFactory* factory) override { m_controlFactory = factory; }

    // Wiring by the control. An area object implements its area interface, IInternalUpdateUI
    // and, for the action area and the toolbar, IWindowVisibility; null detaches.
    void SetTabNavigation(CTabNavigation* registration) { m_tabNavigation = registration; }
    void SetSplitter(window::Splitter* splitter) { m_splitter = splitter; }
    template <class Area>
    void SetActionArea(Area* area)
    {
        m_action = {area, area, area};
    }
    template <class Area>
    void SetToolbarArea(Area* area)
    {
        m_toolbar = {area, area, area};
    }
    template <class Area>
    void SetIdentificationArea(Area* area)
    {
        m_identification = {area, area};
    }
    template <class Area>
    void SetStatusArea(Area* area)
    {
        m_status = {area, area};
    }
    void SetNavigationArea(INavigationArea* area) { m_navigation = area; }
    void SetEditModel(IUIEditModel* model) { m_editModel = model; }
    IUIEditModel* GetEditModel() const { return m_editModel; }
    int GetNavigationWidth() const { return m_navigationWidth; }
    double GetNavigationWidthRatio() const { return m_navigationRatio; }

    // Called when the outermost SendEvent has returned (the control replays what it queued).
    void SetSendFinishedHandler(std::function<void()> handler) { m_sendFinished = std::move(handler); }

    // Every DTM notification: to the areas and the edit model, then the views and pages.
    void UpdateUI(int code, std::wstring_view text);
    // Destroys every page and view and forgets the areas and the edit model.
    void Teardown();

private:
    template <class Area>
    struct Visible
    {
        Area* area = nullptr;
        IWindowVisibility* visibility = nullptr;
        IInternalUpdateUI* updates = nullptr;
    };
    template <class Area>
    struct Updated
    {
        Area* area = nullptr;
        IInternalUpdateUI* updates = nullptr;
    };

    void PostSizeToControl() const;

    CTabNavigation* m_tabNavigation = nullptr;
    int m_navigationWidth = -1;
    double m_navigationRatio = 0.0;
    std::map<ViewId, std::unique_ptr<IApplicationView>> m_views;
    std::map<int, std::unique_ptr<ITabbedPage>> m_pages;
    window::Splitter* m_splitter = nullptr;
    Visible<IActionArea> m_action;
    Updated<IIdentificationArea> m_identification;
    Updated<IStatusArea> m_status;
    INavigationArea* m_navigation = nullptr;
    Visible<IToolbarArea> m_toolbar;
    IUIEditModel* m_editModel = nullptr;
    bool m_dataLock = false;
    bool m_privateDialog = false;
    ViewId m_activeView = ViewIds::None;
    ITextResource* m_texts = nullptr;
    std::wstring m_userLevel;
    std::wstring m_progId;
    bool m_updateAllViews = false;
    bool m_sendingEvent = false;
    ICustomValidatorFactory* m_validatorFactory = nullptr;
    ICustomFdtControlFactory* m_controlFactory = nullptr;
    std::function<void()> m_sendFinished;
};
