// QuolanFrame: the minimal frame application behind `./dev run`. It drives the registered DTM in
// the FDT order against the simulated transmitter, whose pressure moves slowly, and either opens
// the online user interface in a window or, headless, reads every readable device parameter
// through the DTM's COM interfaces and prints it.
//
//   QuolanFrame.exe [--headless] [--trace FILE] [--screenshots DIR]
#include "foundation/errors/BaseException.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"
#include "harness/app/Screenshots.h"
#include "harness/channel/ParentChannel.h"
#include "harness/frame/ControlHost.h"
#include "harness/frame/FdtLibrary.h"
#include "harness/frame/RecordingControl.h"
#include "harness/frame/TestFrame.h"
#include "harness/transmitter/SimulatedTransmitter.h"
#include "platform/com/Owners.h"

#include <MireloSatellite.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr wchar_t dtmProgId[] = L"TolvanetQuolan.DTMCore";
constexpr wchar_t onlineUI[] = L"QuolanOnlineUI.UICtrl";
constexpr long onlineDataSet = 2;

// An empty path turns that output off. With headless set, the screenshots folder has no effect,
// because RunHeadless never receives the options.
struct Options
{
    bool headless = false;
    std::wstring trace;
    std::wstring screenshots;
};

[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
}

Options ParseOptions(int argc, wchar_t** argv)
{
    Options options;
    // Without a display there is no window to show.
    options.headless = GetSystemMetrics(SM_CXSCREEN) == 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::wstring argument = argv[i];
        // Takes the following argument and moves the loop index past it, so "--trace out.txt" uses
        // up two arguments; an option that stands last without its value fails.
        const auto value = [&]() -> std::wstring {
            if (i + 1 >= argc)
                Fail(Utf8(argument) + " needs a value");
            return argv[++i];
        };
        if (argument == L"--headless")
            options.headless = true;
        else if (argument == L"--trace")
            options.trace = value();
        else if (argument == L"--screenshots")
            options.screenshots = value();
        else
            Fail("unknown argument " + Utf8(argument));
    }
    return options;
}

std::wstring Text(BSTR text)
{
    // The length comes from the BSTR itself, so embedded nulls survive, and a null BSTR reads as
    // empty text.
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

// The pressure of the process: a slow swing around the middle of the factory range (0 to 100 kPa).
class CMovingPressure
{
public:
    explicit CMovingPressure(CSimulatedTransmitter& device) : m_device(device), m_start(GetTickCount())
    {
        // A timer callback carries no object pointer, so Tick finds its object through this
        // static; that allows one live instance at a time.
        s_instance = this;
        // Without a window the system chooses the timer id, and KillTimer needs the returned one.
        // Tick runs only while this thread dispatches messages, so the pressure stands still when
        // nothing pumps.
        m_timer = SetTimer(nullptr, 0, 500, &CMovingPressure::Tick);
        Move();
    }
    ~CMovingPressure()
    {
        // KillTimer does not remove a WM_TIMER that is already queued; clearing s_instance makes
        // such a late Tick do nothing.
        KillTimer(nullptr, m_timer);
        s_instance = nullptr;
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_instance)
            s_instance->Move();
    }
    void Move()
    {
        // One swing takes 60 s: the pressure is 50 at 0 s, 70 at 15 s and 30 at 45 s. The unsigned
        // subtraction stays right when the tick count wraps around.
        const double seconds = (GetTickCount() - m_start) / 1000.0;
        m_device.SetPressure(50.0 + 20.0 * std::sin(seconds * 2.0 * 3.14159265358979 / 60.0));
    }

    static inline CMovingPressure* s_instance = nullptr;
    CSimulatedTransmitter& m_device;
    DWORD m_start;
    UINT_PTR m_timer = 0;
};

