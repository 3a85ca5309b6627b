// The online-state observer between the state tracker, the frame and the online user
// interfaces: which transitions each kind of frame hears of, and the DTMInfo fragment every
// observed state sends.
#include "fdt/base/OnlineStateObserver.h"

#include "FamilyTestSupport.h"

#include "foundation/threads/FrameCalls.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"
#include "tests/fdt/services/ServiceMocks.h"

#include <gmock/gmock.h>

namespace
{
using testing::NiceMock;
using testing::Return;

// With communicationError='abort' in the argument, the move from Online to CommunicationSet is
// reported as 'Aborted'; the same move with an empty argument is reported as 'CommunicationSet'.
constexpr wchar_t LostConnection[] =
    L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:CommunicationError fdt:communicationError='abort' "
    L"fdt:tag='PT-101'/></FDT>";

// Puts a real tracker, call helper and observer between mocked services and a recording frame. A
// test feeds transitions to the tracker, then reads from log what reached the frame and from
// fragments what went to the user interfaces.
class Observer : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterFdtLibrary(); }
    void SetUp() override
    {
        BaseTest::TestLogFile();
        ON_CALL(services, GetContainer()).WillByDefault([this] {
            // Each call hands out a ComPtr with a reference of its own, so the fixture's container
            // keeps the frame alive whatever the caller releases.
            return Microsoft::WRL::ComPtr<IFdtContainer>(static_cast<IFdtContainer*>(container.Get()));
        });
        ON_CALL(status, GetTag()).WillByDefault(Return(L"PT-101"));
        ON_CALL(status, GetSystemTag()).WillByDefault(Return(L"system-7"));
        // Reads the member at each call, so a version that a test sets after SetUp still reaches
        // the observer.
        ON_CALL(status, GetFdtVersion()).WillByDefault([this] { return version; });
        observer.Initialize(tracker, services, status, calls, [this](int code, const std::wstring& text) {
            EXPECT_EQ(1, code);
            fragments.push_back(text);
        });
    }
    // Runs before the fixture's members are destroyed, so the observer leaves the tracker while
    // both still exist. After a test that has already detached this is one more Detach, which must
    // do nothing.
    void TearDown() override { observer.Detach(); }

    // Both steps are needed before documents arrive: the version makes the observer turn to
    // IDtmEvents2, and the offer makes the frame hand that interface out. With the version alone,
    // a transition only ends in a failed record.
    void UseFdt121()
    {
        version = EFdtVersion::Fdt121;
        container->Offer(EFrameInterface::DtmEvents2, true);
    }

    // Members are built in this order and destroyed in reverse: the apartment outlives the COM
    // objects below it, log exists before the container created with it, and the observer goes
    // before the tracker and the calls it was initialized with.
    BaseTest::Apartment apartment;
    CFrameLog log;
    com::Ptr<CFrameContainer> container = CFrameContainer::Create(log);
    NiceMock<MockContainerServices> services;
    NiceMock<MockDTMStatus> status;
    EFdtVersion version = EFdtVersion::Fdt12;
    CStateTracker tracker;
    CFrameCalls calls;
    COnlineStateObserver observer;
    std::vector<std::wstring> fragments;
};

struct TransitionCase
{
    EDTMState previous;
    EDTMState current;
    const wchar_t* argument;
    const wchar_t* online; // the flag an FDT 1.2 frame receives; null: nothing
    const wchar_t* fragment;
};

