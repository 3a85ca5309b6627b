// Seeded loops over the registered DTM server: damaged data sets, a device answering every
// command with every length and random bytes, damaged documents and random calls from the frame,
// releases at random moments, two DTMs with open windows side by side, and an automation client
// calling every member of every dual interface with any arguments in every state. Each loop is
// bounded in time; QUOLAN_SEED=n replays one run, and a failure names the seed and the round.
//
// QUOLAN_SOAK=1 runs them long (QUOLAN_NO_STRESS=1 keeps them short whatever else is set). Under
// Wine one process can make only about 60 connections in its life, so a soak is spread over
// several processes: QUOLAN_SOAK_PARTS=n of them, this one being QUOLAN_SOAK_PART=k (from 0).
// The exhaustive loops take every n-th case from the k-th on; each process releases
// releasesPerProcess DTMs. `./dev test --soak` runs the parts.
//
// The release and frame loops widen the windows between the DTM's threads
// (platform/threads/HandOver.h) with waits drawn from the case's seed, and play the frames that
// let go early: one that releases an aggregated DTM at once after asking for the communication's
// release, one that asks twice while its handler of the report lets go of the DTM, one that ends
// the DTM in its handler of a call from the worker (a question, a save request, a lock), one that
// lets go once the shutdown's close waits behind a read at the parent, and one that lets go while
// the worker holds the frame's lock. What they check comes from the frame and the parent: every
// granted lock given back, every connection ended, the DTM's release reported at most once.
#include "harness/frame/RecordingControl.h"

#include "foundation/threads/Handle.h"
#include "harness/channel/ParentChannel.h"
#include "harness/frame/ControlHost.h"
#include "harness/frame/FdtLibrary.h"
#include "harness/frame/TestFrame.h"
#include "harness/transmitter/SimulatedTransmitter.h"
#include "platform/com/Owners.h"
#include "support/CrashReport.h"
#include "support/MemoryStreams.h"
#include "support/Watchdog.h"
#include "system/AggregatingOuter.h"
#include "system/LateBoundFuzzer.h"
#include "system/ServerModule.h"

#include <Fdt.h>
#include <HalvoxSatellite.h>
#include <MireloObserveSatellite.h>
#include <MireloSatellite.h>
#include <QuolanDtm.h>
#include <QuolanOnlineUI.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr wchar_t progId[] = L"TolvanetQuolan.DTMCore";
constexpr wchar_t onlineUI[] = L"QuolanOnlineUI.UICtrl";
constexpr long Online = 2;
constexpr long DampingParameter = 10;
constexpr long FirstMenu = 1005002;
constexpr long LastMenu = 1005017;
constexpr wchar_t reportOfTheCommunication[] = L"IDtmEvents::OnPreparedToReleaseCommunication";
constexpr wchar_t reportOfTheRelease[] = L"IDtmEvents::OnPreparedToRelease";

bool Flag(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && std::string(value) == "1";
}

bool Soak()
{
    return Flag("QUOLAN_SOAK") && !Flag("QUOLAN_NO_STRESS");
}

// How long a loop runs: a few seconds in the ordinary run, long in the soak.
Clock::duration Budget(int shortSeconds, int soakSeconds)
{
    return std::chrono::seconds(Soak() ? soakSeconds : shortSeconds);
}

// A whole number of 32 bits from the environment, or `otherwise` when it is not set. Anything else
// ends the program with the setting's name: a seed or share that was misread would replay another
// run than the one named.
unsigned long EnvironmentNumber(const char* name, unsigned long otherwise)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return otherwise;
    const std::string text(value);
    const bool whole = text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos &&
                       std::stoull(text) <= 0xFFFFFFFFull;
    if (!whole)
    {
        std::fprintf(stderr, "%s must be a whole number of 32 bits, not '%s'\n", name, value);
        std::exit(2);
    }
    return static_cast<unsigned long>(std::stoull(text));
}

// This process's share of an exhaustive loop: the cases whose index modulo the count of parts is
// this part. The ordinary run is one part.
struct SoakShare
{
    std::size_t part = 0;
    std::size_t parts = 1;

    bool Takes(std::size_t index) const { return index % parts == part; }
};

SoakShare Share()
{
    if (!Soak())
        return {};
    const std::size_t parts = std::max<std::size_t>(1, EnvironmentNumber("QUOLAN_SOAK_PARTS", 1));
    return {EnvironmentNumber("QUOLAN_SOAK_PART", 0) % parts, parts};
}

// What the loop under way is doing, for the watchdog to name when it ends a run that hangs; the
// watchdog reads it on its own thread only then, as a diagnosis. The crash report reads it too.
char g_step[200] = "a stress loop";
// The case under way and its seed, for the crash report: a crash in the middle of a loop names
// what replays it.
char g_case[200] = "no stress case yet";

template <class... Arguments>
void At(const char* format, Arguments... arguments)
{
    std::snprintf(g_step, sizeof(g_step), format, arguments...);
}

// The first failed creation of the DTM in this process. A server that cannot be created fails
// every later case at once with that error instead of trying again in each.
std::string g_creationFailure;

// Creates the DTM with a deadline of its own: a creation that hangs ends the run at once and says
// so, instead of using up the time of the whole program. An aggregated DTM is a part of an outer
// object of the frame's, which the frame holds in its place.
void CreateDtm(CTestFrame& frame, bool aggregated = false)
{
    if (!g_creationFailure.empty())
        throw std::runtime_error("the DTM could not be created earlier in this run: " + g_creationFailure);
    TestSupport::CWatchdog watchdog("the creation of the DTM", 60000);
    try
    {
        if (!aggregated)
        {
            frame.Create(progId);
            return;
        }
        const com::Ptr<CAggregatingOuter> outer = com::Make<CAggregatingOuter>();
        const HRESULT created = outer->Aggregate(progId);
        if (FAILED(created))
            throw CFrameStepError(L"CoCreateInstance as a part", std::to_wstring(created));
        frame.Attach(static_cast<IPersist*>(outer.Get()));
    }
    catch (const CFrameStepError& error)
    {
        g_creationFailure = error.what();
        throw;
    }
}

// Widens the hand-over points between the DTM's threads while it lives, with waits drawn from the
// seed. The DTMs read the variable in this process; the seed comes from the case's, so that
// QUOLAN_SEED replays the waits as well.
class CWidenedWindows
{
public:
    explicit CWidenedWindows(unsigned seed)
    {
        SetEnvironmentVariableA("QUOLAN_WIDEN_SEED", std::to_string(seed).c_str());
    }
    CWidenedWindows(const CWidenedWindows&) = delete;
    CWidenedWindows& operator=(const CWidenedWindows&) = delete;
    ~CWidenedWindows() { SetEnvironmentVariableA("QUOLAN_WIDEN_SEED", nullptr); }
};

// The ordinary run ends, naming the step under way, before CTest's time-out of the program (600 s)
// would end it without a word: the deadlines of the single tests add up to more than that. Never
// destroyed, so that it also covers the end of the process. The soak has its own time-out.
void WatchTheWholeRun()
{
    if (!Soak())
    {
        [[maybe_unused]] static const auto* const watchdog = new TestSupport::CWatchdog(g_step, 540000);
    }
}

// Connections per process: the release loop's, with the few of the other loops, stay well under
// what Wine serves a process in its life.
constexpr std::size_t releasesPerProcess = 40;

unsigned Seed()
{
    return static_cast<unsigned>(
        EnvironmentNumber("QUOLAN_SEED", static_cast<unsigned long>(Clock::now().time_since_epoch().count())));
}

// Pumps this thread's messages for a while: the DTM's answers come through them.
void Pump(DWORD milliseconds)
{
    harness::PumpUntil([] { return false; }, milliseconds);
}

// Serves the calls that other apartments make on this thread, and nothing else, until the first
// message posted to the thread is one for another window (or for the thread itself); that message
// stays in the queue. False when none came within the time.
bool ServeCallsUntilAPostWaits(DWORD milliseconds)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;)
    {
        MSG waiting;
        if (PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE | PM_QS_POSTMESSAGE))
        {
            // COM posts each call from another apartment to its window of the thread.
            if (harness::ClassOf(waiting.hwnd) != L"OleMainThreadWndClass")
                return true;
            if (PeekMessageW(&waiting, waiting.hwnd, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE))
                DispatchMessageW(&waiting);
            continue;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= end)
            return false;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 50)),
                                    QS_POSTMESSAGE | QS_SENDMESSAGE, 0);
    }
}

std::size_t ThreadsOfThisProcess()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    std::size_t count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    CloseHandle(snapshot);
    return count;
}

BOOL CALLBACK CountWindow(HWND window, LPARAM count)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId())
        ++*reinterpret_cast<std::size_t*>(count);
    return TRUE;
}

