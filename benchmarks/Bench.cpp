// The product's benchmarks: each prints one `name value` line. Ratios are measured side by side
// in one run, so that the machine's speed cancels out; times are medians.
#include "benchmarks/Measure.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "harness/channel/ParentChannel.h"
#include "harness/frame/ControlHost.h"
#include "harness/frame/FdtLibrary.h"
#include "harness/frame/RecordingControl.h"
#include "harness/frame/TestFrame.h"
#include "harness/frame/WindowSearch.h"
#include "harness/transmitter/SimulatedTransmitter.h"
#include "platform/com/Owners.h"

#include <MireloSatellite.h>

#include <objbase.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using harness::FindChild;
using harness::ItemLabel;
using harness::PumpPending;

constexpr wchar_t progId[] = L"TolvanetQuolan.DTMCore";
constexpr wchar_t onlineUI[] = L"QuolanOnlineUI.UICtrl";
constexpr long onlineDataSet = 2;
// The primary variable: the pressure the sensor measures.
constexpr long sensorValue = 5;
// A parent's answer to a read of the primary variable (command 1), as big as the channel sends.
constexpr wchar_t replyDocument[] =
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<DataExchangeResponse commandNumber='1' communicationReference='{6F9619FF-8B86-D011-B42D-00C04FC964FF}'>"
    L"<fdt:CommunicationData byteArray='0C4248A3D7'/><Status deviceStatus='0'><CommandResponse value='0'/>"
    L"</Status></DataExchangeResponse></FDT>";

[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
}

// Pumps until the thread's queue holds nothing but paint requests (a window that never validates
// keeps one pending for ever), then paints what is invalid.
void PumpUntilIdle(HWND painted = nullptr)
{
    const double start = bench::Now();
    do
    {
        PumpPending();
        if (bench::Now() - start > 60.0)
            Fail("the thread's queue does not run empty");
    } while (GetQueueStatus(QS_ALLINPUT & ~QS_PAINT) != 0);
    if (painted)
        RedrawWindow(painted, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}
// A DTM as a frame keeps it in its project: created and configured, not connected.
std::unique_ptr<CTestFrame> ConfiguredDtm()
{
    auto frame = std::make_unique<CTestFrame>();
    frame->Create(progId);
    frame->ConfigureNewDevice();
    return frame;
}

void Release(CTestFrame& frame)
{
    frame.PrepareToRelease();
    frame.Release();
}

// Create, configure, save and release one DTM.
double OneInstanceCycle()
{
    return bench::Seconds([] {
        auto frame = ConfiguredDtm();
        com::Ptr<IStream> stream;
        CreateStreamOnHGlobal(nullptr, TRUE, stream.Out());
        frame->Save(*stream.Get());
        Release(*frame);
    });
}

double MedianInstanceCycle()
{
    std::vector<double> samples;
    for (int i = 0; i < 15; ++i)
        samples.push_back(OneInstanceCycle());
    return bench::Median(samples);
}

struct Results
{
    // Printed at once: a figure measured stays seen when a later one fails.
    void Add(std::string_view name, double value)
    {
        std::printf("%.*s %.3f\n", static_cast<int>(name.size()), name.data(), value);
        std::fflush(stdout);
    }
};

// instance_growth: one more DTM with 200 alive against one more with 10 alive.
// instance_kib: memory per idle, configured DTM with 200 alive.
void MeasureInstances(Results& results)
{
    for (int i = 0; i < 5; ++i)
        OneInstanceCycle(); // warm-up: the first DTM loads the module, its libraries and caches
    const double before = bench::PrivateKiB();
    std::vector<std::unique_ptr<CTestFrame>> alive;
    while (alive.size() < 10)
        alive.push_back(ConfiguredDtm());
    const double withTen = MedianInstanceCycle();
    while (alive.size() < 200)
        alive.push_back(ConfiguredDtm());
    const double perInstance = (bench::PrivateKiB() - before) / 200.0;
    const double withTwoHundred = MedianInstanceCycle();
    for (auto& frame : alive)
        Release(*frame);
    results.Add("instance_growth", withTwoHundred / withTen);
    results.Add("instance_kib", perInstance);
}

// A DTM online over a parent that answers inside each request.
struct OnlineDtm
{
    CSimulatedTransmitter device;
    com::Ptr<CParentChannel> channel;
    CTestFrame frame;

    OnlineDtm()
    {
        channel = CParentChannel::Create(device);
        channel->SetTiming(EAnswerTiming::Inline);
        frame.SetDeadline(30000);
        frame.Create(progId);
        frame.ConfigureNewDevice();
        frame.SetCommunication(channel.Get());
    }
    void Close()
    {
        frame.PrepareToReleaseCommunication();
        frame.ReleaseCommunication();
        frame.PrepareToRelease();
        frame.Release();
    }
};

// The other apartment of the floor: a thread of its own with a recording control in it, handed to
// the bench's thread as a marshalled IUpdateUI.
class CForeignApartment
{
public:
    CForeignApartment()
    {
        m_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, &CForeignApartment::Run, this, 0, &m_threadId);
        WaitForSingleObject(m_ready, INFINITE);
        if (!m_stream || FAILED(CoGetInterfaceAndReleaseStream(m_stream, IID_PPV_ARGS(m_target.Out()))))
            Fail("the floor's object does not marshal");
        m_stream = nullptr;
    }
    ~CForeignApartment()
    {
        m_target.Reset();
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        CloseHandle(m_ready);
    }
    IUpdateUI& Target() { return *m_target.Get(); }

private:
    static DWORD WINAPI Run(void* self) { return static_cast<CForeignApartment*>(self)->Serve(); }
    DWORD Serve()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        {
            const auto control = com::Make<CRecordingControl>();
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue, for WM_QUIT
            CoMarshalInterThreadInterfaceInStream(__uuidof(IUpdateUI), static_cast<IUpdateUI*>(control.Get()),
                                                  &m_stream);
            SetEvent(m_ready);
            while (GetMessageW(&message, nullptr, 0, 0) > 0)
            {
                DispatchMessageW(&message);
                control->Clear();
            }
        }
        CoUninitialize();
        return 0;
    }

    HANDLE m_ready = nullptr;
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    IStream* m_stream = nullptr;
    com::Ptr<IUpdateUI> m_target;
};