// A line per exchange in the trace file, in the order of the exchanges.
class CTrace
{
public:
    CTrace(CSimulatedTransmitter& device, const std::wstring& path) : m_device(device)
    {
        if (path.empty())
            return;
        m_file.open(path.c_str(), std::ios::binary | std::ios::trunc);
        if (!m_file)
            Fail("cannot write the trace file " + Utf8(path));
        m_device.SetExchangeObserver(
            [this](const LoggedRequest& request, const std::optional<TransmitterReply>& reply) {
                m_file << FormatExchange(request, reply) << '\n';
                // Flushing each line gets the exchanges so far into the file even if the process
                // ends abruptly.
                m_file.flush();
            });
    }
    // The observer captures this object, so it must be removed before m_file is destroyed. The
    // device has to outlive the trace for the same reason.
    ~CTrace() { m_device.SetExchangeObserver({}); }

private:
    CSimulatedTransmitter& m_device;
    std::ofstream m_file;
};

com::Ptr<IParameterAccess> Access(CTestFrame& frame)
{
    return frame.Interface<IParameterAccess>(L"IParameterAccess");
}

// Null for a menu that describes no view.
XmlDocumentPtr LoadLayout(HRESULT result, BSTR layout, const char* operation)
{
    // Takes over the BSTR: the text is copied and the string freed before the result is checked,
    // so a failure does not leak it.
    const std::wstring text = Text(layout);
    SysFreeString(layout);
    if (FAILED(result))
        Fail(std::string("IParameterAccess::") + operation + " failed");
    if (text.empty())
        return nullptr;
    return GetXMLLoader().LoadFromString(text, false, g_NullNamespaceManager);
}

std::vector<std::wstring> AttributesOf(IXMLDOMNode& document, std::wstring_view query, std::wstring_view name)
{
    const auto nodes = SelectNodes(document, query);
    std::vector<std::wstring> values;
    // Gives one entry per selected node, so two calls with the same query yield lists that match
    // by index; Describe pairs tags with captions that way.
    for (long index = 0; index < XmlDom::Length(*nodes.Get()); ++index)
        values.push_back(CXMLUtilities::GetAttributeValue(XmlDom::Item(*nodes.Get(), index).Get(), L"", name, false));
    return values;
}

std::optional<long> Decimal(const std::wstring& text)
{
    wchar_t* end = nullptr;
    const long value = std::wcstol(text.c_str(), &end, 10);
    // The whole text must be used up: "12" gives 12, while "12a" and the empty text give nothing.
    if (text.empty() || !end || *end != L'\0')
        return std::nullopt;
    return value;
}

// The parameter ids that the views of the online user interface show, in the order of the
// navigation tree and of each view's controls.
std::vector<long> ShownParameters(IParameterAccess& access)
{
    const com::Bstr ui(onlineUI);
    BSTR layout = nullptr;
    const HRESULT found = access.GetLayoutDescription(ui.Get(), onlineDataSet, &layout);
    const auto navigation = LoadLayout(found, layout, "GetLayoutDescription");
    if (!navigation)
        Fail("the DTM describes no layout");
    // The vector keeps the order of first appearance and the set drops repeats: views that show 5,
    // 7 and then 7, 9 give 5, 7, 9.
    std::vector<long> ids;
    std::set<long> seen;
    for (const auto& entry : AttributesOf(*navigation.Get(), L"//Entry", L"assignedApplicationViewId"))
    {
        const auto menu = Decimal(entry);
        // An entry whose view id is no decimal number opens no view and is passed over.
        if (!menu)
            continue;
        BSTR viewLayout = nullptr;
        const HRESULT described = access.GetLayoutDescriptionForMenu(ui.Get(), onlineDataSet, *menu, &viewLayout);
        const auto view = LoadLayout(described, viewLayout, "GetLayoutDescriptionForMenu");
        if (!view)
            continue;
        for (const auto& tag : AttributesOf(*view.Get(), L"//ApplicationArea//*[@tag]", L"tag"))
            if (const auto id = Decimal(tag); id && seen.insert(*id).second)
                ids.push_back(*id);
    }
    return ids;
}

struct ParameterLine
{
    std::wstring name, value, unit, handling;
};