std::size_t WindowsOfThisProcess()
{
    std::size_t count = 0;
    EnumWindows(&CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

constexpr long Offline = 1;
constexpr wchar_t lockOfTheDataSet[] = L"IFdtContainer::LockDataSet";
constexpr wchar_t unlockOfTheDataSet[] = L"IFdtContainer::UnlockDataSet";
constexpr wchar_t saveRequest[] = L"IFdtContainer::SaveRequest";
constexpr wchar_t question[] = L"IFdtDialog::UserDialog";
// The user's Cancel, as the frame answers the DTM's question.
constexpr wchar_t cancelled[] =
    L"<FDT xmlns='x-schema:FDTUserMessageSchema.xml'><UserMessageAnswer resultMessage='buttonCancel'/></FDT>";

// A parent that answers what it holds a while later, from the message loop of its thread (the
// frame's), and every later request as it comes: whoever waits for those answers on that thread
// must pump. Nothing is answered once this is gone.
class CHeldAnswersLater
{
public:
    CHeldAnswersLater(CParentChannel& channel, UINT after) : m_timer(SetTimer(nullptr, 0, after, &Answer))
    {
        s_channels[m_timer] = &channel;
    }
    CHeldAnswersLater(const CHeldAnswersLater&) = delete;
    CHeldAnswersLater& operator=(const CHeldAnswersLater&) = delete;
    ~CHeldAnswersLater()
    {
        KillTimer(nullptr, m_timer);
        s_channels.erase(m_timer);
    }

private:
    static void CALLBACK Answer(HWND, UINT, UINT_PTR timer, DWORD)
    {
        KillTimer(nullptr, timer);
        const auto found = s_channels.find(timer);
        if (found == s_channels.end())
            return;
        CParentChannel& channel = *found->second;
        s_channels.erase(found);
        channel.SetTiming(EAnswerTiming::Later);
        channel.ReleaseHeld();
    }

    UINT_PTR m_timer;
    static inline std::map<UINT_PTR, CParentChannel*> s_channels;
};

// The worker's call into the frame inside whose handler the frame ends the DTM.
enum class EWorkersCall
{
    Question,    // the loop warning of a damping write
    SaveRequest, // an applied offline edit offered for saving
    Lock,        // the lock of the data set that the save request takes first
};

// One DTM with its frame, parent channel, transmitter and recording control. The channel and
// its sink proxy go with the rig, so that the DTM's communication events thread can end.
struct CRig
{
    CSimulatedTransmitter transmitter;
    com::Ptr<CParentChannel> channel;
    CTestFrame frame;
    com::Ptr<CRecordingControl> control;
    bool communicationSet = false;
    std::size_t refusedForAMethod = 0;
    // Whether the frame is inside its own IDtm::PrepareToRelease, and how often the DTM reported
    // OnPreparedToRelease there. The container may be served by another thread.
    std::atomic<bool> preparing = false;
    std::atomic<std::size_t> reportedInTheCall = 0;
    std::unique_ptr<CHeldAnswersLater> heldAnswers;

    explicit CRig(bool aggregated = false)
    {
        frame.SetDeadline(20000);
        channel = CParentChannel::Create(transmitter);
        channel->SetTiming(EAnswerTiming::Later);
        CreateDtm(frame, aggregated);
        FrameScript script = frame.Container().Script();
        script.reactions[reportOfTheRelease] = [this] { reportedInTheCall += preparing ? 1 : 0; };
        frame.Container().SetScript(script);
    }
    CRig(const CRig&) = delete;
    CRig& operator=(const CRig&) = delete;

    void StartNewDevice()
    {
        frame.ConfigureNewDevice();
        Connect();
    }

    void Connect()
    {
        frame.SetCommunication(channel.Get());
        communicationSet = true;
        control = com::Make<CRecordingControl>();
        VARIANT_BOOL granted = VARIANT_FALSE;
        ASSERT_EQ(Services()->RegisterActiveXControl(com::Bstr(onlineUI).Get(), com::Bstr(L"ui-1").Get(), control.Get(),
                                                     VARIANT_FALSE, &granted),
                  S_OK);
    }

    com::Ptr<IDTMBaseServices> Services() { return frame.Interface<IDTMBaseServices>(L"IDTMBaseServices"); }
    com::Ptr<IParameterAccess> Access() { return frame.Interface<IParameterAccess>(L"IParameterAccess"); }

    bool StartUpload()
    {
        VARIANT_BOOL result = VARIANT_FALSE;
        return SUCCEEDED(Access()->ManageEditSession(Online, 0, com::Bstr(L"").Get(), &result)) &&
               result == VARIANT_TRUE;
    }

    // Asks for a read of every parameter and pumps until the device has had no request for a
    // while; false when the requests do not stop.
    bool ReadEverything()
    {
        const com::Ptr<IParameterAccess> access = Access();
        for (long parameter = 0; parameter < 240; ++parameter)
        {
            VARIANT_BOOL queued = VARIANT_FALSE;
            access->RequestParameterRead(Online, com::Bstr(L"stress").Get(), parameter, VARIANT_FALSE, &queued);
        }
        std::size_t seen = transmitter.Requests().size();
        auto quietSince = Clock::now();
        return harness::PumpUntil(
            [&] {
                const std::size_t now = transmitter.Requests().size();
                if (now != seen)
                {
                    seen = now;
                    quietSince = Clock::now();
                }
                return Clock::now() - quietSince > std::chrono::milliseconds(200);
            },
            20000);
    }

    void GoOnline()
    {
        control->Clear();
        ASSERT_TRUE(StartUpload());
        ASSERT_TRUE(control->WaitFor(142)) << "no end of the upload";
    }

    // A method that must put the device back before it ends (the loop test, once it may have
    // fixed the current) keeps the DTM from letting the communication go: the DTM tells the user
    // so and answers false. The user then cancels the method, which runs its closing steps and
    // ends, and the frame asks again.
    void PrepareToReleaseCommunication()
    {
        try
        {
            frame.PrepareToReleaseCommunication();
            return;
        }
        catch (const CFrameStepError&)
        {
            if (!MethodRuns())
                throw;
        }
        CancelTheRunningMethod();
        frame.PrepareToReleaseCommunication();
    }

    void CancelTheRunningMethod()
    {
        ++refusedForAMethod;
        const std::size_t ended = control->Count(5001);
        VARIANT_BOOL done = VARIANT_FALSE;
        EXPECT_EQ(frame.Interface<IMethodInteraction>(L"CancelMethod")->CancelMethod(com::Bstr(L"").Get(), &done),
                  S_OK);
        EXPECT_TRUE(control->WaitFor(5001, ended + 1)) << "the cancelled method never ended";
    }

    // IDtm::PrepareToReleaseCommunication as the frame calls it itself, without pumping; a method
    // that cannot let the communication go is cancelled first, as above. Answers the DTM's answer.
    bool AskToReleaseCommunication(IDtm& dtm)
    {
        for (int asked = 0;; ++asked)
        {
            VARIANT_BOOL answer = VARIANT_FALSE;
            const HRESULT result = dtm.PrepareToReleaseCommunication(&answer);
            EXPECT_EQ(result, S_OK);
            if (answer == VARIANT_TRUE || asked > 0 || !MethodRuns())
                return answer == VARIANT_TRUE;
            CancelTheRunningMethod();
        }
    }

    // The frame lets go of the DTM at once after asking for the communication's release, while an
    // answer of the parent is still on its way (unless a method waits for the user): the DTM goes
    // with that last release, and its report, which can come only then, reaches nobody. Answers the
    // count of the last release.
    ULONG ReleaseAtOnceAfterAsking()
    {
        if (!MethodRuns())
        {
            const std::size_t requests = channel->Requests().size();
            VARIANT_BOOL queued = VARIANT_FALSE;
            Access()->RequestParameterRead(Online, com::Bstr(L"stress").Get(), DampingParameter, VARIANT_FALSE,
                                           &queued);
            EXPECT_TRUE(harness::PumpUntil([&] { return channel->Requests().size() > requests; }, 20000))
                << "no request reached the parent";
        }
        const std::size_t reports = frame.Log().Count(reportOfTheCommunication);
        EXPECT_TRUE(AskToReleaseCommunication(*frame.Interface<IDtm>(L"IDtm").Get()));
        control.Reset();
        const ULONG left = frame.Release();
        communicationSet = false;
        EXPECT_EQ(frame.Log().Count(reportOfTheCommunication), reports)
            << "the report of a DTM that the frame had let go reached the frame";
        return left;
    }

    // IDtm::PrepareToRelease as the frame calls it itself, wherever it is: true, unless the
    // communication is still set.
    void AskToPrepareTheRelease(std::string_view where)
    {
        VARIANT_BOOL answer = VARIANT_FALSE;
        preparing = true;
        const HRESULT result = frame.Interface<IDtm>(L"IDtm")->PrepareToRelease(&answer);
        preparing = false;
        EXPECT_EQ(result, S_OK) << "IDtm::PrepareToRelease " << where;
        EXPECT_EQ(answer == VARIANT_TRUE, !communicationSet) << "IDtm::PrepareToRelease " << where;
    }

    // Gives the worker a call to make into the frame: a damping write asks the loop warning, and an
    // applied offline edit is offered for saving under a lock that the worker takes for it.
    void ProvokeTheWorkersCall(EWorkersCall call)
    {
        const bool asking = call == EWorkersCall::Question;
        com::Bstr error;
        EXPECT_EQ(Access()->SetEngineeringValue(asking ? Online : Offline, DampingParameter, com::Bstr(L"1.5").Get(),
                                                error.Out()),
                  S_OK);
        VARIANT_BOOL queued = VARIANT_FALSE;
        if (asking)
            EXPECT_EQ(Access()->RequestParameterWrite(Online, com::Bstr(L"stress").Get(), DampingParameter,
                                                      VARIANT_TRUE, &queued),
                      S_OK);
        else
            EXPECT_EQ(Access()->ManageEditSession(Offline, 2, com::Bstr(L"").Get(), &queued), S_OK);
        EXPECT_EQ(queued, VARIANT_TRUE) << "the worker was given nothing to do";
    }

    // The frame ends the DTM inside its handler of the worker's call, on the frame's thread: it
    // prepares the release there or not, then lets its last reference go, as a frame does whose
    // user closes the project at a question, or whose handler of a save request or a lock lets the
    // DTM go. A question is answered Cancel. Answers the count of the last release; nothing when
    // the worker never called.
    std::optional<ULONG> EndInTheHandlerOf(EWorkersCall call, bool prepareFirst)
    {
        const wchar_t* const method = call == EWorkersCall::Question      ? question
                                      : call == EWorkersCall::SaveRequest ? saveRequest
                                                                          : lockOfTheDataSet;
        // The container runs a copy of its script for each call: what the handler keeps is shared.
        struct Handled
        {
            bool called = false;
            std::optional<ULONG> left;
        };
        const auto handled = std::make_shared<Handled>();
        FrameScript script = frame.Container().Script();
        script.dialogAnswer = cancelled;
        script.reactions[method] = [this, handled, prepareFirst, method] {
            if (std::exchange(handled->called, true))
                return;
            if (prepareFirst)
                AskToPrepareTheRelease("in the frame's handler of " + Utf8(method));
            control.Reset();
            handled->left = frame.Release();
        };
        frame.Container().SetScript(script);
        ProvokeTheWorkersCall(call);
        harness::PumpUntil([&] { return handled->left.has_value(); }, 20000);
        return handled->left;
    }

    // The frame lets the DTM go while the worker holds the frame's lock of the data set: the
    // container, served by a thread of its own, holds the worker's save request until the frame's
    // thread begins the release, and `hold` ms more. The frame prepares the release first or not.
    // Answers the count of the last release; nothing when the worker never offered the data set.
    std::optional<ULONG> ReleaseWhileTheWorkerHoldsTheLock(bool prepareFirst, DWORD hold)
    {
        struct Handover
        {
            Threading::CUniqueHandle saving = Threading::CreateManualResetEvent();
            Threading::CUniqueHandle releasing = Threading::CreateManualResetEvent();
            std::atomic<bool> called = false;
        };
        const auto handover = std::make_shared<Handover>();
        FrameScript script = frame.Container().Script();
        script.reactions[saveRequest] = [handover, hold] {
            if (handover->called.exchange(true))
                return;
            SetEvent(handover->saving.get());
            WaitForSingleObject(handover->releasing.get(), 20000);
            Sleep(hold);
        };
        frame.Container().SetScript(script);
        ProvokeTheWorkersCall(EWorkersCall::SaveRequest);
        const bool saving =
            harness::PumpUntil([&] { return WaitForSingleObject(handover->saving.get(), 0) == WAIT_OBJECT_0; }, 20000);
        SetEvent(handover->releasing.get());
        if (!saving)
            return std::nullopt;
        EXPECT_EQ(frame.Log().Count(lockOfTheDataSet), frame.Log().Count(unlockOfTheDataSet) + 1)
            << "the worker offered the data set for saving without holding the frame's lock";
        if (prepareFirst)
            AskToPrepareTheRelease("while the worker holds the lock");
        control.Reset();
        return frame.Release();
    }

    // The frame asks for the communication's release while the parent holds back its answer to a
    // read, pumps while the shutdown queues its close behind that read, and lets the DTM go. The
    // parent answers `answerAfter` ms later, from its thread's message loop. A method that keeps
    // the communication is cancelled first. Answers the count of the last release.
    ULONG ReleaseWithTheCloseQueued(UINT answerAfter)
    {
        if (MethodRuns())
            CancelTheRunningMethod();
        channel->SetTiming(EAnswerTiming::Held);
        VARIANT_BOOL queued = VARIANT_FALSE;
        Access()->RequestParameterRead(Online, com::Bstr(L"stress").Get(), DampingParameter, VARIANT_FALSE, &queued);
        EXPECT_TRUE(harness::PumpUntil([&] { return channel->HeldCount() > 0; }, 20000))
            << "the parent holds no request";
        EXPECT_TRUE(AskToReleaseCommunication(*frame.Interface<IDtm>(L"IDtm").Get()));
        Pump(500);
        heldAnswers = std::make_unique<CHeldAnswersLater>(*channel.Get(), answerAfter);
        control.Reset();
        communicationSet = false;
        return frame.Release();
    }

    // What the frame and the parent hold once the frame has let the DTM go: every lock that the
    // frame granted (it grants each) given back, every connection ended at the parent, and
    // OnPreparedToRelease reported at most once, never inside the frame's own call.
    void ExpectNothingOwed()
    {
        CFrameLog& log = frame.Log();
        harness::PumpUntil(
            [&] { return log.Count(unlockOfTheDataSet) == log.Count(lockOfTheDataSet) && !channel->IsConnected(); },
            20000);
        EXPECT_EQ(log.Count(unlockOfTheDataSet), log.Count(lockOfTheDataSet))
            << "a lock of the data set that the frame granted was never given back";
        EXPECT_FALSE(channel->IsConnected())
            << "the parent still holds a connection: " << channel->CountRequests(L"<ConnectRequest") << " connects, "
            << channel->CountRequests(L"<DisconnectRequest") << " disconnects, " << channel->Aborts().size()
            << " aborts";
        EXPECT_LE(log.Count(reportOfTheRelease), 1u);
        EXPECT_EQ(reportedInTheCall.load(), 0u)
            << Utf8(reportOfTheRelease) << " came inside the frame's own call of IDtm::PrepareToRelease";
    }

    // A frame that asks twice for the communication's release, the second time just as the DTM's
    // report is on its way: between the two calls it serves only the calls that reach its thread
    // from the DTM's threads, and asks again once a message waits for another window of its thread
    // (the report, posted and not yet dispatched), without dispatching it. Its parent answers each
    // request inside the request's call, so that nothing of its own is posted meanwhile. Its
    // handler of each report lets the communication go and prepares the DTM's release, as frames
    // do; the frame then waits for the DTM to say that it may go and lets it go. Seen from the
    // frame: no handler runs inside its own call, a true answer never comes from a DTM whose
    // release is prepared, and nothing is reported after OnPreparedToRelease. Answers the count of
    // the last release.
    ULONG AskTwiceAndLetGoInTheHandler()
    {
        CFrameLog& log = frame.Log();
        const std::size_t from = log.Calls().size();
        const std::size_t releases = log.Count(reportOfTheRelease);
        com::Ptr<IDtm> dtm = frame.Interface<IDtm>(L"IDtm");
        bool inCall = false;
        bool releasePrepared = false;
        std::size_t handledInCall = 0;
        const FrameScript before = frame.Container().Script();
        FrameScript script = before;
        script.reactions[reportOfTheCommunication] = [&] {
            handledInCall += inCall ? 1 : 0;
            VARIANT_BOOL answer = VARIANT_FALSE;
            dtm->ReleaseCommunication(&answer);
            answer = VARIANT_FALSE;
            dtm->PrepareToRelease(&answer);
            releasePrepared = releasePrepared || answer == VARIANT_TRUE;
        };
        frame.Container().SetScript(script);
        channel->SetTiming(EAnswerTiming::Inline);
        // What the DTM has posted so far goes first, so that the message that ends the wait below
        // comes after the first call.
        Pump(0);
        const auto ask = [&] {
            inCall = true;
            const bool accepted = AskToReleaseCommunication(*dtm.Get());
            inCall = false;
            return accepted;
        };
        if (ask())
        {
            EXPECT_TRUE(ServeCallsUntilAPostWaits(20000)) << "nothing was posted to the frame after the shutdown began";
        }
        const bool preparedBefore = releasePrepared;
        if (ask())
        {
            EXPECT_FALSE(releasePrepared) << "PrepareToReleaseCommunication answered true on a DTM whose release the "
                                          << (preparedBefore ? "frame's handler had prepared before"
                                                             : "frame's handler prepared inside the call");
        }
        EXPECT_TRUE(log.WaitFor(reportOfTheRelease, 20000, releases + 1))
            << "the DTM never said that it may go once the frame's handler had let the communication go";
        frame.Container().SetScript(before);
        communicationSet = false;
        EXPECT_EQ(handledInCall, 0u) << "the frame's handler of " << Utf8(reportOfTheCommunication)
                                     << " ran inside the frame's own call of PrepareToReleaseCommunication";
        dtm.Reset();
        control.Reset();
        const ULONG left = frame.Release();
        ExpectNothingReportedAfterTheRelease(from);
        return left;
    }

    // What the frame was told since the call `from`: nothing of the communication after the DTM
    // said that it may go.
    void ExpectNothingReportedAfterTheRelease(std::size_t from)
    {
        const std::vector<FrameCall> calls = frame.Log().Calls();
        bool released = false;
        for (std::size_t call = from; call < calls.size(); ++call)
        {
            EXPECT_FALSE(released && calls[call].method == reportOfTheCommunication)
                << Utf8(reportOfTheCommunication) << " came after " << Utf8(reportOfTheRelease);
            released = released || calls[call].method == reportOfTheRelease;
        }
    }

    // Whether a method has shown a page (5000) since the last method ended (5001).
    bool MethodRuns() const
    {
        if (!control)
            return false;
        const std::vector<Notification>& received = control->Received();
        const auto last = std::find_if(received.rbegin(), received.rend(),
                                       [](const Notification& n) { return n.code == 5000 || n.code == 5001; });
        return last != received.rend() && last->code == 5000;
    }

    // The FDT order from the state reached; answers the count of the frame's last release.
    ULONG ReleaseInOrder()
    {
        if (communicationSet)
        {
            PrepareToReleaseCommunication();
            frame.ReleaseCommunication();
            communicationSet = false;
        }
        frame.PrepareToRelease();
        control.Reset();
        return frame.Release();
    }

    // Starts the loop test and answers each page with OK (and the first choice, 4 mA, where it
    // asks) until `pages` pages are answered or the device's current is fixed.
    void RunLoopTest(int pages)
    {
        const com::Ptr<IMethodInteraction> methods = frame.Interface<IMethodInteraction>(L"IMethodInteraction");
        control->Clear();
        VARIANT_BOOL accepted = VARIANT_FALSE;
        ASSERT_EQ(methods->ExecuteMethod(com::Bstr(onlineUI).Get(), com::Bstr(L"loop_test").Get(), &accepted), S_OK);
        ASSERT_EQ(accepted, VARIANT_TRUE);
        for (int answered = 0;; ++answered)
        {
            ASSERT_TRUE(control->WaitFor(5000, static_cast<std::size_t>(answered) + 1))
                << "no method page after " << answered << " answers";
            if (answered == pages || transmitter.FixedCurrent())
                return;
            VARIANT_BOOL done = VARIANT_FALSE;
            EXPECT_EQ(methods->SetMethodResponse(com::Bstr(Accepted(control->Last(5000))).Get(), &done), S_OK);
            EXPECT_EQ(done, VARIANT_TRUE) << "answer " << answered;
        }
    }

    // The page as its answer: the response clicked "ok", and its value, if it has one, 0.
    static std::wstring Accepted(const std::wstring& page)
    {
        const std::size_t response = page.find(L"<Response");
        if (response == std::wstring::npos)
            return page;
        static const std::wregex clicked(LR"re(\sclicked="[^"]*")re");
        std::wstring answer =
            std::regex_replace(page.substr(response), clicked, L"", std::regex_constants::format_first_only);
        answer.insert(std::size(L"<Response") - 1, L" clicked=\"ok\"");
        static const std::wregex value(LR"re(<Value\b[^>]*?\svalue="([^"]*)")re");
        std::wsmatch found;
        if (std::regex_search(answer, found, value))
            answer.replace(static_cast<std::size_t>(found.position(1)), static_cast<std::size_t>(found.length(1)),
                           L"0");
        return page.substr(0, response) + answer;
    }

    // Every menu's layout and view data: none answers an error or has a text without its key.
    void ExpectPagesDescribeThemselves()
    {
        const com::Ptr<IParameterAccess> access = Access();
        for (long menu = FirstMenu; menu <= LastMenu; ++menu)
        {
            com::Bstr text;
            EXPECT_EQ(access->GetLayoutDescriptionForMenu(com::Bstr(onlineUI).Get(), Online, menu, text.Out()), S_OK)
                << "menu " << menu;
            EXPECT_EQ(text.Text().find(L"##"), std::wstring::npos) << "menu " << menu;
            EXPECT_EQ(access->GetViewData(com::Bstr(onlineUI).Get(), Online, menu, text.Out()), S_OK)
                << "menu " << menu;
            EXPECT_EQ(text.Text().find(L"##"), std::wstring::npos) << "menu " << menu;
        }
    }
};

std::vector<std::uint8_t> SavedBytes(CTestFrame& frame)
{
    com::Ptr<IStream> stored;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stored.Out()), S_OK);
    frame.Save(*stored.Get());
    return BytesOf(*stored.Get());
}

// The size a DTM reports for its data set; nothing while it has none.
std::optional<ULONGLONG> SizeMax(const CTestFrame& frame)
{
    ULARGE_INTEGER size{};
    if (frame.Interface<IPersistStreamInit>(L"GetSizeMax")->GetSizeMax(&size) != S_OK)
        return std::nullopt;
    return size.QuadPart;
}

class StressTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TestSupport::PrintOnCrash(g_case);
        TestSupport::PrintOnCrash(g_step);
        WatchTheWholeRun();
        RegisterFdtLibrary();
    }

    // Each case says its seed when it starts, and flushes it: a crash ends the process without
    // flushing what it has written.
    void SetUp() override
    {
        m_seed = Seed();
        m_random.seed(m_seed);
        RecordProperty("seed", std::to_string(m_seed));
        const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
        std::snprintf(g_case, sizeof(g_case), "%s.%s, seed %u (QUOLAN_SEED=%u replays it)", test.test_suite_name(),
                      test.name(), m_seed, m_seed);
        std::printf("[ seed     ] %s\n", g_case);
        std::fflush(stdout);
    }

    int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Below(256)); }
    std::string Where(std::size_t round) const
    {
        return "seed " + std::to_string(m_seed) + ", round " + std::to_string(round);
    }

    // A saved data set of a device that has been online, with its tag read from the device.
    std::vector<std::uint8_t> SavedDataSet()
    {
        CRig rig;
        rig.StartNewDevice();
        rig.GoOnline();
        const std::vector<std::uint8_t> bytes = SavedBytes(rig.frame);
        EXPECT_EQ(rig.ReleaseInOrder(), 0u);
        return bytes;
    }

    // What a frame gets in the two ways it goes on after a refused load, from DTMs that never
    // saw a damaged data set: a new device of the DTM's first type, and the intact data set
    // loaded; each configured and saved.
    struct Recovered
    {
        std::vector<std::uint8_t> intact;
        std::vector<std::uint8_t> newDevice;
        std::vector<std::uint8_t> reloaded;
    };

    static void LoadIntact(CTestFrame& frame, const Recovered& recovered)
    {
        frame.Load(*StreamOf(recovered.intact).Get());
        frame.Environment();
        frame.Config();
    }

    Recovered Recoveries()
    {
        Recovered recovered;
        recovered.intact = SavedDataSet();
        for (const bool reload : {false, true})
        {
            CTestFrame frame;
            CreateDtm(frame);
            if (reload)
                LoadIntact(frame, recovered);
            else
                frame.ConfigureNewDevice();
            (reload ? recovered.reloaded : recovered.newDevice) = SavedBytes(frame);
            frame.PrepareToRelease();
            EXPECT_EQ(frame.Release(), 0u);
        }
        return recovered;
    }

    // Loads the bytes into a new DTM. It loads, or it refuses with E_FAIL and holds no data set;
    // the frame then makes a new device or loads the intact data set, as frames do, and gets
    // exactly what a DTM that never saw the bytes gives. Either way the DTM works and releases to
    // nothing. Answers whether the bytes loaded.
    bool LoadOrFailCleanly(const std::vector<std::uint8_t>& bytes, const Recovered& recovered, std::size_t round)
    {
        SCOPED_TRACE(Where(round) + ", " + std::to_string(bytes.size()) + " bytes");
        CTestFrame frame;
        CreateDtm(frame);
        const HRESULT loaded = frame.Interface<IPersistStreamInit>(L"Load")->Load(StreamOf(bytes).Get());
        if (loaded == S_OK)
        {
            frame.Environment();
            frame.Config();
        }
        else
        {
            EXPECT_EQ(loaded, E_FAIL);
            // A DTM that never loaded has no data set to measure.
            EXPECT_FALSE(SizeMax(frame)) << "a refused load left a data set in the DTM";
            // A failed load leaves the DTM in its first state, where both are allowed.
            const bool reload = Below(2) == 0;
            if (reload)
                LoadIntact(frame, recovered);
            else
                frame.ConfigureNewDevice();
            EXPECT_EQ(SavedBytes(frame), reload ? recovered.reloaded : recovered.newDevice)
                << "the refused data set left something behind in the " << (reload ? "reloaded" : "new") << " one";
        }
        VARIANT tag;
        VariantInit(&tag);
        EXPECT_EQ(frame.Interface<IDTMBaseServices>(L"GetItem")->GetItem(com::Bstr(L"Tag").Get(), &tag), S_OK);
        VariantClear(&tag);
        frame.PrepareToRelease();
        EXPECT_EQ(frame.Release(), 0u);
        return loaded == S_OK;
    }

    // Per test, so that a deadlock inside a platform call, where no wait of the test can fire,
    // fails the run instead of stalling it.
    TestSupport::CWatchdog m_watchdog{g_step, Soak() ? 900000u : 300000u};
    unsigned m_seed = 0;
    std::mt19937 m_random;
};

