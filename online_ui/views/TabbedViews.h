#pragma once
// A tabbed view: one application view whose window is filled by a tab control with one page
// (a full view of its own) per tab; it shows one page at a time and passes most operations on
// to it. And the timer view: a hidden view without controls that owns the cyclic-reading and
// status timers of the online user interface.
#include "online_ui/views/ApplicationViews.h"

#include "platform/window/Gdi.h"

#include <functional>
#include <vector>

class ITabChangedHandler
{
public:
    virtual ~ITabChangedHandler() = default;
    // previous is null when no page was shown.
    virtual void OnTabChanged(IApplicationView* page, IApplicationView* previous) = 0;
};

// The common tab control, owning its pages; the page windows are its siblings, placed in its
// page rectangle right after it in the z-order.
class CTabbedControl final : public window::Window
{
public:
    explicit CTabbedControl(ITabChangedHandler& handler) : m_handler(handler) {}
    ~CTabbedControl() override;

    HWND CreateTabs(HWND parent, DWORD style);
    // The index of the new tab, or the tab control's negative answer (the page stays owned).
    int AddPage(std::wstring_view text, std::unique_ptr<IApplicationView> page);
    void SelectPage(int index);
    int CurrentIndex() const { return m_current; }
    IApplicationView* CurrentPage() const;
    const std::vector<std::unique_ptr<IApplicationView>>& Pages() const { return m_pages; }
    RECT PageRect() const;
    void PlaceCurrentPage();

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    static constexpr int Margin = 3;
    static constexpr int Gap = 5;

    void CreateFonts();

    std::vector<std::unique_ptr<IApplicationView>> m_pages;
    int m_current = -1;
    HWND m_currentWindow = nullptr;
    window::Font m_horizontal;
    window::Font m_turned90;
    window::Font m_turned270;
    ITabChangedHandler& m_handler;
};

class CTabbedApplicationViewBase : public window::Window, public IApplicationView, public ITabChangedHandler
{
public:
    explicit CTabbedApplicationViewBase(UINT dialogId) : m_dialogId(dialogId), m_tabs(*this) {}
    ~CTabbedApplicationViewBase() override;

    HWND CreateView(HWND parent);
    // The page's window is hidden and disabled; the first page becomes the current one. Answers
    // the index of the new tab, or the tab control's negative answer.
    virtual int AddPage(std::wstring_view text, std::unique_ptr<IApplicationView> page);
    virtual void SetViewId(std::uint32_t viewId) { m_viewId = viewId; }
    void SetTextResource(ITextResource* texts) { m_texts = texts; }
    CTabbedControl& Tabs() { return m_tabs; }

    // IApplicationView
    std::uint32_t GetViewId() override { return m_viewId; }
    HWND GetHwnd() override { return Handle(); }
    bool IsActive() override { return m_active; }
    void Activate() override;
    void Deactivate() override;
    void UpdateControls(std::wstring_view controlData) override;
    void SetUIController(IUIController* controller) override { m_controller = controller; }
    bool GetScrollOffset(POINT&) override { return false; }
    void SetScrollOffset(POINT) override {}
    void AddToolTip(HWND, std::wstring_view) override {}
    void RemoveToolTip(HWND) override {}
    void UpdateViewState(int) override {}
    int GetViewState() override;
    void UpdateUI(int code, std::wstring_view text) override;
    std::wstring GetListOfControls() override;
    void UpdateEditableState() override;
    void OnDestroy() override;

    // ITabChangedHandler
    void OnTabChanged(IApplicationView* page, IApplicationView* previous) override;

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    UINT m_dialogId;
    IUIController* m_controller = nullptr;
    ITextResource* m_texts = nullptr;
    bool m_active = false;
    std::uint32_t m_viewId = 0;
    CTabbedControl m_tabs;
};

class CGenericTabbedApplicationView final : public CTabbedApplicationViewBase
{
public:
    CGenericTabbedApplicationView() : CTabbedApplicationViewBase(DialogId::TabbedView) {}
};

// Window timers of the online user interface.
namespace ViewTimer
{
constexpr UINT_PTR CyclicReading = 10;
constexpr UINT_PTR StatusParameters = 11;
} // namespace ViewTimer

class CTimerView final : public CApplicationViewBase
{
public:
    // The tick goes to the edit model's timer handler with the timer id.
    using TickHandler = std::function<void(UINT_PTR timerId)>;
    explicit CTimerView(TickHandler onTick) : CApplicationViewBase(DialogId::TimerView), m_onTick(std::move(onTick)) {}
    // Timer 10 restarts with the new period; timer 11 is replaced. Answers the platform's
    // timer result, or the id itself for another id.
    UINT_PTR StartTimer(UINT period, UINT_PTR timerId);
    void StopTimer(UINT_PTR timerId);
    bool IsCyclicTimerRunning() const { return m_cyclicRunning; }

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    TickHandler m_onTick;
    bool m_cyclicRunning = false;
};
