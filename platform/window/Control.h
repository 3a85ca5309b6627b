#pragma once
// A windowed ActiveX control, in place of the control classes of ATL: the interfaces that a
// standard container needs to embed, activate in place, size, draw, persist and release it.
//
//   class CThing final : public window::Control<CThing, com::ModuleTypeLib<1>,
//                                               com::Dual<IThing, com::ModuleTypeLib<1>>, IOther>
//   {
//   public:
//       static const CLSID& ClassId() { return CLSID_Thing; }
//       static constexpr DWORD MiscStatus = OLEMISC_...;   // as registered
//   protected:
//       HWND CreateControlWindow(HWND parent, const RECT& position) override;   // optional
//       bool ProcessMessage(window::Message& m) override;   // ends with Control::ProcessMessage
//   };
//
// The control is window-only: its window exists while it is active in place, is created as a
// child of the site's window at activation and destroyed at in-place deactivation (and so at
// IOleObject::Close). It has no events (no connection points), no property pages and no
// persistent properties of its own; a derived control adds state through SaveState/LoadState.
// Every call comes on the container's thread, the one of the control's apartment.
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"
#include "platform/window/Gdi.h"
#include "platform/window/Window.h"

#include <ocidl.h>
#include <shlobj.h>

#include <tuple>

namespace window
{
// Pixels of the screen and HIMETRIC units (hundredths of a millimetre), as OLE measures.
SIZEL PixelsToHimetric(SIZE pixels);
SIZE HimetricToPixels(SIZEL himetric);
// Paints the window (and its children) scaled into bounds of dc; fills bounds with the face
// colour when there is no window.
void DrawWindowInto(HWND window, HDC dc, const RECT& bounds);

template <class Derived, class Library, class... Interfaces>
class Control
    : public com::Object<Derived, IOleObject, IOleInPlaceObjectWindowless, IOleInPlaceActiveObject, IOleControl,
                         IViewObjectEx, IPersistStreamInit, IPersistStorage, IQuickActivate, IDataObject,
                         IProvideClassInfo2, ISpecifyPropertyPages, ISupportErrorInfo, Interfaces...>,
      public Window
{
public:
    using ExtraInterfaces =
        std::tuple<com::Alias<IOleWindow, IOleInPlaceObjectWindowless>,
                   com::Alias<IOleInPlaceObject, IOleInPlaceObjectWindowless>, com::Alias<IViewObject, IViewObjectEx>,
                   com::Alias<IViewObject2, IViewObjectEx>, com::Alias<IPersist, IPersistStreamInit>,
                   com::Alias<IProvideClassInfo, IProvideClassInfo2>>;

    bool IsInPlaceActive() const { return m_inPlaceActive; }
    bool IsUIActive() const { return m_uiActive; }

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override
    {
        m_site = site;
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** site) override { return m_site.CopyTo(site); }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD saveOption) override
    {
        return com::Guard([&] {
            InPlaceDeactivate();
            const bool save = saveOption == OLECLOSE_SAVEIFDIRTY || saveOption == OLECLOSE_PROMPTSAVE;
            if (save && m_dirty && m_site)
            {
                m_site->SaveObject();
                if (m_oleAdvise)
                {
                    m_oleAdvise->SendOnSave();
                }
            }
            m_viewSink.Reset();
            if (m_oleAdvise)
            {
                m_oleAdvise->SendOnClose();
            }
        });
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override
    {
        if (moniker == nullptr)
        {
            return E_POINTER;
        }
        *moniker = nullptr;
        return m_site ? m_site->GetMoniker(assign, which, moniker) : E_UNEXPECTED;
    }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override
    {
        return com::Guard([&]() -> HRESULT {
            switch (verb)
            {
            case OLEIVERB_PRIMARY:
            case OLEIVERB_SHOW:
            case OLEIVERB_UIACTIVATE: return InPlaceActivate(true);
            case OLEIVERB_INPLACEACTIVATE: return InPlaceActivate(false);
            case OLEIVERB_HIDE:
                UIDeactivate();
                if (IsBound())
                {
                    ShowWindow(Handle(), SW_HIDE);
                }
                return S_OK;
            case OLEIVERB_DISCARDUNDOSTATE: return S_OK;
            case OLEIVERB_OPEN:
            case OLEIVERB_PROPERTIES: return E_NOTIMPL; // no window of its own, no property pages
            default:
                if (verb < 0)
                {
                    return E_NOTIMPL;
                }
                // An unknown verb of the container's menu runs as the primary one.
                const HRESULT result = InPlaceActivate(true);
                return FAILED(result) ? result : OLEOBJ_S_INVALIDVERB;
            }
        });
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override { return OleRegEnumVerbs(Derived::ClassId(), verbs); }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* id) override { return GetClassID(id); }
    STDMETHODIMP GetUserType(DWORD form, LPOLESTR* type) override
    {
        return OleRegGetUserType(Derived::ClassId(), form, type);
    }
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override
    {
        if (size == nullptr)
        {
            return E_POINTER;
        }
        if (aspect != DVASPECT_CONTENT)
        {
            return DV_E_DVASPECT;
        }
        m_extent = *size;
        m_dirty = true;
        SendViewChange();
        return S_OK;
    }
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override
    {
        if (size == nullptr)
        {
            return E_POINTER;
        }
        if (aspect != DVASPECT_CONTENT)
        {
            return DV_E_DVASPECT;
        }
        *size = m_extent;
        return S_OK;
    }
    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) override
    {
        const HRESULT result = OleAdviseHolder();
        return FAILED(result) ? result : m_oleAdvise->Advise(sink, cookie);
    }
    STDMETHODIMP Unadvise(DWORD cookie) override
    {
        return m_oleAdvise ? m_oleAdvise->Unadvise(cookie) : OLE_E_NOCONNECTION;
    }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** advises) override
    {
        const HRESULT result = OleAdviseHolder();
        return FAILED(result) ? result : m_oleAdvise->EnumAdvise(advises);
    }
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override
    {
        if (status == nullptr)
        {
            return E_POINTER;
        }
        *status = aspect == DVASPECT_CONTENT ? Derived::MiscStatus : 0;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject(Windowless), IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND* window) override
    {
        if (window == nullptr)
        {
            return E_POINTER;
        }
        *window = Handle();
        return *window != nullptr ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override
    {
        if (!m_inPlaceActive)
        {
            return S_OK;
        }
        UIDeactivate();
        m_inPlaceActive = false;
        DestroyWindow();
        com::Ptr<IOleInPlaceSite> site = std::move(m_inPlaceSite);
        m_frame.Reset();
        m_document.Reset();
        if (site)
        {
            site->OnInPlaceDeactivate();
        }
        return S_OK;
    }
    STDMETHODIMP UIDeactivate() override
    {
        if (!m_uiActive)
        {
            return S_OK;
        }
        m_uiActive = false;
        if (m_document)
        {
            m_document->SetActiveObject(nullptr, nullptr);
        }
        if (m_frame)
        {
            m_frame->SetActiveObject(nullptr, nullptr);
        }
        if (m_inPlaceSite)
        {
            m_inPlaceSite->OnUIDeactivate(FALSE);
        }
        return S_OK;
    }
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override
    {
        if (position == nullptr || clip == nullptr)
        {
            return E_POINTER;
        }
        const SIZE oldSize{m_position.right - m_position.left, m_position.bottom - m_position.top};
        m_position = *position;
        const SIZE newSize{position->right - position->left, position->bottom - position->top};
        if (newSize.cx != oldSize.cx || newSize.cy != oldSize.cy)
        {
            m_extent = PixelsToHimetric(newSize);
        }
        if (IsBound())
        {
            SetWindowPos(Handle(), nullptr, position->left, position->top, newSize.cx, newSize.cy,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            ClipTo(*clip);
        }
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return INPLACE_E_NOTUNDOABLE; }
    STDMETHODIMP OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        // Containers send this to windowless objects only; a window-only control answers
        // through its window.
        if (result == nullptr)
        {
            return E_POINTER;
        }
        if (!IsBound())
        {
            return S_FALSE;
        }
        *result = Send(message, wParam, lParam);
        return S_OK;
    }
    STDMETHODIMP GetDropTarget(IDropTarget** target) override
    {
        if (target != nullptr)
        {
            *target = nullptr;
        }
        return E_NOTIMPL; // takes no drops
    }
    STDMETHODIMP TranslateAccelerator(LPMSG message) override
    {
        if (message == nullptr)
        {
            return E_POINTER;
        }
        return com::Guard([&] { return PreTranslateAccelerator(*message) ? S_OK : S_FALSE; });
    }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO* info) override
    {
        if (info == nullptr)
        {
            return E_POINTER;
        }
        info->hAccel = nullptr;
        info->cAccel = 0;
        info->dwFlags = 0;
        return S_OK;
    }
    STDMETHODIMP OnMnemonic(MSG*) override { return S_OK; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID) override { return S_OK; }
    STDMETHODIMP FreezeEvents(BOOL freeze) override
    {
        m_frozenEvents += freeze ? 1 : (m_frozenEvents > 0 ? -1 : 0);
        return S_OK;
    }

    // IViewObject, IViewObject2, IViewObjectEx
    STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override
    {
        if (aspect != DVASPECT_CONTENT)
        {
            return DV_E_DVASPECT;
        }
        if (dc == nullptr || bounds == nullptr)
        {
            return E_INVALIDARG;
        }
        return com::Guard([&] { OnDraw(dc, RECT{bounds->left, bounds->top, bounds->right, bounds->bottom}); });
    }
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) override
    {
        if (colors == nullptr)
        {
            return E_POINTER;
        }
        *colors = nullptr;
        return S_FALSE; // no palette of its own
    }
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override
    {
        m_viewSink = sink;
        m_viewAspects = aspects;
        m_viewFlags = flags;
        if (sink != nullptr && (flags & ADVF_PRIMEFIRST))
        {
            sink->OnViewChange(DVASPECT_CONTENT, -1);
        }
        return S_OK;
    }
    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override
    {
        if (aspects != nullptr)
        {
            *aspects = m_viewAspects;
        }
        if (flags != nullptr)
        {
            *flags = m_viewFlags;
        }
        return sink == nullptr ? S_OK : m_viewSink.CopyTo(sink);
    }
    STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override
    {
        return GetExtent(aspect, size);
    }
    STDMETHODIMP GetRect(DWORD aspect, LPRECTL rect) override
    {
        if (rect == nullptr)
        {
            return E_POINTER;
        }
        if (aspect != DVASPECT_CONTENT)
        {
            return DV_E_DVASPECT;
        }
        *rect = {0, 0, m_extent.cx, m_extent.cy};
        return S_OK;
    }
    STDMETHODIMP GetViewStatus(DWORD* status) override
    {
        if (status == nullptr)
        {
            return E_POINTER;
        }
        *status = ViewStatus;
        return S_OK;
    }
    STDMETHODIMP QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT point, LONG, DWORD* hit) override
    {
        if (bounds == nullptr || hit == nullptr)
        {
            return E_POINTER;
        }
        if (aspect != DVASPECT_CONTENT)
        {
            return DV_E_DVASPECT;
        }
        *hit = PtInRect(bounds, point) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }
    STDMETHODIMP QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT area, LONG, DWORD* hit) override
    {
        if (bounds == nullptr || area == nullptr || hit == nullptr)
        {
            return E_POINTER;
        }
        if (aspect != DVASPECT_CONTENT)
        {
            return DV_E_DVASPECT;
        }
        RECT common{};
        *hit = IntersectRect(&common, bounds, area) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }
    STDMETHODIMP GetNaturalExtent(DWORD aspect, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO* info, LPSIZEL size) override
    {
        if (info == nullptr || size == nullptr)
        {
            return E_POINTER;
        }
        if (aspect != DVASPECT_CONTENT || info->dwExtentMode != DVEXTENT_CONTENT)
        {
            return E_NOTIMPL; // no integral sizing
        }
        *size = m_naturalExtent;
        return S_OK;
    }

    // IPersist, IPersistStreamInit, IPersistStorage
    STDMETHODIMP GetClassID(CLSID* id) override
    {
        if (id == nullptr)
        {
            return E_POINTER;
        }
        *id = Derived::ClassId();
        return S_OK;
    }
    STDMETHODIMP IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
    STDMETHODIMP Load(IStream* stream) override
    {
        if (stream == nullptr)
        {
            return E_POINTER;
        }
        return com::Guard([&] {
            LoadState(*stream);
            m_dirty = false;
        });
    }
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override
    {
        if (stream == nullptr)
        {
            return E_POINTER;
        }
        return com::Guard([&] {
            SaveState(*stream);
            if (clearDirty)
            {
                m_dirty = false;
            }
        });
    }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override
    {
        if (size == nullptr)
        {
            return E_POINTER;
        }
        size->QuadPart = StateSizeMax();
        return S_OK;
    }
    STDMETHODIMP InitNew() override
    {
        m_dirty = false;
        return S_OK;
    }
    STDMETHODIMP InitNew(IStorage*) override { return InitNew(); }
    STDMETHODIMP Load(IStorage* storage) override
    {
        if (storage == nullptr)
        {
            return E_POINTER;
        }
        com::Ptr<IStream> stream;
        HRESULT result = storage->OpenStream(StorageStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
        return FAILED(result) ? result : Load(stream.Get());
    }
    STDMETHODIMP Save(IStorage* storage, BOOL) override
    {
        if (storage == nullptr)
        {
            return E_POINTER;
        }
        com::Ptr<IStream> stream;
        const HRESULT result =
            storage->CreateStream(StorageStream, STGM_WRITE | STGM_CREATE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
        return FAILED(result) ? result : Save(stream.Get(), TRUE);
    }
    STDMETHODIMP SaveCompleted(IStorage*) override { return S_OK; }
    STDMETHODIMP HandsOffStorage() override { return S_OK; }

    // IQuickActivate
    STDMETHODIMP QuickActivate(QACONTAINER* container, QACONTROL* control) override
    {
        if (container == nullptr || control == nullptr)
        {
            return E_POINTER;
        }
        if (container->cbSize < offsetof(QACONTAINER, pOleControlSite) || control->cbSize < sizeof(QACONTROL))
        {
            return E_INVALIDARG;
        }
        SetClientSite(container->pClientSite);
        if (container->pAdviseSink != nullptr)
        {
            SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
        }
        control->dwMiscStatus = Derived::MiscStatus;
        control->dwViewStatus = ViewStatus;
        control->dwEventCookie = 0;      // no events
        control->dwPropNotifyCookie = 0; // no property notifications
        control->dwPointerActivationPolicy = 0;
        return S_OK;
    }
    STDMETHODIMP SetContentExtent(LPSIZEL size) override { return SetExtent(DVASPECT_CONTENT, size); }
    STDMETHODIMP GetContentExtent(LPSIZEL size) override { return GetExtent(DVASPECT_CONTENT, size); }

    // IDataObject: the picture of the control as an enhanced metafile.
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (format == nullptr || medium == nullptr)
        {
            return E_POINTER;
        }
        const HRESULT supported = QueryGetData(format);
        if (supported != S_OK)
        {
            return supported;
        }
        return com::Guard([&]() -> HRESULT {
            const SIZE pixels = HimetricToPixels(m_extent);
            const RECT frame{0, 0, m_extent.cx, m_extent.cy};
            HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
            if (dc == nullptr)
            {
                return E_OUTOFMEMORY;
            }
            OnDraw(dc, RECT{0, 0, pixels.cx, pixels.cy});
            medium->tymed = TYMED_ENHMF;
            medium->hEnhMetaFile = CloseEnhMetaFile(dc);
            medium->pUnkForRelease = nullptr;
            return medium->hEnhMetaFile != nullptr ? S_OK : E_OUTOFMEMORY;
        });
    }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return DATA_E_FORMATETC; }
    STDMETHODIMP QueryGetData(FORMATETC* format) override
    {
        if (format == nullptr)
        {
            return E_POINTER;
        }
        if (format->cfFormat != CF_ENHMETAFILE)
        {
            return DV_E_FORMATETC;
        }
        if (format->dwAspect != DVASPECT_CONTENT)
        {
            return DV_E_DVASPECT;
        }
        return (format->tymed & TYMED_ENHMF) ? S_OK : DV_E_TYMED;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override
    {
        if (out == nullptr)
        {
            return E_POINTER;
        }
        if (in != nullptr)
        {
            *out = *in;
        }
        out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; } // takes no data
    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override
    {
        if (direction != DATADIR_GET)
        {
            return E_NOTIMPL;
        }
        FORMATETC picture{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
        return SHCreateStdEnumFmtEtc(1, &picture, formats);
    }
    STDMETHODIMP DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* cookie) override
    {
        if (!m_dataAdvise)
        {
            const HRESULT result = CreateDataAdviseHolder(&m_dataAdvise);
            if (FAILED(result))
            {
                return result;
            }
        }
        return m_dataAdvise->Advise(this, format, flags, sink, cookie);
    }
    STDMETHODIMP DUnadvise(DWORD cookie) override
    {
        return m_dataAdvise ? m_dataAdvise->Unadvise(cookie) : OLE_E_NOCONNECTION;
    }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA** advises) override
    {
        if (advises == nullptr)
        {
            return E_POINTER;
        }
        *advises = nullptr;
        return m_dataAdvise ? m_dataAdvise->EnumAdvise(advises) : S_OK;
    }

    // IProvideClassInfo, IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo** info) override
    {
        if (info == nullptr)
        {
            return E_POINTER;
        }
        *info = nullptr;
        com::Ptr<ITypeLib> library;
        const HRESULT result = Library::Load(&library);
        return FAILED(result) ? result : library->GetTypeInfoOfGuid(Derived::ClassId(), info);
    }
    STDMETHODIMP GetGUID(DWORD kind, GUID* id) override
    {
        if (id == nullptr)
        {
            return E_POINTER;
        }
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
        {
            return E_INVALIDARG;
        }
        *id = IID_NULL; // no event interface
        return S_OK;
    }

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override
    {
        if (pages == nullptr)
        {
            return E_POINTER;
        }
        pages->cElems = 0;
        pages->pElems = nullptr;
        return S_OK;
    }

    // ISupportErrorInfo: the control's own interfaces set error information.
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return ((iid == __uuidof(typename com::detail::InterfaceOf<Interfaces>::Type)) || ...) ? S_OK : S_FALSE;
    }

