// The test frame against a fake DTM: the whole order of calls, the recorded events and their
// threads, the scripted answers as a DTM in another apartment receives them, withheld
// interfaces, and the frame's own checks of a misbehaving DTM.
#include "FakeDtm.h"

#include "harness/channel/ParentChannel.h"
#include "harness/frame/FdtLibrary.h"
#include "harness/frame/TestFrame.h"
#include "harness/transmitter/SimulatedTransmitter.h"

#include "foundation/threads/GIT.h"
#include "foundation/threads/Handle.h"
#include "foundation/threads/MessagePump.h"
#include "platform/com/NamedCaller.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <thread>

using testing::ElementsAre;

namespace
{
class TestFrameTest : public testing::Test
{
protected:
    // GoogleTest runs this once for each suite, and the two parametrised fixtures below inherit
    // it, so the registration is repeated within one process.
    static void SetUpTestSuite() { RegisterFdtLibrary(); }

    // Runs `work` on a thread in an apartment of its own with the container fetched there, as a
    // DTM's worker thread reaches the frame; the frame's thread pumps meanwhile.
    void FromWorker(const std::function<void(IFdtContainer&)>& work)
    {
        // Lives until this function returns, so the cookie stays valid for as long as the worker
        // may use it.
        CGITRegistration registration(static_cast<IFdtContainer*>(&m_frame.Container()), IID_IFdtContainer);
        const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread worker([&] {
            {
                Threading::CApartmentScope apartment(true);
                // The fetched pointer is a temporary that lasts until the end of this statement.
                // It is released before the apartment is left.
                work(*GetGIT().GetInterface<IFdtContainer>(registration.GetCookie()).Get());
            }
            // Stands outside the inner block, so that the release of the proxy and the leaving of
            // the apartment happen while the frame's thread still pumps.
            SetEvent(done);
        });
        const DWORD waited = WaitWithMessagePump(1, &done, false, 5000);
        // The worker holds references to local variables here and a running thread can't be
        // abandoned: destroying it would end the process without a message, and joining it could
        // block for good. A hung worker therefore ends the run with a line on stderr and exit code
        // 4.
        if (waited != WAIT_OBJECT_0)
        {
            std::fprintf(stderr, "the worker did not end within its deadline\n");
            TerminateProcess(GetCurrentProcess(), 4);
        }
        worker.join();
        CloseHandle(done);
    }