TEST_F(StressTest, EveryTruncationAndRandomDamageOfASavedDataSetLoadsOrFailsCleanly)
{
    const Recovered recovered = Recoveries();
    const std::vector<std::uint8_t>& saved = recovered.intact;
    ASSERT_GT(saved.size(), 16u);
    std::size_t loads = 0;
    // Every cut of this process's share in the soak; in the ordinary run the cuts around the
    // header and random others, as many as fit the time.
    const SoakShare share = Share();
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 0; cut < saved.size(); ++cut)
        if (share.Takes(cut))
            cuts.push_back(cut);
    std::shuffle(cuts.begin() + std::min<std::size_t>(cuts.size(), 24), cuts.end(), m_random);
    // The ordinary run's time; the soak goes through every case.
    const auto end = Clock::now() + std::chrono::seconds(4);
    std::size_t round = 0;
    for (const std::size_t cut : cuts)
    {
        if (!Soak() && Clock::now() > end && round >= 24)
            break;
        EXPECT_FALSE(LoadOrFailCleanly(std::vector<std::uint8_t>(saved.begin(), saved.begin() + static_cast<long>(cut)),
                                       recovered, round++))
            << "a data set cut at " << cut << " of " << saved.size() << " bytes loaded";
        if (HasFailure())
            return;
    }
    const std::size_t truncations = round;
    const auto damageEnd = Clock::now() + Budget(4, 15);
    while (Clock::now() < damageEnd)
    {
        std::vector<std::uint8_t> damaged = saved;
        const int hits = 1 + Below(8);
        for (int hit = 0; hit < hits; ++hit)
            damaged[static_cast<std::size_t>(Below(static_cast<int>(damaged.size())))] = Byte();
        loads += LoadOrFailCleanly(damaged, recovered, round++) ? 1 : 0;
        if (HasFailure())
            return;
    }
    EXPECT_TRUE(DtmServerCanUnload(15000)) << "a refused data set left a reference";
    std::printf("[ stress ] data sets: %zu truncations refused, %zu damaged of which %zu loaded, seed %u (of %zu "
                "bytes)\n",
                truncations, round - truncations, loads, m_seed, saved.size());
}