protected:
    Control() = default;
    ~Control() override = default;

    // The control's window as a child of the site's window at the position; answers it, or
    // null when it cannot be created. A control over a dialog template overrides this.
    virtual HWND CreateControlWindow(HWND parent, const RECT& position)
    {
        return Create(parent, position, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    }
    // The picture of the control for a container that draws it (printing, design mode, a
    // metafile): the window as it shows now, scaled to the bounds.
    virtual void OnDraw(HDC dc, const RECT& bounds) { DrawWindowInto(Handle(), dc, bounds); }
    // Keyboard messages of the container's loop, before it dispatches them: tabbing and
    // mnemonics among the control's children. True when the message was used.
    virtual bool PreTranslateAccelerator(MSG& message)
    {
        if (!IsBound() || message.message < WM_KEYFIRST || message.message > WM_KEYLAST ||
            (message.hwnd != Handle() && !IsChild(Handle(), message.hwnd)))
        {
            return false;
        }
        return IsDialogMessageW(Handle(), &message) != FALSE;
    }
    virtual void SaveState(IStream&) {}
    virtual void LoadState(IStream&) {}
    virtual ULONGLONG StateSizeMax() { return 0; }

    // The size the control has by nature (and starts with), in pixels.
    void SetNaturalExtent(SIZE pixels)
    {
        m_naturalExtent = PixelsToHimetric(pixels);
        m_extent = m_naturalExtent;
    }
    void SetDirty(bool dirty) { m_dirty = dirty; }
    // Tells the container that the picture changed.
    void SendViewChange()
    {
        if (m_viewSink && (m_viewAspects & DVASPECT_CONTENT))
        {
            m_viewSink->OnViewChange(DVASPECT_CONTENT, -1);
        }
    }
    IOleClientSite* ClientSite() const { return m_site.Get(); }
    bool EventsFrozen() const { return m_frozenEvents > 0; }

    // A click in the window makes the control UI-active; notifications of child controls go
    // back to them.
    bool ProcessMessage(Message& message) override
    {
        if (message.id == WM_MOUSEACTIVATE && m_inPlaceActive && !m_uiActive)
        {
            InPlaceActivate(true);
            return false;
        }
        return ReflectNotification(message);
    }

private:
    static constexpr DWORD ViewStatus = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;
    static constexpr const wchar_t* StorageStream = L"Contents";

    HRESULT OleAdviseHolder() { return m_oleAdvise ? S_OK : CreateOleAdviseHolder(&m_oleAdvise); }

    HRESULT InPlaceActivate(bool uiActivate)
    {
        if (!m_site)
        {
            return E_UNEXPECTED;
        }
        if (!m_inPlaceActive)
        {
            com::Ptr<IOleInPlaceSite> site;
            if (FAILED(m_site.As(&site)) || site->CanInPlaceActivate() != S_OK)
            {
                return E_FAIL;
            }
            com::Check(site->OnInPlaceActivate());
            m_inPlaceSite = std::move(site);
            m_inPlaceActive = true;
        }
        const HRESULT result = com::Guard([&] { ShowInPlace(uiActivate); });
        if (FAILED(result))
        {
            InPlaceDeactivate();
        }
        return result;
    }

    void ShowInPlace(bool uiActivate)
    {
        HWND parent = nullptr;
        com::Check(m_inPlaceSite->GetWindow(&parent));
        OLEINPLACEFRAMEINFO frameInfo{sizeof(frameInfo)};
        RECT position{};
        RECT clip{};
        com::Check(m_inPlaceSite->GetWindowContext(m_frame.Out(), m_document.Out(), &position, &clip, &frameInfo));
        if (!IsBound())
        {
            if (CreateControlWindow(parent, position) == nullptr)
            {
                com::Throw(E_FAIL);
            }
        }
        else if (GetParent(Handle()) != parent)
        {
            SetParent(Handle(), parent);
        }
        SetObjectRects(&position, &clip);
        ShowWindow(Handle(), SW_SHOWNA);
        if (uiActivate && !m_uiActive)
        {
            m_uiActive = true;
            com::Check(m_inPlaceSite->OnUIActivate());
            if (HWND focus = GetFocus(); focus != Handle() && !IsChild(Handle(), focus))
            {
                SetFocus(Handle());
            }
            IOleInPlaceActiveObject* self = this;
            if (m_frame)
            {
                m_frame->SetActiveObject(self, nullptr);
                m_frame->SetBorderSpace(nullptr);
            }
            if (m_document)
            {
                m_document->SetActiveObject(self, nullptr);
                m_document->SetBorderSpace(nullptr);
            }
        }
        m_site->ShowObject();
    }

    // The window shows only what lies inside the clip rectangle of the container.
    void ClipTo(const RECT& clip)
    {
        RECT visible{};
        IntersectRect(&visible, &m_position, &clip);
        if (EqualRect(&visible, &m_position))
        {
            SetWindowRgn(Handle(), nullptr, TRUE);
            return;
        }
        OffsetRect(&visible, -m_position.left, -m_position.top);
        Region region(CreateRectRgnIndirect(&visible));
        if (region && SetWindowRgn(Handle(), region.Get(), TRUE))
        {
            (void)region.Release(); // the window owns it now
        }
    }

    com::Ptr<IOleClientSite> m_site;
    com::Ptr<IOleInPlaceSite> m_inPlaceSite;
    com::Ptr<IOleInPlaceFrame> m_frame;
    com::Ptr<IOleInPlaceUIWindow> m_document;
    com::Ptr<IOleAdviseHolder> m_oleAdvise;
    com::Ptr<IDataAdviseHolder> m_dataAdvise;
    com::Ptr<IAdviseSink> m_viewSink;
    DWORD m_viewAspects = 0;
    DWORD m_viewFlags = 0;
    SIZEL m_extent = PixelsToHimetric({100, 100});
    SIZEL m_naturalExtent = m_extent;
    RECT m_position{};
    bool m_inPlaceActive = false;
    bool m_uiActive = false;
    bool m_dirty = false;
    int m_frozenEvents = 0;
};
} // namespace window
