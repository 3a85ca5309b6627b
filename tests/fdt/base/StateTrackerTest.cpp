/*
 * Drives a CDTMStateMachine through SetState and checks what its state tracker tells the
 * registered observers. A test registers JournalObserver objects for one transition or for entry
 * into one state, changes the state, and compares the shared journal with the expected calls.
 * Because an entry holds the observer's id, both states and the argument, one comparison covers
 * who was called, in which order and with what. The later tests change the tracker or the machine
 * from inside an observer, which is where the order of registration and of calls matters.
 */
#include "fdt/base/StateTracker.h"
#include "fdt/base/DTMStateMachine.h"

#include "BaseTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using enum EDTMState;

struct Call
{
    int observer;
    EDTMState previous;
    EDTMState current;
    std::wstring argument;
    bool operator==(const Call&) const = default;
};

// Every observer of a test writes into one journal, so the order across observers shows.
class JournalObserver : public IStateObserver
{
public:
    JournalObserver(int id, std::vector<Call>& journal, std::function<void()> action = {})
        : m_id(id), m_journal(journal), m_action(std::move(action))
    {}
    void OnStateChanged(EDTMState previous, EDTMState current, const std::wstring& argument) override
    {
        // The entry is written before the action runs, so an observer whose action throws or
        // changes the state again still appears ahead of everything its action causes.
        m_journal.push_back({m_id, previous, current, argument});
        if (m_action)
            m_action();
    }

private:
    int m_id;
    std::vector<Call>& m_journal;
    std::function<void()> m_action;
};

class StateTracker : public testing::Test
{
protected:
    // Takes the machine through the states one after another with no argument text. Walk passes
    // false as the second argument, while jumps straight to a starting state, such as from Up to
    // Online, pass true.
    void Walk(std::initializer_list<EDTMState> path)
    {
        for (EDTMState state : path)
            machine.SetState(state, false, {});
    }

    CDTMStateMachine machine;
    // Bound to a part of machine, so machine must stay declared above it. The observers are locals
    // of the test bodies and die before the fixture does, so no state change may follow a body
    // while they are still registered.
    CStateTracker& tracker = machine.GetStateTracker();
    std::vector<Call> journal;
};
} // namespace

TEST_F(StateTracker, TransitionObserverSeesOnlyItsTransition)
{
    JournalObserver observer(1, journal);
    tracker.RegisterObserver(Configured, CommunicationSet, observer);
    machine.SetState(Configured, true, {});

    // CommunicationSet is entered twice here, from Configured and again from GoingOffline. Only
    // the first entry matches the registered pair, hence the single journal line.
    Walk({CommunicationSet, GoingOnline, Online, GoingOffline, CommunicationSet});

    EXPECT_EQ(journal, (std::vector<Call>{{1, Configured, CommunicationSet, L""}}));
}

TEST_F(StateTracker, StateObserverSeesEveryEntryIntoItsState)
{
    JournalObserver observer(1, journal);
    tracker.RegisterStateObserver(Online, observer);
    machine.SetState(CommunicationSet, true, {});

    // Online is entered from two different states, and the state observer must report both with
    // their own previous state.
    Walk({GoingOnline, Online, GoingOffline, Online});

    EXPECT_EQ(journal, (std::vector<Call>{{1, GoingOnline, Online, L""}, {1, GoingOffline, Online, L""}}));
}

TEST_F(StateTracker, ObserversOfOneChangeAreCalledInRegistrationOrderWithTheArgument)
{
    JournalObserver first(1, journal), second(2, journal), third(3, journal);
    // A transition observer is registered between two state observers. The expected order 1, 2, 3
    // therefore shows that both kinds share one order and are not called group by group.
    tracker.RegisterStateObserver(CommunicationSet, first);
    tracker.RegisterObserver(Online, CommunicationSet, second);
    tracker.RegisterStateObserver(CommunicationSet, third);
    machine.SetState(Online, true, {});

    machine.SetState(CommunicationSet, false, L"<error/>");

    EXPECT_EQ(journal, (std::vector<Call>{{1, Online, CommunicationSet, L"<error/>"},
                                          {2, Online, CommunicationSet, L"<error/>"},
                                          {3, Online, CommunicationSet, L"<error/>"}}));
}

TEST_F(StateTracker, ThrowingObserverIsLoggedAndTheOthersStillRun)
{
    // The log may already hold lines from elsewhere, so only the difference from this count is
    // checked.
    const int before = BaseTest::CountInLog("observer failed on purpose");
    JournalObserver throwing(1, journal, [] { throw std::runtime_error("observer failed on purpose"); });
    JournalObserver after(2, journal);
    JournalObserver next(3, journal);
    tracker.RegisterStateObserver(NewCreated, throwing);
    tracker.RegisterStateObserver(NewCreated, after);
    tracker.RegisterObserver(NewCreated, NewEnabled, next);

    EXPECT_NO_THROW(machine.SetState(NewCreated, false, {}));
    // A second change after the failure shows that the tracker still works. The throwing observer
    // waits for NewCreated only, so it is not called again and the log grows by exactly one.
    machine.SetState(NewEnabled, false, {});

    EXPECT_EQ(machine.GetState(), NewEnabled);
    EXPECT_EQ(journal, (std::vector<Call>{
                           {1, Up, NewCreated, L""}, {2, Up, NewCreated, L""}, {3, NewCreated, NewEnabled, L""}}));
    EXPECT_EQ(BaseTest::CountInLog("observer failed on purpose"), before + 1);
}