ParameterLine Describe(IParameterAccess& access, long id)
{
    long type = 0;
    BSTR description = nullptr;
    if (FAILED(access.GetParameterDescription(onlineDataSet, id, &type, &description)))
        Fail("IParameterAccess::GetParameterDescription failed for " + std::to_string(id));
    const std::wstring text = Text(description);
    SysFreeString(description);
    const auto document = GetXMLLoader().LoadFromString(text, false, g_NullNamespaceManager);
    const auto root = SelectNode(*document.Get(), L"/*");
    // A description without a root element gives an empty line; its empty handling fails Readable,
    // so RunHeadless leaves the parameter out.
    if (!root)
        return {};
    const auto attribute = [&](const wchar_t* name) {
        return CXMLUtilities::GetAttributeValue(root.Get(), L"", name, false);
    };
    ParameterLine line{attribute(L"name"), attribute(L"value"), attribute(L"unit"), attribute(L"handling")};
    // An enumeration's value is the tag of its choice; the caption is what a technician reads.
    const auto tags = AttributesOf(*root.Get(), L"ChoiceCollection/Choice", L"tag");
    const auto captions = AttributesOf(*root.Get(), L"ChoiceCollection/Choice", L"caption");
    for (std::size_t i = 0; i < tags.size() && i < captions.size(); ++i)
        if (tags[i] == line.value)
        {
            // With value "2", tags 1, 2, 3 and captions A, B, C, the value becomes B. The loop
            // must stop here, since the new value could equal a later tag. A value without a
            // matching tag stays as it is, as for a parameter without choices.
            line.value = captions[i];
            break;
        }
    return line;
}

bool Readable(const ParameterLine& line)
{
    return line.handling == L"ParameterHandlingRead" || line.handling == L"ParameterHandlingBoth";
}

// Goes online as the online user interface does, with a recording control in its place, reads
// every readable parameter of the layout and prints it.
void RunHeadless(CTestFrame& frame)
{
    const auto control = com::Make<CRecordingControl>();
    const auto services = frame.Interface<IDTMBaseServices>(L"IDTMBaseServices");
    VARIANT_BOOL granted = VARIANT_FALSE;
    // The control has to be registered before the edit session starts, because the end of going
    // online is learned from the notification with code 142 that it records.
    if (FAILED(services->RegisterActiveXControl(com::Bstr(onlineUI).Get(), com::Bstr(L"headless").Get(), control.Get(),
                                                VARIANT_FALSE, &granted)))
        Fail("IDTMBaseServices::RegisterActiveXControl failed");
    const auto access = Access(frame);
    VARIANT_BOOL accepted = VARIANT_FALSE;
    if (FAILED(access->ManageEditSession(onlineDataSet, 0, com::Bstr(L"").Get(), &accepted)) ||
        accepted != VARIANT_TRUE)
        Fail("the DTM refused to go online");
    if (!control->WaitFor(142, 1, 60000))
        Fail("going online did not end within 60 s");
    // The wait only shows that the notification came; its text tells whether going online worked.
    if (const std::wstring last = control->Last(142); last != L"success")
        Fail("going online ended with \"" + Utf8(last) + "\"");

    const std::vector<long> shown = ShownParameters(*access.Get());
    for (const long id : shown)
    {
        // This first description decides whether the parameter is readable, and it is what gets
        // printed when the read request is not accepted.
        ParameterLine line = Describe(*access.Get(), id);
        if (!Readable(line))
            continue;
        // A read that changes nothing sends nothing: a value still unchanged after a while is the
        // device's.
        const std::wstring decimal = std::to_wstring(id);
        const auto answered = [&] {
            // Notifications for other parameters may arrive during the wait, so the text must
            // equal this parameter's id in decimal.
            for (const Notification& notification : control->Received())
                if ((notification.code == 130 || notification.code == 100) && notification.text == decimal)
                    return true;
            return false;
        };
        // Must come before the request: clearing afterwards could drop a quick answer, and not
        // clearing would let an old notification for the same id end the wait at once.
        control->Clear();
        VARIANT_BOOL queued = VARIANT_FALSE;
        if (SUCCEEDED(access->RequestParameterRead(onlineDataSet, com::Bstr(L"headless").Get(), id, 0, &queued)) &&
            queued == VARIANT_TRUE)
        {
            // The result is ignored on purpose, as a time-out is no error here. Each parameter
            // without a notification costs the full 2 s, so 30 of them take about a minute.
            control->WaitUntil(answered, 2000);
            line = Describe(*access.Get(), id);
        }
        std::printf("%s\t%s\t%s\n", Utf8(line.name).c_str(), Utf8(line.value).c_str(), Utf8(line.unit).c_str());
    }
    // The lines are written out before the teardown, so a failure there cannot hold them back.
    std::fflush(stdout);
    VARIANT_BOOL unregistered = VARIANT_FALSE;
    services->UnregisterActiveXControl(com::Bstr(L"headless").Get(), VARIANT_FALSE, &unregistered);
}

