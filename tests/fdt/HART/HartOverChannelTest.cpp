// The blocking HART access over the real communication provider, its events thread and the
// harness's parent channel: the channel lives in this thread's apartment (the frame's), the
// exchanges run on a worker thread of their own, as the DTM's command worker does.
#include "harness/frame/FdtLibrary.h"
#include "support/CommunicationTestSupport.h"

#include "fdt/HART/HartAccessSynchron.h"
#include "fdt/communication/CommunicationProvider.h"
#include "foundation/text/Conversions.h"
#include "foundation/threads/GIT.h"
#include "foundation/threads/Handle.h"
#include "harness/channel/ParentChannel.h"

#include <gmock/gmock.h>

#include <memory>

namespace
{
using testing::HasSubstr;

// Runs HART commands through CHartAccessSynchron and a real CCommunicationProvider against a
// simulated parent channel and transmitter. A command blocks on a worker thread while the test
// thread pumps messages, which lets the channel in its apartment receive requests and send
// answers. The tests choose when the channel answers, replace or refuse answers, or abort the
// connection, and then check the worker's error, the DTM state, the connection state and the
// aborts sent. With held answers the order matters: connect first, then hold, start the worker,
// and wait until the request is held before stepping in.
struct Exchange
{
    std::wstring reply;
    CHARTDataExchangeResult status;
};

// Each test gets a fresh channel, DTM, provider and access object. SetUp only stores the
// connection settings and does not connect, so the first command of a test also performs the
// connect.
class HartOverChannel : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterFdtLibrary(); }

    void SetUp() override
    {
        m_provider->Initialize(&m_dtm);
        m_access.SetCommunicationProvider(m_provider.get());
        m_access.SetConnectionSettings(L"PT-101", 0, L"");
    }
    void TearDown() override
    {
        // The provider is null when a test has destroyed it and stopped before making a new one.
        // Tests that have already uninitialized it rely on a second call doing no harm.
        if (m_provider)
            m_provider->Uninitialize();
    }

    // One command as the HART command execution runs it: the HART access lock, a connect on
    // demand, the exchange.
    Exchange Command(std::uint8_t command, const std::wstring& data)
    {
        Exchange exchange;
        m_access.ObtainOwnership(INFINITE);
        try
        {
            // An existing connection is reused, so a series of commands needs one connect, and a
            // command after a lost connection makes a new one.
            if (!m_access.IsConnected())
                m_access.Reconnect();
            exchange.reply = m_access.DataExchange(command, data, exchange.status);
        }
        catch (...)
        {
            // Without the release on this path, the next worker would wait without limit for the
            // ownership, since it is obtained with INFINITE.
            m_access.ReleaseOwnership();
            throw;
        }
        m_access.ReleaseOwnership();
        return exchange;
    }

    // Runs the command on a worker while this thread pumps; the error it ended with, if any.
    std::optional<CBaseException> CommandOnWorker(std::uint8_t command, const std::wstring& data,
                                                  Exchange* exchange = nullptr)
    {
        CWorker worker([&] {
            // The result goes to the caller only after Command has returned. When it throws, the
            // caller's Exchange keeps its former content.
            const Exchange result = Command(command, data);
            if (exchange)
                *exchange = result;
        });
        // The worker uses this call's parameters by reference, so the function must not return as
        // usual while the worker is still running.
        if (!worker.Finish())
            AbandonHungTest("command");
        return worker.Error();
    }

    // Waits until exactly this many answers are held back by the channel. From then on the
    // worker's request has arrived and its answer is still outstanding, which is the point at
    // which the tests step in.
    bool PumpUntilHeld(std::size_t count)
    {
        return PumpUntil([&] { return m_channel->HeldCount() == count; }, m_channel->RequestArrived());
    }

    // Asks a separate, newly built transmitter, so faults injected into the fixture's transmitter
    // or values written to it do not reach the expected bytes.
    static std::wstring Expected(std::uint8_t command)
    {
        CSimulatedTransmitter reference;
        return CConversions::to_hex_string(reference.Exchange(command, {})->data);
    }

    // The order of the members matters, as they are destroyed in reverse: the access object goes
    // before the provider it points to, the provider before the DTM, the registration before the
    // channel, and the apartment last of all.
    Threading::CApartmentScope m_apartment{true};
    CSimulatedTransmitter m_transmitter;
    com::Ptr<CParentChannel> m_channel = CParentChannel::Create(m_transmitter);
    // The channel is registered in the global interface table, and the DTM receives only the
    // cookie. With it, a thread in another apartment can fetch its own usable pointer to the
    // channel.
    CGITRegistration m_registration{static_cast<IFdtCommunication*>(m_channel.Get()), IID_IFdtCommunication};
    CFakeDtm m_dtm{m_registration.GetCookie()};
    // Held by pointer so that a test can destroy the provider alone while the channel lives on.
    std::unique_ptr<CCommunicationProvider> m_provider = std::make_unique<CCommunicationProvider>();
    CHartAccessSynchron m_access;
};