// The least a read can cost: the request to the parent, its answer to the DTM and the
// notification to the user interface each cross an apartment, and the answer is parsed once.
double FloorOfRead(CForeignApartment& apartment)
{
    return bench::Seconds([&] {
        for (int call = 0; call < 3; ++call)
        {
            VARIANT text;
            VariantInit(&text);
            V_VT(&text) = VT_BSTR;
            V_BSTR(&text) = SysAllocString(replyDocument);
            apartment.Target().UpdateUI(130, text);
            VariantClear(&text);
        }
        if (!GetXMLLoader().LoadFromString(replyDocument, false, g_NullNamespaceManager))
            Fail("the reply does not parse");
    });
}

// read_vs_floor: one read of the primary variable, from the request to the notification that its
// value was stored (100; 130 when its relations changed too), against the floor.
void MeasureRead(Results& results)
{
    OnlineDtm dtm;
    const auto control = com::Make<CRecordingControl>();
    const auto services = dtm.frame.Interface<IDTMBaseServices>(L"IDTMBaseServices");
    VARIANT_BOOL granted = VARIANT_FALSE;
    services->RegisterActiveXControl(com::Bstr(onlineUI).Get(), com::Bstr(L"bench").Get(), control.Get(), VARIANT_FALSE,
                                     &granted);
    const auto access = dtm.frame.Interface<IParameterAccess>(L"IParameterAccess");
    VARIANT_BOOL accepted = VARIANT_FALSE;
    if (FAILED(access->ManageEditSession(onlineDataSet, 0, com::Bstr(L"").Get(), &accepted)) ||
        accepted != VARIANT_TRUE || !control->WaitFor(142, 1, 60000))
        Fail("the DTM does not go online");
    PumpUntilIdle();

    const std::wstring id = std::to_wstring(sensorValue);
    const com::Bstr invoker(L"bench");
    const auto notified = [&] {
        for (const Notification& notification : control->Received())
            if ((notification.code == 100 || notification.code == 130) && notification.text == id)
                return true;
        return false;
    };
    const auto read = [&](int round) {
        // A read that stores the value it had changes nothing and notifies nothing: move the
        // pressure first.
        dtm.device.SetPressure(40.0 + round % 20);
        control->Clear();
        return bench::Seconds([&] {
            VARIANT_BOOL queued = VARIANT_FALSE;
            if (FAILED(
                    access->RequestParameterRead(onlineDataSet, invoker.Get(), sensorValue, VARIANT_FALSE, &queued)) ||
                queued != VARIANT_TRUE || !control->WaitUntil(notified, 10000))
                Fail("a read of the primary variable was not notified");
        });
    };

    CForeignApartment apartment;
    std::vector<double> reads, floors;
    for (int round = 0; round < 5; ++round)
    {
        read(round);
        FloorOfRead(apartment);
    }
    for (int round = 0; round < 41; ++round)
    {
        reads.push_back(read(round));
        floors.push_back(FloorOfRead(apartment));
    }
    VARIANT_BOOL unregistered = VARIANT_FALSE;
    services->UnregisterActiveXControl(com::Bstr(L"bench").Get(), VARIANT_FALSE, &unregistered);
    dtm.Close();
    results.Add("read_vs_floor", bench::Median(reads) / bench::Median(floors));
}

int VisibleWindows(HWND parent)
{
    const std::vector<HWND> windows = harness::Descendants(parent);
    return static_cast<int>(
        std::ranges::count_if(windows, [](HWND window) { return IsWindowVisible(window) != FALSE; }));
}

