#pragma once
// In-place hosting of a DTM's user interface, as a frame application opens one: ask the DTM for
// the ProgID of the function (IDtmActiveXInformation::GetActiveXProgId), create the control,
// activate it in place in a top-level frame window, then IDtmActiveXControl::Init with the DTM.
// The site is the container side of OLE in-place activation: client site, in-place site and
// in-place frame, with no menus, border space or undo. Closing asks PrepareToRelease, then closes
// and releases the control. All on the thread that made the host (a single-threaded apartment),
// which must pump messages for the control to run.
#include "platform/com/Object.h"
#include "platform/com/Owners.h"
#include "platform/window/Window.h"

#include <Fdt.h>

#include <ocidl.h>
#include <oleidl.h>

#include <memory>
#include <string>
#include <string_view>

class CControlSite;

class CControlHost
{
public:
    // A hidden frame window serves tests that look at no pixels: showing a top-level window
    // costs seconds under an X server.
    explicit CControlHost(SIZE size = {900, 700}, bool visible = true);
    CControlHost(const CControlHost&) = delete;
    CControlHost& operator=(const CControlHost&) = delete;
    // Closes a control that is still open (without asking it).
    ~CControlHost();

    // Throws CFrameStepError when the DTM has no user interface for the function.
    static std::wstring GetActiveXProgId(IUnknown& dtm, std::wstring_view functionCall);

    // CoCreateInstance of the ProgID, then in-place activation in the frame window.
    void Create(std::wstring_view progId);
    // IDtmActiveXControl::Init; answers accepted.
    bool Init(std::wstring_view invokeId, std::wstring_view functionCall, IUnknown& dtm);
    // The three steps in a row: ProgID, create, Init. Answers accepted.
    bool Open(IUnknown& dtm, std::wstring_view functionCall, std::wstring_view invokeId);
    // IDtmActiveXControl::PrepareToRelease; answers ready.
    bool PrepareToRelease();
    // Deactivates, closes and releases the control; answers the count of the last release.
    ULONG Close();

    void Resize(SIZE size);
    HWND FrameWindow() const;
    // The control's window while it is active in place, else null.
    HWND ControlWindow() const;
    IUnknown* Control() const { return m_control.Get(); }
    template <class I>
    com::Ptr<I> ControlAs() const
    {
        com::Ptr<I> found;
        if (m_control)
        {
            m_control->QueryInterface(IID_PPV_ARGS(found.Out()));
        }
        return found;
    }

private:
    class FrameWindowImpl;
    std::unique_ptr<FrameWindowImpl> m_frame;
    com::Ptr<CControlSite> m_site;
    com::Ptr<IUnknown> m_control;
};
