// The control in a container of the smallest kind: a client site that is also the in-place
// site and the advise sink, and a frame; both log what the control asks of them.
#include "TestWindows.h"

#include "platform/com/Owners.h"
#include "platform/window/Control.h"

#include <TestControl.h>

#include <string>
#include <vector>

using namespace window;
using window_test::CountThreadWindows;
using window_test::CreateChild;
using window_test::Host;
using window_test::RectIn;
using Log = std::vector<std::string>;

namespace
{
// The smallest control the tests can use: the Control base does the work, and this class adds a
// class id, a status value, a natural size and one child window.
class TestControl final
    : public Control<TestControl, com::ModuleTypeLib<1>, com::Dual<ITestControl, com::ModuleTypeLib<1>>>
{
public:
    static const CLSID& ClassId() { return CLSID_TestControl; }
    // The tests expect this same value from GetMiscStatus and from QuickActivate.
    static constexpr DWORD MiscStatus = 131473;
    // The size in pixels that the control reports until a container gives it another one; the
    // quick activation test reads it back converted to HIMETRIC.
    TestControl() { SetNaturalExtent({320, 200}); }

protected:
    bool ProcessMessage(Message& m) override
    {
        // The edit gives the drawing test something inside the control to find. It covers x 10 to
        // 210 and y 10 to 34. The message still goes on to the base class afterwards.
        if (m.id == WM_CREATE)
        {
            CreateChild(L"EDIT", m.window, RECT{10, 10, 210, 34}, WS_BORDER, 1001, L"inside the control");
        }
        return Control::ProcessMessage(m);
    }
};

// Stands in for the container's frame window. It grants no tool space and writes activation
// changes to the log it shares with the site, so that one list shows the order of calls across
// both objects.
class Frame final : public com::Object<Frame, IOleInPlaceFrame>
{
public:
    Frame(HWND window, Log& log) : m_window(window), m_log(log) {}
    // Held without a reference, so it adds nothing to the control's lifetime. The tests compare it
    // with null and never call through it.
    IOleInPlaceActiveObject* active = nullptr;

    STDMETHODIMP GetWindow(HWND* window) override
    {
        *window = m_window;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override
    {
        // Setting and clearing are logged under different names, so the expected sequences can
        // tell activation from deactivation.
        m_log.push_back(object ? "frame.SetActiveObject" : "frame.SetActiveObject(null)");
        active = object;
        return S_OK;
    }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE tells the caller that the key was not used as an accelerator.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    HWND m_window;
    Log& m_log;
};

// One object plays client site, in-place site and advise sink. Methods that matter for the order
// of activation go through Note; the rest answer quietly, so their calls do not show in the
// expected sequences.
class Site final : public com::Object<Site, IOleClientSite, IOleInPlaceSite, IAdviseSink>
{
public:
    Site(HWND window, Log& log) : m_window(window), m_log(log), m_frame(com::Make<Frame>(window, log)) {}
    // 400 by 300 pixels, placed off the origin so that a control that ignores the offset is
    // noticed. The clip rectangle below contains it completely, so by default nothing is cut off.
    RECT position{20, 30, 420, 330};
    RECT clip{0, 0, 640, 480};
    Frame& FrameObject() { return *m_frame.Get(); }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return Note("SaveObject"); }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
    STDMETHODIMP ShowObject() override { return Note("ShowObject"); }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
    // IOleInPlaceSite
    STDMETHODIMP GetWindow(HWND* window) override
    {
        *window = m_window;
        return Note("GetWindow");
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }
    STDMETHODIMP CanInPlaceActivate() override { return Note("CanInPlaceActivate"); }
    STDMETHODIMP OnInPlaceActivate() override { return Note("OnInPlaceActivate"); }
    STDMETHODIMP OnUIActivate() override { return Note("OnUIActivate"); }
    // Hands out the frame with a reference that the caller must release. A null document window
    // means that the document window and the frame window are the same.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT positionOut,
                                  LPRECT clipOut, LPOLEINPLACEFRAMEINFO info) override
    {
        *frame = m_frame.Get();
        (*frame)->AddRef();
        *document = nullptr;
        *positionOut = position;
        *clipOut = clip;
        info->fMDIApp = FALSE;
        info->hwndFrame = m_window;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return Note("GetWindowContext");
    }
    STDMETHODIMP Scroll(SIZE) override { return S_OK; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return Note("OnUIDeactivate"); }
    STDMETHODIMP OnInPlaceDeactivate() override { return Note("OnInPlaceDeactivate"); }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }
    // IAdviseSink
    STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    // No expected sequence contains this entry, so a view notification arriving during a compared
    // step would fail the test.
    STDMETHODIMP_(void) OnViewChange(DWORD, LONG) override { Note("OnViewChange"); }
    STDMETHODIMP_(void) OnRename(IMoniker*) override {}
    STDMETHODIMP_(void) OnSave() override {}
    STDMETHODIMP_(void) OnClose() override { Note("OnClose"); }

