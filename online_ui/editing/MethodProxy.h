#pragma once
// Runs device methods and the pre- and post-edit actions of parameters, which the DTM runs like
// methods, in the online user interface. The DTM's method thread sends each method page as
// notification 5000 (1600 for edit actions) and waits, without time-out, for the answer or the
// cancellation; the proxy shows the page as view 999999, keeps the page document up to date with
// what the user enters, sends it back with the pressed button, and puts the user interface back
// when the method ends (5001, 1601). While it is in method mode the navigation tree, the action
// buttons and the toolbar are disabled or hidden, and the page's events and the method
// notifications reach the proxy before the edit model. Frame's user-interface thread only.
#include "online_ui/shell/IUIController.h"

#include "foundation/xml/MsXml.h"
#include "platform/com/Owners.h"

#include <MireloSatellite.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

class IUIEditModel;

class CMethodProxy
{
public:
    virtual ~CMethodProxy();

    // Keeps the collaborators (borrowed) and asks the DTM for IMethodInteraction; method mode off.
    void Init(IUIController& controller, IUnknown& dtm, IUIEditModel& editModel);
    void SetProgId(std::wstring_view progId) { m_progId = progId; }
    // Drops the DTM's interface (the control releases the DTM).
    void Release() { m_methods.Reset(); }
    bool IsInMethodMode() const { return m_methodMode; }

    // A method button: asks the DTM to run the named method; method mode when it accepts.
    void StartMethod(std::wstring_view methodName);
    // The DTM accepted pre- or post-edit actions.
    void EnterMethodMode();
    void CancelMethod();
    // The page replaces the previous page document; it is shown only in method mode.
    bool ShowMethodPage(std::wstring_view page);
    // The Value element of that tag takes the value (nothing when there is none).
    void SetPageValue(std::wstring_view tag, std::wstring_view value);
    void EnableOkButton(bool enable);

    // True when the notification or the event was the proxy's.
    bool HandleUpdateUI(int code, std::wstring_view text);
    bool HandleEvent(CUIEventBase& event);
    // Whether the next refresh must not ask for pre-edit actions; reading clears it.
    bool TakeSkipPreEditActions() { return std::exchange(m_skipPreEditActions, false); }

private:
    void Disable();
    void LeaveMethodMode();
    bool HandlePageEvent(CUIEventBase& event);

    IUIController* m_controller = nullptr;
    com::Ptr<IMethodInteraction> m_methods;
    bool m_methodMode = false;
    bool m_editAction = false;
    XmlDocumentPtr m_page;
    ViewId m_savedView = ViewIds::None;
    DWORD m_savedHelpContext = 0;
    bool m_savedNavigationHidden = false;
    std::wstring m_progId;
    std::wstring m_userLevel;
    IUIEditModel* m_editModel = nullptr;
    // 1: the active view is reloaded after the method (120 came), 2: the user interface is
    // rebuilt (130 came).
    int m_pendingRefresh = 0;
    // The refresh that follows the reactivation at the end of edit actions asks for no new
    // pre-edit actions: those would start the actions again, endlessly.
    bool m_skipPreEditActions = false;
};
