/*
 * Hosts one ActiveX control in a frame window and plays the container's part of OLE in-place
 * activation. CControlHost drives the sequence: it finds the ProgID, creates the control, gives it
 * the site, activates it and hands it the DTM. CControlSite answers what the control asks back
 * during those calls, and FrameWindowImpl passes size changes of the window on to the control. The
 * window, the site and the control depend on each other, so the control is closed first, then the
 * site forgets the window, and the window goes last. Failed steps are thrown as CFrameStepError
 * with the name of the step.
 */
#include "harness/frame/ControlHost.h"

#include "harness/frame/TestFrame.h"

#include "platform/com/Guard.h"

#include <comdef.h>

namespace
{
// Ten characters and the terminator fit the buffer of 16: E_FAIL gives "0x80004005".
std::wstring Describe(HRESULT result)
{
    wchar_t text[16];
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(result));
    return text;
}

// Only failure codes throw. Success codes other than S_OK, such as S_FALSE, pass, so a caller that
// cares about them has to look itself.
void Require(std::wstring_view step, HRESULT result)
{
    if (FAILED(result))
    {
        throw CFrameStepError(step, L"failed with " + Describe(result));
    }
}
} // namespace

// The container's side of in-place activation: the control is a child of the frame window and
// fills its client area.
class CControlSite final : public com::Object<CControlSite, IOleClientSite, IOleInPlaceSite, IOleInPlaceFrame>
{
public:
    using ExtraInterfaces =
        std::tuple<com::Alias<IOleWindow, IOleInPlaceSite>, com::Alias<IOleInPlaceUIWindow, IOleInPlaceFrame>>;

    explicit CControlSite(HWND frame) : m_frame(frame) {}
    // The control may hold references to the site beyond the life of the host. After this call
    // GetWindow answers E_FAIL and CanInPlaceActivate S_FALSE, instead of giving out a handle of a
    // destroyed window.
    void Forget() { m_frame = nullptr; }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override
    {
        if (moniker != nullptr)
        {
            *moniker = nullptr;
        }
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** container) override
    {
        if (container != nullptr)
        {
            *container = nullptr;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (of both the site and the frame)
    STDMETHODIMP GetWindow(HWND* window) override
    {
        if (window == nullptr)
        {
            return E_POINTER;
        }
        *window = m_frame;
        return m_frame != nullptr ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return m_frame != nullptr ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    // The null document tells the control that there is no document window apart from the frame.
    // Both rectangles are the whole client area, in client coordinates of the frame.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override
    {
        if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr || info == nullptr)
        {
            return E_POINTER;
        }
        // The frame pointer handed out is a reference of its own, which the control releases.
        AddRef();
        *frame = this;
        *document = nullptr;
        GetClientRect(m_frame, position);
        *clip = *position;
        info->fMDIApp = FALSE;
        info->hwndFrame = m_frame;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow, IOleInPlaceFrame: no borders, menus or status line.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR) override
    {
        // A control passes null here when it is deactivated, which empties the member again.
        m_active = active;
        return S_OK;
    }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE says the key was no accelerator of the frame, so the control goes on handling it.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    // Borrowed from the host; null once Forget has run.
    HWND m_frame;
    com::Ptr<IOleInPlaceActiveObject> m_active;
};

class CControlHost::FrameWindowImpl final : public window::Window
{
public:
    explicit FrameWindowImpl(CControlHost& host) : m_host(host) {}

protected:
    bool ProcessMessage(window::Message& message) override
    {
        if (message.id == WM_SIZE)
        {
            // The size can change while no control is open, for instance while the window is being
            // created; ControlAs then answers null and nothing is placed.
            if (const auto placed = m_host.ControlAs<IOleInPlaceObject>())
            {
                RECT client = ClientRect();
                placed->SetObjectRects(&client, &client);
            }
            return true;
        }
        return false;
    }

private:
    CControlHost& m_host;
};

CControlHost::CControlHost(SIZE size, bool visible) : m_frame(std::make_unique<FrameWindowImpl>(*this))
{
    // The size asked for is that of the client area, so the rectangle grows by borders and caption
    // and is then moved back to the origin. With borders of 8 and a top of 31 pixels, 900 x 700
    // becomes (-8, -31, 908, 708) and then (0, 0, 916, 739).
    RECT rect{0, 0, size.cx, size.cy};
    AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
    OffsetRect(&rect, -rect.left, -rect.top);
    if (m_frame->Create(nullptr, rect, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0), 0, 0,
                        L"Frame") == nullptr)
    {
        throw CFrameStepError(L"frame window", L"cannot be created");
    }
    // Made only now because the site takes the handle of the finished window.
    m_site = com::Make<CControlSite>(m_frame->Handle());
}

CControlHost::~CControlHost()
{
    // An exception that left the destructor would end the process, and the two steps after the
    // block must run in any case.
    try
    {
        Close();
    }
    catch (...)
    {
        // a destructor of the harness reports nothing more
    }
    m_site->Forget();
    m_frame->DestroyWindow();
}

std::wstring CControlHost::GetActiveXProgId(IUnknown& dtm, std::wstring_view functionCall)
{
    com::Ptr<IDtmActiveXInformation> information;
    Require(L"IDtmActiveXInformation", dtm.QueryInterface(IID_PPV_ARGS(information.Out())));
    com::Bstr progId;
    Require(L"IDtmActiveXInformation::GetActiveXProgId",
            information->GetActiveXProgId(com::Bstr(functionCall).Get(), progId.Out()));
    // A DTM may succeed and still give an empty ProgID; that counts as having no user interface
    // for the function.
    if (progId.View().empty())
    {
        throw CFrameStepError(L"IDtmActiveXInformation::GetActiveXProgId", L"answered no ProgID");
    }
    return progId.Text();
}

void CControlHost::Create(std::wstring_view progId)
{
    CLSID classId{};
    // The copy supplies the terminating null that a string_view does not promise.
    Require(L"CLSIDFromProgID", CLSIDFromProgID(std::wstring(progId).c_str(), &classId));
    // From here on m_control is set, even if a later step throws; Close or the destructor then
    // cleans up the half-opened control.
    Require(L"CoCreateInstance",
            CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(m_control.Out())));
    const auto object = ControlAs<IOleObject>();
    if (!object)
    {
        throw CFrameStepError(L"IOleObject", L"not answered");
    }
    IOleClientSite* site = m_site.Get();
    // The site must be set before the verb, since the control reaches its in-place site and the
    // frame through it while it activates.
    Require(L"IOleObject::SetClientSite", object->SetClientSite(site));
    RECT client = m_frame->ClientRect();
    Require(L"IOleObject::DoVerb",
            object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, m_frame->Handle(), &client));
}