struct TimingCase
{
    const char* name;
    EAnswerTiming timing;
    bool fdt121Parent;
};
// Each way of answering is paired with each kind of parent. Inline and later answers reach the
// waiting worker by different orders of events, and both must give the same result.
constexpr TimingCase timings[] = {
    {"inline, FDT 1.2 parent", EAnswerTiming::Inline, false},
    {"later, FDT 1.2 parent", EAnswerTiming::Later, false},
    {"inline, FDT 1.2.1 parent", EAnswerTiming::Inline, true},
    {"later, FDT 1.2.1 parent", EAnswerTiming::Later, true},
};

TEST_F(HartOverChannel, ConnectsOnDemandAndCarriesTheBytesBothWays)
{
    for (const auto& row : timings)
    {
        SCOPED_TRACE(row.name);
        m_channel->SetTiming(row.timing);
        // Without parent information the provider's schema version must stay at its default. With
        // it, the major, minor, release and build values 1, 2, 1 and 7 become the four parts of
        // the version.
        m_channel->SetParentInformation(
            row.fdt121Parent
                ? std::optional<std::wstring>(
                      L"<FDT xmlns='x-schema:FDTConnectResponseSchema.xml' "
                      L"xmlns:dtmInfo='x-schema:DTMInformationSchema.xml'><ParentVersion>"
                      L"<dtmInfo:FDTVersion major='1' minor='2' release='1' build='7'/></ParentVersion></FDT>")
                : std::nullopt);
        m_transmitter.ClearRequests();
        const auto connects = [&] {
            return std::ranges::count_if(m_channel->Requests(),
                                         [](const std::wstring& r) { return r.find(L"ConnectRequest") != r.npos; });
        };
        // The channel's request list is not cleared between rows, so connects are counted against
        // this starting value.
        const auto connectsBefore = connects();

        Exchange read;
        // CommandOnWorker returns the error if there was one, so false here means that the command
        // succeeded.
        ASSERT_FALSE(CommandOnWorker(1, L"", &read));
        EXPECT_EQ(read.reply, Expected(1));
        EXPECT_EQ(read.status.isCommandResponse, 1);
        EXPECT_EQ(read.status.value, 0);
        EXPECT_EQ(m_dtm.GetState(), EDTMState::Online);
        EXPECT_EQ(m_provider->GetConnectionState(), EConnectionState::Connected);
        EXPECT_EQ(m_provider->GetCommunicationReferenceText(), m_channel->Reference());
        EXPECT_EQ(m_provider->GetParentSchemaVersion(),
                  (row.fdt121Parent ? SchemaVersion{1, 2, 1, 7} : SchemaVersion{}));

        // Write damping 1.0 s: the float travels most significant byte first.
        ASSERT_FALSE(CommandOnWorker(34, L"3F800000"));
        // The eight hex digits become four bytes in the order in which they are written. The value
        // 1.0 is 3F800000 as a 32-bit IEEE 754 float.
        EXPECT_EQ(m_transmitter.Requests().back(), (LoggedRequest{34, {0x3F, 0x80, 0x00, 0x00}}));

        // One connect for both commands.
        EXPECT_EQ(connects(), connectsBefore + 1);
        const std::size_t aborts = m_channel->Aborts().size();
        // Ends the connection, which must send one abort. The Initialize that follows lets the
        // next row connect anew under its own timing and parent information.
        m_provider->Uninitialize();
        EXPECT_EQ(m_channel->Aborts().size(), aborts + 1);
        m_provider->Initialize(&m_dtm);
    }
}