TEST_F(Observer, AnFdt12FrameHearsOfThreeTransitionsAndTheUserInterfacesOfEveryObservedState)
{
    // The flag false belongs to the arrival in CommunicationSet from Online or GoingOffline.
    // Online to GoingOffline therefore gives no flag yet, and GoingOnline to CommunicationSet
    // gives none because the frame was never told true.
    const TransitionCase cases[] = {
        {EDTMState::GoingOnline, EDTMState::Online, L"", L"true", L"<DTMInfo state='Online' />"},
        {EDTMState::Online, EDTMState::CommunicationSet, LostConnection, L"false", L"<DTMInfo state='Aborted' />"},
        {EDTMState::Online, EDTMState::CommunicationSet, L"", L"false", L"<DTMInfo state='CommunicationSet' />"},
        {EDTMState::GoingOffline, EDTMState::CommunicationSet, L"", L"false", L"<DTMInfo state='CommunicationSet' />"},
        {EDTMState::GoingOnline, EDTMState::CommunicationSet, L"", nullptr, L"<DTMInfo state='CommunicationSet' />"},
        {EDTMState::Online, EDTMState::GoingOffline, L"", nullptr, L"<DTMInfo state='GoingOffline' />"},
        {EDTMState::CommunicationSet, EDTMState::GoingOnline, L"", nullptr, L"<DTMInfo state='GoingOnline' />"},
        {EDTMState::Configured, EDTMState::CommunicationSet, L"", nullptr, L"<DTMInfo state='CommunicationSet' />"},
        {EDTMState::CommunicationSet, EDTMState::Configured, L"", nullptr, L"<DTMInfo state='Configured' />"},
        {EDTMState::Running, EDTMState::Configured, L"", nullptr, L"<DTMInfo state='Configured' />"},
    };
    for (const TransitionCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.previous) << " -> " << static_cast<int>(c.current));
        // Both records are emptied for each row, so the counts below belong to one transition
        // only.
        log.Clear();
        fragments.clear();
        tracker.NotifyObservers(c.previous, c.current, c.argument);
        const auto calls = log.CallsOf(L"IDtmEvents::OnOnlineStateChanged");
        // Asserted, because calls[0] is read below; a wrong count ends the whole test and not just
        // this row.
        ASSERT_EQ(c.online ? 1u : 0u, calls.size());
        if (c.online)
        {
            EXPECT_EQ((std::vector<std::wstring>{L"system-7", c.online}), calls[0].arguments);
        }
        EXPECT_EQ(std::vector<std::wstring>{c.fragment}, fragments);
    }
}

// Three transitions give two documents: the move from Configured to CommunicationSet sends the
// frame nothing, yet its fragment still goes to the user interfaces.
TEST_F(Observer, AnFdt121FrameGetsEveryTransitionAsADocumentWithTheCommunicationError)
{
    UseFdt121();
    tracker.NotifyObservers(EDTMState::Online, EDTMState::CommunicationSet, LostConnection);
    tracker.NotifyObservers(EDTMState::GoingOnline, EDTMState::CommunicationSet, L"");
    tracker.NotifyObservers(EDTMState::Configured, EDTMState::CommunicationSet, L"");
    const auto calls = log.CallsOf(L"IDtmEvents2::OnOnlineStateChanged");
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(0u, log.Count(L"IDtmEvents::OnOnlineStateChanged"));

    // The document is the second argument of the event; at() throws if the call was recorded with
    // fewer.
    const auto lost = GetXMLLoader().LoadFromString(calls[0].arguments.at(1), false, g_NullNamespaceManager);
    EXPECT_EQ(L"online", CXMLUtilities::GetNodeValue(lost.Get(), L"//PreviousState/@fdt:dtmStateMachine", true));
    EXPECT_EQ(L"communicationSet",
              CXMLUtilities::GetNodeValue(lost.Get(), L"//CurrentState/@fdt:dtmStateMachine", true));
    // Walks to the last child of the transition, because the error element has to follow the two
    // states and not merely be present somewhere.
    XmlNodePtr last = XmlDom::FirstChild(*SelectNode(*lost.Get(), L"//DtmStateTransition").Get());
    ASSERT_TRUE(last);
    while (XmlNodePtr next = XmlDom::NextSibling(*last.Get()))
        last = next;
    EXPECT_EQ(L"fdt:CommunicationError", XmlDom::NodeName(*last.Get()));
    EXPECT_EQ(L"abort", CXMLUtilities::GetNodeValue(last.Get(), L"@fdt:communicationError", true));

    const auto failed = GetXMLLoader().LoadFromString(calls[1].arguments.at(1), false, g_NullNamespaceManager);
    EXPECT_EQ(L"goingOnline", CXMLUtilities::GetNodeValue(failed.Get(), L"//PreviousState/@fdt:dtmStateMachine", true));
    EXPECT_FALSE(SelectNode(*failed.Get(), L"//fdt:CommunicationError"));
    EXPECT_EQ((std::vector<std::wstring>{L"<DTMInfo state='Aborted' />", L"<DTMInfo state='CommunicationSet' />",
                                         L"<DTMInfo state='CommunicationSet' />"}),
              fragments);
}

