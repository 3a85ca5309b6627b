#pragma once
// The views that hold controls directly: a child dialog of the application area, scrollable in
// both directions, with its own tooltip control and its controls by control id. The layout
// description parser builds generic views and tabbed pages; the edit model builds the
// consistency view and the timer view on the same base.
#include "online_ui/views/ApplicationView.h"
#include "online_ui/views/LayoutManagers.h"

#include "online_ui/controls/FdtControl.h"

#include "platform/window/ScrollView.h"
#include "platform/window/Window.h"

#include <map>
#include <memory>

class ITextResource;

// Dialog resources of the views and areas.
namespace DialogId
{
constexpr UINT ActionArea = 105;
constexpr UINT GenericView = 106;
constexpr UINT IdentificationArea = 107;
constexpr UINT TabbedPage = 111;
constexpr UINT TabbedView = 112;
constexpr UINT TimerView = 206;
} // namespace DialogId

// Creates the view object's window, hidden, from the dialog template of the id.
HWND CreateViewWindow(window::Window& view, HWND parent, UINT dialogId);

class CApplicationViewBase : public window::Window, public IApplicationView, public IApplicationViewLayout
{
public:
    explicit CApplicationViewBase(UINT dialogId) : m_dialogId(dialogId), m_scroll(*this) {}
    ~CApplicationViewBase() override;

    // The view's window as a hidden child of the parent; null when it cannot be created.
    HWND CreateView(HWND parent);
    virtual void SetViewId(std::uint32_t viewId) { m_viewId = viewId; }
    void SetTextResource(ITextResource* texts) { m_texts = texts; }
    ITextResource* GetTextResource() const { return m_texts; }
    // Takes the control under its control id and hands it to the layout manager. A control
    // whose id the view holds already is refused: its windows are destroyed with it.
    bool AddControl(std::unique_ptr<IFdtControl> control);
    std::size_t ControlCount() const { return m_controls.size(); }
    // Null for an id the view does not hold; the view keeps ownership.
    IFdtControl* FindControl(int controlId) const;
    HWND ToolTipWindow() const { return m_tooltip; }
    POINT ScrollOffset() const { return m_scroll.Offset(); }
    SIZE ScrollSize() const { return m_scroll.ScrollSize(); }

    // IApplicationView
    std::uint32_t GetViewId() override { return m_viewId; }
    HWND GetHwnd() override { return Handle(); }
    bool IsActive() override { return m_active; }
    void Activate() override;
    void Deactivate() override;
    void UpdateControls(std::wstring_view controlData) override;
    void SetUIController(IUIController* controller) override { m_controller = controller; }
    bool GetScrollOffset(POINT& offset) override;
    void SetScrollOffset(POINT offset) override;
    void AddToolTip(HWND window, std::wstring_view text) override;
    void RemoveToolTip(HWND window) override;
    void UpdateViewState(int controlState) override;
    int GetViewState() override { return m_viewState; }
    void UpdateUI(int, std::wstring_view) override {}
    std::wstring GetListOfControls() override;
    void UpdateEditableState() override;
    void OnDestroy() override;

    // IApplicationViewLayout
    ILayoutManager* GetLayoutManager() override { return m_layout.get(); }
    void SetLayoutManager(std::unique_ptr<ILayoutManager> manager) override { m_layout = std::move(manager); }
    void SetScrollSize(SIZE size) override;

protected:
    IUIController* Controller() const { return m_controller; }
    bool ProcessMessage(window::Message& message) override;

private:
    void OnInitDialog();

    UINT m_dialogId;
    window::ScrollView m_scroll;
    IUIController* m_controller = nullptr;
    std::uint32_t m_viewId = 0;
    std::unique_ptr<ILayoutManager> m_layout;
    ITextResource* m_texts = nullptr;
    std::map<int, std::unique_ptr<IFdtControl>> m_controls;
    HWND m_tooltip = nullptr;
    bool m_active = false;
    bool m_relayRegistered = false;
    int m_viewState = ViewState::Normal;
    // Keeps the focused field of a view that is going away from committing its text.
    std::unique_ptr<window::ContainedWindow> m_focusGuard;
};

// The views of the layout description's GenericView elements; they reflect their children's
// notifications back to them, so that every control handles its own.
class CGenericApplicationView final : public CApplicationViewBase
{
public:
    CGenericApplicationView() : CApplicationViewBase(DialogId::GenericView) {}

protected:
    bool ProcessMessage(window::Message& message) override;
};

// A page of a tabbed view.
class CGenericTabbedPage final : public CApplicationViewBase
{
public:
    CGenericTabbedPage() : CApplicationViewBase(DialogId::TabbedPage) {}

protected:
    bool ProcessMessage(window::Message& message) override;
};