private:
    // Returns S_OK so that a method can log and succeed in a single statement; the advise sink's
    // void methods drop the result.
    HRESULT Note(const char* call)
    {
        m_log.emplace_back(call);
        return S_OK;
    }

    HWND m_window;
    // Refers to the log in Container, which therefore has to outlive both the site and its frame.
    Log& m_log;
    com::Ptr<Frame> m_frame;
};

// The member order matters. The site is built from the host window and the log, so these come
// first, and destruction runs backwards: control, site, log, host.
struct Container
{
    Host host;
    Log log;
    com::Ptr<Site> site = com::Make<Site>(host.Handle(), log);
    com::Ptr<IOleObject> control;
    Container()
    {
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow. Tests that need the pointer check it through their own calls.
        EXPECT_EQ(com::CreateInstance<TestControl>(nullptr, IID_IOleObject, reinterpret_cast<void**>(&control)), S_OK);
    }
    // Passes the site with each verb, but this does not replace SetClientSite: without that call,
    // in-place activation is expected to fail.
    HRESULT Verb(LONG verb) { return control->DoVerb(verb, nullptr, site.Get(), 0, host.Handle(), &site->position); }
    // Returns null if the control has no window, because the variable keeps its initial value when
    // either call fails.
    HWND ControlWindow()
    {
        com::Ptr<IOleInPlaceObject> inPlace;
        HWND window = nullptr;
        if (SUCCEEDED(control.As(&inPlace)))
        {
            inPlace->GetWindow(&window);
        }
        return window;
    }
};

// Handles what is already queued and returns without waiting for more.
void PumpPending()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}
} // namespace

