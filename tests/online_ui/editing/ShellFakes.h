#pragma once
// Small stand-ins around the controller: a view with a real window that records what it is told,
// an edit model that records events, and a parent window with a splitter.
#include "online_ui/editing/IUIEditModel.h"
#include "online_ui/shell/UIController.h"
#include "online_ui/views/ApplicationView.h"

#include "platform/window/Splitter.h"
#include "platform/window/Window.h"

#include <functional>
#include <string>
#include <vector>

namespace shell_test
{
// Every call that changes a view, as "Activate(7)" and the like, shared by the views of a test.
using CallLog = std::vector<std::wstring>;

class FakeView final : public window::Window, public IApplicationView
{
public:
    FakeView(std::uint32_t id, HWND parent, CallLog& log);
    ~FakeView() override;

    std::uint32_t GetViewId() override { return m_id; }
    HWND GetHwnd() override { return Handle(); }
    bool IsActive() override { return m_active; }
    void Activate() override;
    void Deactivate() override;
    void UpdateControls(std::wstring_view controlData) override;
    void SetUIController(IUIController*) override {}
    bool GetScrollOffset(POINT& offset) override;
    void SetScrollOffset(POINT offset) override;
    void AddToolTip(HWND, std::wstring_view) override {}
    void RemoveToolTip(HWND) override {}
    void UpdateViewState(int) override {}
    int GetViewState() override { return state; }
    void UpdateUI(int code, std::wstring_view text) override;
    std::wstring GetListOfControls() override;
    void UpdateEditableState() override;
    void OnDestroy() override;

    int state = 0;
    std::wstring controls = L"<ListOfControls/>";
    POINT offset{};

private:
    void Log(const std::wstring& call) { m_log.push_back(call + L"(" + std::to_wstring(m_id) + L")"); }

    std::uint32_t m_id;
    CallLog& m_log;
    bool m_active = false;
};

class FakeEditModel final : public IUIEditModel
{
public:
    std::vector<EUIEventKind> events;
    std::vector<bool> sendingDuringEvent;
    std::vector<std::wstring> notifications;
    std::function<bool(CUIEventBase&)> onEvent;
    IUIController* controller = nullptr;

    void UpdateUI(int code, std::wstring_view text) override
    {
        notifications.push_back(std::to_wstring(code) + L":" + std::wstring(text));
    }
    void Initialize(IUIController&, ITextResource&, IUnknown&, std::wstring_view, std::wstring_view) override {}
    void Start() override {}
    void Stop() override {}
    bool HandleEvent(CUIEventBase& event) override
    {
        events.push_back(event.GetKind());
        sendingDuringEvent.push_back(controller != nullptr && controller->IsSendingEvent());
        return onEvent ? onEvent(event) : true;
    }
    void ShowHelp(ViewId, std::uint32_t) override {}
    void SetFunctionCall(std::wstring_view) override {}
    void SetUserLevel(std::wstring_view) override {}
    void OnControlWindowDestroyed() override {}
    void UpdateWithoutWindow(int) override {}
    bool IsEditingAllowed() const override { return true; }
    bool CanClose() override { return true; }
    void OnViewStateChanged(ViewId) override {}
};

// A visible top-level window holding a splitter, as the control holds its application area.
// Its parent reflects the notifications of the panes' controls back to them, as the control does.
class SplitterHost
{
public:
    SplitterHost();
    ~SplitterHost();
    HWND Parent() const { return m_parent.Handle(); }
    window::Splitter& Splitter() { return m_splitter; }

private:
    class Reflecting final : public window::Window
    {
    protected:
        bool ProcessMessage(window::Message& message) override { return window::ReflectNotification(message); }
    };
    Reflecting m_parent;
    window::Splitter m_splitter;
};
} // namespace shell_test