struct FailureCase
{
    const char* name;
    // Prepares the one fault of the row, in the channel for faults of the parent or in the
    // transmitter for faults of the device.
    std::function<void(CParentChannel&, CSimulatedTransmitter&)> arrange;
    std::uint16_t code;
    const wchar_t* details; // a part of them
};

TEST_F(HartOverChannel, ABadAnswerEndsInItsErrorAndTheNextTransactionWorks)
{
    const FailureCase failures[] = {
        {"not well-formed", [](CParentChannel& c, CSimulatedTransmitter&) { c.ReplaceNextResponse(L"<FDT><Broken"); },
         526, L""},
        {"FDT communication error", [](CParentChannel& c, CSimulatedTransmitter&) { c.FailNextTransaction(L"busy"); },
         563, L"communicationError=\"busy\""},
        {"answer for another command",
         [](CParentChannel&, CSimulatedTransmitter& t) { t.Inject(12, FaultInjection{.answerAs = 13}); }, 555,
         L"Mismatch of request and response command number."},
        {"no status",
         [](CParentChannel& c, CSimulatedTransmitter&) {
             c.ReplaceNextResponse(L"<FDT><DataExchangeResponse commandNumber='12'><Status deviceStatus='0'/>"
                                   L"</DataExchangeResponse></FDT>");
         },
         545, L"//Status/CommandResponse"},
        {"parent refuses", [](CParentChannel& c, CSimulatedTransmitter&) { c.RefuseNext(); }, 567, L""},
    };
    // Connects before any fault is arranged. Otherwise the channel's one-time faults would hit the
    // connect and not the data exchange.
    ASSERT_FALSE(CommandOnWorker(0, L""));
    for (const auto& row : failures)
    {
        SCOPED_TRACE(row.name);
        row.arrange(*m_channel.Get(), m_transmitter);
        const auto error = CommandOnWorker(12, L"");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetErrorCode(), row.code);
        // Each text contains the empty text, so rows with empty details check the error code
        // alone.
        EXPECT_THAT(error->GetDetails(), HasSubstr(row.details));
        // The injected fault belongs to the command number in the transmitter and is removed here,
        // so that the repeated command 12 gets its normal answer.
        m_transmitter.ClearInjection(12);

        Exchange next;
        ASSERT_FALSE(CommandOnWorker(12, L"", &next));
        EXPECT_EQ(next.reply, Expected(12));
    }
}

TEST_F(HartOverChannel, AnAnswerToAnUnknownInvokeIdIsDroppedAndTheWaiterGetsItsOwn)
{
    // The connect must be finished before answers are held. Otherwise the first held answer would
    // be the one to the connect.
    ASSERT_FALSE(CommandOnWorker(0, L""));
    m_channel->SetTiming(EAnswerTiming::Held);
    Exchange exchange;
    CWorker worker([&] { exchange = Command(1, L""); });
    ASSERT_TRUE(PumpUntilHeld(1));

    // The id belongs to no request of this provider. The document also lacks data and status, so
    // taking it for the real answer would show in the checks below.
    m_channel->SendTransactionResponse(L"6c1d2f0e-0000-4000-8000-000000000001",
                                       L"<FDT><DataExchangeResponse commandNumber='1'/></FDT>");
    EXPECT_FALSE(worker.Finish(50)); // still waiting for its own answer
    m_channel->ReleaseHeld();
    ASSERT_TRUE(worker.Finish());
    EXPECT_FALSE(worker.Error());
    // Read only after Finish has reported the end of the worker, which writes this variable from
    // its own thread.
    EXPECT_EQ(exchange.reply, Expected(1));
}

