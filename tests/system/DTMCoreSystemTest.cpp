// The registered DTM server driven as a frame and an online user interface drive it: going online
// against the simulated transmitter, a write behind the loop warning, a device method, printing,
// a saved data set loaded again, and releases while work is still under way.
#include "harness/frame/RecordingControl.h"

#include "foundation/threads/Handle.h"
#include "foundation/threads/MessagePump.h"
#include "harness/channel/ParentChannel.h"
#include "harness/frame/FdtLibrary.h"
#include "harness/frame/TestFrame.h"
#include "harness/transmitter/SimulatedTransmitter.h"
#include "platform/com/Object.h"
#include "platform/com/Owners.h"
#include "support/HexBytes.h"
#include "support/Watchdog.h"
#include "system/AggregatingOuter.h"
#include "system/LateBoundFuzzer.h"
#include "system/RecordingHtmlHelp.h"
#include "system/ServerModule.h"

#include <Fdt.h>
#include <HalvoxSatellite.h>
#include <MireloObserveSatellite.h>
#include <MireloSatellite.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr wchar_t progId[] = L"TolvanetQuolan.DTMCore";
constexpr wchar_t onlineUI[] = L"QuolanOnlineUI.UICtrl";
constexpr long Offline = 1;
constexpr long Online = 2;
constexpr long PollingAddressParameter = 1;
constexpr long DampingParameter = 10;
constexpr long TagParameter = 2;

std::wstring Answer(const wchar_t* button)
{
    return std::wstring(L"<FDT xmlns='x-schema:FDTUserMessageSchema.xml'><UserMessageAnswer resultMessage='") + button +
           L"'/></FDT>";
}

// The event that a thread timer sets when this thread's loop dispatches it.
HANDLE letTheHandlerGo = nullptr;
void CALLBACK LetTheHandlerGo(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    SetEvent(letTheHandlerGo);
}