TEST_F(StressTest, EveryCommandAnsweredWithAnyLengthBytesAndStatusLeavesThePagesWhole)
{
    CRig rig;
    rig.StartNewDevice();
    rig.GoOnline();
    ASSERT_TRUE(rig.ReadEverything());
    // Every command that going online and reading every parameter sends.
    std::set<std::uint8_t> used;
    for (const LoggedRequest& request : rig.transmitter.Requests())
        used.insert(request.command);
    ASSERT_FALSE(used.empty());

    // Every (command, length) pair of this process's share, in a seeded order; the ordinary run
    // takes what fits its time.
    const SoakShare share = Share();
    std::vector<std::pair<std::uint8_t, int>> cases;
    std::size_t index = 0;
    for (const std::uint8_t command : used)
        for (int length = 0; length < 256; ++length)
            if (share.Takes(index++))
                cases.emplace_back(command, length);
    std::shuffle(cases.begin(), cases.end(), m_random);
    // The ordinary run's time; the soak goes through every case.
    const auto end = Clock::now() + std::chrono::seconds(6);
    std::size_t round = 0;
    for (const auto& [command, length] : cases)
    {
        if (!Soak() && Clock::now() > end)
            break;
        SCOPED_TRACE(Where(round) + ", command " + std::to_string(command) + ", length " + std::to_string(length));
        FaultInjection injection;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
        for (std::uint8_t& byte : bytes)
            byte = Byte();
        injection.replyData = std::move(bytes);
        switch (Below(3))
        {
        case 0: // a success with any data
            injection.deviceStatus = Byte();
            break;
        case 1: // any status byte pair, the data laid over the answer that has none
            injection.responseCode = Byte();
            injection.deviceStatus = Byte();
            break;
        default: // the device's own status, any data
            break;
        }
        rig.transmitter.Inject(command, injection);
        ASSERT_TRUE(rig.ReadEverything()) << "the reads never ended";
        rig.transmitter.ClearInjection(command);
        ++round;
    }
    ASSERT_TRUE(rig.ReadEverything());
    rig.ExpectPagesDescribeThemselves();
    EXPECT_EQ(rig.ReleaseInOrder(), 0u);
    std::printf("[ stress ] device: %zu damaged answers, seed %u (of %zu cases, %zu commands x 256 lengths in all)\n",
                round, m_seed, cases.size(), used.size());
}