// Goes through activation, moving, UI activation, deactivation, reactivation and closing,
// comparing the exact calls made to the container at the main steps. The inner block destroys the
// container before objects and windows are counted again.
TEST(Control, LivesThroughTheWholeContainerConversationAndLeavesNothingBehind)
{
    ASSERT_EQ(com::Module::Count(), 0);
    // Called before the count so that the shared top-level window belongs to the starting number
    // and does not look like a leftover.
    window_test::TopLevel();
    const int windowsBefore = CountThreadWindows();
    {
        Container c;
        ASSERT_TRUE(c.control);
        ASSERT_EQ(c.control->SetClientSite(c.site.Get()), S_OK);
        DWORD cookie = 0;
        // Registers the site as advise sink, which is why OnClose appears in the log when the
        // control is closed.
        ASSERT_EQ(c.control->Advise(c.site.Get(), &cookie), S_OK);
        DWORD misc = 0;
        EXPECT_EQ(c.control->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
        EXPECT_EQ(misc, 131473u);

        ASSERT_EQ(c.Verb(OLEIVERB_INPLACEACTIVATE), S_OK);
        EXPECT_EQ(c.log,
                  (Log{"CanInPlaceActivate", "OnInPlaceActivate", "GetWindow", "GetWindowContext", "ShowObject"}));
        HWND window = c.ControlWindow();
        ASSERT_TRUE(IsWindow(window));
        EXPECT_EQ(GetParent(window), c.host.Handle());
        EXPECT_TRUE(IsWindowVisible(window));
        const RECT placed = RectIn(window, c.host.Handle());
        // The window must sit at the site's position {20, 30, 420, 330}, measured in the host.
        EXPECT_EQ(placed.left, 20);
        EXPECT_EQ(placed.bottom, 330);

        com::Ptr<IOleInPlaceObject> inPlace;
        ASSERT_EQ(c.control.As(&inPlace), S_OK);
        // 305 - 5 = 300 wide and 206 - 6 = 200 high. The extent must follow this size instead of
        // staying at the natural 320 by 200.
        const RECT moved{5, 6, 305, 206};
        EXPECT_EQ(inPlace->SetObjectRects(&moved, &c.site->clip), S_OK);
        const RECT now = RectIn(window, c.host.Handle());
        EXPECT_EQ(now.left, 5);
        EXPECT_EQ(now.right - now.left, 300);
        EXPECT_EQ(now.bottom - now.top, 200);
        SIZEL extent{};
        EXPECT_EQ(c.control->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
        EXPECT_EQ(extent.cx, PixelsToHimetric({300, 200}).cx);

        // Emptied before each compared step, so that a sequence holds the calls of that step
        // alone.
        c.log.clear();
        ASSERT_EQ(c.Verb(OLEIVERB_UIACTIVATE), S_OK);
        // The control is already active in place, so CanInPlaceActivate and OnInPlaceActivate are
        // not repeated, while the window and its context are asked for again.
        EXPECT_EQ(c.log, (Log{"GetWindow", "GetWindowContext", "OnUIActivate", "frame.SetActiveObject", "ShowObject"}));
        EXPECT_NE(c.site->FrameObject().active, nullptr);

        c.log.clear();
        EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
        // Undoes activation from the inside out: the frame lets go of the active object, then UI
        // activation ends, then in-place activation.
        EXPECT_EQ(c.log, (Log{"frame.SetActiveObject(null)", "OnUIDeactivate", "OnInPlaceDeactivate"}));
        EXPECT_FALSE(IsWindow(window)) << "the window goes with in-place activation";
        EXPECT_EQ(c.site->FrameObject().active, nullptr);

        ASSERT_EQ(c.Verb(OLEIVERB_SHOW), S_OK);
        window = c.ControlWindow();
        EXPECT_TRUE(IsWindow(window));
        c.log.clear();
        EXPECT_EQ(c.control->Close(OLECLOSE_NOSAVE), S_OK);
        // The first two entries show that OLEIVERB_SHOW had made the control UI active again.
        // OnClose comes last, after deactivation is complete.
        EXPECT_EQ(c.log, (Log{"frame.SetActiveObject(null)", "OnUIDeactivate", "OnInPlaceDeactivate", "OnClose"}));
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(c.Verb(OLEIVERB_INPLACEACTIVATE), S_OK) << "a closed control may be activated again";
        EXPECT_EQ(c.control->Close(OLECLOSE_NOSAVE), S_OK);

        // The sink and the site are taken back from the control before the block ends, so that
        // neither keeps the site alive when the objects are counted.
        EXPECT_EQ(c.control->Unadvise(cookie), S_OK);
        EXPECT_EQ(c.control->SetClientSite(nullptr), S_OK);
        inPlace.Reset();
        PumpPending();
    }
    EXPECT_EQ(com::Module::Count(), 0) << "every object of the control and of the container released";
    EXPECT_EQ(CountThreadWindows(), windowsBefore);
}

// No SetClientSite here, so in-place activation has nothing to work with and no window may appear.
// The open verb and the unknown verb -99 are refused as not implemented, whatever the site.
TEST(Control, WithoutASiteOrInPlaceSiteActivationFails)
{
    Container c;
    EXPECT_EQ(c.Verb(OLEIVERB_INPLACEACTIVATE), E_UNEXPECTED);
    EXPECT_EQ(c.ControlWindow(), nullptr);
    EXPECT_EQ(c.Verb(OLEIVERB_OPEN), E_NOTIMPL);
    EXPECT_EQ(c.Verb(-99), E_NOTIMPL);
}

// COM requires that a query for IUnknown gives the same pointer from whichever interface it is
// made.
TEST(Control, AnswersEveryInterfaceAContainerAsksForWithOneIdentity)
{
    Container c;
    com::Ptr<IUnknown> identity;
    ASSERT_EQ(c.control.As(&identity), S_OK);
    const IID asked[] = {IID_IOleObject,
                         IID_IOleInPlaceObject,
                         IID_IOleInPlaceObjectWindowless,
                         IID_IOleWindow,
                         IID_IOleInPlaceActiveObject,
                         IID_IOleControl,
                         IID_IViewObject,
                         IID_IViewObject2,
                         IID_IViewObjectEx,
                         IID_IPersist,
                         IID_IPersistStreamInit,
                         IID_IPersistStorage,
                         IID_IQuickActivate,
                         IID_IDataObject,
                         IID_IProvideClassInfo,
                         IID_IProvideClassInfo2,
                         IID_ISpecifyPropertyPages,
                         IID_ISupportErrorInfo,
                         IID_IDispatch,
                         IID_ITestControl};
    for (const IID& iid : asked)
    {
        com::Ptr<IUnknown> answer;
        ASSERT_EQ(c.control->QueryInterface(iid, reinterpret_cast<void**>(&answer)), S_OK);
        // The pointer in answer belongs to the requested interface and may differ from the
        // identity, so IUnknown is queried once more from it before comparing.
        com::Ptr<IUnknown> again;
        answer.As(&again);
        EXPECT_EQ(again, identity);
    }
    com::Ptr<IUnknown> none;
    EXPECT_EQ(c.control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    com::Ptr<ISupportErrorInfo> errors;
    c.control.As(&errors);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_ITestControl), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IOleObject), S_FALSE);
}