std::wstring Text(BSTR text)
{
    return text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

// The value attribute of the parameter's control data in the online data set.
std::wstring ValueOf(IParameterAccess& access, long parameterId)
{
    long type = 0;
    com::Bstr description;
    EXPECT_EQ(access.GetParameterDescription(Online, parameterId, &type, description.Out()), S_OK);
    const std::wstring text = description.Text();
    std::wsmatch found;
    const std::wregex value(LR"re(\bvalue="([^"]*)")re");
    return std::regex_search(text, found, value) ? found[1].str() : std::wstring();
}

// The registered type libraries of the DTM's private interfaces.
std::vector<com::Ptr<ITypeLib>> PrivateLibraries()
{
    std::vector<com::Ptr<ITypeLib>> libraries;
    for (const GUID* library :
         {&LIBID_HALVOXSATELLITE_01Lib, &LIBID_MIRELOSATELLITELib, &LIBID_MireloObserveSatelliteLib})
    {
        com::Ptr<ITypeLib> found;
        EXPECT_EQ(LoadRegTypeLib(*library, 1, 0, 0, &found), S_OK);
        libraries.push_back(std::move(found));
    }
    return libraries;
}

// The DTM's log file where the installed settings put it, and its size now (0 when there is none).
std::wstring LogFilePath()
{
    std::wstring appData(MAX_PATH, L'\0');
    appData.resize(GetEnvironmentVariableW(L"APPDATA", appData.data(), MAX_PATH));
    return appData + L"\\Orvex Corporation\\DTMs\\HART\\Quolan_02\\Quolan_HART_DTM.log";
}

ULONGLONG SizeOf(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// What the file holds from `offset` on, as bytes.
std::string TailOf(const std::wstring& path, ULONGLONG offset)
{
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    std::string tail;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        tail.append(buffer, read);
    CloseHandle(file);
    return tail;
}

class DTMCoreSystemTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterFdtLibrary(); }

    void SetUp() override
    {
        m_frame.SetDeadline(20000);
        m_channel = CParentChannel::Create(m_transmitter);
        m_channel->SetTiming(EAnswerTiming::Later);
        m_frame.Create(progId);
    }

    void TearDown() override
    {
        if (m_frame.Dtm() == nullptr)
            return;
        if (m_communicationSet)
        {
            m_frame.PrepareToReleaseCommunication();
            m_frame.ReleaseCommunication();
        }
        m_frame.PrepareToRelease();
        m_control.Reset();
        EXPECT_EQ(m_frame.Release(), 0u);
    }

    // A new device with the DTM's own device type, the communication set and the recording
    // control registered.
    void StartNewDevice()
    {
        m_frame.ConfigureNewDevice();
        Connect();
    }

    void Connect()
    {
        m_frame.SetCommunication(m_channel.Get());
        m_communicationSet = true;
        RegisterControl();
    }

    void RegisterControl()
    {
        m_control = com::Make<CRecordingControl>();
        VARIANT_BOOL granted = VARIANT_FALSE;
        ASSERT_EQ(Services()->RegisterActiveXControl(com::Bstr(onlineUI).Get(), com::Bstr(L"ui-1").Get(),
                                                     m_control.Get(), VARIANT_FALSE, &granted),
                  S_OK);
    }

    com::Ptr<IDTMBaseServices> Services() { return m_frame.Interface<IDTMBaseServices>(L"IDTMBaseServices"); }

    // The data set's lock (or with false its unlock) as a user interface asks for it: the answer.
    bool DataSetLock(bool take)
    {
        const com::Ptr<IDTMBaseServices> services = Services();
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_EQ(take ? services->LockDataSet(&answer) : services->UnlockDataSet(&answer), S_OK);
        return answer == VARIANT_TRUE;
    }
    com::Ptr<IParameterAccess> Access() { return m_frame.Interface<IParameterAccess>(L"IParameterAccess"); }

    std::wstring Item(const wchar_t* name)
    {
        VARIANT value;
        VariantInit(&value);
        EXPECT_EQ(Services()->GetItem(com::Bstr(name).Get(), &value), S_OK);
        std::wstring text = V_VT(&value) == VT_BSTR ? Text(V_BSTR(&value)) : std::wstring();
        VariantClear(&value);
        return text;
    }

    bool ManageEditSession(long action, const std::wstring& data)
    {
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_EQ(Access()->ManageEditSession(Online, action, com::Bstr(data).Get(), &result), S_OK);
        return result == VARIANT_TRUE;
    }

    void GoOnline()
    {
        ASSERT_TRUE(ManageEditSession(0, L""));
        ASSERT_TRUE(m_control->WaitFor(142)) << "no end of the consistency upload";
    }

    // Queues a request behind all work queued so far and waits until the worker has told its end:
    // what that work notified has arrived by then.
    void AwaitWorker()
    {
        const com::Ptr<IMethodInteraction> methods = m_frame.Interface<IMethodInteraction>(L"IMethodInteraction");
        const std::size_t ends = m_control->Count(5001);
        VARIANT_BOOL accepted = VARIANT_FALSE;
        ASSERT_EQ(methods->ExecuteMethod(com::Bstr(onlineUI).Get(), com::Bstr(L"no_such_method").Get(), &accepted),
                  S_OK);
        ASSERT_EQ(accepted, VARIANT_TRUE);
        ASSERT_TRUE(m_control->WaitFor(5001, ends + 1));
    }

    // The starts and ends of identity checks (150, 151) and consistency uploads (141, 142), in order.
    std::vector<long> CheckAndUploadCodes() const
    {
        std::vector<long> codes;
        for (const Notification& notification : m_control->Received())
            if (notification.code == 150 || notification.code == 151 || notification.code == 141 ||
                notification.code == 142)
                codes.push_back(notification.code);
        return codes;
    }

    // Cancels the consistency upload of the connection while it waits for the device, as a user
    // interface that closes does; the connection stays open.
    void CancelTheUploadUnderWay()
    {
        m_channel->SetTiming(EAnswerTiming::Held);
        ASSERT_TRUE(ManageEditSession(0, L""));
        // One answer at a time (the connection, the identity) until the upload has started.
        while (m_control->Count(141) == 0)
        {
            ASSERT_TRUE(m_control->WaitUntil([&] { return m_channel->HeldCount() > 0 || m_control->Count(141) > 0; }));
            if (m_control->Count(141) == 0)
                m_channel->ReleaseHeld();
        }
        ASSERT_TRUE(m_control->WaitUntil([&] { return m_channel->HeldCount() > 0; }));
        EXPECT_FALSE(ManageEditSession(1, L"CancelConsistencyUpload"));
        m_channel->SetTiming(EAnswerTiming::Later);
        m_channel->ReleaseHeld();
        ASSERT_TRUE(m_control->WaitFor(142));
        ASSERT_EQ(m_control->Last(142), L"canceled");
    }

    // The device keeps silent on the tag command from now on: the consistency upload asked for
    // fails.
    void FailTheUpload()
    {
        FaultInjection lost;
        lost.silent = true;
        m_transmitter.Inject(13, lost);
        ASSERT_TRUE(ManageEditSession(0, L""));
        ASSERT_TRUE(m_control->WaitFor(142));
        ASSERT_EQ(m_control->Last(142), L"error");
    }

    bool RequestRead(long parameterId)
    {
        VARIANT_BOOL queued = VARIANT_FALSE;
        EXPECT_EQ(Access()->RequestParameterRead(Online, com::Bstr(L"view").Get(), parameterId, VARIANT_FALSE, &queued),
                  S_OK);
        return queued == VARIANT_TRUE;
    }

    std::size_t RequestsOf(std::uint8_t command) const { return m_transmitter.RequestsOf(command).size(); }

    // Online with the device at 0, and `other` on the same loop at 5.
    void GoOnlineWithAnotherDeviceAt5(CSimulatedTransmitter& other)
    {
        ASSERT_TRUE(other.Exchange(6, std::vector<std::uint8_t>{5})); // its polling address
        m_channel->AddDevice(other);
        StartNewDevice();
        GoOnline();
        AwaitWorker();
    }

    // The frame moves the device to another polling address through its parameter document.
    void MoveTo(const wchar_t* address)
    {
        const com::Ptr<IDtmParameter> parameters = m_frame.Interface<IDtmParameter>(L"IDtmParameter");
        com::Bstr text;
        ASSERT_EQ(parameters->GetParameters(com::Bstr(L"").Get(), text.Out()), S_OK);
        const std::wstring moved =
            std::regex_replace(text.Text(), std::wregex(LR"re(slaveAddress=(["'])[^"']*(["']))re"),
                               L"slaveAddress=$01" + std::wstring(address) + L"$02");
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(parameters->SetParameters(com::Bstr(L"").Get(), com::Bstr(moved).Get(), &done), S_OK);
        ASSERT_EQ(done, VARIANT_TRUE);
    }

    // What the online user interface does with a committed value: sets it, then asks for its write
    // (with `priority` in front of the queued work).
    void SetAndWrite(long parameterId, const wchar_t* value, VARIANT_BOOL priority = VARIANT_TRUE)
    {
        com::Bstr error;
        ASSERT_EQ(Access()->SetEngineeringValue(Online, parameterId, com::Bstr(value).Get(), error.Out()), S_OK);
        ASSERT_EQ(error.Text(), L"");
        VARIANT_BOOL queued = VARIANT_FALSE;
        ASSERT_EQ(Access()->RequestParameterWrite(Online, com::Bstr(onlineUI).Get(), parameterId, priority, &queued),
                  S_OK);
        ASSERT_EQ(queued, VARIANT_TRUE);
    }

    // The second argument of each call of the frame's `method` so far.
    std::vector<std::wstring> SecondArguments(const wchar_t* method)
    {
        std::vector<std::wstring> texts;
        for (const FrameCall& call : m_frame.Log().CallsOf(method))
            if (call.arguments.size() > 1)
                texts.push_back(call.arguments[1]);
        return texts;
    }

    // Every dialog of the frame is answered with `button` from now on.
    void AnswerDialogs(const wchar_t* button)
    {
        FrameScript script = m_frame.Container().Script();
        script.dialogAnswer = Answer(button);
        m_frame.Container().SetScript(script);
    }

    // Waits for the audit event of a write, with `audited` events before it: it must be the only
    // one since, and it must record the change from `from` to `to` and nothing of `never`.
    void ExpectTheOneAuditEvent(std::size_t audited, std::wstring_view from, std::wstring_view to,
                                std::wstring_view never)
    {
        EXPECT_TRUE(m_frame.Log().WaitUntil([&] { return AuditEvents().size() > audited; }, 5000));
        AwaitWorker();
        const std::vector<std::wstring> events = AuditEvents();
        ASSERT_EQ(events.size(), audited + 1);
        const std::string shown(events.back().begin(), events.back().end());
        EXPECT_NE(events.back().find(from), std::wstring::npos) << shown;
        EXPECT_NE(events.back().find(to), std::wstring::npos) << shown;
        EXPECT_EQ(events.back().find(never), std::wstring::npos) << shown;
    }

    // The audit-trail events the frame received so far.
    std::vector<std::wstring> AuditEvents() { return SecondArguments(L"IDtmAuditTrailEvents::OnAuditTrailEvent"); }

    // The user messages of the frame's dialog calls so far.
    std::vector<std::wstring> Dialogs() { return SecondArguments(L"IFdtDialog::UserDialog"); }

    // Waits for a dialog that shows all of `texts`, then checks that no dialog shows a missing text.
    void ExpectDialogShowing(std::initializer_list<std::wstring_view> texts)
    {
        const auto shows = [&](const std::wstring& message) {
            return std::ranges::all_of(
                texts, [&](std::wstring_view text) { return message.find(text) != std::wstring::npos; });
        };
        EXPECT_TRUE(m_frame.Log().WaitUntil([&] { return std::ranges::any_of(Dialogs(), shows); }, 10000))
            << "no such dialog among " << Dialogs().size();
        for (const std::wstring& message : Dialogs())
            EXPECT_EQ(message.find(L"##"), std::wstring::npos) << std::string(message.begin(), message.end());
    }

    // First, so that it also watches the teardown: a deadlock inside the platform's own calls
    // (a revoke that waits for the RPC server thread) leaves no wait of the frame to fire.
    TestSupport::CWatchdog m_watchdog{"the test", 120000};
    CSimulatedTransmitter m_transmitter;
    com::Ptr<CParentChannel> m_channel;
    CTestFrame m_frame;
    com::Ptr<CRecordingControl> m_control;
    bool m_communicationSet = false;
};

TEST_F(DTMCoreSystemTest, GoingOnlineChecksTheIdentityReadsTheDeviceAndTakesItsTag)
{
    StartNewDevice();
    EXPECT_EQ(Item(L"Tag"), L"Quolan 2");
    EXPECT_EQ(RequestsOf(0), 0u) << "no FDT call goes online";
    GoOnline();

    std::vector<long> codes;
    for (const Notification& notification : m_control->Received())
        if (notification.code == 150 || notification.code == 151 || notification.code == 141 ||
            notification.code == 142)
            codes.push_back(notification.code);
    EXPECT_EQ(codes, (std::vector<long>{150, 151, 141, 142}));
    const auto& received = m_control->Received();
    const auto result = std::find_if(received.begin(), received.end(), [](auto& n) { return n.code == 151; });
    ASSERT_NE(result, received.end());
    EXPECT_EQ(result->text, L"1");
    const auto progress = std::find_if(received.begin(), received.end(), [](auto& n) { return n.code == 140; });
    ASSERT_NE(progress, received.end());
    EXPECT_EQ(progress->text, L"0");
    EXPECT_EQ(received.back().code == 142
                  ? received.back().text
                  : std::find_if(received.rbegin(), received.rend(), [](auto& n) { return n.code == 142; })->text,
              L"success");
    EXPECT_GE(RequestsOf(0), 1u);
    EXPECT_TRUE(m_frame.Log().WaitUntil([&] { return Item(L"Tag") == L"PT-101"; }, 5000));
}

TEST_F(DTMCoreSystemTest, AFailedIdentityCheckIsToldAndCheckedAgainAfterTheQuestion)
{
    StartNewDevice();
    FaultInjection refused;
    refused.responseCode = 64;
    m_transmitter.Inject(0, refused);
    ASSERT_TRUE(ManageEditSession(0, L""));
    ASSERT_TRUE(m_control->WaitFor(151));
    const auto& received = m_control->Received();
    const auto result = std::find_if(received.begin(), received.end(), [](auto& n) { return n.code == 151; });
    EXPECT_EQ(result->text, L"2");
    EXPECT_TRUE(m_frame.Log().WaitUntil(
        [&] {
            for (const FrameCall& call : m_frame.Log().CallsOf(L"IFdtDialog::UserDialog"))
                if (call.arguments.size() > 1 && call.arguments[1].find(L"messageStop") != std::wstring::npos)
                    return true;
            return false;
        },
        5000));

    // Asking whether a check is needed after a failure answers yes and lets the next upload check.
    m_transmitter.ClearInjection(0);
    EXPECT_EQ(Item(L"IsIdentityCheckNeeded"), L"1");
    EXPECT_EQ(Item(L"IsIdentityCheckNeeded"), L"1");
    m_control->Clear();
    GoOnline();
    ASSERT_EQ(m_control->Count(151), 1u);
    EXPECT_EQ(
        std::find_if(m_control->Received().begin(), m_control->Received().end(), [](auto& n) { return n.code == 151; })
            ->text,
        L"1");
    EXPECT_EQ(Item(L"IsIdentityCheckNeeded"), L"0");
}

// A transmitter of the family in another revision is refused, and the user reads both identities.
TEST_F(DTMCoreSystemTest, AnotherRevisionIsRefusedNamingBothIdentities)
{
    std::optional<TransmitterReply> own = m_transmitter.Exchange(0, {});
    ASSERT_TRUE(own && own->data.size() >= 6);
    ASSERT_EQ(own->data[5], 2) << "the family's own revision";
    FaultInjection revision3;
    revision3.replyData = own->data;
    revision3.replyData->at(5) = 3;
    m_transmitter.Inject(0, revision3);
    StartNewDevice();
    ASSERT_TRUE(ManageEditSession(0, L""));
    ASSERT_TRUE(m_control->WaitFor(151));
    EXPECT_EQ(m_control->Last(151), L"2");
    ExpectDialogShowing({L"Device identity",
                         L"The connected device is not the device type of this DTM. Expected: manufacturer 54, "
                         L"device type 2, device revision 2. Connected: manufacturer 54, device type 2, device "
                         L"revision 3."});
}

// A write that the device refuses shows the command, the response code and what the code means.
TEST_F(DTMCoreSystemTest, AWriteRefusedForWriteProtectionShowsTheCodeAndItsMeaning)
{
    StartNewDevice();
    GoOnline();
    m_transmitter.SetWriteProtect(true);
    com::Bstr error;
    ASSERT_EQ(Access()->SetEngineeringValue(Online, TagParameter, com::Bstr(L"PT-102").Get(), error.Out()), S_OK);
    ASSERT_EQ(error.Text(), L"");
    ASSERT_TRUE(ManageEditSession(5, std::to_wstring(TagParameter)));
    ExpectDialogShowing(
        {L"Device response",
         L"The device answered command 18 (transaction 0) with response code 7: In write-protect mode."});
    EXPECT_GE(RequestsOf(18), 1u);
}

// Asked for again on a device that is online and consistent, the upload has nothing to do and
// says nothing; a user interface does not wait for it, as its start-up questions tell it that
// neither a check nor an upload is due.
TEST_F(DTMCoreSystemTest, AnUploadAskedForAgainOnAConsistentDeviceSendsNothing)
{
    StartNewDevice();
    GoOnline();
    AwaitWorker();
    m_control->Clear();
    m_transmitter.ClearRequests();
    EXPECT_EQ(Item(L"IsIdentityCheckNeeded"), L"0");
    EXPECT_EQ(Item(L"IsConsistencyUploadNeeded"), L"0");
    EXPECT_TRUE(ManageEditSession(0, L""));
    AwaitWorker();
    EXPECT_EQ(CheckAndUploadCodes(), std::vector<long>{});
    EXPECT_EQ(m_transmitter.Requests().size(), 0u);
}

// A user interface opened again on the open connection after a cancelled upload asks whether a
// check is due and shows its progress page: the check and the upload run to their end, although
// it asks for the upload only while the connection is not open yet.
TEST_F(DTMCoreSystemTest, AUserInterfaceStartingOnAnOpenConnectionGetsTheDueUploadRun)
{
    StartNewDevice();
    CancelTheUploadUnderWay();
    m_control->Clear();
    EXPECT_EQ(Item(L"IsIdentityCheckNeeded"), L"1");
    EXPECT_EQ(Item(L"IsConsistencyUploadNeeded"), L"1");
    ASSERT_TRUE(m_control->WaitFor(142));
    EXPECT_EQ(CheckAndUploadCodes(), (std::vector<long>{150, 151, 141, 142}));
    EXPECT_EQ(m_control->Last(142), L"success");
    EXPECT_EQ(Item(L"IsConsistencyUploadNeeded"), L"0");
}

// The question whether an upload is due only answers. A window that opens on the open
// connection needs the due check and upload, which it does not ask for: they start at its first
// question, once; later questions to a failing device bring the user no further failed upload
// and no further message. The next window that opens gets its own run.
TEST_F(DTMCoreSystemTest, OnlyAWindowsFirstQuestionStartsTheDueUpload)
{
    StartNewDevice();
    FailTheUpload();
    AwaitWorker();

    EXPECT_EQ(Item(L"IsConsistencyUploadNeeded"), L"1");
    ASSERT_TRUE(m_control->WaitFor(142, 2)) << "the window's first question started nothing";
    AwaitWorker();
    const std::size_t dialogs = Dialogs().size();
    for (int question = 0; question < 3; ++question)
        EXPECT_EQ(Item(L"IsConsistencyUploadNeeded"), L"1");
    AwaitWorker();
    EXPECT_EQ(m_control->Count(141), 2u) << "a later question started an upload";
    EXPECT_EQ(Dialogs().size(), dialogs);

    const com::Ptr<CRecordingControl> second = com::Make<CRecordingControl>();
    VARIANT_BOOL granted = VARIANT_FALSE;
    ASSERT_EQ(Services()->RegisterActiveXControl(com::Bstr(onlineUI).Get(), com::Bstr(L"ui-2").Get(), second.Get(),
                                                 VARIANT_FALSE, &granted),
              S_OK);
    EXPECT_EQ(Item(L"IsConsistencyUploadNeeded"), L"1");
    EXPECT_TRUE(second->WaitFor(142)) << "the second window's first question started nothing";
    AwaitWorker();
    EXPECT_EQ(m_control->Count(141), 3u);
    VARIANT_BOOL released = VARIANT_FALSE;
    EXPECT_EQ(Services()->UnregisterActiveXControl(com::Bstr(L"ui-2").Get(), VARIANT_FALSE, &released), S_OK);
}

// A cancel is no failure: the next read checks the device and runs the upload again.
TEST_F(DTMCoreSystemTest, AReadAfterACancelledUploadRunsItAgain)
{
    StartNewDevice();
    CancelTheUploadUnderWay();
    m_control->Clear();
    EXPECT_TRUE(RequestRead(DampingParameter));
    ASSERT_TRUE(m_control->WaitFor(142));
    EXPECT_EQ(CheckAndUploadCodes(), (std::vector<long>{150, 151, 141, 142}));
    EXPECT_EQ(m_control->Last(142), L"success");
}

// An upload that failed is not run again by the reads that follow, each of which would bring the
// user the same failure; they check the identity once more and reach the device.
TEST_F(DTMCoreSystemTest, AFailedUploadIsNotRunAgainByReads)
{
    StartNewDevice();
    FailTheUpload();
    m_control->Clear();
    m_transmitter.ClearRequests();
    EXPECT_TRUE(RequestRead(DampingParameter));
    AwaitWorker();
    EXPECT_TRUE(RequestRead(DampingParameter) || RequestsOf(15) > 0);
    AwaitWorker();
    EXPECT_EQ(m_control->Count(141), 0u);
    EXPECT_GE(RequestsOf(15), 1u);
    // An explicit upload tries again.
    m_transmitter.ClearInjection(13);
    m_control->Clear();
    EXPECT_TRUE(ManageEditSession(0, L""));
    ASSERT_TRUE(m_control->WaitFor(142));
    EXPECT_EQ(m_control->Last(142), L"success");
}

// The frame's parameter document sets the tag and the polling address together, or neither; on a
// multidrop loop it can move the device after the communication is set, and the DTM then connects
// to the device at the address it holds.
TEST_F(DTMCoreSystemTest, AParameterDocumentSetsTagAndAddressOrNeitherAndTheConnectUsesTheAddress)
{
    StartNewDevice();
    const com::Ptr<IDtmParameter> parameters = m_frame.Interface<IDtmParameter>(L"IDtmParameter");
    com::Bstr text;
    ASSERT_EQ(parameters->GetParameters(com::Bstr(L"").Get(), text.Out()), S_OK);
    const std::wstring document = text.Text();
    const std::wregex tag(LR"re(fdt:tag=(["'])[^"']*(["']))re");
    const std::wregex address(LR"re(slaveAddress=(["'])[^"']*(["']))re");
    // A value in braces reads as a text key: none may be left untranslated.
    EXPECT_EQ(document.find(L"##"), std::wstring::npos);
    EXPECT_EQ(m_frame.GetInformation().find(L"##"), std::wstring::npos);
    ASSERT_TRUE(std::regex_search(document, tag));
    ASSERT_TRUE(std::regex_search(document, address)) << document;
    const auto with = [&](const wchar_t* newTag, const wchar_t* newAddress) {
        std::wstring changed = std::regex_replace(document, tag, std::wstring(L"fdt:tag=$01") + newTag + L"$02");
        return std::regex_replace(changed, address, std::wstring(L"slaveAddress=$01") + newAddress + L"$02");
    };
    VARIANT_BOOL done = VARIANT_TRUE;
    parameters->SetParameters(com::Bstr(L"").Get(), com::Bstr(with(L"PT-202", L"300")).Get(), &done);
    EXPECT_EQ(done, VARIANT_FALSE);
    EXPECT_EQ(Item(L"Tag"), L"Quolan 2");
    EXPECT_EQ(ValueOf(*Access().Get(), PollingAddressParameter), L"0");

    ASSERT_EQ(parameters->SetParameters(com::Bstr(L"").Get(), com::Bstr(with(L"PT-202", L"5")).Get(), &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    EXPECT_EQ(Item(L"Tag"), L"PT-202");
    EXPECT_EQ(ValueOf(*Access().Get(), PollingAddressParameter), L"5");

    m_transmitter.Exchange(6, std::vector<std::uint8_t>{5}); // the device's own polling address
    GoOnline();
    EXPECT_EQ(m_control->Last(142), L"success");
    const std::vector<std::wstring>& sent = m_channel->Requests();
    const auto connect = std::ranges::find_if(
        sent, [](const std::wstring& r) { return r.find(L"ConnectRequest") != std::wstring::npos; });
    ASSERT_NE(connect, sent.end());
    EXPECT_TRUE(std::regex_search(*connect, std::wregex(LR"re(shortAddress=["']5["'])re"))) << *connect;
}

// A frame that moves the device to another address while the communication is set may find
// another device there: the DTM forgets the identity and the data set of the old one, and checks
// the identity of what answers at the new address before anything is written to it. Here a
// transmitter of another revision answers at 5, and the connection is lost after the move: it
// gets the mismatch, not the damping.
TEST_F(DTMCoreSystemTest, AMovedAddressChecksTheDeviceThereBeforeAnyWrite)
{
    CSimulatedTransmitter other;
    ASSERT_TRUE(other.Exchange(6, std::vector<std::uint8_t>{5})); // its polling address
    std::optional<TransmitterReply> identity = other.Exchange(0, {});
    ASSERT_TRUE(identity && identity->data.size() >= 6);
    FaultInjection revision3;
    revision3.replyData = identity->data;
    revision3.replyData->at(5) = 3;
    other.Inject(0, revision3);
    other.ClearRequests();
    m_channel->AddDevice(other);

    StartNewDevice();
    GoOnline();
    ASSERT_EQ(m_control->Last(151), L"1");
    ASSERT_EQ(Item(L"IsConsistencyUploadNeeded"), L"0");
    const com::Ptr<IDtmParameter> parameters = m_frame.Interface<IDtmParameter>(L"IDtmParameter");
    com::Bstr text;
    ASSERT_EQ(parameters->GetParameters(com::Bstr(L"").Get(), text.Out()), S_OK);
    const std::wstring moved = std::regex_replace(text.Text(), std::wregex(LR"re(slaveAddress=(["'])[^"']*(["']))re"),
                                                  L"slaveAddress=$015$02");
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(parameters->SetParameters(com::Bstr(L"").Get(), com::Bstr(moved).Get(), &done), S_OK);
    ASSERT_EQ(done, VARIANT_TRUE);
    EXPECT_EQ(Item(L"IsIdentityCheckNeeded"), L"1");
    EXPECT_EQ(Item(L"IsConsistencyUploadNeeded"), L"1");
    m_channel->AbortConnection();

    FrameScript script = m_frame.Container().Script();
    script.dialogAnswer = Answer(L"buttonOk"); // the loop warning, were it asked
    m_frame.Container().SetScript(script);
    m_control->Clear();
    com::Bstr error;
    ASSERT_EQ(Access()->SetEngineeringValue(Online, DampingParameter, com::Bstr(L"1.5").Get(), error.Out()), S_OK);
    ASSERT_TRUE(ManageEditSession(5, std::to_wstring(DampingParameter)));
    AwaitWorker();
    EXPECT_EQ(other.RequestsOf(34).size(), 0u) << "the damping reached a device whose identity was not checked";
    EXPECT_EQ(RequestsOf(34), 0u);
    EXPECT_GE(other.RequestsOf(0).size(), 1u);
    EXPECT_EQ(CheckAndUploadCodes(), (std::vector<long>{150, 151}));
    EXPECT_EQ(m_control->Last(151), L"2");
    ExpectDialogShowing({L"Connected: manufacturer 54, device type 2, device revision 3."});
}

// A confirmed identity holds for the connection it was checked on: after the parent ended the
// connection, the write that connects again sends command 0 before it, since another device may
// answer now.
TEST_F(DTMCoreSystemTest, AWriteOnAConnectionMadeAgainChecksTheIdentityFirst)
{
    StartNewDevice();
    GoOnline();
    m_channel->AbortConnection();
    FrameScript script = m_frame.Container().Script();
    script.dialogAnswer = Answer(L"buttonOk"); // the loop warning
    m_frame.Container().SetScript(script);
    m_transmitter.ClearRequests();
    com::Bstr error;
    ASSERT_EQ(Access()->SetEngineeringValue(Online, DampingParameter, com::Bstr(L"1.5").Get(), error.Out()), S_OK);
    ASSERT_TRUE(ManageEditSession(5, std::to_wstring(DampingParameter)));
    ASSERT_TRUE(m_control->WaitUntil([&] { return RequestsOf(34) == 1; }));
    const std::vector<LoggedRequest> wire = m_transmitter.Requests();
    const auto write = std::ranges::find(wire, std::uint8_t{34}, &LoggedRequest::command);
    EXPECT_TRUE(std::any_of(wire.begin(), write, [](const LoggedRequest& request) { return request.command == 0; }))
        << "no command 0 before the write on the new connection";
}

// The frame moves the device while a consistency upload reads the device at the old address:
// what that upload read is the old device's, and the data set stays not consistent and the
// identity not known once it ends, so that the next exchange checks and reads the device at the
// new address.
TEST_F(DTMCoreSystemTest, AMoveDuringAnUploadLeavesTheDataSetNotConsistent)
{
    CSimulatedTransmitter other;
    GoOnlineWithAnotherDeviceAt5(other);
    MoveTo(L"5");
    AwaitWorker();
    m_channel->SetTiming(EAnswerTiming::Held);
    m_control->Clear();
    ASSERT_TRUE(ManageEditSession(0, L""));
    ASSERT_TRUE(m_control->WaitUntil([&] { return m_channel->HeldCount() > 0; })) << "the upload sent nothing";
    MoveTo(L"0");
    m_channel->SetTiming(EAnswerTiming::Later);
    m_channel->ReleaseHeld();
    ASSERT_TRUE(m_control->WaitFor(142, 1, 20000)) << "the upload never ended";
    AwaitWorker();
    EXPECT_GE(other.RequestsOf(0).size(), 1u) << "the upload read no device at 5";
    EXPECT_EQ(Item(L"IsConsistencyUploadNeeded"), L"1") << "the data set read at 5 counts for the device at 0";
    EXPECT_EQ(Item(L"IsIdentityCheckNeeded"), L"1");
}

// The frame moves the device while the worker is busy with a read at the old address, and the
// user writes at once: the write waits behind the read, and nothing of it goes over the
// connection still open to the old address. The device at the new address hears command 0 before
// the write; the old device hears nothing more, and the connection to the new address stays.
TEST_F(DTMCoreSystemTest, AWriteAskedForRightAfterAMoveGoesOnlyToTheDeviceAtTheNewAddress)
{
    CSimulatedTransmitter other;
    GoOnlineWithAnotherDeviceAt5(other);
    AnswerDialogs(L"buttonOk"); // the loop warning
    m_channel->SetTiming(EAnswerTiming::Held);
    ASSERT_TRUE(RequestRead(TagParameter));
    ASSERT_TRUE(m_control->WaitUntil([&] { return m_channel->HeldCount() > 0; })) << "the read never went";
    m_transmitter.ClearRequests();
    other.ClearRequests();

    MoveTo(L"5");
    SetAndWrite(DampingParameter, L"3.5");
    m_channel->SetTiming(EAnswerTiming::Later);
    m_channel->ReleaseHeld();
    ASSERT_TRUE(m_control->WaitUntil([&] { return RequestsOf(34) + other.RequestsOf(34).size() > 0; }))
        << "the write reached no device";
    AwaitWorker();

    std::vector<int> old;
    for (const LoggedRequest& request : m_transmitter.Requests())
        old.push_back(request.command);
    EXPECT_EQ(old, std::vector<int>{}) << "the old device was talked to after the move";
    const std::vector<LoggedRequest> there = other.Requests();
    ASSERT_FALSE(there.empty());
    EXPECT_EQ(there.front().command, 0) << "the device at the new address was not identified first";
    ASSERT_EQ(other.RequestsOf(34).size(), 1u);
    EXPECT_EQ(other.RequestsOf(34).front().data, (std::vector<std::uint8_t>{0x40, 0x60, 0x00, 0x00}));
    EXPECT_TRUE(m_channel->IsConnected()) << "the close queued by the move ended the connection to the new address";
}

TEST_F(DTMCoreSystemTest, TheLoopWarningGuardsTheDampingWrite)
{
    StartNewDevice();
    GoOnline();
    com::Bstr error;
    ASSERT_EQ(Access()->SetEngineeringValue(Online, DampingParameter, com::Bstr(L"1.5").Get(), error.Out()), S_OK);
    EXPECT_EQ(error.Text(), L"");

    FrameScript script = m_frame.Container().Script();
    script.dialogAnswer = Answer(L"buttonCancel");
    m_frame.Container().SetScript(script);
    m_control->Clear();
    m_transmitter.ClearRequests();
    ASSERT_TRUE(ManageEditSession(5, std::to_wstring(DampingParameter)));
    ASSERT_TRUE(m_control->WaitUntil([&] {
        for (const Notification& n : m_control->Received())
            if (n.code == 100 && n.text == L"10")
                return true;
        return false;
    }));
    EXPECT_EQ(RequestsOf(34), 0u);
    EXPECT_GE(m_frame.Log().Count(L"IFdtDialog::UserDialog"), 1u);
    EXPECT_EQ(ValueOf(*Access().Get(), DampingParameter), L"0.50") << "the value not written shows as the device's";

    // The audit trail records a change only once it reached the device.
    ASSERT_EQ(Access()->SetEngineeringValue(Online, DampingParameter, com::Bstr(L"2.5").Get(), error.Out()), S_OK);
    script.dialogAnswer = Answer(L"buttonOk");
    m_frame.Container().SetScript(script);
    const std::size_t auditBefore = m_frame.Log().Count(L"IDtmAuditTrailEvents::OnAuditTrailEvent");
    ASSERT_TRUE(ManageEditSession(5, std::to_wstring(DampingParameter)));
    ASSERT_TRUE(m_control->WaitUntil([&] { return RequestsOf(34) == 1; }));
    const std::vector<LoggedRequest> writes = m_transmitter.RequestsOf(34);
    ASSERT_FALSE(writes.empty());
    const LoggedRequest& write = writes.front();
    EXPECT_EQ(write.data, (std::vector<std::uint8_t>{0x40, 0x20, 0x00, 0x00}));
    EXPECT_TRUE(m_frame.Log().WaitFor(L"IDtmAuditTrailEvents::OnAuditTrailEvent", 5000, auditBefore + 1));
}

// A value the device refuses by response code never reached it: the audit trail records only the
// write answered 0, once.
TEST_F(DTMCoreSystemTest, OnlyAWriteTheDeviceAcceptsReachesTheAuditTrail)
{
    StartNewDevice();
    GoOnline();
    FrameScript script = m_frame.Container().Script();
    script.dialogAnswer = Answer(L"buttonOk"); // the loop warning and the response-code messages
    m_frame.Container().SetScript(script);
    const auto audited = [&] { return m_frame.Log().Count(L"IDtmAuditTrailEvents::OnAuditTrailEvent"); };
    const auto write = [&](const wchar_t* value) {
        com::Bstr error;
        ASSERT_EQ(Access()->SetEngineeringValue(Online, DampingParameter, com::Bstr(value).Get(), error.Out()), S_OK);
        ASSERT_EQ(error.Text(), L"");
        const std::size_t sent = RequestsOf(34);
        ASSERT_TRUE(ManageEditSession(5, std::to_wstring(DampingParameter)));
        ASSERT_TRUE(m_control->WaitUntil([&] { return RequestsOf(34) == sent + 1; }));
        AwaitWorker();
    };

    const std::size_t before = audited();
    struct Refusal
    {
        std::uint8_t responseCode;
        const wchar_t* value;
    };
    constexpr Refusal refusals[] = {{7, L"1.5"}, {3, L"2.5"}, {4, L"4.5"}}; // write protected, too large, too small
    for (const Refusal& refusal : refusals)
    {
        m_transmitter.Inject(34, FaultInjection{.responseCode = refusal.responseCode});
        write(refusal.value);
        EXPECT_EQ(audited(), before) << "refused with " << int{refusal.responseCode};
    }
    m_transmitter.ClearInjection(34);
    write(L"3.5");
    EXPECT_EQ(audited(), before + 1);
}

// The shown page is read all the time: the user's new tag can meet a read of it already on the
// wire, whose answer stores the device's old tag just before the write goes.
TEST_F(DTMCoreSystemTest, AWriteSendsTheUsersValueThoughAReadOnTheWireStoredTheOldOne)
{
    StartNewDevice();
    GoOnline();
    m_channel->SetTiming(EAnswerTiming::Held);
    m_transmitter.ClearRequests();
    VARIANT_BOOL queued = VARIANT_FALSE;
    ASSERT_EQ(Access()->RequestParameterRead(Online, com::Bstr(L"page").Get(), TagParameter, VARIANT_FALSE, &queued),
              S_OK);
    ASSERT_EQ(queued, VARIANT_TRUE);
    ASSERT_TRUE(m_control->WaitUntil([&] { return m_channel->HeldCount() > 0; })) << "the read never went";

    com::Bstr error;
    ASSERT_EQ(Access()->SetEngineeringValue(Online, TagParameter, com::Bstr(L"PT-202").Get(), error.Out()), S_OK);
    EXPECT_EQ(error.Text(), L"");
    ASSERT_EQ(Access()->RequestParameterWrite(Online, com::Bstr(L"page").Get(), TagParameter, VARIANT_TRUE, &queued),
              S_OK);
    ASSERT_EQ(queued, VARIANT_TRUE);
    m_channel->SetTiming(EAnswerTiming::Later);
    m_channel->ReleaseHeld();

    ASSERT_TRUE(m_control->WaitUntil([&] { return RequestsOf(18) == 1; })) << "no write of the tag";
    const std::vector<LoggedRequest> writes = m_transmitter.RequestsOf(18);
    ASSERT_FALSE(writes.empty());
    const LoggedRequest& write = writes.front();
    ASSERT_GE(write.data.size(), 6u);
    // "PT-202  " in packed ASCII.
    EXPECT_EQ(std::vector<std::uint8_t>(write.data.begin(), write.data.begin() + 6),
              (std::vector<std::uint8_t>{0x41, 0x4B, 0x72, 0xC3, 0x28, 0x20}));
    AwaitWorker();
    EXPECT_EQ(ValueOf(*Access().Get(), TagParameter), L"PT-202");
}

// A write that never reached the device (nobody answers at the address the frame moved it to) is
// no change: the audit trail hears nothing of it, neither then nor with the commit of the next
// write, and the field shows the device's value again instead of the one it never took.
TEST_F(DTMCoreSystemTest, AWriteThatNeverReachedTheDeviceIsNotAuditedAndShowsTheDevicesValue)
{
    StartNewDevice();
    GoOnline();
    AwaitWorker();
    AnswerDialogs(L"buttonOk"); // the loop warning
    ASSERT_EQ(ValueOf(*Access().Get(), DampingParameter), L"0.50");
    const std::size_t audited = AuditEvents().size();

    MoveTo(L"7");  // nobody answers there
    AwaitWorker(); // the connection to the old address is closed
    m_control->Clear();
    SetAndWrite(DampingParameter, L"3.5");
    ExpectDialogShowing({L"The connection to the device could not be established."});
    AwaitWorker();
    EXPECT_EQ(RequestsOf(34), 0u);
    EXPECT_EQ(AuditEvents().size(), audited);
    EXPECT_TRUE(m_control->WaitUntil([&] {
        return std::ranges::any_of(m_control->Received(),
                                   [](const Notification& n) { return n.code == 100 && n.text == L"10"; });
    })) << "the field was not told to show the value again";
    EXPECT_EQ(ValueOf(*Access().Get(), DampingParameter), L"0.50") << "the value not taken shows as the device's";

    MoveTo(L"0");
    AwaitWorker();
    SetAndWrite(DampingParameter, L"4.5");
    ASSERT_TRUE(m_control->WaitUntil([&] { return RequestsOf(34) == 1; }));
    EXPECT_EQ(m_transmitter.RequestsOf(34).front().data, (std::vector<std::uint8_t>{0x40, 0x90, 0x00, 0x00}));
    ExpectTheOneAuditEvent(audited, L"0.50", L"4.50", L"3.50");
    EXPECT_EQ(ValueOf(*Access().Get(), DampingParameter), L"4.50");
}

// With the online data set not consistent, a write runs the consistency upload first, which reads
// the device's old value back over the user's: the write still sends the value the user gave.
// First after the frame moved the device to another one while the connection stays (the write as
// the online user interface asks for it), then after a failed upload (through the edit session).
TEST_F(DTMCoreSystemTest, AWriteBehindAConsistencyUploadSendsTheUsersValue)
{
    CSimulatedTransmitter other;
    GoOnlineWithAnotherDeviceAt5(other);
    AnswerDialogs(L"buttonOk"); // the loop warning

    MoveTo(L"5");
    AwaitWorker(); // the connection to the old address is closed
    ASSERT_EQ(Item(L"IsConsistencyUploadNeeded"), L"1");
    m_control->Clear();
    SetAndWrite(DampingParameter, L"3.5");
    ASSERT_TRUE(m_control->WaitUntil([&] { return other.RequestsOf(34).size() == 1; })) << "no write at 5";
    EXPECT_EQ(m_control->Count(141), 1u) << "no consistency upload before the write";
    EXPECT_EQ(other.RequestsOf(34).front().data, (std::vector<std::uint8_t>{0x40, 0x60, 0x00, 0x00}));
    AwaitWorker();
    EXPECT_EQ(ValueOf(*Access().Get(), DampingParameter), L"3.50");

    MoveTo(L"0");
    AwaitWorker();
    m_control->Clear();
    FailTheUpload();
    m_transmitter.ClearInjection(13);
    com::Bstr error;
    ASSERT_EQ(Access()->SetEngineeringValue(Online, DampingParameter, com::Bstr(L"4.5").Get(), error.Out()), S_OK);
    ASSERT_TRUE(ManageEditSession(5, std::to_wstring(DampingParameter)));
    ASSERT_TRUE(m_control->WaitUntil([&] { return RequestsOf(34) == 1; })) << "no write at 0";
    EXPECT_EQ(m_control->Count(141), 2u) << "no consistency upload before the write";
    EXPECT_EQ(m_transmitter.RequestsOf(34).front().data, (std::vector<std::uint8_t>{0x40, 0x90, 0x00, 0x00}));
    AwaitWorker();
    EXPECT_EQ(ValueOf(*Access().Get(), DampingParameter), L"4.50");
}

// Each edit's audit event goes with its own data set: an online write brings the trail only the
// change it sent, not an offline edit of the same parameter, and applying the offline edits
// brings only theirs, not an online edit whose write was never asked for.
TEST_F(DTMCoreSystemTest, OfflineAndOnlineEditsOfAParameterAreAuditedEachWithItsOwnChange)
{
    StartNewDevice();
    GoOnline();
    AwaitWorker();
    AnswerDialogs(L"buttonOk"); // the loop warning
    const std::size_t audited = AuditEvents().size();
    com::Bstr error;
    ASSERT_EQ(Access()->SetEngineeringValue(Offline, DampingParameter, com::Bstr(L"1.5").Get(), error.Out()), S_OK);
    ASSERT_EQ(error.Text(), L"");

    SetAndWrite(DampingParameter, L"3.5");
    ASSERT_TRUE(m_control->WaitUntil([&] { return RequestsOf(34) == 1; }));
    ExpectTheOneAuditEvent(audited, L"0.50", L"3.50", L"1.50");

    ASSERT_EQ(Access()->SetEngineeringValue(Online, TagParameter, com::Bstr(L"PT-909").Get(), error.Out()), S_OK);
    ASSERT_EQ(error.Text(), L"");
    VARIANT_BOOL queued = VARIANT_FALSE;
    ASSERT_EQ(Access()->ManageEditSession(Offline, 2, com::Bstr(L"").Get(), &queued), S_OK);
    ASSERT_EQ(queued, VARIANT_TRUE);
    ExpectTheOneAuditEvent(audited + 1, L"sensor_damping_value", L"1.50", L"PT-909");
}

TEST_F(DTMCoreSystemTest, AMethodRunsIsAnsweredAndCancelled)
{
    StartNewDevice();
    GoOnline();
    const com::Ptr<IMethodInteraction> methods = m_frame.Interface<IMethodInteraction>(L"IMethodInteraction");
    m_control->Clear();
    VARIANT_BOOL accepted = VARIANT_FALSE;
    ASSERT_EQ(methods->ExecuteMethod(com::Bstr(onlineUI).Get(), com::Bstr(L"applied_zero_method").Get(), &accepted),
              S_OK);
    ASSERT_EQ(accepted, VARIANT_TRUE);
    ASSERT_TRUE(m_control->WaitFor(5000)) << "no method page";
    std::wstring page;
    for (const Notification& n : m_control->Received())
        if (n.code == 5000)
            page = n.text;
    EXPECT_EQ(page.find(L"##"), std::wstring::npos) << "a text of the page has no key";
    // The answer is the page itself with the pressed button in its response.
    const std::wregex clicked(LR"re(<Response([^>]*?)\s*clicked="[^"]*")re");
    if (std::regex_search(page, clicked))
        page = std::regex_replace(page, clicked, L"<Response$1", std::regex_constants::format_first_only);
    const std::size_t response = page.find(L"<Response");
    ASSERT_NE(response, std::wstring::npos);
    page.insert(response + 9, L" clicked=\"ok\"");
    VARIANT_BOOL done = VARIANT_FALSE;
    EXPECT_EQ(methods->SetMethodResponse(com::Bstr(page).Get(), &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    ASSERT_TRUE(m_control->WaitFor(5000, 2)) << "the answered method showed no next page";
    EXPECT_EQ(methods->CancelMethod(com::Bstr(L"").Get(), &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    EXPECT_TRUE(m_control->WaitFor(5001)) << "the cancelled method never ended";
}

// The user interface enters its method mode as soon as a method is accepted and cancels once
// when it closes. A cancel does not say whose method it means: it ends the method that runs or
// starts, and takes no method off the queue, which may hold another window's. A window that
// closed while its method waited behind other work has its method end unrun when its turn comes,
// without a page, and the worker goes on with the other window's method.
TEST_F(DTMCoreSystemTest, AWindowsCancelLeavesTheQueueAndTheMethodOfAClosedWindowEndsUnrun)
{
    constexpr wchar_t otherUI[] = L"OtherOnlineUI.UICtrl";
    StartNewDevice();
    GoOnline();
    AwaitWorker();
    const com::Ptr<CRecordingControl> other = com::Make<CRecordingControl>();
    VARIANT_BOOL granted = VARIANT_FALSE;
    ASSERT_EQ(Services()->RegisterActiveXControl(com::Bstr(otherUI).Get(), com::Bstr(L"ui-2").Get(), other.Get(),
                                                 VARIANT_FALSE, &granted),
              S_OK);
    const com::Ptr<IMethodInteraction> methods = m_frame.Interface<IMethodInteraction>(L"IMethodInteraction");
    m_control->Clear();
    m_channel->SetTiming(EAnswerTiming::Held);
    ASSERT_TRUE(RequestRead(DampingParameter));
    ASSERT_TRUE(m_control->WaitUntil([&] { return m_channel->HeldCount() > 0; })) << "the read never went out";
    for (const wchar_t* key : {onlineUI, otherUI})
    {
        VARIANT_BOOL accepted = VARIANT_FALSE;
        ASSERT_EQ(methods->ExecuteMethod(com::Bstr(key).Get(), com::Bstr(L"applied_zero_method").Get(), &accepted),
                  S_OK);
        ASSERT_EQ(accepted, VARIANT_TRUE);
    }
    // The first window closes: it cancels, then unregisters.
    VARIANT_BOOL done = VARIANT_FALSE;
    EXPECT_EQ(methods->CancelMethod(com::Bstr(L"").Get(), &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    VARIANT_BOOL released = VARIANT_FALSE;
    ASSERT_EQ(Services()->UnregisterActiveXControl(com::Bstr(L"ui-1").Get(), VARIANT_FALSE, &released), S_OK);

    m_channel->SetTiming(EAnswerTiming::Later);
    m_channel->ReleaseHeld();
    ASSERT_TRUE(other->WaitFor(5000)) << "the other window's method never ran";
    EXPECT_EQ(other->Count(5001), 0u);
    EXPECT_EQ(m_control->Count(5000), 0u) << "the closed window's method ran";
    EXPECT_EQ(methods->CancelMethod(com::Bstr(L"").Get(), &done), S_OK);
    EXPECT_TRUE(other->WaitFor(5001)) << "the other window's method never ended";
    const std::size_t tagReads = RequestsOf(13);
    ASSERT_TRUE(RequestRead(TagParameter));
    EXPECT_TRUE(other->WaitUntil([&] { return RequestsOf(13) > tagReads; }, 10000)) << "the worker is held";
    EXPECT_EQ(Services()->UnregisterActiveXControl(com::Bstr(L"ui-2").Get(), VARIANT_FALSE, &released), S_OK);
}

std::wstring Documentation(IDtmDocumentation& documentation, const wchar_t* functionId)
{
    com::Bstr text;
    EXPECT_EQ(documentation.GetDocumentation(com::Bstr(FunctionCallDocument(functionId)).Get(), text.Out()), S_OK);
    const std::wstring document = text.Text();
    return document;
}

TEST_F(DTMCoreSystemTest, PrintingTheOnlineParameterizationGivesTheReviewDocument)
{
    StartNewDevice();
    GoOnline();
    const com::Ptr<IDtmDocumentation> documentation = m_frame.Interface<IDtmDocumentation>(L"IDtmDocumentation");
    const std::wstring review = Documentation(*documentation.Get(), L"3");
    EXPECT_NE(review.find(L"Documentation"), std::wstring::npos) << review;
    // The about function is not printable and 77 is no function: both answer nothing.
    EXPECT_EQ(Documentation(*documentation.Get(), L"10"), L"");
    EXPECT_EQ(Documentation(*documentation.Get(), L"77"), L"");
}

// Command 15 brings the range values in the sensor unit, which command 1 reads: the printed
// review reads that unit first, though its list has planned command 1 for later.
TEST_F(DTMCoreSystemTest, PrintingOnlineReadsTheUnitBeforeTheRangeValues)
{
    StartNewDevice();
    GoOnline();
    m_transmitter.ClearRequests();
    const com::Ptr<IDtmDocumentation> documentation = m_frame.Interface<IDtmDocumentation>(L"IDtmDocumentation");
    EXPECT_NE(Documentation(*documentation.Get(), L"3"), L"");
    const std::vector<LoggedRequest> wire = m_transmitter.Requests();
    const auto range = std::ranges::find(wire, std::uint8_t{15}, &LoggedRequest::command);
    ASSERT_NE(range, wire.end()) << "the review reads the range";
    EXPECT_NE(std::find_if(wire.begin(), range, [](const LoggedRequest& r) { return r.command == 1; }), range)
        << "command 15 went before any command 1";
}

TEST_F(DTMCoreSystemTest, PrintingWhileAMethodRunsTellsTheUserAndPrintsTheNotice)
{
    StartNewDevice();
    GoOnline();
    const com::Ptr<IMethodInteraction> methods = m_frame.Interface<IMethodInteraction>(L"IMethodInteraction");
    VARIANT_BOOL accepted = VARIANT_FALSE;
    ASSERT_EQ(methods->ExecuteMethod(com::Bstr(onlineUI).Get(), com::Bstr(L"applied_zero_method").Get(), &accepted),
              S_OK);
    ASSERT_TRUE(m_control->WaitFor(5000));
    const std::size_t dialogs = m_frame.Log().Count(L"IFdtDialog::UserDialog");
    const com::Ptr<IDtmDocumentation> documentation = m_frame.Interface<IDtmDocumentation>(L"IDtmDocumentation");
    const std::wstring notice = Documentation(*documentation.Get(), L"3");
    EXPECT_EQ(m_frame.Log().Count(L"IFdtDialog::UserDialog"), dialogs + 1);
    EXPECT_NE(notice.find(L"cannot be printed while a device method is running"), std::wstring::npos) << notice;
    VARIANT_BOOL done = VARIANT_FALSE;
    EXPECT_EQ(methods->CancelMethod(com::Bstr(L"").Get(), &done), S_OK);
    EXPECT_TRUE(m_control->WaitFor(5001));
}

TEST_F(DTMCoreSystemTest, BeforeTheDeviceIsOnlineAReadOnlyInvalidatesTheValue)
{
    StartNewDevice();
    VARIANT_BOOL queued = VARIANT_TRUE;
    ASSERT_EQ(Access()->RequestParameterRead(Online, com::Bstr(L"view").Get(), DampingParameter, VARIANT_TRUE, &queued),
              S_OK);
    EXPECT_EQ(queued, VARIANT_FALSE) << "nothing was queued";
    EXPECT_TRUE(m_control->WaitUntil([&] {
        for (const Notification& n : m_control->Received())
            if (n.code == 100 && n.text == L"10")
                return true;
        return false;
    }));
    EXPECT_EQ(RequestsOf(0), 0u);
    // A view without pre-edit actions queues none.
    EXPECT_FALSE(ManageEditSession(12, L"<ListOfControls><Control tag='10'/></ListOfControls>"));
}

// The user interface shows an edit action's page until it hears the end of the action: one that
// cannot run, as no communication is set, ends all the same.
TEST_F(DTMCoreSystemTest, AnEditActionWithoutACommunicationStillEnds)
{
    m_frame.ConfigureNewDevice();
    RegisterControl();
    ASSERT_TRUE(ManageEditSession(12, L"<ListOfControls><Control tag='4'/></ListOfControls>"));
    ASSERT_TRUE(m_control->WaitFor(1600)) << "no page of the edit action";
    EXPECT_TRUE(m_control->WaitFor(1601)) << "the edit action never ended";
}

TEST_F(DTMCoreSystemTest, ASavedDeviceLoadsWithItsTagAddressAndValues)
{
    StartNewDevice();
    GoOnline();
    ASSERT_TRUE(m_control->WaitUntil([&] { return Item(L"Tag") == L"PT-101"; }, 5000));
    const std::wstring damping = ValueOf(*Access().Get(), DampingParameter);
    const std::wstring address = ValueOf(*Access().Get(), PollingAddressParameter);
    ASSERT_FALSE(damping.empty());
    com::Ptr<IStream> stored;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stored.Out()), S_OK);
    m_frame.Save(*stored.Get());

    CTestFrame second;
    second.Create(progId);
    LARGE_INTEGER start{};
    stored->Seek(start, STREAM_SEEK_SET, nullptr);
    second.Load(*stored.Get());
    second.Environment();
    second.Config();
    com::Ptr<IDTMBaseServices> services = second.Interface<IDTMBaseServices>(L"IDTMBaseServices");
    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(services->GetItem(com::Bstr(L"Tag").Get(), &value), S_OK);
    EXPECT_EQ(V_VT(&value) == VT_BSTR ? Text(V_BSTR(&value)) : L"", L"PT-101");
    VariantClear(&value);
    {
        const com::Ptr<IParameterAccess> access = second.Interface<IParameterAccess>(L"IParameterAccess");
        EXPECT_EQ(ValueOf(*access.Get(), DampingParameter), damping);
        EXPECT_EQ(ValueOf(*access.Get(), PollingAddressParameter), address);
    }
    services.Reset();
    second.PrepareToRelease();
    EXPECT_EQ(second.Release(), 0u);
}

TEST_F(DTMCoreSystemTest, ReleaseCompletesWhileAnAnswerIsHeldBack)
{
    StartNewDevice();
    m_channel->SetTiming(EAnswerTiming::Held);
    ASSERT_TRUE(ManageEditSession(0, L""));
    ASSERT_TRUE(m_control->WaitUntil([&] { return m_channel->HeldCount() > 0; }));
    m_frame.PrepareToReleaseCommunication();
    m_frame.ReleaseCommunication();
    m_communicationSet = false;
}

TEST_F(DTMCoreSystemTest, ReleaseCompletesUnderAFloodOfRequestsAndNotifications)
{
    StartNewDevice();
    GoOnline();
    // Writes are queued whatever the optimizer knows, each with its dialog, its command and the
    // notifications of the values it changes.
    std::size_t queued = 0;
    for (int i = 0; i < 100; ++i)
    {
        VARIANT_BOOL pushed = VARIANT_FALSE;
        Access()->RequestParameterWrite(Online, com::Bstr(L"flood").Get(), DampingParameter, VARIANT_FALSE, &pushed);
        queued += pushed == VARIANT_TRUE ? 1 : 0;
    }
    EXPECT_EQ(queued, 100u);
    ASSERT_TRUE(m_control->WaitUntil([&] { return RequestsOf(34) >= 1; }));
    m_frame.PrepareToReleaseCommunication();
    m_frame.ReleaseCommunication();
    m_communicationSet = false;
    // The queued writes were dropped, not run.
    EXPECT_LT(RequestsOf(34), 100u);
}

TEST_F(DTMCoreSystemTest, ReleaseCompletesWhileAMethodWaitsForTheUser)
{
    StartNewDevice();
    GoOnline();
    const com::Ptr<IMethodInteraction> methods = m_frame.Interface<IMethodInteraction>(L"IMethodInteraction");
    VARIANT_BOOL accepted = VARIANT_FALSE;
    ASSERT_EQ(methods->ExecuteMethod(com::Bstr(onlineUI).Get(), com::Bstr(L"applied_zero_method").Get(), &accepted),
              S_OK);
    ASSERT_TRUE(m_control->WaitFor(5000));
    m_frame.PrepareToReleaseCommunication();
    m_frame.ReleaseCommunication();
    m_communicationSet = false;
}

// A frame that lets the communication go and sets it again without waiting for the DTM to say
// that it may finds the DTM still working on the new communication: each call answers at once,
// and the device can be read again. The release's end is still on its way at the moment the
// communication is released, so each round catches it at another point.
TEST_F(DTMCoreSystemTest, TheCommunicationReleasedAndSetAgainBeforeTheDtmIsReadyStaysUsable)
{
    StartNewDevice();
    GoOnline();
    const com::Ptr<IDtm> dtm = m_frame.Interface<IDtm>(L"IDtm");
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        const std::size_t prepared = m_frame.Log().Count(L"IDtmEvents::OnPreparedToReleaseCommunication");
        VARIANT_BOOL answer = VARIANT_FALSE;
        ASSERT_EQ(dtm->PrepareToReleaseCommunication(&answer), S_OK);
        ASSERT_EQ(answer, VARIANT_TRUE);
        // The release disconnects first; from then on the communication may be released.
        const auto released = [&] {
            VARIANT_BOOL done = VARIANT_FALSE;
            EXPECT_EQ(dtm->ReleaseCommunication(&done), S_OK);
            return done == VARIANT_TRUE;
        };
        ASSERT_TRUE(m_control->WaitUntil(released)) << "the communication could never be released";
        {
            TestSupport::CWatchdog watchdog("SetCommunication right after ReleaseCommunication", 60000);
            answer = VARIANT_FALSE;
            ASSERT_EQ(dtm->SetCommunication(m_channel.Get(), &answer), S_OK);
            ASSERT_EQ(answer, VARIANT_TRUE);
        }
        EXPECT_TRUE(m_frame.Log().WaitFor(L"IDtmEvents::OnPreparedToReleaseCommunication", 20000, prepared + 1));
        m_control->Clear();
        ASSERT_TRUE(ManageEditSession(0, L"")) << "no upload on the communication set again";
        ASSERT_TRUE(m_control->WaitFor(142)) << "the upload on the communication set again never ended";
    }
}

// Once the frame has released the communication, a late abort of the parent leaves the DTM where
// the frame put it, so that it can be released.
TEST_F(DTMCoreSystemTest, AnAbortFromTheParentAfterTheCommunicationIsReleasedChangesNoState)
{
    StartNewDevice();
    GoOnline();
    // The parent ends the connection; the frame lets the communication go without preparing it.
    m_channel->AbortConnection();
    const auto released = [&] {
        VARIANT_BOOL done = VARIANT_FALSE;
        EXPECT_EQ(m_frame.Interface<IDtm>(L"IDtm")->ReleaseCommunication(&done), S_OK);
        return done == VARIANT_TRUE;
    };
    ASSERT_TRUE(m_control->WaitUntil(released)) << "the communication could never be released";
    m_communicationSet = false;
    // The DTM has handled the abort when its events apartment answers the call.
    ASSERT_EQ(m_channel->AbortConnection(), S_OK);
    EXPECT_FALSE(released()) << "the abort set the communication again";
}

// A frame may act on the DTM from its handler of OnPreparedToReleaseCommunication, while the
// DTM's shutdown thread waits for that handler to return: letting the communication go and
// setting it again, or going on to release the DTM. Neither may wait for that thread's end.
TEST_F(DTMCoreSystemTest, TheFramesHandlerOfTheCommunicationsReleaseMaySetItAgainOrReleaseTheDtm)
{
    StartNewDevice();
    GoOnline();
    com::Ptr<IDtm> dtm = m_frame.Interface<IDtm>(L"IDtm");
    VARIANT_BOOL releasedInHandler = VARIANT_FALSE;
    VARIANT_BOOL setInHandler = VARIANT_FALSE;
    FrameScript script;
    script.reactions[L"IDtmEvents::OnPreparedToReleaseCommunication"] = [&] {
        TestSupport::CWatchdog watchdog("the frame's handler of OnPreparedToReleaseCommunication", 60000);
        dtm->ReleaseCommunication(&releasedInHandler);
        dtm->SetCommunication(m_channel.Get(), &setInHandler);
    };
    m_frame.Container().SetScript(script);
    m_frame.PrepareToReleaseCommunication();
    EXPECT_EQ(releasedInHandler, VARIANT_TRUE);
    EXPECT_EQ(setInHandler, VARIANT_TRUE);
    m_control->Clear();
    ASSERT_TRUE(ManageEditSession(0, L"")) << "no upload on the communication set again";
    ASSERT_TRUE(m_control->WaitFor(142)) << "the upload on the communication set again never ended";

    VARIANT_BOOL preparedInHandler = VARIANT_FALSE;
    script.reactions[L"IDtmEvents::OnPreparedToReleaseCommunication"] = [&] {
        TestSupport::CWatchdog watchdog("the frame's handler of OnPreparedToReleaseCommunication", 60000);
        dtm->ReleaseCommunication(&releasedInHandler);
        dtm->PrepareToRelease(&preparedInHandler);
    };
    m_frame.Container().SetScript(script);
    releasedInHandler = VARIANT_FALSE;
    m_frame.PrepareToReleaseCommunication();
    m_communicationSet = false;
    EXPECT_EQ(releasedInHandler, VARIANT_TRUE);
    EXPECT_EQ(preparedInHandler, VARIANT_TRUE);
    EXPECT_TRUE(m_frame.Log().WaitFor(L"IDtmEvents::OnPreparedToRelease", 20000));
    m_control.Reset();
    m_frame.Container().SetScript({});
    dtm.Reset();
    EXPECT_EQ(m_frame.Release(), 0u);
}

// A frame may release the DTM from its handler of OnPreparedToReleaseCommunication, pumping its
// messages there as any dialog does, and let its own references go before the DTM has said that
// it may go: the DTM says so while the handler pumps, and it is freed once the handler returns.
// In the second round the handler first sets the communication again and prepares its release
// once more, which starts a shutdown while the last one's thread may still be ending; that report
// too comes while the handler pumps. In the third the DTM is part of an outer object of the
// frame's, which the frame's last release destroys with the DTM in it.
TEST_F(DTMCoreSystemTest, TheFramesHandlerOfTheCommunicationsReleaseMayReleaseTheDtmWhilePumping)
{
    constexpr wchar_t report[] = L"IDtmEvents::OnPreparedToReleaseCommunication";
    for (const auto& [prepareAgain, aggregated] : {std::pair{false, false}, {true, false}, {false, true}})
    {
        SCOPED_TRACE(testing::Message() << prepareAgain << aggregated);
        if (aggregated)
        {
            const com::Ptr<CAggregatingOuter> outer = com::Make<CAggregatingOuter>();
            ASSERT_EQ(outer->Aggregate(progId), S_OK);
            m_frame.Attach(static_cast<IPersist*>(outer.Get()));
        }
        else if (m_frame.Dtm() == nullptr)
            m_frame.Create(progId);
        StartNewDevice();
        GoOnline();
        com::Ptr<IDtm> dtm = m_frame.Interface<IDtm>(L"IDtm");
        std::vector<VARIANT_BOOL> answers;
        bool reportedAgain = !prepareAgain;
        bool preparedInHandler = false;
        bool aliveInHandler = false;
        bool reacted = false;
        FrameScript script;
        script.reactions[report] = [&] {
            if (std::exchange(reacted, true))
                return;
            TestSupport::CWatchdog watchdog("the frame's handler of OnPreparedToReleaseCommunication", 60000);
            VARIANT_BOOL answer[5] = {};
            const std::size_t reports = m_frame.Log().Count(report);
            const std::size_t prepared = m_frame.Log().Count(L"IDtmEvents::OnPreparedToRelease");
            dtm->ReleaseCommunication(&answer[0]);
            if (prepareAgain)
            {
                dtm->SetCommunication(m_channel.Get(), &answer[1]);
                dtm->PrepareToReleaseCommunication(&answer[2]);
                reportedAgain = m_frame.Log().WaitFor(report, 20000, reports + 1);
                dtm->ReleaseCommunication(&answer[3]);
            }
            dtm->PrepareToRelease(&answer[4]);
            answers.assign(std::begin(answer), std::end(answer));
            m_control.Reset();
            dtm.Reset();
            m_frame.Release();
            preparedInHandler = m_frame.Log().WaitFor(L"IDtmEvents::OnPreparedToRelease", 20000, prepared + 1);
            aliveInHandler = !DtmServerCanUnload();
        };
        m_frame.Container().SetScript(script);
        {
            TestSupport::CWatchdog watchdog("the release of the DTM from the communication's release", 90000);
            m_frame.PrepareToReleaseCommunication();
        }
        m_communicationSet = false;
        m_frame.Container().SetScript({});
        const VARIANT_BOOL skipped = prepareAgain ? VARIANT_TRUE : VARIANT_FALSE;
        EXPECT_EQ(answers, (std::vector<VARIANT_BOOL>{VARIANT_TRUE, skipped, skipped, skipped, VARIANT_TRUE}));
        EXPECT_TRUE(reportedAgain) << "the second release was not reported while the handler pumped";
        EXPECT_TRUE(preparedInHandler) << "the DTM did not say that it may go while the frame's handler pumped";
        EXPECT_TRUE(aliveInHandler) << "the DTM was freed under the frame's handler";
        EXPECT_TRUE(DtmServerCanUnload(20000)) << "the DTM or one of its threads stayed after the handler";
    }
}

// The frame's thread, while the DTM's threads work, serving only their calls into it (as it
// does during a call of its own) until a message stands in its queue for one of the DTM's
// windows: the DTM's decoupled messages (WM_APP + 0x64), which the frame's loop has not reached.
bool ServeCallsUntilADecoupledMessageWaits(DWORD deadline)
{
    constexpr UINT decoupledMessage = WM_APP + 0x64;
    const Threading::CUniqueHandle never = Threading::CreateManualResetEvent();
    HANDLE handle = never.get();
    const ULONGLONG start = GetTickCount64();
    MSG message{};
    while (!PeekMessageW(&message, nullptr, decoupledMessage, decoupledMessage, PM_NOREMOVE))
    {
        if (GetTickCount64() - start > deadline)
            return false;
        DWORD index = 0;
        CoWaitForMultipleHandles(0, 20, 1, &handle, &index);
    }
    return true;
}

// A DTM that is part of a frame's outer object which could not answer for IDtm yet when it made
// the DTM holds no reference on itself: the frame's release of the outer object, right after it
// asked to prepare the communication's release while an answer of the parent is outstanding,
// ends the DTM at once. The shutdown under way ends with it, the report it posts reaches nobody,
// and nothing of the DTM stays.
TEST_F(DTMCoreSystemTest, AnAggregateReleasedRightAfterPreparingTheCommunicationsReleaseEndsOnce)
{
    constexpr wchar_t report[] = L"IDtmEvents::OnPreparedToReleaseCommunication";
    {
        const com::Ptr<CAggregatingOuter> outer = com::Make<CAggregatingOuter>();
        ASSERT_EQ(outer->Aggregate(progId), S_OK);
        m_frame.Attach(static_cast<IPersist*>(outer.Get()));
    }
    StartNewDevice();
    m_channel->SetTiming(EAnswerTiming::Held);
    ASSERT_TRUE(ManageEditSession(0, L""));
    ASSERT_TRUE(m_control->WaitUntil([&] { return m_channel->HeldCount() > 0; }));
    VARIANT_BOOL answer = VARIANT_FALSE;
    ASSERT_EQ(m_frame.Interface<IDtm>(L"IDtm")->PrepareToReleaseCommunication(&answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);
    const std::size_t reports = m_frame.Log().Count(report);
    m_control.Reset();
    m_communicationSet = false;
    {
        TestSupport::CWatchdog watchdog("the release of the aggregate", 60000);
        EXPECT_EQ(m_frame.Release(), 0u);
    }
    EXPECT_TRUE(DtmServerCanUnload(20000)) << "the DTM or one of its threads stayed";
    PumpMessages();
    EXPECT_EQ(m_frame.Log().Count(report), reports) << "a report reached the frame after its release";
}

// A frame may ask to prepare the communication's release once more just as the report of the
// first preparation waits for its message loop, and release the communication and then the DTM
// in its handler of that report. The second call starts a shutdown of its own and returns at
// once: no handler of the frame runs inside it, and each preparation is reported once, before
// OnPreparedToRelease.
TEST_F(DTMCoreSystemTest, APreparationAskedForAgainWhileTheFirstReportWaitsRunsNoHandlerInsideTheCall)
{
    constexpr wchar_t report[] = L"IDtmEvents::OnPreparedToReleaseCommunication";
    constexpr wchar_t released[] = L"IDtmEvents::OnPreparedToRelease";
    m_channel->SetTiming(EAnswerTiming::Inline);
    StartNewDevice();
    GoOnline();
    com::Ptr<IDtm> dtm = m_frame.Interface<IDtm>(L"IDtm");
    bool inSecondCall = false;
    bool handlerInCall = false;
    bool reacted = false;
    VARIANT_BOOL inHandler[2] = {};
    FrameScript script;
    script.reactions[report] = [&] {
        if (std::exchange(reacted, true))
            return;
        handlerInCall = inSecondCall;
        TestSupport::CWatchdog watchdog("the frame's handler of OnPreparedToReleaseCommunication", 60000);
        dtm->ReleaseCommunication(&inHandler[0]);
        dtm->PrepareToRelease(&inHandler[1]);
    };
    m_frame.Container().SetScript(script);
    VARIANT_BOOL first = VARIANT_FALSE;
    ASSERT_EQ(dtm->PrepareToReleaseCommunication(&first), S_OK);
    ASSERT_EQ(first, VARIANT_TRUE);
    ASSERT_TRUE(ServeCallsUntilADecoupledMessageWaits(20000)) << "the first report was never posted";
    VARIANT_BOOL second = VARIANT_FALSE;
    {
        TestSupport::CWatchdog watchdog("the second IDtm::PrepareToReleaseCommunication", 60000);
        inSecondCall = true;
        EXPECT_EQ(dtm->PrepareToReleaseCommunication(&second), S_OK);
        inSecondCall = false;
    }
    EXPECT_EQ(second, VARIANT_TRUE);
    EXPECT_EQ(m_frame.Log().Count(report), 0u) << "a report came inside the frame's call";
    ASSERT_TRUE(m_frame.Log().WaitFor(released, 20000));
    m_communicationSet = false;
    EXPECT_FALSE(handlerInCall) << "the frame's handler ran inside its second call";
    EXPECT_EQ(inHandler[0], VARIANT_TRUE);
    EXPECT_EQ(inHandler[1], VARIANT_TRUE);
    const std::vector<std::wstring> events = m_frame.Log().Methods();
    const auto last = std::find(events.rbegin(), events.rend(), std::wstring(report));
    const auto end = std::find(events.begin(), events.end(), std::wstring(released));
    EXPECT_EQ(std::count(events.begin(), events.end(), std::wstring(report)), 2);
    EXPECT_TRUE(last != events.rend() && last.base() <= end) << "a report came after OnPreparedToRelease";
    m_frame.Container().SetScript({});
    m_control.Reset();
    dtm.Reset();
    EXPECT_EQ(m_frame.Release(), 0u);
}

// The frame's handler of the data set's lock or unlock may pump, as a dialog does, and a user
// interface may lock or unlock the data set from there, on the thread that is asking the frame.
// The frame is asked for the lock whenever the DTM holds none (inside the handler of the first
// lock it holds none yet) and for its release when the DTM lets its last one go, and for nothing
// else; a lock counted while the last one is let go needs the frame's lock again.
TEST_F(DTMCoreSystemTest, ALockOrUnlockFromInsideTheFramesHandlerOfALockCounts)
{
    struct NestedCase
    {
        const wchar_t* handler;     // the frame's handler that calls back
        std::vector<bool> nested;   // what it does there, in order: true a lock, false an unlock
        std::vector<bool> answers;  // the DTM's answers to those
        int unlocksAfter;           // the unlocks that still answer true afterwards
        std::size_t locks, unlocks; // the frame's calls in all
    };
    const NestedCase cases[] = {
        {L"IFdtContainer::LockDataSet", {true, false, false, true}, {true, true, false, true}, 1, 3, 2},
        // The last lock is let go while a new one is taken: the frame is asked for it again.
        {L"IFdtContainer::UnlockDataSet", {false, true, true, false}, {false, true, true, true}, 1, 2, 2},
    };
    m_frame.ConfigureNewDevice();
    for (const NestedCase& row : cases)
    {
        SCOPED_TRACE(Utf8(row.handler));
        const std::size_t locksBefore = m_frame.Log().Count(L"IFdtContainer::LockDataSet");
        const std::size_t unlocksBefore = m_frame.Log().Count(L"IFdtContainer::UnlockDataSet");
        std::vector<bool> answers;
        FrameScript script;
        bool reacted = false;
        script.reactions[row.handler] = [&] {
            if (std::exchange(reacted, true))
                return;
            const TestSupport::CWatchdog watchdog("a lock from inside the frame's handler of a lock", 30000);
            for (bool take : row.nested)
            {
                PumpMessages();
                answers.push_back(DataSetLock(take));
            }
        };
        m_frame.Container().SetScript(script);
        EXPECT_TRUE(DataSetLock(true));
        EXPECT_TRUE(DataSetLock(false));
        m_frame.Container().SetScript({});
        EXPECT_EQ(answers, row.answers);
        for (int i = 0; i < row.unlocksAfter; ++i)
            EXPECT_TRUE(DataSetLock(false)) << i;
        EXPECT_FALSE(DataSetLock(false)) << "a lock is still counted";
        EXPECT_EQ(m_frame.Log().Count(L"IFdtContainer::LockDataSet") - locksBefore, row.locks);
        EXPECT_EQ(m_frame.Log().Count(L"IFdtContainer::UnlockDataSet") - unlocksBefore, row.unlocks);
    }
}

// A lock asked from inside the frame's handler of the first lock finds none held yet: the frame
// answers it there, and then refuses the first. The DTM holds the one lock that the frame granted,
// and one unlock gives it back.
TEST_F(DTMCoreSystemTest, ALockFromInsideTheFramesHandlerOfARefusedLockHoldsWhatTheFrameGranted)
{
    m_frame.ConfigureNewDevice();
    const std::size_t locksBefore = m_frame.Log().Count(L"IFdtContainer::LockDataSet");
    const std::size_t unlocksBefore = m_frame.Log().Count(L"IFdtContainer::UnlockDataSet");
    bool reacted = false;
    std::optional<bool> nested;
    FrameScript script;
    script.reactions[L"IFdtContainer::LockDataSet"] = [&] {
        if (std::exchange(reacted, true))
            return;
        const TestSupport::CWatchdog watchdog("a lock from inside the frame's handler of a lock", 30000);
        nested = DataSetLock(true);
        FrameScript refusing = m_frame.Container().Script();
        refusing.grantLock = false;
        m_frame.Container().SetScript(refusing);
    };
    m_frame.Container().SetScript(script);
    EXPECT_FALSE(DataSetLock(true)) << "the frame refused the first lock";
    m_frame.Container().SetScript({});
    EXPECT_EQ(nested, true) << "the frame granted the lock asked from its handler";
    EXPECT_EQ(m_frame.Log().Count(L"IFdtContainer::LockDataSet") - locksBefore, 2u);
    EXPECT_TRUE(DataSetLock(false)) << "the lock that the frame granted cannot be given back";
    EXPECT_FALSE(DataSetLock(false)) << "a lock is still counted";
    EXPECT_EQ(m_frame.Log().Count(L"IFdtContainer::UnlockDataSet") - unlocksBefore, 1u);
}

// An applied offline edit offers the data set for saving from the worker, which asks the frame
// for the lock. The frame's handler of that ask runs on the frame's thread and locks, unlocks and
// sets the DTM's parameters there: none of these may wait for the worker's answer, which comes
// only once the handler has returned. The worker's save request follows, and every lock is given
// back.
TEST_F(DTMCoreSystemTest, TheFramesHandlerOfTheWorkersLockMayLockUnlockAndSetParameters)
{
    m_frame.ConfigureNewDevice();
    RegisterControl();
    const com::Ptr<IDtmParameter> parameters = m_frame.Interface<IDtmParameter>(L"IDtmParameter");
    com::Bstr text;
    ASSERT_EQ(parameters->GetParameters(com::Bstr(L"").Get(), text.Out()), S_OK);
    const std::wstring retagged =
        std::regex_replace(text.Text(), std::wregex(LR"re(fdt:tag=(["'])[^"']*(["']))re"), L"fdt:tag=$01PT-303$02");
    com::Bstr error;
    ASSERT_EQ(Access()->SetEngineeringValue(Offline, DampingParameter, com::Bstr(L"1.5").Get(), error.Out()), S_OK);
    ASSERT_EQ(error.Text(), L"");

    const DWORD frameThread = GetCurrentThreadId();
    const std::size_t locksBefore = m_frame.Log().Count(L"IFdtContainer::LockDataSet");
    const std::size_t unlocksBefore = m_frame.Log().Count(L"IFdtContainer::UnlockDataSet");
    std::vector<bool> answers; // the lock, the unlock, the parameter document accepted
    std::optional<DWORD> handlerThread;
    std::size_t savesAfterHandler = 0;
    FrameScript script;
    script.reactions[L"IFdtContainer::LockDataSet"] = [&] {
        if (handlerThread)
            return;
        handlerThread = GetCurrentThreadId();
        const TestSupport::CWatchdog watchdog("a call from the frame's handler of the worker's lock", 30000);
        answers.push_back(DataSetLock(true));
        answers.push_back(DataSetLock(false));
        VARIANT_BOOL accepted = VARIANT_FALSE;
        EXPECT_EQ(parameters->SetParameters(com::Bstr(L"").Get(), com::Bstr(retagged).Get(), &accepted), S_OK);
        answers.push_back(accepted == VARIANT_TRUE);
        savesAfterHandler = m_frame.Log().Count(L"IFdtContainer::SaveRequest");
    };
    m_frame.Container().SetScript(script);
    VARIANT_BOOL queued = VARIANT_FALSE;
    ASSERT_EQ(Access()->ManageEditSession(Offline, 2, com::Bstr(L"").Get(), &queued), S_OK);
    ASSERT_EQ(queued, VARIANT_TRUE);
    AwaitWorker();
    m_frame.Container().SetScript({});
    AwaitWorker(); // and what the new tag queued behind it

    ASSERT_TRUE(handlerThread) << "the applied edit asked the frame for no lock";
    EXPECT_EQ(*handlerThread, frameThread);
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(Item(L"Tag"), L"PT-303");
    EXPECT_GT(m_frame.Log().Count(L"IFdtContainer::SaveRequest"), savesAfterHandler)
        << "the worker offered the applied edit for saving";
    EXPECT_FALSE(DataSetLock(false)) << "a lock is still counted";
    // The worker's, the handler's own and the parameter document's at least.
    const std::size_t locks = m_frame.Log().Count(L"IFdtContainer::LockDataSet") - locksBefore;
    EXPECT_GE(locks, 3u);
    EXPECT_EQ(m_frame.Log().Count(L"IFdtContainer::UnlockDataSet") - unlocksBefore, locks);
}

// A method asked for just before the release may be listed behind other work, taken by the worker
// and not started yet, or showing its first page: the release ends it at each of these moments.
// The worker tells the frame OnFunctionChanged when it takes a method, before the method starts;
// the frame's handler holds it there until the release waits for the worker. The container is
// served by a thread of its own, so that the frame's thread stays free to release the DTM. The
// communication is let go without being prepared, which leaves the worker running.
TEST_F(DTMCoreSystemTest, TheReleaseEndsAMethodAskedForJustBefore)
{
    enum class EMoment
    {
        TakenWithAnotherListed,
        ShowingItsPage,
    };
    m_frame.ConfigureNewDevice();
    for (const EMoment moment : {EMoment::TakenWithAnotherListed, EMoment::ShowingItsPage})
    {
        SCOPED_TRACE(static_cast<int>(moment));
        CTestFrame frame;
        frame.SetDeadline(20000);
        frame.ServeContainerFromOwnThread();
        frame.Create(progId);
        frame.ConfigureNewDevice();
        frame.SetCommunication(CParentChannel::Create(m_transmitter).Get());
        const auto control = com::Make<CRecordingControl>();
        VARIANT_BOOL granted = VARIANT_FALSE;
        ASSERT_EQ(frame.Interface<IDTMBaseServices>(L"IDTMBaseServices")
                      ->RegisterActiveXControl(com::Bstr(onlineUI).Get(), com::Bstr(L"ui-1").Get(), control.Get(),
                                               VARIANT_FALSE, &granted),
                  S_OK);
        frame.ReleaseCommunication();

        const Threading::CUniqueHandle taken = Threading::CreateManualResetEvent();
        const Threading::CUniqueHandle letGo = Threading::CreateManualResetEvent();
        std::atomic<bool> hold = moment == EMoment::TakenWithAnotherListed;
        FrameScript script;
        script.reactions[L"IDtmEvents::OnFunctionChanged"] = [&] {
            if (!hold.exchange(false))
                return;
            SetEvent(taken.get());
            const HANDLE released = letGo.get();
            WaitWithMessagePump(1, &released, false, 30000);
        };
        frame.Container().SetScript(script);
        const auto execute = [&] {
            VARIANT_BOOL accepted = VARIANT_FALSE;
            EXPECT_EQ(
                frame.Interface<IMethodInteraction>(L"IMethodInteraction")
                    ->ExecuteMethod(com::Bstr(onlineUI).Get(), com::Bstr(L"applied_zero_method").Get(), &accepted),
                S_OK);
            return accepted == VARIANT_TRUE;
        };
        ASSERT_TRUE(execute());
        if (moment == EMoment::TakenWithAnotherListed)
        {
            const HANDLE took = taken.get();
            ASSERT_EQ(WaitWithMessagePump(1, &took, false, 20000), WAIT_OBJECT_0) << "the worker took no method";
            ASSERT_TRUE(execute()) << "no second method listed behind the first";
            // This thread dispatches the timer only in the release's wait for the worker, once the
            // release has dealt with both methods.
            letTheHandlerGo = letGo.get();
            ASSERT_NE(SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &LetTheHandlerGo), 0u);
        }
        else
        {
            ASSERT_TRUE(control->WaitFor(5000)) << "the method showed no page";
        }
        {
            const TestSupport::CWatchdog watchdog("the release with a method just asked for", 60000);
            frame.PrepareToRelease();
        }
        if (moment == EMoment::TakenWithAnotherListed)
        {
            EXPECT_EQ(control->Count(5000), 0u) << "the method taken before the release was started";
        }
        frame.Container().SetScript({});
        EXPECT_EQ(frame.Release(), 0u);
    }
}

// The frame may end the DTM from inside its handler of a call that the worker makes: the user
// closes the project at the loop warning's question, or while the DTM offers an applied offline
// edit for saving. A DTM part of an outer object that holds no reference on itself ends with the
// frame's last release there, a plain DTM after its PrepareToRelease there. Neither waits inside
// the handler for the worker, which waits for that handler: PrepareToRelease answers at once, the
// release returns, and the DTM ends once the handler has returned, after the worker's request:
// every lock the frame granted is given back first, and OnPreparedToRelease comes only then.
TEST_F(DTMCoreSystemTest, TheFramesReleaseInsideItsHandlerOfAWorkersCallEndsTheDtmAfterTheCall)
{
    struct EndCase
    {
        const wchar_t* handler; // the frame's handler of the worker's call, which ends the DTM
        bool aggregated;        // else a plain DTM, which the handler prepares to release first
        bool online;            // a damping write behind the loop warning; else an applied offline edit
    };
    const EndCase cases[] = {
        {L"IFdtDialog::UserDialog", true, true},      {L"IFdtContainer::SaveRequest", false, false},
        {L"IFdtContainer::SaveRequest", true, false}, {L"IFdtContainer::LockDataSet", false, false},
        {L"IFdtContainer::LockDataSet", true, false},
    };
    constexpr wchar_t released[] = L"IDtmEvents::OnPreparedToRelease";
    for (const EndCase& row : cases)
    {
        SCOPED_TRACE(testing::Message() << Utf8(row.handler) << " aggregated " << row.aggregated);
        if (row.aggregated)
        {
            const com::Ptr<CAggregatingOuter> outer = com::Make<CAggregatingOuter>();
            ASSERT_EQ(outer->Aggregate(progId), S_OK);
            m_frame.Attach(static_cast<IPersist*>(outer.Get()));
        }
        else if (m_frame.Dtm() == nullptr)
            m_frame.Create(progId);
        if (row.online)
        {
            StartNewDevice();
            GoOnline();
            AnswerDialogs(L"buttonCancel");
        }
        else
        {
            m_frame.ConfigureNewDevice();
            RegisterControl();
        }
        const std::size_t releasedBefore = m_frame.Log().Count(released);
        bool reacted = false;
        bool returned = false;
        bool aliveInHandler = false;
        VARIANT_BOOL prepared = VARIANT_FALSE;
        FrameScript script = m_frame.Container().Script();
        script.reactions[row.handler] = [&] {
            if (std::exchange(reacted, true))
                return;
            TestSupport::CWatchdog watchdog("the DTM's end inside the frame's handler of the worker's call", 60000);
            if (!row.aggregated)
                m_frame.Interface<IDtm>(L"IDtm")->PrepareToRelease(&prepared);
            m_control.Reset();
            m_frame.Release();
            returned = true;
            aliveInHandler = !DtmServerCanUnload();
        };
        m_frame.Container().SetScript(script);
        com::Ptr<IParameterAccess> access = Access();
        com::Bstr error;
        const long dataSet = row.online ? Online : Offline;
        ASSERT_EQ(access->SetEngineeringValue(dataSet, DampingParameter, com::Bstr(L"1.5").Get(), error.Out()), S_OK);
        VARIANT_BOOL queued = VARIANT_FALSE;
        const std::wstring data = row.online ? std::to_wstring(DampingParameter) : L"";
        ASSERT_EQ(access->ManageEditSession(dataSet, row.online ? 5 : 2, com::Bstr(data).Get(), &queued), S_OK);
        ASSERT_EQ(queued, VARIANT_TRUE);
        access.Reset();
        EXPECT_TRUE(m_frame.Log().WaitUntil([&] { return reacted; }, 20000)) << "the worker never made the call";
        EXPECT_TRUE(DtmServerCanUnload(20000)) << "the DTM or one of its threads stayed after the handler";
        m_frame.Container().SetScript({});
        m_communicationSet = false;
        EXPECT_TRUE(returned) << "the release did not return inside the handler";
        EXPECT_TRUE(aliveInHandler) << "the DTM was freed under the frame's handler";
        // Every DTM of the rows so far has ended, and a lock taken before this row's call (that of
        // the upload going online) may come back during it: the frame's whole count tells.
        EXPECT_EQ(m_frame.Log().Count(L"IFdtContainer::UnlockDataSet"),
                  m_frame.Log().Count(L"IFdtContainer::LockDataSet"))
            << "a lock that the frame granted was never given back";
        if (row.online)
        {
            EXPECT_FALSE(m_channel->IsConnected()) << "the parent never heard the connection's end";
        }
        if (!row.aggregated)
        {
            EXPECT_EQ(prepared, VARIANT_TRUE);
            ASSERT_EQ(m_frame.Log().Count(released), releasedBefore + 1);
            // The worker's request had ended: its unlock came before the report.
            const std::vector<std::wstring> events = m_frame.Log().Methods();
            const auto report = std::find(events.rbegin(), events.rend(), std::wstring(released));
            const auto unlock =
                std::find(events.rbegin(), events.rend(), std::wstring(L"IFdtContainer::UnlockDataSet"));
            EXPECT_TRUE(unlock != events.rend() && report < unlock)
                << "OnPreparedToRelease came before the request ended";
        }
    }
}

// A DTM part of an outer object is let go while its shutdown's close waits behind a read that the
// parent holds: the end lets the worker finish the close, and the parent hears the connection's
// end.
TEST_F(DTMCoreSystemTest, AnAggregateLetGoWithTheShutdownsCloseQueuedClosesTheConnection)
{
    {
        const com::Ptr<CAggregatingOuter> outer = com::Make<CAggregatingOuter>();
        ASSERT_EQ(outer->Aggregate(progId), S_OK);
        m_frame.Attach(static_cast<IPersist*>(outer.Get()));
    }
    StartNewDevice();
    GoOnline();
    m_channel->SetTiming(EAnswerTiming::Held);
    ASSERT_TRUE(RequestRead(DampingParameter));
    ASSERT_TRUE(m_control->WaitUntil([&] { return m_channel->HeldCount() > 0; }));
    ASSERT_TRUE(m_channel->IsConnected());
    const std::size_t progress = m_frame.Log().Count(L"IDtmEvents::OnProgress");
    VARIANT_BOOL answer = VARIANT_FALSE;
    ASSERT_EQ(m_frame.Interface<IDtm>(L"IDtm")->PrepareToReleaseCommunication(&answer), S_OK);
    ASSERT_EQ(answer, VARIANT_TRUE);
    // The shutdown's ticker reports every 500 ms; its close is queued right after its first report.
    ASSERT_TRUE(m_frame.Log().WaitFor(L"IDtmEvents::OnProgress", 20000, progress + 2));
    m_control.Reset();
    m_communicationSet = false;
    {
        TestSupport::CWatchdog watchdog("the release of the aggregate", 60000);
        EXPECT_EQ(m_frame.Release(), 0u);
    }
    EXPECT_TRUE(DtmServerCanUnload(20000)) << "the DTM or one of its threads stayed";
    EXPECT_FALSE(m_channel->IsConnected()) << "the parent keeps the connection of a DTM that is gone";
    const bool disconnected = std::ranges::any_of(m_channel->Requests(), [](const std::wstring& request) {
        return request.find(L"Disconnect") != std::wstring::npos;
    });
    EXPECT_TRUE(disconnected || !m_channel->Aborts().empty()) << "neither a disconnect nor an abort reached the parent";
}

// The parent holds its answer to the DTM's connect while the frame lets go of the outer object
// that the DTM is part of (the DTM holds no reference on itself, so it ends at once); the answer
// comes after the DTM has stopped waiting for it. The connection that the answer opens is ended
// at the parent at once, and nothing of the DTM stays.
TEST_F(DTMCoreSystemTest, AConnectAnsweredAfterAnAggregateWasLetGoIsEndedAtTheParent)
{
    {
        const com::Ptr<CAggregatingOuter> outer = com::Make<CAggregatingOuter>();
        ASSERT_EQ(outer->Aggregate(progId), S_OK);
        m_frame.Attach(static_cast<IPersist*>(outer.Get()));
    }
    StartNewDevice();
    m_channel->SetTiming(EAnswerTiming::Held);
    ASSERT_TRUE(ManageEditSession(0, L"")); // the consistency upload connects first
    ASSERT_TRUE(m_control->WaitUntil([&] { return m_channel->HeldCount() > 0; }));
    ASSERT_EQ(m_channel->CountRequests(L"<ConnectRequest"), 1u);
    m_control.Reset();
    m_communicationSet = false;
    {
        TestSupport::CWatchdog watchdog("the release with the connect outstanding", 60000);
        EXPECT_EQ(m_frame.Release(), 0u);
    }
    m_channel->SetTiming(EAnswerTiming::Later);
    m_channel->ReleaseHeld();
    EXPECT_FALSE(m_channel->IsConnected()) << "the parent keeps the connection of a DTM that is gone";
    EXPECT_EQ(m_channel->CountRequests(L"<DisconnectRequest") + m_channel->Aborts().size(), 1u)
        << "the connection's end reached the parent not exactly once";
    EXPECT_TRUE(DtmServerCanUnload(20000)) << "the DTM or one of its threads stayed";
}

// Help opens only where the frame allows private dialogs, and then opens the help file installed
// beside the DLL at the context id that the user interface sends, whichever integer type carries
// it. HTML Help is the recording stand-in, loaded before the DTM first looks for it.
TEST_F(DTMCoreSystemTest, HelpOpensTheInstalledFileAtThePagesContext)
{
    const RecordedHelpCallsFunction recorded = LoadRecordingHtmlHelp(QUOLAN_RECORDING_HELP);
    ASSERT_NE(recorded, nullptr);

    StartNewDevice();
    const auto showHelp = [&](VARTYPE type) {
        VARIANT context;
        VariantInit(&context);
        V_VT(&context) = type;
        V_UI4(&context) = 107;
        VARIANT_BOOL shown = VARIANT_FALSE;
        EXPECT_EQ(Services()->SetItem(com::Bstr(L"ShowHelp").Get(), context, &shown), S_OK);
        return shown == VARIANT_TRUE;
    };
    EXPECT_TRUE(showHelp(VT_UI4)) << "without private dialogs there is nothing to show";
    EXPECT_TRUE(RecordedHelpCalls(recorded).empty());

    VARIANT_BOOL accepted = VARIANT_FALSE;
    ASSERT_EQ(m_frame.Interface<IDtm>(L"IDtm")->PrivateDialogEnabled(VARIANT_TRUE, &accepted), S_OK);
    ASSERT_EQ(accepted, VARIANT_TRUE);
    EXPECT_TRUE(showHelp(VT_UI4));
    EXPECT_TRUE(showHelp(VT_INT));

    const std::vector<RecordedHelpCall> made = RecordedHelpCalls(recorded);
    ASSERT_EQ(made.size(), 2u) << "a help window was shown at once, without the retry at context 0";
    for (const RecordedHelpCall& call : made)
    {
        EXPECT_EQ(call.owner, GetDesktopWindow());
        EXPECT_EQ(call.file, InstalledHelpFile());
        EXPECT_EQ(call.command, 0x000Fu) << "HH_HELP_CONTEXT";
        EXPECT_EQ(call.data, 107u);
    }
}

// A text without its key in the language file shows as "##" and the key.
TEST_F(DTMCoreSystemTest, NoLayoutOrViewTheDtmShowsHasAMissingText)
{
    StartNewDevice();
    GoOnline();
    const com::Ptr<IParameterAccess> access = Access();
    std::vector<std::wstring> shown;
    com::Bstr text;
    ASSERT_EQ(access->GetLayoutDescription(com::Bstr(onlineUI).Get(), Online, text.Out()), S_OK);
    shown.push_back(text.Text());
    ASSERT_NE(shown.front().find(L"GenericView"), std::wstring::npos) << shown.front();
    for (long menu = 1005002; menu <= 1005017; ++menu)
    {
        if (SUCCEEDED(access->GetLayoutDescriptionForMenu(com::Bstr(onlineUI).Get(), Online, menu, text.Out())))
            shown.push_back(text.Text());
        if (SUCCEEDED(access->GetViewData(com::Bstr(onlineUI).Get(), Online, menu, text.Out())))
            shown.push_back(text.Text());
    }
    std::set<std::wstring> missing;
    const std::wregex key(LR"re(##([A-Za-z0-9_]+))re");
    for (const std::wstring& document : shown)
        for (std::wsregex_iterator it(document.begin(), document.end(), key), end; it != end; ++it)
            missing.insert((*it)[1].str());
    std::wstring list;
    for (const std::wstring& name : missing)
        list += name + L" ";
    EXPECT_TRUE(missing.empty()) << std::string(list.begin(), list.end());
}

// The registered DTM answers the texts of the language file installed beside it, for its own keys
// and for those that the online user interface asks it for. That every key the product looks up
// has a text there is checked against the sources (TextKeysTest).
TEST_F(DTMCoreSystemTest, TheDtmTranslatesKeysWithTheInstalledEnglishTexts)
{
    m_frame.InitNewDataSet();
    m_frame.Environment();
    const com::Ptr<IDTMBaseServices> services = Services();
    struct Translation
    {
        const wchar_t* key;
        const wchar_t* text;
    };
    constexpr Translation translations[] = {
        {L"ID_CATEGORY_OF_DEVICE", L"Pressure transmitter"},
        {L"DTMCOREIMPL_ABOUTDTM_FUNCTION_LABEL", L"About the DTM"},
        {L"RESPONSE_CODE", L"Device response"},
        {L"BUTTON_LABEL_HELP", L"Help"},
        {L"NO_SUCH_KEY", L"##NO_SUCH_KEY"},
    };
    for (const Translation& translation : translations)
    {
        com::Bstr text;
        ASSERT_EQ(services->TranslateText(com::Bstr(translation.key).Get(), text.Out()), S_OK);
        EXPECT_EQ(text.Text(), translation.text);
    }
}

// Every entry of the interfaces that the online user interface calls refuses a null out or
// in/out pointer before it does anything, through its vtable and, where the pointer is an
// argument of the call rather than its return value, through Invoke with a null reference.
TEST_F(DTMCoreSystemTest, EveryPrivateEntryRefusesANullOutPointerAndChangesNothing)
{
    StartNewDevice();
    GoOnline();
    AwaitWorker();
    struct Row
    {
        const wchar_t* member;
        const wchar_t* argument;
        bool invoked;
    };
    constexpr Row expected[] = {
        {L"IDTMBaseServices.TranslateText", L"text", false},
        {L"IDTMBaseServices.LockDataSet", L"locked", false},
        {L"IDTMBaseServices.UnlockDataSet", L"unlocked", false},
        {L"IDTMBaseServices.GetVersionInfo", L"version", false},
        {L"IDTMBaseServices.GetDTMInfo", L"dtmInfo", false},
        {L"IDTMBaseServices.GetItem", L"value", false},
        {L"IDTMBaseServices.SetItem", L"accepted", false},
        {L"IDTMBaseServices.RegisterActiveXControl", L"result", false},
        {L"IDTMBaseServices.UnregisterActiveXControl", L"result", false},
        {L"IParameterAccess.GetLayoutDescription", L"layout", false},
        {L"IParameterAccess.GetViewData", L"viewData", false},
        {L"IParameterAccess.GetViewDataOfControls", L"viewData", false},
        {L"IParameterAccess.GetParameterDescription", L"parameterType", false},
        {L"IParameterAccess.GetParameterDescription", L"parameterType", true},
        {L"IParameterAccess.GetParameterDescription", L"controlData", false},
        {L"IParameterAccess.SetEngineeringValue", L"errorText", false},
        {L"IParameterAccess.RequestParameterRead", L"queued", false},
        {L"IParameterAccess.RequestParameterWrite", L"queued", false},
        {L"IParameterAccess.CancelParameterRead", L"result", false},
        {L"IParameterAccess.CancelParameterWrite", L"result", false},
        {L"IParameterAccess.ManageEditSession", L"result", false},
        {L"IParameterAccess.GetFunctionCallKind", L"kind", false},
        {L"IParameterAccess.GetLayoutDescriptionForMenu", L"layout", false},
        {L"IUserInteraction.ShowDialog", L"answer", false},
        {L"IMethodInteraction.ExecuteMethod", L"accepted", false},
        {L"IMethodInteraction.CancelMethod", L"done", false},
        {L"IMethodInteraction.SetMethodResponse", L"done", false},
        {L"IObserveUIAccess.GetObserveUIParameters", L"parameters", false},
    };
    std::mt19937 random(1);
    CLateBoundFuzzer caller(PrivateLibraries(), {}, random, [](const std::wstring&) {});
    const std::wstring damping = ValueOf(*Access().Get(), DampingParameter);
    m_transmitter.ClearRequests();
    const std::size_t frameCalls = m_frame.Log().Calls().size();

    const auto calls = caller.NullPointerCalls(*m_frame.Dtm());
    std::set<std::tuple<std::wstring, std::wstring, bool>> seen;
    for (const auto& call : calls)
    {
        seen.emplace(call.member, call.argument, call.invoked);
        EXPECT_EQ(call.answer, E_POINTER) << call.member << L"(" << call.argument << L")"
                                          << (call.invoked ? L" through Invoke" : L" through the vtable");
    }
    std::set<std::tuple<std::wstring, std::wstring, bool>> listed;
    for (const Row& row : expected)
        listed.emplace(row.member, row.argument, row.invoked);
    EXPECT_EQ(seen, listed);

    // The named value is neither set nor described through a null pointer.
    com::Bstr description;
    EXPECT_EQ(Access()->GetParameterDescription(Online, DampingParameter, nullptr, description.Out()), E_POINTER);
    EXPECT_EQ(description.Get(), nullptr);
    EXPECT_EQ(Access()->SetEngineeringValue(Online, DampingParameter, com::Bstr(L"7.5").Get(), nullptr), E_POINTER);
    EXPECT_EQ(ValueOf(*Access().Get(), DampingParameter), damping);
    AwaitWorker();
    EXPECT_TRUE(m_transmitter.Requests().empty());
    // The frame hears of the worker's own test method only.
    const auto told = m_frame.Log().Calls();
    for (auto call = told.begin() + static_cast<std::ptrdiff_t>(frameCalls); call != told.end(); ++call)
        EXPECT_EQ(call->method, L"IDtmEvents::OnFunctionChanged");
}

// Calls each member of the DTM and of its channels that takes a text with `text` (the members of
// `skip` aside): each call adds less than 16 KB to the log. Answers the members called.
std::size_t CallEachEntryWithText(CTestFrame& frame, const std::wstring& text, const std::set<std::wstring>& skip,
                                  const char* state)
{
    std::vector<com::Ptr<ITypeLib>> libraries = PrivateLibraries();
    com::Ptr<ITypeLib> fdt;
    EXPECT_EQ(LoadRegTypeLib(LIBID_Fdt100, 1, 20100, 0, &fdt), S_OK);
    libraries.push_back(std::move(fdt));
    std::mt19937 random(1);
    CLateBoundFuzzer caller(std::move(libraries), {}, random, [](const std::wstring&) {});
    const std::wstring log = LogFilePath();
    std::size_t members = 0;
    const auto callEach = [&](IUnknown& object) {
        ULONGLONG size = SizeOf(log);
        caller.CallEachWithText(object, text, skip, [&](const std::wstring& member) {
            ++members;
            const ULONGLONG now = SizeOf(log);
            EXPECT_LT(now - size, 16384u) << member << L" in " << state;
            size = now;
        });
    };
    callEach(*frame.Dtm());
    // Before its device type the DTM has no channels to hand out.
    com::Ptr<IDispatch> channels;
    if (frame.Interface<IDtmChannel>(L"IDtmChannel")->GetChannels(channels.Out()) != S_OK || !channels)
        return members;
    com::Ptr<IChannelDictionary> dictionary;
    EXPECT_HRESULT_SUCCEEDED(
        channels->QueryInterface(IID_IChannelDictionary, reinterpret_cast<void**>(dictionary.Out())));
    LONG count = 0;
    if (dictionary)
        dictionary->get_Count(&count);
    for (LONG position = 1; position <= count; ++position)
    {
        com::Ptr<IUnknown> channel;
        if (dictionary->FindChannel(*com::Variant(static_cast<long>(position)).Get(), channel.Out()) == S_OK)
            callEach(*channel.Get());
    }
    return members;
}

// What shows the user a dialog, and the frame's first step, which would take the text as the tag.
const std::set<std::wstring> notCalledWithText = {L"IUserInteraction.ShowMessage", L"IUserInteraction.ShowDialog",
                                                  L"IDtm.Environment"};

// A megabyte of text that the DTM refuses, sent to every entry that takes a text, before the
// device type is known and online: each call adds a bounded record to the log, which quotes the
// text's head and says its length.
TEST_F(DTMCoreSystemTest, ARefusedMegabyteTextCostsTheLogABoundedRecordAtEveryEntry)
{
    const std::wstring text = L"<FDT " + std::wstring(1 << 20, L'a');
    const std::wstring log = LogFilePath();
    const ULONGLONG start = SizeOf(log);
    m_frame.InitNewDataSet();
    m_frame.Environment();
    std::size_t members = CallEachEntryWithText(m_frame, text, notCalledWithText, "NewEnabled");
    m_frame.InitNew(DeviceTypesOf(m_frame.GetInformation()).front());
    m_frame.Config();
    Connect();
    GoOnline();
    AwaitWorker();
    members += CallEachEntryWithText(m_frame, text, notCalledWithText, "online");
    AwaitWorker();
    EXPECT_GT(members, 40u);
    const ULONGLONG end = SizeOf(log);
    EXPECT_LT(end - start, members * 16384u);
    // The refusals of the parsed documents quote the text's head and its length.
    const std::string written = TailOf(log, start);
    EXPECT_NE(written.find("<FDT aaaa"), std::string::npos);
    EXPECT_NE(written.find("[1048581 characters]"), std::string::npos);
}

// The frame's parameter document may carry a tag of a megabyte, which the DTM takes; the tag is
// the context of every record the DTM writes, and the log quotes it by its head and length as it
// quotes other outside texts, while the DTM keeps it whole.
TEST_F(DTMCoreSystemTest, AMegabyteTagCostsTheLogABoundedRecordAtEveryEntry)
{
    StartNewDevice();
    const std::wstring tag(1 << 20, L't');
    const com::Ptr<IDtmParameter> parameters = m_frame.Interface<IDtmParameter>(L"IDtmParameter");
    com::Bstr text;
    ASSERT_EQ(parameters->GetParameters(com::Bstr(L"").Get(), text.Out()), S_OK);
    const std::wstring document = std::regex_replace(text.Text(), std::wregex(LR"re(fdt:tag=(["'])[^"']*(["']))re"),
                                                     L"fdt:tag=$01" + tag + L"$02");
    ASSERT_NE(document.find(tag), std::wstring::npos) << text.Text();
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(parameters->SetParameters(com::Bstr(L"").Get(), com::Bstr(document).Get(), &done), S_OK);
    ASSERT_EQ(done, VARIANT_TRUE);

    // The DTM keeps the whole tag for its own document.
    ASSERT_EQ(parameters->GetParameters(com::Bstr(L"").Get(), text.Out()), S_OK);
    const std::wstring again = text.Text();
    const std::size_t at = again.find(tag);
    ASSERT_NE(at, std::wstring::npos);
    EXPECT_NE(again.at(at - 1), L't');
    EXPECT_NE(again.at(at + tag.size()), L't');

    const std::wstring log = LogFilePath();
    const ULONGLONG start = SizeOf(log);
    // Short texts, each refused with a record of its own.
    EXPECT_GT(CallEachEntryWithText(m_frame, L"no document", notCalledWithText, "connected"), 40u);
    AwaitWorker();
    const std::string written = TailOf(log, start);
    // The context ends the record's first line: the tag's first 512 characters and its length.
    EXPECT_NE(written.find(", " + std::string(512, 't') + "... [1048576 characters]\n"), std::string::npos);
}
} // namespace

// A method asked for while the release of the communication is under way is refused: run after
// the release's last request, its first page would wait for a user that the release never lets
// answer, and the frame's PrepareToRelease would wait for ever.
TEST_F(DTMCoreSystemTest, AMethodAskedForDuringTheReleaseOfTheCommunicationIsRefused)
{
    StartNewDevice();
    // An answer held back keeps the release busy while the method is asked for.
    m_channel->SetTiming(EAnswerTiming::Held);
    ASSERT_TRUE(ManageEditSession(0, L""));
    ASSERT_TRUE(m_control->WaitUntil([&] { return m_channel->HeldCount() > 0; }));
    const com::Ptr<IDtm> dtm = m_frame.Interface<IDtm>(L"IDtm");
    VARIANT_BOOL answer = VARIANT_FALSE;
    ASSERT_EQ(dtm->PrepareToReleaseCommunication(&answer), S_OK);
    ASSERT_EQ(answer, VARIANT_TRUE);
    const com::Ptr<IMethodInteraction> methods = m_frame.Interface<IMethodInteraction>(L"IMethodInteraction");
    VARIANT_BOOL accepted = VARIANT_TRUE;
    EXPECT_EQ(methods->ExecuteMethod(com::Bstr(onlineUI).Get(), com::Bstr(L"applied_zero_method").Get(), &accepted),
              S_OK);
    EXPECT_EQ(accepted, VARIANT_FALSE);
    m_channel->SetTiming(EAnswerTiming::Later);
    m_channel->ReleaseHeld();
    EXPECT_TRUE(m_frame.Log().WaitFor(L"IDtmEvents::OnPreparedToReleaseCommunication", 20000));
    m_frame.ReleaseCommunication();
    m_communicationSet = false;
}

// Two methods wait behind a read when the release of the communication begins: each runs in its
// turn and is cancelled at its page, the second as well as the first, so that the release ends
// although nobody answers either page.
TEST_F(DTMCoreSystemTest, TheReleaseOfTheCommunicationCancelsEveryMethodQueuedBeforeIt)
{
    StartNewDevice();
    GoOnline();
    AwaitWorker();
    const com::Ptr<IMethodInteraction> methods = m_frame.Interface<IMethodInteraction>(L"IMethodInteraction");
    m_channel->SetTiming(EAnswerTiming::Held);
    ASSERT_TRUE(RequestRead(DampingParameter));
    ASSERT_TRUE(m_control->WaitUntil([&] { return m_channel->HeldCount() > 0; })) << "the read never went out";
    for (int method = 0; method < 2; ++method)
    {
        VARIANT_BOOL accepted = VARIANT_FALSE;
        ASSERT_EQ(methods->ExecuteMethod(com::Bstr(onlineUI).Get(), com::Bstr(L"applied_zero_method").Get(), &accepted),
                  S_OK);
        ASSERT_EQ(accepted, VARIANT_TRUE);
    }
    m_control->Clear();
    const com::Ptr<IDtm> dtm = m_frame.Interface<IDtm>(L"IDtm");
    VARIANT_BOOL answer = VARIANT_FALSE;
    ASSERT_EQ(dtm->PrepareToReleaseCommunication(&answer), S_OK);
    ASSERT_EQ(answer, VARIANT_TRUE);
    m_channel->SetTiming(EAnswerTiming::Later);
    m_channel->ReleaseHeld();
    EXPECT_TRUE(m_frame.Log().WaitFor(L"IDtmEvents::OnPreparedToReleaseCommunication", 20000))
        << "the release waits for an answer to a method page; ends heard: " << m_control->Count(5001);
    EXPECT_EQ(m_control->Count(5001), 2u);
    m_frame.ReleaseCommunication();
    m_communicationSet = false;
}

namespace
{
constexpr long MessageParameter = 78;

class EditSessionQueueTest : public DTMCoreSystemTest
{
protected:
    // Online and consistent, with the worker held in a write of the tag (command 18) until
    // Release.
    void HoldTheWorker()
    {
        if (!m_communicationSet)
        {
            StartNewDevice();
            GoOnline();
        }
        AwaitWorker();
        m_transmitter.ClearRequests();
        m_channel->SetTiming(EAnswerTiming::Held);
        ASSERT_TRUE(ManageEditSession(5, std::to_wstring(TagParameter)));
        ASSERT_TRUE(m_control->WaitUntil([&] { return m_channel->HeldCount() > 0; }));
    }

    // The commands that reached the device once the held read was answered and the worker has
    // run what was queued.
    std::vector<int> Release()
    {
        m_channel->SetTiming(EAnswerTiming::Later);
        m_channel->ReleaseHeld();
        AwaitWorker();
        std::vector<int> commands;
        for (const LoggedRequest& request : m_transmitter.Requests())
            commands.push_back(request.command);
        return commands;
    }
};

TEST_F(EditSessionQueueTest, AWriteGoesBeforeTheQueuedReadsAndARepeatedReadIsNotQueued)
{
    HoldTheWorker();
    EXPECT_TRUE(ManageEditSession(4, std::to_wstring(TagParameter)));
    EXPECT_TRUE(ManageEditSession(4, std::to_wstring(TagParameter))) << "its reply is on its way: not queued";
    EXPECT_TRUE(ManageEditSession(4, std::to_wstring(MessageParameter)));
    EXPECT_TRUE(ManageEditSession(5, std::to_wstring(MessageParameter)));
    EXPECT_EQ(Release(), (std::vector<int>{18, 17, 13, 12}));
}

TEST_F(EditSessionQueueTest, CancellingAllReadsOrAllWritesLeavesTheOthersQueued)
{
    HoldTheWorker();
    EXPECT_TRUE(ManageEditSession(4, std::to_wstring(TagParameter)));
    EXPECT_TRUE(ManageEditSession(5, std::to_wstring(MessageParameter)));
    EXPECT_TRUE(ManageEditSession(6, L""));
    EXPECT_EQ(Release(), (std::vector<int>{18, 17}));

    HoldTheWorker();
    EXPECT_TRUE(ManageEditSession(4, std::to_wstring(TagParameter)));
    EXPECT_TRUE(ManageEditSession(5, std::to_wstring(MessageParameter)));
    EXPECT_TRUE(ManageEditSession(7, L""));
    EXPECT_EQ(Release(), (std::vector<int>{18, 13}));
}
// A write taken off the queue before it ran never reached the device: the field shows the
// device's value again, and the next write's commit brings the audit trail only its own change.
TEST_F(EditSessionQueueTest, ACancelledWriteIsNotAuditedAndShowsTheDevicesValue)
{
    HoldTheWorker();
    AnswerDialogs(L"buttonOk"); // the loop warning
    const std::size_t audited = AuditEvents().size();
    SetAndWrite(DampingParameter, L"3.5");
    VARIANT_BOOL cancelled = VARIANT_FALSE;
    ASSERT_EQ(Access()->CancelParameterWrite(com::Bstr(onlineUI).Get(), VARIANT_FALSE, &cancelled), S_OK);
    ASSERT_EQ(cancelled, VARIANT_TRUE);
    EXPECT_EQ(Release(), (std::vector<int>{18}));
    EXPECT_EQ(ValueOf(*Access().Get(), DampingParameter), L"0.50");

    SetAndWrite(DampingParameter, L"4.5");
    ASSERT_TRUE(m_control->WaitUntil([&] { return RequestsOf(34) == 1; }));
    ExpectTheOneAuditEvent(audited, L"0.50", L"4.50", L"3.50");
}

// A row of a table of cases is named by its `name`.
template <class Row>
std::string RowName(const testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

// The two ways to drop queued writes: the requester's (`CancelParameterWrite`), or all of them
// (`ManageEditSession` action 7).
struct DropRoad
{
    const char* name;
    bool allWrites;
};

void PrintTo(const DropRoad& road, std::ostream* out)
{
    *out << road.name;
}

class DroppedWriteTest : public EditSessionQueueTest, public testing::WithParamInterface<DropRoad>
{};

// The user edits again while a write is on the wire and asks for that write too, then drops it:
// the audit trail records the write that reached the device, and the field shows what the device
// answered, whichever way the queued write was dropped.
TEST_P(DroppedWriteTest, KeepsTheAuditOfTheWriteUnderWay)
{
    StartNewDevice();
    GoOnline();
    AwaitWorker();
    AnswerDialogs(L"buttonOk"); // the loop warning
    m_transmitter.ClearRequests();
    const std::size_t audited = AuditEvents().size();
    m_channel->SetTiming(EAnswerTiming::Held);
    SetAndWrite(DampingParameter, L"3.5");
    ASSERT_TRUE(m_control->WaitUntil([&] { return m_channel->HeldCount() > 0; })) << "the write never went";
    SetAndWrite(DampingParameter, L"4.5");
    if (GetParam().allWrites)
        ASSERT_TRUE(ManageEditSession(7, L""));
    else
    {
        VARIANT_BOOL cancelled = VARIANT_FALSE;
        ASSERT_EQ(Access()->CancelParameterWrite(com::Bstr(onlineUI).Get(), VARIANT_FALSE, &cancelled), S_OK);
        ASSERT_EQ(cancelled, VARIANT_TRUE);
    }
    m_channel->SetTiming(EAnswerTiming::Later);
    m_channel->ReleaseHeld();
    AwaitWorker();

    const std::vector<LoggedRequest> writes = m_transmitter.RequestsOf(34);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes.front().data, (std::vector<std::uint8_t>{0x40, 0x60, 0x00, 0x00}));
    ExpectTheOneAuditEvent(audited, L"0.50", L"3.50", L"4.50");
    EXPECT_EQ(ValueOf(*Access().Get(), DampingParameter), L"3.50");
}

constexpr DropRoad dropRoads[] = {{"CancelParameterWrite", false}, {"CancelAllWrites", true}};
INSTANTIATE_TEST_SUITE_P(EditSessionQueueTest, DroppedWriteTest, testing::ValuesIn(dropRoads), RowName<DropRoad>);

constexpr long InputTransferFunction = 14;
constexpr long CutoffMode = 21;
constexpr long DropoutPoint = 22;

struct EmptyWrite
{
    const char* name;
    long parameter; // set and written in front of the dropout point's write
    const wchar_t* value;
    std::uint8_t command; // the one write that reaches the device, and its request
    const char* request;
    const wchar_t* audited; // the name in its audit event, and the name in none
    const wchar_t* notAudited;
    const wchar_t* shown; // the value the parameter's field shows afterwards
    const wchar_t* dropoutShown;
};

void PrintTo(const EmptyWrite& write, std::ostream* out)
{
    *out << write.name;
}

class EmptyWriteTest : public EditSessionQueueTest, public testing::WithParamInterface<EmptyWrite>
{};

// A write that sends nothing changes nothing in the device. Queued behind another write that the
// user asks for in front of it: the transfer function's write hides the dropout point, and the
// cutoff mode is read-only, so their writes send nothing. Neither is audited and the field shows
// the device's value; a write that did go out is audited once. The device starts at square root
// with cutoff mode 2 and dropout point 5.0.
TEST_P(EmptyWriteTest, IsNotAuditedAndShowsTheDevicesValue)
{
    const EmptyWrite& write = GetParam();
    ASSERT_TRUE(m_transmitter.Exchange(47, std::vector<std::uint8_t>{0x01}));
    ASSERT_TRUE(m_transmitter.Exchange(177, std::vector<std::uint8_t>{0x02, 0x40, 0xA0, 0x00, 0x00}));
    HoldTheWorker();
    AnswerDialogs(L"buttonOk"); // the loop warning
    ASSERT_EQ(ValueOf(*Access().Get(), DropoutPoint), L"5.00");
    const std::size_t audited = AuditEvents().size();
    SetAndWrite(DropoutPoint, L"7.5", VARIANT_FALSE);
    SetAndWrite(write.parameter, write.value, VARIANT_TRUE);
    Release();

    EXPECT_EQ(RequestsOf(47) + RequestsOf(177), 1u) << "one write on the wire";
    const std::vector<LoggedRequest> sent = m_transmitter.RequestsOf(write.command);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.empty() ? "" : Hex(sent.front().data), write.request);
    ExpectTheOneAuditEvent(audited, write.audited, write.audited, write.notAudited);
    EXPECT_EQ(ValueOf(*Access().Get(), write.parameter), write.shown);
    EXPECT_EQ(ValueOf(*Access().Get(), DropoutPoint), write.dropoutShown);
}

constexpr EmptyWrite emptyWrites[] = {
    {"HiddenByTheTransferFunction", InputTransferFunction, L"0", 47, "00", L"input_transfer_function", L"dropout_point",
     L"0", L"5.00"},
    // The cutoff mode's write leaves the device's mode, which shows the dropout point again: its
    // write goes out with the device's mode.
    {"ReadOnlyCutoffMode", CutoffMode, L"255", 177, "02 40 F0 00 00", L"dropout_point", L"cutoff_mode", L"2", L"7.50"},
};
INSTANTIATE_TEST_SUITE_P(EditSessionQueueTest, EmptyWriteTest, testing::ValuesIn(emptyWrites), RowName<EmptyWrite>);
} // namespace
