// The HART communication service over the whole stack the DTM uses: the blocking HART access,
// the real communication provider with its events thread, and the harness's parent channel in
// front of the simulated transmitter. The channel lives in this thread's apartment (the frame's);
// the service runs on a worker of its own, as on the DTM's command worker, while this thread
// pumps. Every case runs with answers inside the request call and with answers that come later.
#include "DeviceModel/commands/CommandTestSupport.h"
#include "fdt/support/CommunicationTestSupport.h"

#include "DeviceModel/commands/HartTransport.h"
#include "fdt/HART/HartAccessSynchron.h"
#include "fdt/communication/CommunicationProvider.h"
#include "foundation/threads/GIT.h"
#include "harness/channel/ParentChannel.h"
#include "harness/frame/FdtLibrary.h"

#include <gmock/gmock.h>

#include <memory>
#include <optional>

namespace
{
using testing::_;

// What a service call on the worker came to. It can fail in two ways, by returning false or by
// throwing, and the tests tell them apart through error.
struct Outcome
{
    // Stays false when the call throws, as the assignment is then never reached.
    bool succeeded = false;
    std::optional<CBaseException> error;
    bool Failed() const { return error.has_value() || !succeeded; }
};

class HartStack : public CommandTest, public testing::WithParamInterface<EAnswerTiming>
{
protected:
    static void SetUpTestSuite() { RegisterFdtLibrary(); }

    // The wiring runs from the bottom up: channel timing, provider, blocking access, then the
    // transport that the service sends through. No connection is made here; the first read does
    // that.
    HartStack()
    {
        m_channel->SetTiming(GetParam());
        m_provider->Initialize(&m_dtm);
        m_access.SetCommunicationProvider(m_provider.get());
        m_access.SetConnectionSettings(L"PT-101", 0, L"");
        service.SetHartAccess(&m_transport);
    }
    // Runs before the members are destroyed, so the provider is shut down while the fake DTM, the
    // registration and the channel still exist.
    ~HartStack() override { m_provider->Uninitialize(); }

    // The service call on the worker while this thread pumps; a hang ends the run.
    Outcome OnWorker(const std::function<bool()>& call)
    {
        Outcome outcome;
        // The lambda writes to outcome by reference. Its fields are read only after Finish has
        // returned true, when the worker no longer writes to them.
        CWorker worker([&] { outcome.succeeded = call(); });
        if (!worker.Finish(10000))
            AbandonHungTest("service call");
        outcome.error = worker.Error();
        return outcome;
    }
    Outcome Read(int parameter)
    {
        return OnWorker([&] { return service.ReadParameter(parameter); });
    }
    float Value(int parameter) { return Parameter(parameter).GetValueWrapper().GetFloat(); }
    std::vector<int> Commands() const
    {
        std::vector<int> commands;
        for (const auto& request : Requests())
            commands.push_back(request.command);
        return commands;
    }
    // Counts over the whole test, so a reconnect shows as 2 and not as a fresh 1.
    std::size_t Connects() const
    {
        return static_cast<std::size_t>(std::ranges::count_if(m_channel->Requests(), [](const std::wstring& request) {
            return request.find(L"ConnectRequest") != std::wstring::npos;
        }));
    }
    // Damping with a value that no device reply carries, marked valid.
    void MarkDamping()
    {
        // Replies here carry 0.5, so a 7.0 found afterwards shows that nothing was stored. The
        // valid flag is set so that a failed read can be seen to clear it.
        Parameter(Damping).GetValueWrapper().SetFloat(7.0F);
        Parameter(Damping).SetValueValid(true);
    }