// A single call hands over the site and returns the status values that a container would otherwise
// collect one by one.
TEST(Control, QuickActivationTakesTheSiteAndReportsTheStatus)
{
    Container c;
    com::Ptr<IQuickActivate> quick;
    ASSERT_EQ(c.control.As(&quick), S_OK);
    QACONTAINER container{sizeof(container)};
    container.pClientSite = c.site.Get();
    QACONTROL answer{sizeof(answer)};
    ASSERT_EQ(quick->QuickActivate(&container, &answer), S_OK);
    EXPECT_EQ(answer.dwMiscStatus, 131473u);
    EXPECT_EQ(answer.dwViewStatus, static_cast<DWORD>(VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND));
    com::Ptr<IOleClientSite> site;
    ASSERT_EQ(c.control->GetClientSite(&site), S_OK);
    // The site has several interface bases, so the cast picks the one that the control was given.
    EXPECT_EQ(site.Get(), static_cast<IOleClientSite*>(c.site.Get()));
    SIZEL extent{};
    EXPECT_EQ(quick->GetContentExtent(&extent), S_OK);
    // The control was never placed, so no rectangle has replaced its natural size.
    EXPECT_EQ(extent.cx, PixelsToHimetric({320, 200}).cx) << "the natural extent";
    c.control->SetClientSite(nullptr);
}

TEST(Control, DescribesItsClassAndPersistsAnEmptyState)
{
    Container c;
    com::Ptr<IProvideClassInfo2> info;
    ASSERT_EQ(c.control.As(&info), S_OK);
    com::Ptr<ITypeInfo> type;
    ASSERT_EQ(info->GetClassInfo(&type), S_OK);
    com::TypeAttr attributes(*type.Get());
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, CLSID_TestControl));
    GUID source{};
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    // The call succeeds with a null id: the class has no default event interface, which fits its
    // refusal of IConnectionPointContainer.
    EXPECT_TRUE(IsEqualGUID(source, IID_NULL));

    com::Ptr<IPersistStreamInit> persist;
    ASSERT_EQ(c.control.As(&persist), S_OK);
    CLSID id{};
    EXPECT_EQ(persist->GetClassID(&id), S_OK);
    EXPECT_TRUE(IsEqualGUID(id, CLSID_TestControl));
    EXPECT_EQ(persist->InitNew(), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    com::Ptr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    EXPECT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    LARGE_INTEGER start{};
    // Saving may have moved the stream position, so loading starts again from the beginning.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(persist->Load(stream.Get()), S_OK);
    EXPECT_EQ(persist->Load(nullptr), E_POINTER);

    com::Ptr<ISpecifyPropertyPages> pages;
    ASSERT_EQ(c.control.As(&pages), S_OK);
    // Starts with 5 so that a count of 0 proves GetPages wrote the result.
    CAUUID list{5, nullptr};
    EXPECT_EQ(pages->GetPages(&list), S_OK);
    EXPECT_EQ(list.cElems, 0u);
}