// Covers a text that does not parse and one that parses but holds no CommunicationError. Both must
// still give a loadable document with its states, so a bad error text never costs the frame the
// transition.
TEST_F(Observer, AnUnreadableErrorLeavesTheDocumentWithoutIt)
{
    for (const wchar_t* error : {L"<FDT", L"<FDT><Other/></FDT>"})
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(error)));
        const std::wstring document =
            observer.MakeTransitionDocument(EDTMState::Online, EDTMState::CommunicationSet, error);
        const auto loaded = GetXMLLoader().LoadFromString(document, false, g_NullNamespaceManager);
        EXPECT_FALSE(SelectNode(*loaded.Get(), L"//fdt:CommunicationError"));
        EXPECT_TRUE(SelectNode(*loaded.Get(), L"//DtmStateTransition/CurrentState"));
    }
    // A state without an online name, as a forced transition may give.
    const std::wstring unnamed = observer.MakeTransitionDocument(EDTMState::Running, EDTMState::Zombie, L"");
    const auto loaded = GetXMLLoader().LoadFromString(unnamed, false, g_NullNamespaceManager);
    // Zombie has no name to write, so the query answers an empty text; the document must load all
    // the same.
    EXPECT_EQ(L"", CXMLUtilities::GetNodeValue(loaded.Get(), L"//CurrentState/@fdt:dtmStateMachine", true));
}

TEST_F(Observer, AFrameWithoutTheEventInterfaceOnlyLeavesAFailedRecord)
{
    version = EFdtVersion::Fdt121; // IDtmEvents2 stays withheld
    // The log may already hold such records, so the test compares counts from before and after the
    // transition.
    const int failed = BaseTest::CountInLog("Failed!");
    const int code = BaseTest::CountInLog("-2147467259");
    tracker.NotifyObservers(EDTMState::GoingOnline, EDTMState::Online, L"");
    EXPECT_TRUE(log.Calls().empty());
    EXPECT_EQ(failed + 1, BaseTest::CountInLog("Failed!"));
    EXPECT_EQ(code + 1, BaseTest::CountInLog("-2147467259"));
    EXPECT_EQ(std::vector<std::wstring>{L"<DTMInfo state='Online' />"}, fragments);
}

TEST_F(Observer, OnlyTheFiveStatesAreObservedAndDetachEndsIt)
{
    // The state being entered decides. Running is ignored here, although Running to Configured
    // gives a fragment in the table above.
    for (const EDTMState other : {EDTMState::Running, EDTMState::Zombie, EDTMState::NewEnabled})
        tracker.NotifyObservers(EDTMState::Up, other, L"");
    EXPECT_TRUE(fragments.empty());
    observer.Detach();
    // The second call checks that detaching twice is harmless. The transition after it would
    // otherwise give both a flag and a fragment.
    observer.Detach();
    tracker.NotifyObservers(EDTMState::GoingOnline, EDTMState::Online, L"");
    EXPECT_TRUE(fragments.empty());
    EXPECT_TRUE(log.Calls().empty());
}

using DtmBase = FamilyTest::FamilyDtm;

// Goes through the DTM's own status instead of calling the tracker directly. Three state changes
// give two events, since GoingOnline is not told to an FDT 1.2 frame.
TEST_F(DtmBase, ReportsItsOwnOnlineStateToTheFrame)
{
    Advance(EDTMState::CommunicationSet);
    // Drops whatever Advance caused on the way to CommunicationSet.
    log.Clear();
    dtm.Status().SetState(EDTMState::GoingOnline, false, {});
    dtm.Status().SetState(EDTMState::Online, false, {});
    dtm.Status().SetState(EDTMState::CommunicationSet, false, L"");
    const auto calls = log.CallsOf(L"IDtmEvents::OnOnlineStateChanged");
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ((std::vector<std::wstring>{L"system-7", L"true"}), calls[0].arguments);
    EXPECT_EQ((std::vector<std::wstring>{L"system-7", L"false"}), calls[1].arguments);
}
} // namespace