// Work under way when the frame lets go.
enum class EWork
{
    Connecting,
    Reading,
    Writing,
    InAMethod,
    Printing,
};

enum class EEnd
{
    Release,     // the FDT order
    Abort,       // the parent aborts the connection first
    Close,       // the frame closes the project before it releases the communication
    AtOnce,      // the frame asks for the communication's release and lets the DTM go at once
    AskTwice,    // the frame asks twice, and its handler of the report lets the DTM go
    InAHandler,  // the frame ends the DTM in its handler of a call from the worker
    CloseQueued, // the frame lets the DTM go once the shutdown's close waits behind a read
    LockHeld,    // the frame lets the DTM go while the worker holds the frame's lock
};

TEST_F(StressTest, ReleaseAbortOrCloseAtARandomMomentAlwaysEndsAndLeavesNothing)
{
    // One whole life first: COM and the window classes keep what they set up once.
    {
        CRig rig;
        rig.StartNewDevice();
        rig.GoOnline();
        ASSERT_EQ(rig.ReleaseInOrder(), 0u);
    }
    ASSERT_TRUE(DtmServerCanUnload(15000));
    const std::size_t windows = WindowsOfThisProcess();
    std::size_t threads = ThreadsOfThisProcess();
    const std::size_t cycles = Soak() ? releasesPerProcess : 12;
    // The ordinary run's time; the soak runs all its cycles.
    const auto end = Clock::now() + std::chrono::seconds(12);
    std::size_t round = 0;
    std::size_t freed = 0;            // released in a method with the current fixed, and freed
    std::size_t leftByAbort = 0;      // the current still fixed after the parent's abort
    std::size_t methodsCancelled = 0; // a method kept the communication until the user cancelled it
    std::size_t atOnce = 0;           // an aggregate let go at once after the frame asked
    std::size_t askedTwice = 0;       // the frame asked twice and let go in its handler
    std::size_t inAHandler = 0;       // ended in the frame's handler of a call from the worker
    std::size_t closeQueued = 0;      // let go with the shutdown's close queued behind a read
    std::size_t lockHeld = 0;         // let go while the worker held the frame's lock
    for (; round < cycles && (Soak() || Clock::now() < end); ++round)
    {
        auto work = static_cast<EWork>(Below(5));
        const auto ending = static_cast<EEnd>(Below(8));
        const auto call = static_cast<EWorkersCall>(Below(3));
        bool prepareFirst = Below(2) == 0;
        // How long the frame's handler holds the worker's save request after the release began,
        // or the parent its answer after the frame let the DTM go.
        const auto later = static_cast<DWORD>(Below(300));
        // The worker's offer of an applied offline edit comes in the configured state, or online.
        const bool offline = ending == EEnd::LockHeld || (ending == EEnd::InAHandler && call != EWorkersCall::Question);
        // A DTM that is a part of an outer object holds no reference on itself; one of its own holds
        // itself while its communication is set, so the frame that lets go before it released the
        // communication lets go of an aggregated one. The question of a damping write comes online.
        const bool inAHandlerAggregated =
            ending == EEnd::InAHandler && (call == EWorkersCall::Question || Below(2) == 0);
        const bool connected = !offline || ((ending != EEnd::InAHandler || inAHandlerAggregated) && Below(2) == 0);
        const bool letGoConnected = ending == EEnd::AtOnce || (ending > EEnd::AskTwice && connected);
        const bool aggregated = letGoConnected || inAHandlerAggregated ||
                                (ending != EEnd::InAHandler && Below(ending > EEnd::AskTwice ? 2 : 4) == 0);
        // A DTM of its own, once configured, holds itself until the decoupled release that follows
        // PrepareToRelease: a frame that lets it go in a handler of the worker, or while the worker
        // holds the lock, prepares the release first.
        prepareFirst = prepareFirst || ((ending == EEnd::InAHandler || ending == EEnd::LockHeld) && !aggregated);
        // The worker's call into the frame comes only once a method it runs has ended.
        if (work == EWork::InAMethod && (ending == EEnd::InAHandler || ending == EEnd::LockHeld))
            work = EWork::Reading;
        const std::string where =
            Where(round) + ", work " + std::to_string(static_cast<int>(work)) + ", end " +
            std::to_string(static_cast<int>(ending)) + (aggregated ? ", aggregated" : "") +
            (ending == EEnd::InAHandler ? ", call " + std::to_string(static_cast<int>(call)) : "") +
            (offline ? (connected ? ", online" : ", configured") : "") +
            (ending == EEnd::InAHandler || ending == EEnd::LockHeld ? (prepareFirst ? ", prepared first" : "") : "");
        SCOPED_TRACE(where);
        {
            // No wait of the test fires inside a call that never returns: this ends the run.
            TestSupport::CWatchdog watchdog(g_step, 120000);
            At("the release loop's start of %s", where.c_str());
            const CWidenedWindows widened(m_seed + static_cast<unsigned>(round));
            CRig rig(aggregated);
            if (ending == EEnd::LockHeld)
                rig.frame.ServeContainerFromOwnThread();
            if (connected)
            {
                rig.StartNewDevice();
                if (work != EWork::Connecting)
                    rig.GoOnline();
                else
                    rig.StartUpload();
            }
            else
            {
                rig.frame.ConfigureNewDevice();
            }
            // A DTM only configured does no work beside the offline edit of its ending.
            switch (connected ? work : EWork::Connecting)
            {
            case EWork::Connecting: break;
            case EWork::Reading:
                for (long parameter = 0; parameter < 60; ++parameter)
                {
                    VARIANT_BOOL queued = VARIANT_FALSE;
                    rig.Access()->RequestParameterRead(Online, com::Bstr(L"stress").Get(), parameter, VARIANT_FALSE,
                                                       &queued);
                }
                break;
            case EWork::Writing:
                for (int write = 0; write < 20; ++write)
                {
                    VARIANT_BOOL queued = VARIANT_FALSE;
                    rig.Access()->RequestParameterWrite(Online, com::Bstr(L"stress").Get(), DampingParameter,
                                                        VARIANT_FALSE, &queued);
                }
                break;
            case EWork::InAMethod:
                // At its first pages, or once it has fixed the current.
                rig.RunLoopTest(Below(6));
                break;
            case EWork::Printing:
            {
                const com::Ptr<IDtmDocumentation> documentation =
                    rig.frame.Interface<IDtmDocumentation>(L"IDtmDocumentation");
                com::Bstr text;
                documentation->GetDocumentation(com::Bstr(FunctionCallDocument(L"3")).Get(), text.Out());
                break;
            }
            }
            if (HasFatalFailure())
                return;
            At("the release loop's end of %s", where.c_str());
            Pump(static_cast<DWORD>(Below(300)));
            const bool fixed = rig.transmitter.FixedCurrent().has_value();
            try
            {
                switch (ending)
                {
                case EEnd::Release: break;
                case EEnd::Abort: rig.channel->AbortConnection(); break;
                case EEnd::Close:
                {
                    // Closing the project asks first: with the communication still set the DTM
                    // refuses, and the frame then goes the FDT order.
                    VARIANT_BOOL ready = VARIANT_TRUE;
                    EXPECT_EQ(rig.frame.Interface<IDtm>(L"IDtm")->PrepareToRelease(&ready), S_OK);
                    EXPECT_EQ(ready, VARIANT_FALSE);
                    break;
                }
                case EEnd::AtOnce:
                case EEnd::AskTwice:
                case EEnd::InAHandler:
                case EEnd::CloseQueued:
                case EEnd::LockHeld: break;
                }
                At("the release loop's release of %s", where.c_str());
                if (ending == EEnd::AtOnce)
                    EXPECT_EQ(rig.ReleaseAtOnceAfterAsking(), 0u);
                else if (ending == EEnd::AskTwice)
                    EXPECT_EQ(rig.AskTwiceAndLetGoInTheHandler(), 0u);
                else if (ending > EEnd::AskTwice)
                {
                    // A DTM of its own may hold itself while its worker is still at work; the outer
                    // object of an aggregated one is the frame's. That the DTM goes in the end is
                    // checked below, by the server's answer whether it can unload.
                    const std::optional<ULONG> left =
                        ending == EEnd::CloseQueued  ? rig.ReleaseWithTheCloseQueued(1 + later)
                        : ending == EEnd::InAHandler ? rig.EndInTheHandlerOf(call, prepareFirst)
                                                     : rig.ReleaseWhileTheWorkerHoldsTheLock(prepareFirst, later);
                    if (!left)
                    {
                        ADD_FAILURE() << "the worker never made its call into the frame";
                        return;
                    }
                    EXPECT_TRUE(!aggregated || *left == 0) << *left << " references left on the outer object";
                }
                else
                    EXPECT_EQ(rig.ReleaseInOrder(), 0u);
                At("the release loop's wait for what the DTM owes after %s", where.c_str());
                rig.ExpectNothingOwed();
                atOnce += ending == EEnd::AtOnce ? 1 : 0;
                askedTwice += ending == EEnd::AskTwice ? 1 : 0;
                inAHandler += ending == EEnd::InAHandler ? 1 : 0;
                closeQueued += ending == EEnd::CloseQueued ? 1 : 0;
                lockHeld += ending == EEnd::LockHeld ? 1 : 0;
                methodsCancelled += rig.refusedForAMethod;
            }
            catch (const CFrameStepError& error)
            {
                ADD_FAILURE() << error.what();
                return;
            }
            // A current that a method fixed is freed on the way out while the device can still be
            // reached; once the parent has aborted the connection, it cannot.
            const std::optional<float> left = rig.transmitter.FixedCurrent();
            if (ending != EEnd::Abort)
            {
                EXPECT_FALSE(left) << "released with the current fixed at " << left.value_or(0.0f) << " mA";
                freed += fixed && !left ? 1 : 0;
            }
            else
            {
                leftByAbort += left ? 1 : 0;
            }
            At("the release loop's teardown of %s", where.c_str());
        }
        EXPECT_TRUE(DtmServerCanUnload(15000)) << "a reference or thread of the DTM is left";
        // The system's own worker threads start on first use (the first kind of work may be any);
        // what the first round leaves is the floor from then on.
        const bool settled =
            harness::PumpUntil([&] { return ThreadsOfThisProcess() <= threads; }, round == 0 ? 3000 : 15000);
        if (round == 0)
            threads = std::max(threads, ThreadsOfThisProcess());
        else
            EXPECT_TRUE(settled) << ThreadsOfThisProcess() << " threads, " << threads << " before";
        EXPECT_TRUE(harness::PumpUntil([&] { return WindowsOfThisProcess() <= windows; }, 5000))
            << WindowsOfThisProcess() << " windows, " << windows << " before";
        if (HasFailure())
            return;
    }
    std::printf("[ stress ] release: %zu cycles, %zu fixed currents freed, %zu left fixed by an abort, %zu methods "
                "cancelled first, %zu let go at once, %zu asked twice, %zu ended in a handler of the worker's call, "
                "%zu let go with the close queued, %zu let go with the lock held, seed %u\n",
                round, freed, leftByAbort, methodsCancelled, atOnce, askedTwice, inAHandler, closeQueued, lockHeld,
                m_seed);
}

