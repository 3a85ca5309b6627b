#pragma once
// The part of the online user interface that talks to the DTM. The control initialises and
// starts it once it is bound to the DTM object; from then on it builds the user interface from
// the DTM's layout description, receives every UI event through the controller and every DTM
// notification, and turns them into calls of the DTM's private interfaces. It is the only caller
// of IParameterAccess, IUserInteraction and IMethodInteraction. Frame's user-interface thread
// only.
#include "online_ui/shell/IUIController.h"

#include <unknwn.h>

#include <cstdint>
#include <string_view>

class IUIEditModel : public IInternalUpdateUI
{
public:
    // Keeps the collaborators (borrowed) and asks the DTM object for its base services.
    virtual void Initialize(IUIController& controller, ITextResource& texts, IUnknown& dtm, std::wstring_view invokeId,
                            std::wstring_view progId) = 0;
    // Builds the user interface and starts the start-up checks.
    virtual void Start() = 0;
    // Stops timers, cyclic reads and a running method, and releases every reference to the DTM.
    virtual void Stop() = 0;
    // True when the event was handled.
    virtual bool HandleEvent(CUIEventBase& event) = 0;
    // Context id 0: the help of the active view's window, else the DTM's default help.
    virtual void ShowHelp(ViewId id, std::uint32_t helpContextId) = 0;
    virtual void SetFunctionCall(std::wstring_view functionCall) = 0;
    virtual void SetUserLevel(std::wstring_view level) = 0;
    // Whether the views may be edited: user level, data lock, online or a method page.
    virtual bool IsEditingAllowed() const = 0;
    // False while a device method runs; the user has then been told why.
    virtual bool CanClose() = 0;
    // The active view's state changed (a method page's "ok" button follows it).
    virtual void OnViewStateChanged(ViewId id) = 0;
    // The control's window is going, whether or not the frame asked first: nothing can answer a
    // method page any more.
    virtual void OnControlWindowDestroyed() = 0;
    // A notification that reaches the control after its window has gone: the control stays
    // registered until the frame releases it, and a method page sent to it now is answered with
    // a cancel, since nobody is left to answer it and the DTM's worker would wait for ever.
    virtual void UpdateWithoutWindow(int code) = 0;
};