TEST(Control, DrawsItsWindowForTheContainerAndAsAMetafile)
{
    Container c;
    c.control->SetClientSite(c.site.Get());
    ASSERT_EQ(c.Verb(OLEIVERB_INPLACEACTIVATE), S_OK);
    PumpPending();

    com::Ptr<IViewObject> view;
    ASSERT_EQ(c.control.As(&view), S_OK);
    // The negative height makes the bitmap top-down, so row 0 is the top one. The size equals the
    // site's position, 400 by 300, and the drawing is therefore not scaled.
    BITMAPINFO format{{sizeof(BITMAPINFOHEADER), 400, -300, 1, 32, BI_RGB}};
    void* bits = nullptr;
    Bitmap picture(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    MemoryDC dc(CreateCompatibleDC(nullptr));
    Selection selected(dc.Get(), picture.Get());
    const RECTL bounds{0, 0, 400, 300};
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc.Get(), &bounds, nullptr, nullptr, 0),
              S_OK);
    // With 400 pixels to a row, pixel (350, 250) is element 250 * 400 + 350 = 100350. The mask
    // drops the unused top byte.
    const auto pixel = [&](int x, int y) { return static_cast<const DWORD*>(bits)[y * 400 + x] & 0xFFFFFF; };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF holds red in its lowest byte, a 32-bit DIB pixel holds blue there. The colour
    // RGB(1, 2, 3) is 0x030201 as a COLORREF and 0x010203 as a pixel.
    const DWORD faceBgr = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    EXPECT_EQ(pixel(350, 250), faceBgr) << "the control's background";
    const COLORREF paper = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(pixel(200, 25), static_cast<DWORD>((GetRValue(paper) << 16) | (GetGValue(paper) << 8) | GetBValue(paper)))
        << "the edit inside it, right of its text";
    EXPECT_EQ(view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, dc.Get(), &bounds, nullptr, nullptr, 0),
              DV_E_DVASPECT);

    com::Ptr<IDataObject> data;
    ASSERT_EQ(c.control.As(&data), S_OK);
    FORMATETC asked{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&asked, &medium), S_OK);
    EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_ENHMF));
    EXPECT_NE(medium.hEnhMetaFile, nullptr);
    // The caller owns the returned medium, and this frees the metafile in it.
    ReleaseStgMedium(&medium);
    FORMATETC text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(data->QueryGetData(&text), DV_E_FORMATETC);
    com::Ptr<IEnumFORMATETC> formats;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    FORMATETC listed{};
    ULONG fetched = 0;
    EXPECT_EQ(formats->Next(1, &listed, &fetched), S_OK);
    EXPECT_EQ(listed.cfFormat, CF_ENHMETAFILE);

    // Closed while the site is still set, so that the deactivation calls can reach it.
    c.control->Close(OLECLOSE_NOSAVE);
    c.control->SetClientSite(nullptr);
}

TEST(Control, ClipRectangleNarrowerThanThePositionLimitsWhatTheWindowShows)
{
    Container c;
    c.control->SetClientSite(c.site.Get());
    ASSERT_EQ(c.Verb(OLEIVERB_INPLACEACTIVATE), S_OK);
    com::Ptr<IOleInPlaceObject> inPlace;
    c.control.As(&inPlace);
    const RECT position{0, 0, 200, 100};
    // Cuts the 200 pixel wide window at x = 120, so the window region must be one rectangle with
    // its right edge there.
    const RECT clip{0, 0, 120, 100};
    ASSERT_EQ(inPlace->SetObjectRects(&position, &clip), S_OK);
    // GetWindowRgn copies into a region that already exists, so an empty one is created for it.
    Region region(CreateRectRgn(0, 0, 0, 0));
    ASSERT_EQ(GetWindowRgn(c.ControlWindow(), region.Get()), SIMPLEREGION);
    RECT box{};
    GetRgnBox(region.Get(), &box);
    EXPECT_EQ(box.right, 120);
    // With the clip equal to the position the earlier region must be removed, not just enlarged;
    // GetWindowRgn reports ERROR for a window without one.
    ASSERT_EQ(inPlace->SetObjectRects(&position, &position), S_OK);
    EXPECT_EQ(GetWindowRgn(c.ControlWindow(), region.Get()), ERROR) << "no region when nothing is clipped";
    c.control->Close(OLECLOSE_NOSAVE);
    c.control->SetClientSite(nullptr);
}