TEST_F(HartOverChannel, AnAnswerWhoseInvokeIdDiffersInCaseOnlyFindsItsRequest)
{
    ASSERT_FALSE(CommandOnWorker(0, L""));
    m_channel->SetTiming(EAnswerTiming::Held);
    Exchange exchange;
    CWorker worker([&] { exchange = Command(1, L""); });
    ASSERT_TRUE(PumpUntilHeld(1));
    std::wstring upper = m_channel->LastInvokeId();
    // Changes only the letters of the id; digits and hyphens stay the same.
    std::ranges::transform(upper, upper.begin(), [](wchar_t c) { return static_cast<wchar_t>(towupper(c)); });
    // The held answer is never released, so the data 0A0B and the device status 64 can only come
    // from this one, sent under the upper-case id.
    m_channel->SendTransactionResponse(upper, L"<FDT><DataExchangeResponse commandNumber='1' byteArray='0A0B'>"
                                              L"<Status deviceStatus='64'><CommandResponse value='0'/></Status>"
                                              L"</DataExchangeResponse></FDT>");
    ASSERT_TRUE(worker.Finish());
    EXPECT_FALSE(worker.Error());
    EXPECT_EQ(exchange.reply, L"0A0B");
    EXPECT_EQ(exchange.status.deviceStatus, 64);
}

TEST_F(HartOverChannel, TheParentsAbortInMidTransactionEndsItAndTheNextTransactionReconnects)
{
    ASSERT_FALSE(CommandOnWorker(0, L""));
    m_channel->SetTiming(EAnswerTiming::Held);
    CWorker worker([&] { Command(1, L""); });
    ASSERT_TRUE(PumpUntilHeld(1));
    m_channel->AbortConnection();
    ASSERT_TRUE(worker.Finish());
    ASSERT_TRUE(worker.Error());
    EXPECT_EQ(worker.Error()->GetErrorCode(), 568);
    // The same code 568 also ends a wait that reaches the release limit, but with 0 as its
    // details. The details are what tells the two apart.
    EXPECT_EQ(worker.Error()->GetDetails(), L"3");
    // An abort by the parent leaves ConnectionLost, whereas a release from this side leaves
    // Disconnected.
    EXPECT_EQ(m_provider->GetConnectionState(), EConnectionState::ConnectionLost);
    const auto changes = m_dtm.Changes();
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().state, EDTMState::CommunicationSet);
    EXPECT_THAT(changes.back().argument, HasSubstr(L"communicationError=\"abort\""));

    // Holding has to end before the next command, as its connect would otherwise wait for an
    // answer as well.
    m_channel->SetTiming(EAnswerTiming::Later);
    Exchange next;
    ASSERT_FALSE(CommandOnWorker(1, L"", &next));
    EXPECT_EQ(next.reply, Expected(1));
    EXPECT_EQ(m_dtm.GetState(), EDTMState::Online);
}