// Small damage to a document: a cut, a changed, removed or doubled character, or markup dropped in.
std::wstring Damage(std::wstring document, std::mt19937& random)
{
    if (document.empty())
        return L"<";
    const auto at = [&] { return std::uniform_int_distribution<std::size_t>(0, document.size() - 1)(random); };
    static constexpr wchar_t pieces[][12] = {L"<", L">", L"'", L"\"", L"&", L"</FDT>", L"<x a='", L"\u00e9", L"\0"};
    switch (std::uniform_int_distribution<int>(0, 4)(random))
    {
    case 0: document.resize(at()); break;
    case 1: document[at()] = static_cast<wchar_t>(std::uniform_int_distribution<int>(1, 0xFFFF)(random)); break;
    case 2: document.erase(at(), 1); break;
    case 3:
    {
        const std::size_t from = at();
        document.insert(from, document.substr(from, 16));
        break;
    }
    default:
        document.insert(at(), pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)]);
        break;
    }
    return document;
}

TEST_F(StressTest, DamagedDocumentsAtEveryEntryAndRandomCallsInRandomStatesAreSurvived)
{
    CRig rig;
    rig.frame.InitNewDataSet();
    rig.frame.Environment();
    const std::wstring information = rig.frame.GetInformation();
    const std::vector<std::wstring> types = DeviceTypesOf(information);
    ASSERT_FALSE(types.empty());
    const std::wstring user = PlanningEngineerInformation();
    com::Ptr<IDtm> dtm = rig.frame.Interface<IDtm>(L"IDtm");
    // A damaged device type or user information before the real ones.
    const auto end = Clock::now() + Budget(2, 10);
    std::size_t round = 0;
    // A damage that leaves the document meaningful may be taken: then the state moves on.
    bool created = false;
    bool configured = false;
    while (Clock::now() < end && !configured)
    {
        VARIANT_BOOL answer = VARIANT_FALSE;
        if (!created)
        {
            dtm->InitNew(com::Bstr(Damage(types.front(), m_random)).Get(), &answer);
            created = answer == VARIANT_TRUE;
        }
        answer = VARIANT_FALSE;
        if (created && !configured)
        {
            dtm->Config(com::Bstr(Damage(user, m_random)).Get(), &answer);
            configured = answer == VARIANT_TRUE;
        }
        ++round;
    }
    if (!created)
        rig.frame.InitNew(types.front());
    if (!configured)
        rig.frame.Config();
    rig.Connect();
    rig.GoOnline();

    com::Ptr<IDtmParameter> parameters = rig.frame.Interface<IDtmParameter>(L"IDtmParameter");
    com::Bstr text;
    ASSERT_EQ(parameters->GetParameters(com::Bstr(L"").Get(), text.Out()), S_OK);
    const std::wstring parameterDocument = text.Text();
    com::Ptr<IDtmDocumentation> documentation = rig.frame.Interface<IDtmDocumentation>(L"IDtmDocumentation");
    com::Ptr<IDtmActiveXInformation> activeX = rig.frame.Interface<IDtmActiveXInformation>(L"IDtmActiveXInformation");
    com::Ptr<IMethodInteraction> methods = rig.frame.Interface<IMethodInteraction>(L"IMethodInteraction");
    com::Ptr<IParameterAccess> access = rig.Access();
    const std::wstring call = FunctionCallDocument(L"3");
    const std::wstring controls = L"<ListOfControls><Control tag='10'/></ListOfControls>";
    const std::wstring response = L"<Response clicked=\"ok\"/>";
    const std::vector<std::function<void()>> entries = {
        [&] {
            VARIANT_BOOL done = VARIANT_FALSE;
            parameters->SetParameters(com::Bstr(L"").Get(), com::Bstr(Damage(parameterDocument, m_random)).Get(),
                                      &done);
        },
        [&] {
            com::Bstr out;
            documentation->GetDocumentation(com::Bstr(Damage(call, m_random)).Get(), out.Out());
        },
        [&] {
            com::Bstr out;
            activeX->GetActiveXProgId(com::Bstr(Damage(call, m_random)).Get(), out.Out());
        },
        [&] {
            VARIANT_BOOL accepted = VARIANT_FALSE;
            dtm->InvokeFunctionRequest(com::Bstr(L"stress").Get(), com::Bstr(Damage(call, m_random)).Get(), &accepted);
        },
        [&] {
            VARIANT_BOOL result = VARIANT_FALSE;
            access->ManageEditSession(Online, 12, com::Bstr(Damage(controls, m_random)).Get(), &result);
        },
        [&] {
            VARIANT_BOOL done = VARIANT_FALSE;
            methods->SetMethodResponse(com::Bstr(Damage(response, m_random)).Get(), &done);
        },
        [&] {
            com::Bstr error;
            access->SetEngineeringValue(Online, DampingParameter, com::Bstr(Damage(L"1.5", m_random)).Get(),
                                        error.Out());
        },
        [&] {
            VARIANT_BOOL answer = VARIANT_FALSE;
            dtm->Config(com::Bstr(Damage(user, m_random)).Get(), &answer);
        },
    };
    const auto entriesEnd = Clock::now() + Budget(3, 15);
    while (Clock::now() < entriesEnd)
    {
        SCOPED_TRACE(Where(round));
        for (std::size_t entry = 0; entry < entries.size(); ++entry)
        {
            At("the frame loop's damaged entry %zu in round %zu", entry, round);
            entries[entry]();
        }
        Pump(1);
        ++round;
    }
    ASSERT_TRUE(rig.ReadEverything());
    rig.ExpectPagesDescribeThemselves();

    // Calls in any order from the frame and the user interface, each in whatever state the ones
    // before left, with the windows between the DTM's threads widened.
    const CWidenedWindows widened(m_seed);
    const std::vector<std::function<void()>> calls = {
        [&] { rig.StartUpload(); },
        [&] {
            VARIANT_BOOL queued = VARIANT_FALSE;
            access->RequestParameterRead(Online, com::Bstr(L"stress").Get(), Below(60), VARIANT_FALSE, &queued);
        },
        [&] {
            VARIANT_BOOL queued = VARIANT_FALSE;
            access->RequestParameterWrite(Online, com::Bstr(L"stress").Get(), DampingParameter, VARIANT_FALSE, &queued);
        },
        [&] {
            VARIANT_BOOL accepted = VARIANT_FALSE;
            methods->ExecuteMethod(com::Bstr(onlineUI).Get(), com::Bstr(L"applied_zero_method").Get(), &accepted);
        },
        [&] {
            VARIANT_BOOL done = VARIANT_FALSE;
            methods->CancelMethod(com::Bstr(L"").Get(), &done);
        },
        [&] {
            com::Bstr out;
            documentation->GetDocumentation(com::Bstr(call).Get(), out.Out());
        },
        [&] {
            com::Bstr out;
            access->GetLayoutDescriptionForMenu(com::Bstr(onlineUI).Get(), Online, FirstMenu + Below(16), out.Out());
        },
        [&] {
            com::Ptr<IStream> stored;
            CreateStreamOnHGlobal(nullptr, TRUE, stored.Out());
            rig.frame.Interface<IPersistStreamInit>(L"Save")->Save(stored.Get(), TRUE);
        },
        [&] {
            VARIANT_BOOL answer = VARIANT_FALSE;
            dtm->Config(com::Bstr(user).Get(), &answer);
        },
        [&] {
            VARIANT_BOOL answer = VARIANT_FALSE;
            dtm->PrepareToReleaseCommunication(&answer);
        },
        [&] {
            VARIANT_BOOL answer = VARIANT_FALSE;
            dtm->ReleaseCommunication(&answer);
            rig.communicationSet = rig.communicationSet && answer != VARIANT_TRUE;
        },
        [&] {
            VARIANT_BOOL answer = VARIANT_FALSE;
            dtm->SetCommunication(rig.channel.Get(), &answer);
            rig.communicationSet = rig.communicationSet || answer == VARIANT_TRUE;
        },
        [&] { rig.channel->AbortConnection(); },
        [&] {
            VARIANT_BOOL answer = VARIANT_FALSE;
            dtm->InitNew(com::Bstr(types.front()).Get(), &answer);
        },
    };
    const auto callsEnd = Clock::now() + Budget(3, 15);
    while (Clock::now() < callsEnd)
    {
        const std::size_t next = static_cast<std::size_t>(Below(static_cast<int>(calls.size())));
        At("the frame loop's random call %zu in round %zu", next, round);
        TestSupport::FaultIfAsked("frame");
        calls[next]();
        At("the frame loop's pump after call %zu in round %zu", next, round);
        Pump(static_cast<DWORD>(Below(20)));
        ++round;
    }
    // The frame knows from its own calls' answers whether the communication is set. It lets it go
    // in the FDT order, only once the DTM has said that it may; or, as a frame that asks twice and
    // lets the DTM go from its handler of the report, with the communication set again first.
    At("the frame loop's release after %zu rounds", round);
    if (!rig.communicationSet && Below(2) == 0)
    {
        VARIANT_BOOL set = VARIANT_FALSE;
        dtm->SetCommunication(rig.channel.Get(), &set);
        rig.communicationSet = set == VARIANT_TRUE;
    }
    if (rig.communicationSet && Below(2) == 0)
    {
        parameters.Reset();
        documentation.Reset();
        activeX.Reset();
        methods.Reset();
        access.Reset();
        dtm.Reset();
        EXPECT_EQ(rig.AskTwiceAndLetGoInTheHandler(), 0u);
        std::printf("[ stress ] frame: %zu rounds, 1 asked twice, seed %u\n", round, m_seed);
        return;
    }
    if (rig.communicationSet)
    {
        rig.PrepareToReleaseCommunication();
        rig.frame.ReleaseCommunication();
        rig.communicationSet = false;
    }
    VARIANT_BOOL answer = VARIANT_FALSE;
    const std::size_t events = rig.frame.Log().Count(reportOfTheRelease);
    EXPECT_EQ(dtm->PrepareToRelease(&answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_TRUE(rig.frame.Log().WaitFor(reportOfTheRelease, 20000, events + 1));
    rig.control.Reset();
    std::printf("[ stress ] frame: %zu rounds, 0 asked twice, seed %u\n", round, m_seed);
}

// Two DTMs with their online user interfaces open in one process: each talks to its own device
// and neither's writes, values or release reach the other.
TEST_F(StressTest, TwoDtmsWithOpenWindowsDoNotDisturbEachOther)
{
    CRig first;
    CRig second;
    first.StartNewDevice();
    second.StartNewDevice();
    second.transmitter.SetPressure(2.5);
    {
        CControlHost firstHost({900, 700}, false);
        CControlHost secondHost({900, 700}, false);
        first.GoOnline();
        second.GoOnline();
        ASSERT_TRUE(firstHost.Open(*first.frame.Dtm(), FunctionCallDocument(L"3"), L"online-1"));
        ASSERT_TRUE(secondHost.Open(*second.frame.Dtm(), FunctionCallDocument(L"3"), L"online-2"));
        first.transmitter.ClearRequests();
        second.transmitter.ClearRequests();
        const auto end = Clock::now() + Budget(3, 15);
        std::size_t writes = 0;
        while (Clock::now() < end)
        {
            CRig& writer = writes % 2 == 0 ? first : second;
            const std::wstring value = std::to_wstring(1 + writes % 7) + L".5";
            com::Bstr error;
            ASSERT_EQ(
                writer.Access()->SetEngineeringValue(Online, DampingParameter, com::Bstr(value).Get(), error.Out()),
                S_OK);
            VARIANT_BOOL done = VARIANT_FALSE;
            writer.Access()->ManageEditSession(Online, 5, com::Bstr(std::to_wstring(DampingParameter)).Get(), &done);
            ASSERT_TRUE(harness::PumpUntil([&] { return !writer.transmitter.RequestsOf(34).empty(); }, 10000))
                << "write " << writes;
            CRig& other = writes % 2 == 0 ? second : first;
            EXPECT_TRUE(other.transmitter.RequestsOf(34).empty()) << "a write reached the other device";
            Pump(20);
            first.transmitter.ClearRequests();
            second.transmitter.ClearRequests();
            ++writes;
        }
        EXPECT_NE(first.transmitter.LoopCurrent(), 0.0);
        EXPECT_TRUE(IsWindow(firstHost.ControlWindow()));
        EXPECT_TRUE(IsWindow(secondHost.ControlWindow()));
        // The first closes and releases while the second stays open and keeps working.
        firstHost.PrepareToRelease();
        firstHost.Close();
        EXPECT_EQ(first.ReleaseInOrder(), 0u);
        EXPECT_TRUE(IsWindow(secondHost.ControlWindow()));
        second.ExpectPagesDescribeThemselves();
        secondHost.PrepareToRelease();
        secondHost.Close();
        std::printf("[ stress ] two DTMs: %zu writes, seed %u\n", writes, m_seed);
    }
    EXPECT_EQ(second.ReleaseInOrder(), 0u);
}

// The registered type libraries whose dual interfaces the DTM, its channels and the online user
// interface serve.
std::vector<com::Ptr<ITypeLib>> ServedLibraries()
{
    const struct
    {
        const GUID* id;
        WORD major;
        WORD minor;
    } libraries[] = {{&LIBID_Fdt100, 1, 20100},         {&LIBID_HALVOXSATELLITE_01Lib, 1, 0},
                     {&LIBID_MIRELOSATELLITELib, 1, 0}, {&LIBID_MireloObserveSatelliteLib, 1, 0},
                     {&LIBID_Quolan_HART_DTMLib, 1, 0}, {&LIBID_QuolanOnlineUILib, 1, 0}};
    std::vector<com::Ptr<ITypeLib>> loaded;
    for (const auto& library : libraries)
    {
        com::Ptr<ITypeLib> found;
        EXPECT_EQ(LoadRegTypeLib(*library.id, library.major, library.minor, 0, &found), S_OK);
        if (found)
            loaded.push_back(std::move(found));
    }
    return loaded;
}

// What the online user interface asks first, the same in every state: the normal call that must
// answer as before after each round.
std::pair<HRESULT, std::wstring> VersionOf(CRig& rig)
{
    com::Bstr version;
    const HRESULT result = rig.Services()->GetVersionInfo(version.Out());
    return {result, version.Text()};
}

// An automation client calling whatever the type information offers, with any arguments, in each
// state of the DTM's life: the DTM, its channel collection and channels, and in the online state
// the online user interface. Afterwards the DTM answers as before, and its last release unloads it.
TEST_F(StressTest, EveryDualMemberCalledLateBoundOrWithDamagedTextsInEveryStateLeavesTheDtmAnswering)
{
    // The frame's steps that the states below are made of.
    const std::set<std::wstring> lifeCycle = {
        L"IDtm.Environment",          L"IDtm.InitNew",          L"IDtm.Config",
        L"IDtm.SetCommunication",     L"IDtm.PrepareToRelease", L"IDtm.PrepareToReleaseCommunication",
        L"IDtm.ReleaseCommunication", L"IDtm.PrepareToDelete"};
    std::string state;
    CLateBoundFuzzer fuzzer(ServedLibraries(), lifeCycle, m_random, [&](const std::wstring& member) {
        At("the late-bound loop in state %s at %ls", state.c_str(), member.c_str());
    });
    std::size_t rounds = 0;
    // Rounds over the rig's DTM, its channels and `extra` until the state's time is up.
    const auto fuzz = [&](CRig& rig, const char* name, IUnknown* extra = nullptr) {
        state = name;
        SCOPED_TRACE(state);
        com::Ptr<IDispatch> self = rig.frame.Interface<IDispatch>(L"IDispatch");
        const auto before = VersionOf(rig);
        const auto end = Clock::now() + Budget(1, 30);
        do
        {
            SCOPED_TRACE(Where(rounds));
            fuzzer.Round(*rig.frame.Dtm(), self.Get());
            com::Ptr<IDispatch> channels;
            if (rig.frame.Interface<IDtmChannel>(L"IDtmChannel")->GetChannels(channels.Out()) == S_OK)
            {
                fuzzer.Round(*channels.Get(), self.Get());
                com::Ptr<IChannelDictionary> dictionary;
                channels.As(&dictionary);
                LONG count = 0;
                dictionary->get_Count(&count);
                for (LONG position = 1; position <= count; ++position)
                {
                    com::Ptr<IUnknown> channel;
                    if (dictionary->FindChannel(*com::Variant(static_cast<long>(position)).Get(), channel.Out()) ==
                        S_OK)
                        fuzzer.Round(*channel.Get(), self.Get());
                }
            }
            if (extra != nullptr)
                fuzzer.Round(*extra, self.Get());
            Pump(1);
            ++rounds;
            ASSERT_EQ(VersionOf(rig), before) << "the DTM no longer answers as before";
        } while (Clock::now() < end);
    };
    {
        CRig rig;
        fuzz(rig, "created");
        rig.frame.InitNewDataSet();
        fuzz(rig, "after InitNew");
        rig.frame.Environment();
        const std::vector<std::wstring> types = DeviceTypesOf(rig.frame.GetInformation());
        ASSERT_FALSE(types.empty());
        rig.frame.InitNew(types.front());
        rig.frame.Config();
        fuzz(rig, "configured");
        rig.frame.PrepareToRelease();
        fuzz(rig, "after PrepareToRelease");
        EXPECT_EQ(rig.frame.Release(), 0u);
    }
    // The online state on a DTM of its own, which goes online untouched: one connection.
    {
        CRig rig;
        rig.StartNewDevice();
        rig.GoOnline();
        CLSID control{};
        ASSERT_EQ(CLSIDFromProgID(onlineUI, &control), S_OK);
        com::Ptr<IUnknown> userInterface;
        ASSERT_EQ(CoCreateInstance(control, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(userInterface.Out())),
                  S_OK);
        fuzz(rig, "online", userInterface.Get());
        userInterface.Reset();
        EXPECT_EQ(rig.ReleaseInOrder(), 0u);
    }
    EXPECT_TRUE(DtmServerCanUnload(15000)) << "a call kept a reference or a thread of the DTM";
    // What follows the seed is not summed over the soak's processes.
    std::printf("[ stress ] late-bound: %zu calls in %zu rounds, seed %u (of %zu members)\n", fuzzer.Calls(), rounds,
                m_seed, fuzzer.Members());
}
} // namespace