    // Declared first, so the thread enters its apartment before the other members are made and
    // leaves it after they are gone.
    Threading::CApartmentScope m_apartment{true};
    CSimulatedTransmitter m_transmitter;
    // Made from the transmitter above, which is therefore constructed earlier and destroyed later.
    com::Ptr<CParentChannel> m_channel = CParentChannel::Create(m_transmitter);
    CTestFrame m_frame;
};

TEST_F(TestFrameTest, RunsTheWholeOrderAndReceivesTheReleaseEventsOnItsOwnThread)
{
    // This reference keeps the fake alive after the frame has let go of it, so its records can be
    // read at the end.
    auto dtm = com::Make<CFakeDtm>();
    m_frame.Attach(static_cast<IDtm*>(dtm.Get()));
    FrameScript script;
    script.schemaPath = L"C:\\Frame\\Schemas";
    m_frame.Container().SetScript(script);

    m_frame.RunLifecycle(m_channel.Get());

    // The device type passed to InitNew is the first of the two in the fake's information, Quolan
    // PT 10. The stream's InitNew comes before Environment, and the communication is taken away
    // before the DTM is released.
    EXPECT_THAT(dtm->Calls(), ElementsAre(L"IPersistStreamInit::InitNew", L"IDtm::Environment Plant/Loop-7/PT-101",
                                          L"IDtmInformation::GetInformation",
                                          L"IDtm::InitNew <FDT xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
                                          L"<fdt:DtmDeviceType name=\"Quolan PT 10\"/></FDT>",
                                          L"IDtm::Config " + PlanningEngineerInformation(),
                                          L"IDtm::SetCommunication HART", L"IDtm::PrepareToReleaseCommunication",
                                          L"IDtm::ReleaseCommunication", L"IDtm::PrepareToRelease"));
    EXPECT_EQ(dtm->SchemaPath(), L"C:\\Frame\\Schemas");
    EXPECT_THAT(m_frame.Log().Methods(),
                ElementsAre(L"IFdtContainer::GetXMLSchemaPath", L"IDtmEvents::OnPreparedToReleaseCommunication",
                            L"IDtmEvents::OnPreparedToRelease"));
    // The shutdown thread's event was marshalled into the frame's apartment.
    for (const FrameCall& call : m_frame.Log().Calls())
    {
        // The first event starts on the fake's shutdown thread, so an equal thread id shows that
        // the call reached the container through marshalling and not directly.
        EXPECT_EQ(call.thread, m_frame.FrameThread()) << call.method.c_str();
    }
    // At the end of the lifecycle the frame must hold no DTM.
    EXPECT_EQ(m_frame.Dtm(), nullptr);
}

TEST_F(TestFrameTest, RunsTheOrderOfAStoredDevice)
{
    com::Ptr<IStream> stored;
    ASSERT_HRESULT_SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, stored.Out()));
    {
        auto first = com::Make<CFakeDtm>();
        m_frame.Attach(static_cast<IDtm*>(first.Get()));
        // A first fake produces the stored data. Environment has to run before Save, because it
        // supplies the tag that the fake writes.
        m_frame.InitNewDataSet();
        m_frame.Environment();
        m_frame.Save(*stored.Get());
        m_frame.Release();
    }
    // Saving leaves the position at the end of the stream; without the rewind the second fake
    // would find nothing to load.
    ASSERT_HRESULT_SUCCEEDED(stored->Seek({}, STREAM_SEEK_SET, nullptr));
    auto dtm = com::Make<CFakeDtm>();
    m_frame.Attach(static_cast<IDtm*>(dtm.Get()));

    m_frame.RunStoredLifecycle(*stored.Get(), m_channel.Get());

    // Load takes the place of both InitNew calls: the data set comes from the stream, so no device
    // type is chosen. The tag in the first entry is the text that the first fake saved.
    EXPECT_THAT(dtm->Calls(),
                ElementsAre(L"IPersistStreamInit::Load Plant/Loop-7/PT-101", L"IDtm::Environment Plant/Loop-7/PT-101",
                            L"IDtmInformation::GetInformation", L"IDtm::Config " + PlanningEngineerInformation(),
                            L"IDtm::SetCommunication HART", L"IDtm::PrepareToReleaseCommunication",
                            L"IDtm::ReleaseCommunication", L"IDtm::PrepareToRelease"));
}

struct FaultCase
{
    EFakeFault fault;
    // The beginning of the error text, which names the step and what went wrong in it.
    const char* failingStep;
};

class TestFrameFaultTest : public TestFrameTest, public testing::WithParamInterface<FaultCase>
{};

TEST_P(TestFrameFaultTest, FailsTheStepThatTheDtmGetsWrong)
{
    auto dtm = com::Make<CFakeDtm>(GetParam().fault);
    m_frame.Attach(static_cast<IDtm*>(dtm.Get()));
    // Two of the faults show only in an event that doesn't come as expected, so those rows use up
    // the whole deadline. 300 ms keeps them short.
    m_frame.SetDeadline(300);
    try
    {
        m_frame.RunLifecycle(m_channel.Get());
        // Reached when the lifecycle ends without an exception, which would mean that the fault
        // went unnoticed.
        ADD_FAILURE() << "the frame accepted a DTM that gets " << GetParam().failingStep << " wrong";
    }
    catch (const CFrameStepError& error)
    {
        EXPECT_THAT(error.what(), testing::StartsWith(GetParam().failingStep));
    }
    // The result is left unchecked, since in some rows the event doesn't come and the wait just
    // runs out.
    m_frame.Log().WaitFor(L"IDtmEvents::OnPreparedToRelease", 300); // let a posted event end
}

// Each fault must be caught at the first step where it shows. The foreign tag already fails at the
// communication event, the first one that carries a tag, and so has the same text as the event
// that is missing altogether.
constexpr FaultCase faults[] = {
    {EFakeFault::ReleaseEventInsideCall, "IDtm::PrepareToRelease: IDtmEvents::OnPreparedToRelease came before"},
    {EFakeFault::NoCommunicationEvent, "IDtm::PrepareToReleaseCommunication: IDtmEvents::"
                                       "OnPreparedToReleaseCommunication with the frame's system tag did not come"},
    {EFakeFault::ForeignSystemTag, "IDtm::PrepareToReleaseCommunication: IDtmEvents::"
                                   "OnPreparedToReleaseCommunication with the frame's system tag did not come"},
    {EFakeFault::RefusesConfig, "IDtm::Config: answered false"},
};
INSTANTIATE_TEST_SUITE_P(Faults, TestFrameFaultTest, testing::ValuesIn(faults));