bool CControlHost::Init(std::wstring_view invokeId, std::wstring_view functionCall, IUnknown& dtm)
{
    const auto control = ControlAs<IDtmActiveXControl>();
    if (!control)
    {
        throw CFrameStepError(L"IDtmActiveXControl", L"not answered");
    }
    com::Ptr<IDtm> asDtm;
    Require(L"IDtm", dtm.QueryInterface(IID_PPV_ARGS(asDtm.Out())));
    VARIANT_BOOL accepted = VARIANT_FALSE;
    Require(L"IDtmActiveXControl::Init",
            control->Init(com::Bstr(invokeId).Get(), com::Bstr(functionCall).Get(), asDtm.Get(), &accepted));
    return accepted == VARIANT_TRUE;
}

// Answering false leaves the control created and active; it stays so until Close. Note that Init
// takes the invoke id before the function call and this method the other way round, and the
// compiler cannot tell the two apart.
bool CControlHost::Open(IUnknown& dtm, std::wstring_view functionCall, std::wstring_view invokeId)
{
    Create(GetActiveXProgId(dtm, functionCall));
    return Init(invokeId, functionCall, dtm);
}

// Only asks: a control that answers false stays open, and Close does not depend on the answer.
bool CControlHost::PrepareToRelease()
{
    const auto control = ControlAs<IDtmActiveXControl>();
    if (!control)
    {
        throw CFrameStepError(L"IDtmActiveXControl", L"not answered");
    }
    VARIANT_BOOL ready = VARIANT_FALSE;
    Require(L"IDtmActiveXControl::PrepareToRelease", control->PrepareToRelease(&ready));
    return ready == VARIANT_TRUE;
}

// Zero means either that nothing was open or that the last reference is gone; a higher count shows
// that somebody still holds the control.
ULONG CControlHost::Close()
{
    if (!m_control)
    {
        return 0;
    }
    // The pointer lives only within this block. Held any longer, its own reference would raise the
    // count answered below by one.
    if (const auto object = ControlAs<IOleObject>())
    {
        // Closed while the site is still set, so that the control can call its container as it
        // deactivates.
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
    }
    // Detach empties the member before the release, so a second Close finds nothing to do.
    IUnknown* last = m_control.Detach();
    return last->Release();
}

void CControlHost::Resize(SIZE size)
{
    RECT rect{0, 0, size.cx, size.cy};
    AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
    // The size change brings WM_SIZE to the frame window, which then places the control anew. The
    // position arguments are ignored because of SWP_NOMOVE.
    SetWindowPos(m_frame->Handle(), nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

HWND CControlHost::FrameWindow() const
{
    return m_frame->Handle();
}

HWND CControlHost::ControlWindow() const
{
    HWND window = nullptr;
    if (const auto placed = ControlAs<IOleInPlaceObject>(); placed && SUCCEEDED(placed->GetWindow(&window)))
    {
        return window;
    }
    return nullptr;
}
