#pragma once
// The frame object of the online user interface: everything that makes the ActiveX control an
// online user interface. It owns the five areas (identification, toolbar, navigation with the
// splitter, action, status), the UI controller and the text provider, binds to the DTM object at
// Init, and queues the DTM's notifications that arrive while the controller sends a UI event
// (the DTM and message boxes run nested message loops): they are replayed in order afterwards,
// one per QueuedUpdateMessage. Frame's user-interface thread only; it creates no thread.
#include "online_ui/areas/ActionArea.h"
#include "online_ui/areas/IdentificationArea.h"
#include "online_ui/areas/StatusArea.h"
#include "online_ui/areas/ToolbarArea.h"
#include "online_ui/shell/MessageHooks.h"
#include "online_ui/shell/TextProvider.h"
#include "online_ui/shell/UIController.h"
#include "online_ui/views/NavigationArea.h"

#include "platform/com/Owners.h"
#include "platform/window/Splitter.h"

#include <deque>
#include <string>

class IUIEditModel;

// Replays one queued notification.
constexpr UINT QueuedUpdateMessage = 0x901F;

// The vertical splitter: a double click on the bar keeps the position; after a drag the right
// pane is shown again so that it repaints.
class CFdtSplitterWindow final : public window::Splitter
{
protected:
    bool ProcessMessage(window::Message& message) override;
};

class CFdtActiveXImpl
{
public:
    static constexpr wchar_t FunctionCallSchema[] = L"x-schema:DTMFunctionCallSchema.xml";

    CFdtActiveXImpl();
    CFdtActiveXImpl(const CFdtActiveXImpl&) = delete;
    CFdtActiveXImpl& operator=(const CFdtActiveXImpl&) = delete;
    virtual ~CFdtActiveXImpl();

    // IDtmActiveXControl::Init: binds to the DTM and registers; accepted only when the
    // registration succeeded. A bound control registers no more: the same Init again answers
    // as the first did, any other is refused.
    HRESULT Init(BSTR invokeId, BSTR functionCall, IUnknown* dtm, VARIANT_BOOL* accepted);
    // IDtmActiveXControl::PrepareToRelease: VARIANT_FALSE while the edit model refuses to close.
    HRESULT PrepareToRelease(VARIANT_BOOL* ready);
    // IUpdateUI::UpdateUI.
    HRESULT OnUpdateUI(long code, const VARIANT& value);

    void SetProgId(std::wstring_view progId) { m_progId = progId; }
    void SetEditModel(IUIEditModel* model) { m_editModel = model; }
    void SetQueueWhileSending(bool queue) { m_queueWhileSending = queue; }

    CUIController& Controller() { return m_controller; }
    CTextProvider& TextProvider() { return m_texts; }
    CFdtSplitterWindow& Splitter() { return m_splitter; }
    CNavigationArea& Navigation() { return m_navigation; }
    CStatusArea& Status() { return m_status; }
    CIdentificationArea& Identification() { return m_identification; }
    CActionArea& Actions() { return m_actions; }
    CToolbarArea& Toolbar() { return m_toolbar; }
    bool HasDataLock() const { return m_dataLock; }
    bool IsBound() const { return static_cast<bool>(m_dtm); }
    std::size_t QueuedUpdates() const { return m_queue.size(); }

protected:
    virtual void OnInitialize();
    virtual void RefreshDtmState();
    // The control's own IUnknown.
    virtual IUnknown* GetControlUnknown() = 0;
    virtual HWND GetWindowHandle() = 0;

    // The frame's share of the control's messages; true when handled.
    bool ProcessFrameMessage(window::Message& message);
    // WM_INITDIALOG: wires and creates the areas.
    void WireAreas();

private:
    struct CQueuedUpdate
    {
        long code;
        com::Variant value;
    };

    void LayoutAreas();
    void OnSize();
    void ApplySplitterPosition();
    void OnDestroy();
    void OnQueuedUpdateUI();
    void PostReplay();
    void UpdateWithoutWindow(long code);
    HRESULT Apply(long code, const VARIANT& value);
    void Register(IDtmActiveXControl* self, VARIANT_BOOL* accepted);
    // Whether the control is bound to this DTM object under this invoke id.
    bool IsBoundTo(BSTR invokeId, IUnknown& dtm) const;

    com::Ptr<IUnknown> m_dtm;
    std::wstring m_invokeId;
    bool m_dataLock = false;
    bool m_registered = false; // the DTM accepted the registration of the bound control
    CFdtSplitterWindow m_splitter;
    CNavigationArea m_navigation;
    CStatusArea m_status;
    CIdentificationArea m_identification;
    CActionArea m_actions;
    CToolbarArea m_toolbar;
    CUIController m_controller;
    std::wstring m_progId;
    IUIEditModel* m_editModel = nullptr;
    bool m_areasCreated = false;
    bool m_windowGone = false; // destroyed; the control may still be registered
    CTextProvider m_texts;
    std::wstring m_functionCall;
    CTabNavigation m_tabNavigation;
    std::deque<CQueuedUpdate> m_queue;
    bool m_queueWhileSending = false;
    bool m_replayPosted = false;
    bool m_relayHookInstalled = false;
    bool m_iconsLoaded = false;
};