TEST_F(TestFrameTest, FailsCreationOfAnUnregisteredProgId)
{
    EXPECT_THROW(m_frame.Create(L"TolvanetQuolan.NoSuchDTM"), CFrameStepError);
}

// One call of the DTM on the frame, from another apartment, and what it got back.
struct ScriptCase
{
    const char* name;
    // Changes a default script before the call; an empty function leaves the defaults in force.
    std::function<void(FrameScript&)> script;
    // Runs on the worker thread and turns what it received into text, for comparison with the
    // answer field.
    std::function<HRESULT(IFdtContainer&, std::wstring& answer)> call;
    HRESULT result;
    const wchar_t* answer;
    const wchar_t* method;
    // The arguments as the frame's log writes them, in the order of the call.
    std::vector<std::wstring> arguments;
};

// Gives a null pointer when the container withholds the interface, because the result of
// QueryInterface is dropped. The callers below use the pointer at once, so the interface has to be
// on offer, by default or through Offer.
template <class I>
com::Ptr<I> Facet(IFdtContainer& container)
{
    com::Ptr<I> facet;
    container.QueryInterface(__uuidof(I), reinterpret_cast<void**>(facet.Out()));
    return facet;
}

std::wstring BoolText(VARIANT_BOOL value)
{
    return ArgumentText(value);
}