HTREEITEM FindItem(HWND tree, HTREEITEM item, std::wstring_view label)
{
    for (; item; item = TreeView_GetNextSibling(tree, item))
    {
        if (label == ItemLabel(tree, item))
            return item;
        TreeView_Expand(tree, item, TVE_EXPAND);
        if (HTREEITEM found = FindItem(tree, TreeView_GetChild(tree, item), label))
            return found;
    }
    return nullptr;
}

// Selects the item and waits until the page it shows is painted.
double Show(HWND frame, HWND tree, HTREEITEM item)
{
    return bench::Seconds([&] {
        TreeView_SelectItem(tree, item);
        PumpUntilIdle(frame);
    });
}

// As many bare controls as the page shows, created, painted and destroyed.
double BarePage(HWND parent, int controls)
{
    return bench::Seconds([&] {
        std::vector<HWND> windows;
        for (int i = 0; i < controls; ++i)
        {
            const wchar_t* kind = i % 2 == 0 ? L"STATIC" : L"EDIT";
            windows.push_back(CreateWindowExW(0, kind, L"12.345", WS_CHILD | WS_VISIBLE | WS_BORDER, 10 + (i % 4) * 200,
                                              10 + (i / 4) * 24, 180, 22, parent, nullptr, nullptr, nullptr));
        }
        PumpUntilIdle(parent);
        for (HWND window : windows)
            DestroyWindow(window);
        PumpUntilIdle();
    });
}

// page_vs_floor: the review page of the online user interface, selected from the first page,
// against bare controls in a window of the same size.
void MeasurePage(Results& results)
{
    OnlineDtm dtm;
    std::vector<double> pages, floors;
    {
        CControlHost host({1000, 720}, true);
        if (!host.Open(*dtm.frame.Dtm(), FunctionCallDocument(L"3"), L"bench-page"))
            Fail("the online user interface does not open");
        const HWND frame = host.FrameWindow();
        HWND tree = nullptr;
        if (!harness::PumpUntil([&] { return (tree = FindChild(frame, WC_TREEVIEWW)) != nullptr; }, 60000))
            Fail("the online user interface shows no navigation tree");
        PumpUntilIdle();
        const HTREEITEM first = TreeView_GetRoot(tree);
        const HTREEITEM review = FindItem(tree, first, L"Review");
        if (!review || review == first)
            Fail("the navigation tree has no review page");
        Show(frame, tree, review);
        const int shown = VisibleWindows(frame);
        Show(frame, tree, first);

        HWND bare = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 720, nullptr,
                                    nullptr, nullptr, nullptr);
        PumpUntilIdle();
        for (int round = 0; round < 15; ++round)
        {
            pages.push_back(Show(frame, tree, review));
            Show(frame, tree, first);
            floors.push_back(BarePage(bare, shown));
        }
        DestroyWindow(bare);
        host.PrepareToRelease();
        host.Close();
    }
    dtm.Close();
    results.Add("page_vs_floor", bench::Median(pages) / bench::Median(floors));
}

// One whole life: create, configure, go online with the window open, close, release.
void OneLife()
{
    OnlineDtm dtm;
    {
        CControlHost host({1000, 720}, false);
        if (!host.Open(*dtm.frame.Dtm(), FunctionCallDocument(L"3"), L"bench-life"))
            Fail("the online user interface does not open");
        if (!harness::PumpUntil([&] { return FindChild(host.FrameWindow(), WC_TREEVIEWW, nullptr, false) != nullptr; },
                                60000))
            Fail("the online user interface shows no navigation tree");
        PumpUntilIdle();
        host.PrepareToRelease();
        host.Close();
    }
    dtm.Close();
    // The channel goes with the DTM; its events thread ends once the sink's proxy is released.
}

// leak_kib: what whole lives leave behind, after warm-up. Wine keeps a server endpoint for every
// apartment that ever handed out an object and serves at most 64, and each connection's events
// thread is such an apartment: one process gets about 62 connections in its life, of which the
// other benchmarks use a few. So under Wine the figure covers 40 lives, and its name says so.
void MeasureLeak(Results& results)
{
    constexpr int warmUp = 5;
    constexpr int lives = 40;
    for (int i = 0; i < warmUp; ++i)
        OneLife();
    PumpUntilIdle();
    const double before = bench::PrivateKiB();
    for (int i = 0; i < lives; ++i)
        OneLife();
    PumpUntilIdle();
    results.Add("leak_kib_40_lives", bench::PrivateKiB() - before);
}

int Run()
{
    RegisterFdtLibrary();
    Results results;
    MeasureRead(results);
    MeasurePage(results);
    MeasureInstances(results);
    MeasureLeak(results);
    return 0;
}
} // namespace

int main()
{
    if (FAILED(OleInitialize(nullptr)))
        return 2;
    int exitCode = 1;
    try
    {
        exitCode = Run();
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "bench: %s\n", error.what());
    }
    OleUninitialize();
    return exitCode;
}