TEST_F(HartOverChannel, ReleaseWithASilentParentEndsWithinTheBoundAndAbortsTheConnection)
{
    constexpr DWORD bound = 300;
    // Set before the command starts, so that the wait already under way when the release begins
    // falls under the short limit.
    m_provider->GetResponseMailbox().SetReleaseWaitLimit(bound);
    ASSERT_FALSE(CommandOnWorker(0, L""));
    const std::wstring reference = m_channel->Reference();
    m_channel->SetTiming(EAnswerTiming::Held);
    CWorker worker([&] { Command(1, L""); });
    ASSERT_TRUE(PumpUntilHeld(1));

    // Taken before BeginRelease, so the measured time covers the whole of the bounded wait.
    const DWORD start = GetTickCount();
    m_provider->BeginRelease();
    ASSERT_TRUE(worker.Finish(bound + 2000));
    // GetTickCount moves in steps of about 10 to 16 ms, so a full wait of 300 may be measured as
    // 285. The added 20 makes up for that. The unsigned difference also stays right when the
    // counter wraps around.
    EXPECT_GE(GetTickCount() - start + 20, bound);
    ASSERT_TRUE(worker.Error());
    EXPECT_EQ(worker.Error()->GetErrorCode(), 568);
    EXPECT_EQ(worker.Error()->GetDetails(), L"0");
    ASSERT_EQ(m_channel->Aborts().size(), 1u);
    EXPECT_EQ(m_provider->GetConnectionState(), EConnectionState::Disconnected);

    // A wait that begins during the release is bounded as well.
    m_channel->SetTiming(EAnswerTiming::Held);
    // The connection is already gone, so this command begins with a connect. Nothing waits for a
    // held request here, because only the end of the wait counts.
    CWorker again([&] { Command(1, L""); });
    ASSERT_TRUE(again.Finish(bound + 2000));
    ASSERT_TRUE(again.Error());
    EXPECT_EQ(again.Error()->GetErrorCode(), 568);

    m_provider->Uninitialize();
    EXPECT_FALSE(m_provider->IsInitialized());
}

// The wait for a connect's answer ends at the release limit; the communication is set up anew and
// the DTM goes on. The parent's answer then comes after all: the connection it opened is aborted
// at once with its reference and leaves the DTM where it was, and the next command connects.
TEST_F(HartOverChannel, AConnectAnsweredAfterItsWaitTimedOutIsAbortedAtOnce)
{
    constexpr DWORD bound = 300;
    m_provider->GetResponseMailbox().SetReleaseWaitLimit(bound);
    // Set before the first command, so the answer held back is the one to the connect.
    m_channel->SetTiming(EAnswerTiming::Held);
    CWorker worker([&] { Command(0, L""); });
    ASSERT_TRUE(PumpUntilHeld(1));
    // A copy taken while the answer is still held, so it can be sent later, and more than once,
    // after the provider has been set up anew.
    const ChannelAnswer late = m_channel->Held().front();
    const std::wstring reference = m_channel->Reference();
    m_provider->BeginRelease();
    ASSERT_TRUE(worker.Finish(bound + 2000));
    ASSERT_TRUE(worker.Error());
    EXPECT_EQ(worker.Error()->GetDetails(), L"0");
    // Uninitialize has to complete the release begun above before Initialize can start the
    // communication again.
    m_provider->Uninitialize();
    m_provider->Initialize(&m_dtm);
    ASSERT_EQ(m_dtm.GetState(), EDTMState::CommunicationSet);

    // Counted after the new setup, so that only aborts caused by the late answer make a
    // difference.
    const std::size_t aborts = m_channel->Aborts().size();
    m_channel->SendAnswer(late);
    ASSERT_EQ(m_channel->Aborts().size(), aborts + 1);
    EXPECT_EQ(m_channel->Aborts().back(),
              L"<?xml version='1.0' ?><FDT>\t<Abort communicationReference='" + reference + L"' /></FDT>");
    EXPECT_EQ(m_dtm.GetState(), EDTMState::CommunicationSet);
    // The late connection's reference must not be taken over, or commands would go out over a
    // connection that has just been aborted.
    EXPECT_EQ(m_provider->GetCommunicationReferenceText(), L"");
    m_channel->SendAnswer(late);
    EXPECT_EQ(m_channel->Aborts().size(), aborts + 1) << "the same answer ended the connection twice";

    m_channel->SetTiming(EAnswerTiming::Later);
    EXPECT_FALSE(CommandOnWorker(0, L""));
    EXPECT_EQ(m_dtm.GetState(), EDTMState::Online);
    EXPECT_EQ(m_channel->Aborts().size(), aborts + 1);
}