    // The order of these members matters: the registration needs the channel, the fake DTM needs
    // the cookie, and the transport needs the access. Destruction runs the other way.
    com::Ptr<CParentChannel> m_channel = CParentChannel::Create(device);
    // The channel belongs to this thread's apartment, so the DTM is handed a cookie and not the
    // bare pointer.
    CGITRegistration m_registration{static_cast<IFdtCommunication*>(m_channel.Get()), IID_IFdtCommunication};
    CFakeDtm m_dtm{m_registration.GetCookie()};
    std::unique_ptr<CCommunicationProvider> m_provider = std::make_unique<CCommunicationProvider>();
    CHartAccessSynchron m_access;
    CHartAccessTransport m_transport{m_access};
};

TEST_P(HartStack, AReadConnectsOnDemandAndStoresItsValues)
{
    EXPECT_CALL(notification, SignalError(_)).Times(0);
    // Cleared first, so that the valid flag checked below can only come from the read.
    Parameter(Damping).SetValueValid(false);

    const Outcome first = Read(Damping);
    ASSERT_FALSE(first.Failed()) << (first.error ? testing::PrintToString(first.error->GetMessage()) : "false");
    EXPECT_EQ(1u, Connects());
    EXPECT_EQ(std::vector<int>{15}, Commands());
    EXPECT_FLOAT_EQ(0.5F, Value(Damping));
    // One command 15 reply carries the range as well as the damping, so reading one parameter
    // fills the other.
    EXPECT_FLOAT_EQ(100.0F, Value(UpperRange));
    EXPECT_TRUE(Parameter(Damping).IsValueValid());
    EXPECT_EQ(EDTMState::Online, m_dtm.GetState());

    EXPECT_FALSE(Read(Damping).Failed());
    EXPECT_EQ(1u, Connects()) << "connected once, stays connected";
}

TEST_P(HartStack, AWriteSendsTheRightBytesAndReadsItsDependentsBack)
{
    EXPECT_CALL(status, SetIsModifiedInDevice(true)).Times(1);
    Parameter(Damping).GetValueWrapper().SetFloat(2.0F);

    EXPECT_FALSE(OnWorker([&] { return service.WriteParameter(Damping, true) == EWriteOutcome::Accepted; }).Failed());

    const auto requests = Requests();
    // Command 34 writes the damping and 15 reads it back. This is an ASSERT because the next line
    // indexes the first request.
    ASSERT_EQ((std::vector<int>{34, 15}), Commands());
    // 2.0 as a big-endian IEEE 754 single: sign 0, exponent 128 and an empty fraction give 40 00
    // 00 00.
    EXPECT_EQ((std::vector<std::uint8_t>{0x40, 0x00, 0x00, 0x00}), requests[0].data);
    // Stored by the read-back of command 15, so the device holds it.
    EXPECT_FLOAT_EQ(2.0F, Value(Damping));
    EXPECT_TRUE(Parameter(Damping).IsValueValid());
}

TEST_P(HartStack, ADeviceThatStaysBusyGetsTwelveRequestsAndOneErrorMessage)
{
    const std::wstring exceeded =
        L"The device stayed busy and did not carry out command 15 (transaction 0). Please try again later.";
    // The pair of expectations allows exactly one message with this text and none with any other.
    EXPECT_CALL(notification, SignalError(exceeded)).Times(1);
    EXPECT_CALL(notification, SignalError(testing::Ne(exceeded))).Times(0);
    // Far more busy answers than the twelve requests allowed, so the device cannot recover within
    // the test.
    device.Inject(15, {.busyAnswers = 1000});
    MarkDamping();

    EXPECT_TRUE(Read(Damping).Failed());
    EXPECT_EQ(12u, Requests().size());
    EXPECT_FALSE(Parameter(Damping).IsValueValid());
}

TEST_P(HartStack, MoreStatusAvailableBringsOneCommand48)
{
    // Four different bytes, so a reply put together in the wrong byte order would give another
    // number.
    device.SetAdditionalStatus(0x01020304);
    EXPECT_FALSE(OnWorker([&] { return service.ExecuteCommand({1, 0}).value == 0; }).Failed());
    EXPECT_EQ((std::vector<int>{1, 48}), Commands());
    EXPECT_EQ(0x01020304u, Parameter(AdditionalStatus).GetValueWrapper().GetUInt32());
}

struct FailureCase
{
    const char* name;
    // Sets up one failure, either in the transmitter's reply or in the channel's response
    // document.
    std::function<void(CParentChannel&, CSimulatedTransmitter&)> arrange;
    std::uint16_t code;
    const wchar_t* message; // null: any
};

TEST_P(HartStack, ABadReplyEndsInItsErrorWithNothingStoredAndTheNextReadWorks)
{
    // A command 15 reply has 17 data bytes (1+1+1+4+4+4+1+1), so 16 and 18 miss it by one on
    // either side. The other two rows spoil the XML around the data instead.
    const FailureCase failures[] = {
        {"reply too short", [](CParentChannel&, CSimulatedTransmitter& t) { t.Inject(15, {.replyLength = 16}); }, 512,
         L"Length of data received from device does not match the expected data length"},
        {"reply too long", [](CParentChannel&, CSimulatedTransmitter& t) { t.Inject(15, {.replyLength = 18}); }, 512,
         L"Length of data received from device does not match the expected data length"},
        {"not well-formed", [](CParentChannel& c, CSimulatedTransmitter&) { c.ReplaceNextResponse(L"<FDT><Broken"); },
         526, nullptr},
        {"no data exchange response",
         [](CParentChannel& c, CSimulatedTransmitter&) { c.ReplaceNextResponse(L"<FDT><Other/></FDT>"); }, 545,
         nullptr},
    };
    // Connects first, so that the failures below fall on the data exchange.
    ASSERT_FALSE(Read(Damping).Failed());
    for (const FailureCase& row : failures)
    {
        SCOPED_TRACE(row.name);
        row.arrange(*m_channel.Get(), device);
        MarkDamping();

        const Outcome outcome = Read(Damping);
        // Fatal, because the lines after it look into the error.
        ASSERT_TRUE(outcome.error) << "the caller must see the failure";
        EXPECT_EQ(row.code, outcome.error->GetErrorCode());
        if (row.message != nullptr)
        {
            EXPECT_EQ(row.message, outcome.error->GetMessage());
        }
        // The old value stays but is no longer marked valid, so a stale damping cannot pass for a
        // fresh one.
        EXPECT_FLOAT_EQ(7.0F, Value(Damping));
        EXPECT_FALSE(Parameter(Damping).IsValueValid());

        // The injected length must be gone before the read that shows the stack has recovered.
        device.ClearInjection(15);
        ASSERT_FALSE(Read(Damping).Failed());
        EXPECT_FLOAT_EQ(0.5F, Value(Damping));
        EXPECT_TRUE(Parameter(Damping).IsValueValid());
    }
}

TEST_P(HartStack, AReplyToAnUnknownInvokeIdIsNotStored)
{
    ASSERT_FALSE(Read(Damping).Failed());
    // Answers now wait in the channel until they are released, which keeps the read open while the
    // stray reply is sent.
    m_channel->SetTiming(EAnswerTiming::Held);
    MarkDamping();
    Outcome outcome;
    // OnWorker would pump until the call ends, but here the test has to act in the middle of it.
    // The outcome is declared before the worker, so it outlives it.
    CWorker worker([&] { outcome.succeeded = service.ReadParameter(Damping); });
    ASSERT_TRUE(PumpUntil([&] { return m_channel->HeldCount() == 1; }, m_channel->RequestArrived()));
    // A well-formed command 15 reply with a damping of 3.0 that answers nobody's request:
    // alarm, transfer function, unit, upper range 100, lower range 0, damping, write protect,
    // distributor.
    const std::wstring stray =
        std::wstring(L"00") + L"00" + L"0C" + L"42C80000" + L"00000000" + L"40400000" + L"00" + L"00";
    m_channel->SendTransactionResponse(L"6c1d2f0e-0000-4000-8000-000000000001",
                                       L"<FDT><DataExchangeResponse commandNumber='15' byteArray='" + stray +
                                           L"'><Status deviceStatus='0'><CommandResponse value='0'/></Status>"
                                           L"</DataExchangeResponse></FDT>");
    // Checked while the true answer is still held: neither the 3.0 nor anything else has replaced
    // the mark.
    EXPECT_FLOAT_EQ(7.0F, Value(Damping));
    m_channel->ReleaseHeld();
    if (!worker.Finish(10000))
        AbandonHungTest("read after an unknown invoke id");
    EXPECT_FALSE(worker.Error());
    EXPECT_TRUE(outcome.succeeded);
    // The value of the held answer, which shows that the stray reply did not end the wait in its
    // place.
    EXPECT_FLOAT_EQ(0.5F, Value(Damping));
}

TEST_P(HartStack, TheParentsAbortInMidTransactionEndsTheReadAndTheNextOneReconnects)
{
    ASSERT_FALSE(Read(Damping).Failed());
    m_channel->SetTiming(EAnswerTiming::Held);
    MarkDamping();
    Outcome outcome;
    CWorker worker([&] { outcome.succeeded = service.ReadParameter(Damping); });
    ASSERT_TRUE(PumpUntil([&] { return m_channel->HeldCount() == 1; }, m_channel->RequestArrived()));
    // Sent only once the request is held, so the abort meets a transaction that is under way.
    m_channel->AbortConnection();
    if (!worker.Finish(10000))
        AbandonHungTest("read during an abort");
    outcome.error = worker.Error();
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(568, outcome.error->GetErrorCode()); // no response: the connection was aborted
    EXPECT_FLOAT_EQ(7.0F, Value(Damping));
    EXPECT_FALSE(Parameter(Damping).IsValueValid());
    EXPECT_EQ(EDTMState::CommunicationSet, m_dtm.GetState());

    // Back to the row's own timing, or the next answers would be held with nobody to release them.
    m_channel->SetTiming(GetParam());
    ASSERT_FALSE(Read(Damping).Failed());
    // One connection from the first read and one made on demand after the abort.
    EXPECT_EQ(2u, Connects());
    EXPECT_FLOAT_EQ(0.5F, Value(Damping));
}

INSTANTIATE_TEST_SUITE_P(Answers, HartStack, testing::Values(EAnswerTiming::Inline, EAnswerTiming::Later),
                         [](const testing::TestParamInfo<EAnswerTiming>& info) {
                             // Any value other than Inline is named Later, so a third timing needs
                             // a name of its own here: GoogleTest requires the names to be unique.
                             return info.param == EAnswerTiming::Inline ? std::string("Inline") : std::string("Later");
                         });
} // namespace