// Opens the online user interface in a frame window and pumps until the user closes it.
void RunWindow(CTestFrame& frame, const Options& options)
{
    CControlHost host({1000, 720}, true);
    if (!host.Open(*frame.Dtm(), FunctionCallDocument(L"3"), L"online-1"))
        Fail("the online user interface refused to open");
    // With a folder given, the run takes its pictures and ends by itself, without waiting for the
    // user to close the window.
    if (!options.screenshots.empty())
    {
        SaveEveryPage(host.FrameWindow(), options.screenshots);
        host.PrepareToRelease();
        host.Close();
        return;
    }
    MSG message;
    // The window is checked before each wait because its closing need not post WM_QUIT.
    // GetMessageW returns 0 for WM_QUIT and -1 for an error, and both end the loop.
    while (IsWindow(host.FrameWindow()) && GetMessageW(&message, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    host.PrepareToRelease();
    host.Close();
}

int Run(const Options& options)
{
    RegisterFdtLibrary();
    // The trace, the pressure and the channel refer to this device. Locals are destroyed in
    // reverse order, so it must stay declared before them.
    CSimulatedTransmitter device;
    const CTrace trace(device, options.trace);
    const CMovingPressure pressure(device);
    const auto channel = CParentChannel::Create(device);
    // Answers arrive through a posted message, not inside the request call, so they depend on a
    // running message loop.
    channel->SetTiming(EAnswerTiming::Later);

    CTestFrame frame;
    frame.SetDeadline(30000);
    frame.Create(dtmProgId);
    frame.ConfigureNewDevice();
    frame.SetCommunication(channel.Get());
    if (options.headless)
        RunHeadless(frame);
    else
        RunWindow(frame, options);
    // The teardown reverses the setup: the communication is released while the DTM still exists,
    // then the DTM itself. Each release has its own preparing call, which goes first.
    frame.PrepareToReleaseCommunication();
    frame.ReleaseCommunication();
    frame.PrepareToRelease();
    frame.Release();
    return 0;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    // ActiveX controls need a single-threaded apartment with OLE, which this call sets up for the
    // thread.
    if (FAILED(OleInitialize(nullptr)))
    {
        std::fprintf(stderr, "QuolanFrame: OLE does not start\n");
        return 2;
    }
    // Stays 1 when the run throws; a completed run sets 0, and 2 is kept for OLE failing to start.
    int exitCode = 1;
    try
    {
        // The objects of a run are locals of Run, so they are destroyed before OleUninitialize,
        // also when an exception ends the run.
        exitCode = Run(ParseOptions(argc, argv));
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "QuolanFrame: %s\n", error.what());
    }
    catch (const CBaseException& error)
    {
        std::fprintf(stderr, "QuolanFrame: error %u: %s\n", static_cast<unsigned>(error.GetErrorCode()),
                     Utf8(error.GetDetails()).c_str());
    }
    OleUninitialize();
    return exitCode;
}