// Where a row reads a plain VARIANT_BOOL back, the variable starts with the opposite of the
// expected answer. In "lock refused" it starts as true and must come back false, so a call that
// leaves it untouched fails the test.
const ScriptCase scriptCases[] = {
    {"lock refused",
     [](FrameScript& s) { s.grantLock = false; },
     [](IFdtContainer& c, std::wstring& a) {
         VARIANT_BOOL v = VARIANT_TRUE;
         const HRESULT r = c.LockDataSet(com::Bstr(L"PT-101").Get(), &v);
         a = BoolText(v);
         return r;
     },
     S_OK,
     L"false",
     L"IFdtContainer::LockDataSet",
     {L"PT-101"}},
    {"unlock granted",
     [](FrameScript&) {},
     [](IFdtContainer& c, std::wstring& a) {
         VARIANT_BOOL v = VARIANT_FALSE;
         const HRESULT r = c.UnlockDataSet(com::Bstr(L"PT-101").Get(), &v);
         a = BoolText(v);
         return r;
     },
     S_OK,
     L"true",
     L"IFdtContainer::UnlockDataSet",
     {L"PT-101"}},
    {"save refused",
     [](FrameScript& s) { s.acceptSave = false; },
     [](IFdtContainer& c, std::wstring& a) {
         VARIANT_BOOL v = VARIANT_TRUE;
         const HRESULT r = c.SaveRequest(com::Bstr(L"PT-101").Get(), &v);
         a = BoolText(v);
         return r;
     },
     S_OK,
     L"false",
     L"IFdtContainer::SaveRequest",
     {L"PT-101"}},
    {"lock failing",
     [](FrameScript& s) { s.failures[L"IFdtContainer::LockDataSet"] = E_ACCESSDENIED; },
     [](IFdtContainer& c, std::wstring&) {
         VARIANT_BOOL v = VARIANT_TRUE;
         // With a failing result the output has no meaning, so it is not read and the answer stays
         // empty.
         return c.LockDataSet(com::Bstr(L"PT-101").Get(), &v);
     },
     E_ACCESSDENIED,
     L"",
     L"IFdtContainer::LockDataSet",
     {L"PT-101"}},
    {"dialog answer",
     [](FrameScript& s) { s.dialogAnswer = L"<UserDialogAnswer answer='yes'/>"; },
     [](IFdtContainer& c, std::wstring& a) {
         com::Bstr answer;
         const HRESULT r =
             Facet<IFdtDialog>(c)->UserDialog(com::Bstr(L"PT-101").Get(), com::Bstr(L"<Ask/>").Get(), answer.Out());
         a = answer.Text();
         return r;
     },
     S_OK,
     L"<UserDialogAnswer answer='yes'/>",
     L"IFdtDialog::UserDialog",
     {L"PT-101", L"<Ask/>"}},
    {"ActiveX open refused",
     [](FrameScript& s) { s.acceptOpenActiveX = false; },
     [](IFdtContainer& c, std::wstring& a) {
         VARIANT_BOOL v = VARIANT_TRUE;
         const HRESULT r = Facet<IFdtActiveX>(c)->OpenActiveXControlRequest(com::Bstr(L"PT-101").Get(),
                                                                            com::Bstr(L"<FunctionCall/>").Get(), &v);
         a = BoolText(v);
         return r;
     },
     S_OK,
     L"false",
     L"IFdtActiveX::OpenActiveXControlRequest",
     {L"PT-101", L"<FunctionCall/>"}},
    {"children",
     [](FrameScript& s) { s.children = L"<DtmSystemTag systemTag='child-1'/>"; },
     [](IFdtContainer& c, std::wstring& a) {
         com::Bstr children;
         const HRESULT r =
             Facet<IFdtTopology>(c)->GetChildren(com::Bstr(L"PT-101").Get(), com::Bstr(L"ch/1").Get(), children.Out());
         a = children.Text();
         return r;
     },
     S_OK,
     L"<DtmSystemTag systemTag='child-1'/>",
     L"IFdtTopology::GetChildren",
     {L"PT-101", L"ch/1"}},
    {"unknown system tag",
     [](FrameScript&) {},
     [](IFdtContainer& c, std::wstring&) {
         com::Ptr<IUnknown> other;
         // No DTM goes by the tag "nobody", so the call must fail with E_INVALIDARG, and it must
         // still appear in the log.
         return Facet<IFdtTopology>(c)->GetDTMForSystemTag(com::Bstr(L"nobody").Get(), other.Out());
     },
     E_INVALIDARG,
     L"",
     L"IFdtTopology::GetDTMForSystemTag",
     {L"nobody"}},
    {"transaction refused, called by name",
     [](FrameScript& s) { s.acceptTransaction = false; },
     [](IFdtContainer& c, std::wstring& a) {
         com::Variant answer;
         // Goes by the method's name instead of the interface's own function, the way the fake
         // raises its events. The answer then arrives in a variant.
         const HRESULT r = com::NamedCaller(Facet<IDtmAuditTrailEvents>(c).Get(), IID_IDtmAuditTrailEvents)
                               .Call(L"OnStartTransaction", {com::Variant(std::wstring_view(L"PT-101"))}, answer.Out());
         a = BoolText(V_BOOL(answer.Get()));
         return r;
     },
     S_OK,
     L"false",
     L"IDtmAuditTrailEvents::OnStartTransaction",
     {L"PT-101"}},
    {"progress, called by name",
     [](FrameScript&) {},
     [](IFdtContainer& c, std::wstring&) {
         // Arguments of different types must end up as text in the log: the long 40 as "40" and
         // the bool as "true".
         return com::NamedCaller(Facet<IDtmEvents>(c).Get(), IID_IDtmEvents)
             .Call(L"OnProgress",
                   {com::Variant(std::wstring_view(L"PT-101")), com::Variant(std::wstring_view(L"Shutting down")),
                    com::Variant(40L), com::Variant(true)});
     },
     S_OK,
     L"",
     L"IDtmEvents::OnProgress",
     {L"PT-101", L"Shutting down", L"40", L"true"}},
};

class TestFrameScriptTest : public TestFrameTest, public testing::WithParamInterface<ScriptCase>
{};

TEST_P(TestFrameScriptTest, AnswersACallFromAnotherApartmentAsScripted)
{
    const ScriptCase& row = GetParam();
    FrameScript script;
    row.script(script);
    m_frame.Container().SetScript(script);
    // Starts as a failure that no row expects, so the test can't pass when the call didn't run.
    HRESULT result = E_UNEXPECTED;
    std::wstring answer;
    // The worker writes to result and answer by reference. FromWorker joins it before returning,
    // so both can be read below without a lock.
    FromWorker([&](IFdtContainer& container) { result = row.call(container, answer); });

    EXPECT_EQ(result, row.result);
    EXPECT_EQ(answer, row.answer);
    const auto calls = m_frame.Log().CallsOf(row.method);
    // Has to stop the test on a mismatch, as the next lines read the first entry.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, row.arguments);
    EXPECT_EQ(calls[0].thread, m_frame.FrameThread());
}