TEST_F(StateTracker, UnknownCookieIsIgnoredAndAKnownOneEndsTheCalls)
{
    JournalObserver observer(1, journal);
    const auto cookie = tracker.RegisterStateObserver(NewCreated, observer);
    // Neither value belongs to a registration, and the first change below must still reach the
    // observer after both calls.
    tracker.UnregisterObserver(cookie + 1000);
    tracker.UnregisterObserver(0);
    machine.SetState(NewCreated, false, {});
    tracker.UnregisterObserver(cookie);
    // The machine has to leave NewCreated so that it can be entered a second time. That second
    // entry adds nothing to the journal, because the cookie was given back before it.
    machine.SetState(Zombie, true, {});
    machine.SetState(NewCreated, false, {});

    EXPECT_EQ(journal, (std::vector<Call>{{1, Up, NewCreated, L""}}));
}

TEST_F(StateTracker, CookiesAreDistinctAndAscend)
{
    JournalObserver observer(1, journal);
    // The same observer is registered twice and gets two cookies: a cookie stands for a
    // registration, not for an observer.
    const auto a = tracker.RegisterStateObserver(Online, observer);
    const auto b = tracker.RegisterObserver(GoingOnline, Online, observer);
    EXPECT_NE(a, 0u);
    EXPECT_GT(b, a);
}

TEST_F(StateTracker, NoObserverIsCalledAfterClear)
{
    JournalObserver observer(1, journal);
    tracker.RegisterStateObserver(NewCreated, observer);
    tracker.Clear();
    machine.SetState(NewCreated, false, {});
    EXPECT_TRUE(journal.empty());
}

// The frame may answer an event raised by an observer with a call that changes the state again
// (ReleaseCommunication inside OnOnlineStateChanged): the nested change and the rest of the outer
// one must both be told with their own previous state.
TEST_F(StateTracker, ChangeMadeInsideAnObserverIsToldRightAndTheOuterWalkGoesOnRight)
{
    // The nested change moves to Configured and not back into CommunicationSet, so this observer
    // is not called again and the nesting ends after one level.
    JournalObserver releasing(1, journal, [this] { machine.SetState(Configured, false, {}); });
    JournalObserver released(2, journal);
    JournalObserver lost(3, journal);
    tracker.RegisterStateObserver(CommunicationSet, releasing);
    tracker.RegisterObserver(CommunicationSet, Configured, released);
    tracker.RegisterObserver(Online, CommunicationSet, lost);
    machine.SetState(Online, true, {});

    // Observer 1 is called for Online to CommunicationSet and sets Configured. The nested walk
    // calls observer 2 at once, and only then does the outer walk reach observer 3. It is still
    // told Online, CommunicationSet and <lost/>, although the machine is already in Configured.
    machine.SetState(CommunicationSet, false, L"<lost/>");

    EXPECT_EQ(machine.GetState(), Configured);
    EXPECT_EQ(journal, (std::vector<Call>{{1, Online, CommunicationSet, L"<lost/>"},
                                          {2, CommunicationSet, Configured, L""},
                                          {3, Online, CommunicationSet, L"<lost/>"}}));
}

TEST_F(StateTracker, ObserverUnregisteredByAnEarlierOneIsNotCalled)
{
    CStateTracker::Cookie laterCookie = 0;
    JournalObserver later(2, journal);
    // Captures laterCookie by reference, since its value is known only after the second
    // registration. The observer that unregisters must be registered first, or the other one would
    // already have been called.
    JournalObserver earlier(1, journal, [&] { tracker.UnregisterObserver(laterCookie); });
    tracker.RegisterStateObserver(NewCreated, earlier);
    laterCookie = tracker.RegisterStateObserver(NewCreated, later);

    machine.SetState(NewCreated, false, {});

    EXPECT_EQ(journal, (std::vector<Call>{{1, Up, NewCreated, L""}}));
}

TEST_F(StateTracker, ObserverRegisteredDuringAWalkIsCalledFromTheNextChangeOn)
{
    JournalObserver added(2, journal);
    // The new observer waits for the state that follows, so the journal shows that a registration
    // made in the middle of a walk is kept and takes effect with the next change.
    JournalObserver adding(1, journal, [&] { tracker.RegisterStateObserver(NewEnabled, added); });
    tracker.RegisterStateObserver(NewCreated, adding);

    machine.SetState(NewCreated, false, {});
    machine.SetState(NewEnabled, false, {});

    EXPECT_EQ(journal, (std::vector<Call>{{1, Up, NewCreated, L""}, {2, NewCreated, NewEnabled, L""}}));
}