TEST_F(HartOverChannel, UninitializeWhileConnectedSendsThePlainAbortOnce)
{
    ASSERT_FALSE(CommandOnWorker(0, L""));
    const std::wstring reference = m_channel->Reference();
    m_provider->Uninitialize();
    // The second call finds no connection left to end and must not send another abort.
    m_provider->Uninitialize();
    ASSERT_EQ(m_channel->Aborts().size(), 1u);
    EXPECT_EQ(m_channel->Aborts()[0],
              L"<?xml version='1.0' ?><FDT>\t<Abort communicationReference='" + reference + L"' /></FDT>");
    EXPECT_EQ(m_provider->GetConnectionState(), EConnectionState::Disconnected);
    m_provider->Initialize(&m_dtm);
}

TEST_F(HartOverChannel, AConnectThatTheParentRefusesLeavesCommunicationSet)
{
    // The channel has seen no request yet, so the refusal hits the connect. It applies once, and
    // the command at the end of the test therefore gets through.
    m_channel->RefuseNext();
    const auto error = CommandOnWorker(0, L"");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetErrorCode(), 567);
    EXPECT_EQ(m_dtm.GetState(), EDTMState::CommunicationSet);
    EXPECT_FALSE(CommandOnWorker(0, L""));
}

TEST_F(HartOverChannel, AConnectWithoutAReferenceFailsWithNoConnection)
{
    m_transmitter.Reset();
    // Takes effect because no command has run yet: the settings are used by the connect that the
    // first command triggers.
    m_access.SetConnectionSettings(L"PT-101", 9, L""); // nobody answers at polling address 9
    const auto error = CommandOnWorker(0, L"");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetErrorCode(), 563);
    EXPECT_EQ(m_dtm.GetState(), EDTMState::CommunicationSet);
    EXPECT_EQ(m_provider->GetConnectionState(), EConnectionState::Disconnected);
}

TEST_F(HartOverChannel, AnEventAfterTheProviderIsGoneReachesNothing)
{
    ASSERT_FALSE(CommandOnWorker(0, L""));
    m_provider->Uninitialize();
    // From here until the new provider is set, the access object still points to the destroyed
    // one, so no command may run in between.
    m_provider.reset();
    // The parent still holds the sink; its late calls must be answered and change nothing.
    m_channel->SendTransactionResponse(L"late", L"<FDT/>");
    m_channel->AbortConnection();
    m_provider = std::make_unique<CCommunicationProvider>();
    m_provider->Initialize(&m_dtm);
    m_access.SetCommunicationProvider(m_provider.get());
    // Puts the DTM into a known state by hand, so the final command does not depend on what the
    // steps above left behind.
    m_dtm.SetState(EDTMState::CommunicationSet, false, L"");
    EXPECT_FALSE(CommandOnWorker(0, L""));
}

TEST_F(HartOverChannel, InitializeTwiceKeepsOneEventsThread)
{
    // SetUp has already initialized the provider. The repeated call must leave it able to run a
    // command, and the single Uninitialize in TearDown still has to end it.
    m_provider->Initialize(&m_dtm);
    EXPECT_FALSE(CommandOnWorker(0, L""));
}

// Runs without the fixture, so the access object has neither provider nor connection settings. A
// data exchange must report this with an error, while Abort must return normally, so that cleaning
// up cannot fail for want of a connection.
TEST(HartAccessWithoutProvider, DataExchangeFailsAndAbortOnlyLogs)
{
    CHartAccessSynchron access;
    CHARTDataExchangeResult result;
    try
    {
        access.DataExchange(0, L"", result);
        FAIL() << "no error";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetErrorCode(), 528);
    }
    EXPECT_NO_THROW(access.Abort());
}
} // namespace