INSTANTIATE_TEST_SUITE_P(Calls, TestFrameScriptTest, testing::ValuesIn(scriptCases),
                         [](const testing::TestParamInfo<ScriptCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "lock refused" becomes lock_refused. Names must stay distinct after
                             // that change, since duplicates are not allowed. The cast is needed
                             // because isalnum is undefined for negative char values.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

struct OfferCase
{
    EFrameInterface which;
    const IID* iid;
    // What the container must do before Offer is called for this interface.
    bool offeredByDefault;
};

constexpr OfferCase offers[] = {
    {EFrameInterface::DtmEvents, &IID_IDtmEvents, true},
    {EFrameInterface::ActiveX, &IID_IFdtActiveX, true},
    {EFrameInterface::Dialog, &IID_IFdtDialog, true},
    {EFrameInterface::Topology, &IID_IFdtTopology, true},
    {EFrameInterface::AuditTrailEvents, &IID_IDtmAuditTrailEvents, true},
    {EFrameInterface::DtmEvents2, &IID_IDtmEvents2, false},
    {EFrameInterface::ScanEvents, &IID_IDtmScanEvents, false},
    {EFrameInterface::SingleDeviceDataAccessEvents, &IID_IDtmSingleDeviceDataAccessEvents, false},
};

TEST_F(TestFrameTest, OffersTheInterfacesOfAnFdt12FrameAndWithholdsAsToldAlsoFromOtherApartments)
{
    std::vector<bool> before;
    std::vector<bool> after;
    // Asks for the interfaces in table order from a worker's apartment, so entry i of the result
    // belongs to offers[i]. The temporary pointer releases each interface again.
    const auto query = [&](std::vector<bool>& found) {
        FromWorker([&](IFdtContainer& container) {
            for (const OfferCase& row : offers)
            {
                com::Ptr<IUnknown> facet;
                found.push_back(SUCCEEDED(container.QueryInterface(*row.iid, reinterpret_cast<void**>(facet.Out()))));
            }
        });
    };
    query(before);
    for (const OfferCase& row : offers)
    {
        // Turns each row into its opposite, so one pass covers both withholding what is normally
        // offered and offering what is not.
        m_frame.Container().Offer(row.which, !row.offeredByDefault);
    }
    query(after);

    for (std::size_t i = 0; i < std::size(offers); ++i)
    {
        EXPECT_EQ(before[i], offers[i].offeredByDefault) << i;
        EXPECT_EQ(after[i], !offers[i].offeredByDefault) << i;
    }
}

TEST_F(TestFrameTest, TellsTheTwoScanResponsesApart)
{
    // IDtmScanEvents is not offered by default, and without this line Facet would return null for
    // it.
    m_frame.Container().Offer(EFrameInterface::ScanEvents, true);
    FromWorker([&](IFdtContainer& container) {
        // Both interfaces have a method of this name. The different ids show that each call landed
        // under its own interface in the log.
        Facet<IDtmEvents>(container)->OnScanResponse(com::Bstr(L"scan-1").Get(), com::Bstr(L"<TopologyScan/>").Get());
        Facet<IDtmScanEvents>(container)->OnScanResponse(com::Bstr(L"scan-2").Get(), com::Bstr(L"<Scan/>").Get());
    });
    const auto calls = m_frame.Log().Calls();
    // Stops here on a wrong count, since both entries are read by index.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, L"IDtmEvents::OnScanResponse");
    EXPECT_THAT(calls[0].arguments, ElementsAre(L"scan-1", L"<TopologyScan/>"));
    EXPECT_EQ(calls[1].method, L"IDtmScanEvents::OnScanResponse");
    EXPECT_THAT(calls[1].arguments, ElementsAre(L"scan-2", L"<Scan/>"));
}

TEST_F(TestFrameTest, WaitsForACallOnlyUntilItsDeadline)
{
    const DWORD start = GetTickCount();
    // Nothing is attached that could raise the event, so the wait has to run out and answer false.
    EXPECT_FALSE(m_frame.Log().WaitFor(L"IDtmEvents::OnPreparedToRelease", 200));
    // The unsigned difference stays right even if the tick count wraps to 0 in between.
    const DWORD spent = GetTickCount() - start;
    // The lower bound is 150 and not 200 because GetTickCount moves in steps of about 10 to 16 ms.
    // The upper bound leaves room for a busy machine.
    EXPECT_GE(spent, 150u);
    EXPECT_LT(spent, 2000u);
}
} // namespace
