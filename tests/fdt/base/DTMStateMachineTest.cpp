/*
 * Checks CDTMStateMachine against tables written out here by hand: in which states a condition is
 * allowed, and which states may follow each state. The table tests force a machine into a state,
 * which bypasses the rules, and compare its answers with a parsed row. Rows hold plain numbers
 * that are cast to the enums, so the enum values are pinned along with the rules and names. The
 * later tests cover observers and forced, repeated and concurrent changes.
 */
#include "fdt/base/DTMStateMachine.h"

#include "foundation/errors/BaseException.h"

#include "support/TestThread.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The FDT states by value, as the state list names them.
constexpr const wchar_t* stateNames[] = {L"Up",          L"NewCreated", L"NewEnabled",       L"ExistingCreated",
                                         L"Running",     L"Configured", L"GoingOffline",     L"Online",
                                         L"GoingOnline", L"Destroyed",  L"CommunicationSet", L"Zombie"};
// Has to match the number of entries in stateNames. A state's number is its index there and is
// also cast to EDTMState, so the names must stay in the order of the enum values.
constexpr int stateCount = 12;

// The states of a row written as in the FDT tables: names and the groups S5 (Configured and S4),
// S4 (GoingOffline and S3) and S3 (Online, GoingOnline, CommunicationSet), separated by blanks.
std::array<bool, stateCount> ParseStates(const std::wstring& list)
{
    // One flag per state, all false at first, so a state missing from the row counts as forbidden.
    // For example, "Running S5" sets 4 for Running and 5, 6, 7, 8 and 10 for the group.
    std::array<bool, stateCount> allowed{};
    std::wistringstream words(list);
    for (std::wstring word; words >> word;)
    {
        // The groups are nested: S3 gives 7, 8 and 10, S4 adds 6, and S5 adds 5 to those. Each
        // step below therefore leaves out only the smaller groups.
        if (word == L"S5" || word == L"S4" || word == L"S3")
        {
            for (int state : {7, 8, 10})
                allowed[state] = true;
            if (word != L"S3")
                allowed[6] = true;
            if (word == L"S5")
                allowed[5] = true;
            continue;
        }
        bool known = false;
        for (int state = 0; state < stateCount; ++state)
        {
            if (word == stateNames[state])
            {
                allowed[state] = known = true;
            }
        }
        // A misspelt name fails the test. Otherwise the row would quietly become stricter than it
        // was meant to be.
        EXPECT_TRUE(known) << "unknown state in the test table: " << std::string(word.begin(), word.end());
    }
    return allowed;
}

// Brings the machine into a state in a single step, whether or not the transition table allows it,
// and returns the machine so that a check can be chained. An unforced change could not reach every
// state directly.
CDTMStateMachine& ForcedInto(CDTMStateMachine& machine, int state)
{
    const auto target = static_cast<EDTMState>(state);
    if (machine.GetState() != target)
        machine.SetState(target, true, {});
    EXPECT_EQ(machine.GetState(), target);
    return machine;
}

struct ConditionCase
{
    // The number of the condition, cast to EDTMCondition by the tests.
    int value;
    // The expected name of the condition, also used in failure messages.
    const wchar_t* text;
    // The states that allow the condition, in the notation ParseStates reads; all others must
    // refuse it.
    const wchar_t* allowedIn;
};

// The rows stand in the order of their values. Similar names can have different rules: the InitNew
// of persistence starts an object in Up or Zombie, while IDtm::InitNew is allowed only later, in
// NewEnabled.
constexpr ConditionCase conditionCases[] = {
    {0, L"IPersistXXX::InitNew", L"Up Zombie"},
    {1, L"IPersistXXX::Load", L"Up Zombie"},
    {2, L"IPersistXXX::Save", L"S5"},
    {3, L"IDtm::Environment", L"NewCreated ExistingCreated"},
    {4, L"IDtm::InitNew", L"NewEnabled"},
    {5, L"IDtm::Config", L"Running"},
    {6, L"IDtm::SetCommunication", L"Configured"},
    {7, L"IDtm::ReleaseCommunication", L"CommunicationSet"},
    {8, L"IDtm::PreparedToDelete", L"Configured"},
    {9, L"IDtm::PrepareToRelease", L"NewEnabled Configured Destroyed"},
    {10, L"IDtm::SetLanguage", L"NewEnabled Running Configured CommunicationSet"},
    {11, L"IDtm::InvokeFunctionRequest", L"S5"},
    {12, L"IDtm::PrepareToReleaseCommunication", L"S4"},
    {13, L"IDtm::PrivateDialogEnabled", L"S5"},
    {14, L"IDtm::GetFunctions", L"Running S5"},
    {15, L"IDtmActiveXInformation", L"Running S5"},
    {16, L"IDtmApplication", L"S5"},
    {17, L"IDtmChannel", L"Running S5"},
    {18, L"IDtmDocumentation", L"S5"},
    {19, L"IDtmDiagnosis", L"S5"},
    {20, L"IDtmInformation", L"NewEnabled Running S5"},
    {21, L"IDtmImportExport", L"Configured"},
    {22, L"IDtmOnlineDiagnosis", L"S3"},
    {23, L"IDtmOnlineParameter", L"S3"},
    {24, L"IDtmParameter", L"S5"},
    {25, L"IFdtCommunicationEvents", L"S4"},
    {26, L"IFdtEvents", L"Running S5"},
    {27, L"IFdtChannel", L"Running S5"},
    {28, L"IFdtChannelActiveXInformation", L"Running S5"},
    {29, L"IFdtChannelSubTopology::OnAddChild", L"Running S5"},
    {30, L"IFdtChannelSubTopology::OnRemoveChild", L"Running S5"},
    {31, L"IFdtChannelSubTopology::ScanRequest", L"S3"},
    {32, L"IFdtChannelSubTopology::ValidateAddChild", L"Running S5"},
    {33, L"IFdtChannelSubTopology::ValidateRemoveChild", L"Running S5"},
    {34, L"IFdtCommunication::Abort", L"S4"},
    {35, L"IFdtCommunication::ConnectRequest", L"S4"},
    {36, L"IFdtCommunication::DisconnectRequest", L"S4"},
    {37, L"IFdtCommunication::TransactionRequest", L"S4"},
    {38, L"IFdtCommunication::GetSupportedProtocols", L"S5"},
    {39, L"IFdtCommunication::SequenceBegin", L"S4"},
    {40, L"IFdtCommunication::SequenceStart", L"S4"},
    {41, L"IFdtCommunication::SequenceEnd", L"S4"},
    {42, L"IFdtFunctionBlockData", L"S5"},
    {43, L"IDtm2::Environment2", L"NewCreated ExistingCreated"},
    {44, L"IDtm2::SetSystemGuiLabel", L"NewEnabled Running S5"},
    {45, L"IDtmInformation2", L"NewEnabled Running S5"},
    {46, L"IDtmHardwareIdentification", L"S4"},
    {47, L"IFdtCommunicationEvents2", L"S4"},
    {48, L"IFdtChannelSubTopology2::SetChildrenAddresses", L"Running S5"},
    {49, L"IFdtChannelScan::ScanRequest", L"S3"},
    {50, L"IFdtChannelScan::CancelAction", L"S3"},
    {51, L"IDtmSingleInstanceDataAccess::GetItemList", L"S5"},
    {52, L"IDtmSingleInstanceDataAccess::Read", L"S5"},
    {53, L"IDtmSingleInstanceDataAccess::Write", L"S5"},
    {54, L"IDtmSingleDeviceDataAccess::CancelRequest", L"S4"},
    {55, L"IDtmSingleDeviceDataAccess::ItemListRequest", L"S5"},
    {56, L"IDtmSingleDeviceDataAccess::ReadRequest", L"S3"},
    {57, L"IDtmSingleDeviceDataAccess::WriteRequest", L"S3"},
};
// The values run from 0 to 57, so 58 is the first unknown one, and other tests use it as such. A
// new condition needs a row here, a new count and a new unknown value there.
static_assert(std::size(conditionCases) == 58);

struct TransitionCase
{
    int from;
    const wchar_t* allowedNext;
};

// One row per state. No row names its own state, so an unforced change to the current state is
// always refused. A full way online is 0, 1, 2, 4, 5, 10, 8, 7: Up, NewCreated, NewEnabled,
// Running, Configured, CommunicationSet, GoingOnline, Online. Zombie has the same successors as
// Up, so an object can be started again from there.
constexpr TransitionCase transitionCases[] = {
    {0, L"NewCreated ExistingCreated"},
    {1, L"NewEnabled"},
    {2, L"Running Zombie"},
    {3, L"Running"},
    {4, L"Configured"},
    {5, L"Destroyed CommunicationSet Zombie"},
    {6, L"Online CommunicationSet"},
    {7, L"GoingOffline CommunicationSet"},
    {8, L"Online CommunicationSet"},
    {9, L"Zombie"},
    {10, L"Configured GoingOnline"},
    {11, L"NewCreated ExistingCreated"},
};

// Converts character by character, which is enough for the plain ASCII names in the tables.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}
} // namespace

// Covers 12 states times 58 conditions, 696 answers, so a condition allowed in one state too many
// is noticed as well as one that is missing.
TEST(DTMStateMachine, EveryConditionIsAllowedExactlyInItsStates)
{
    CDTMStateMachine machine;
    for (int state = 0; state < stateCount; ++state)
    {
        ForcedInto(machine, state);
        for (const ConditionCase& row : conditionCases)
        {
            const bool expected = ParseStates(row.allowedIn)[state];
            EXPECT_EQ(machine.IsConditionAllowed(static_cast<EDTMCondition>(row.value)), expected)
                << Narrow(row.text) << " in " << Narrow(stateNames[state]);
        }
    }
}

TEST(DTMStateMachine, ConditionsAndStatesAreNamedAsTheCallsAndStatesOfTheFrame)
{
    for (const ConditionCase& row : conditionCases)
        EXPECT_EQ(CDTMStateMachine::GetConditionName(static_cast<EDTMCondition>(row.value)), row.text);
    for (int state = 0; state < stateCount; ++state)
        EXPECT_EQ(CDTMStateMachine::GetStateName(static_cast<EDTMState>(state)), stateNames[state]);

    // 12 lies just past Zombie and -1 before Up. Values outside the range get a placeholder text
    // instead of an error.
    EXPECT_EQ(CDTMStateMachine::GetStateName(static_cast<EDTMState>(12)), L"?Unknown State?");
    EXPECT_EQ(CDTMStateMachine::GetStateName(static_cast<EDTMState>(-1)), L"?Unknown State?");
    EXPECT_EQ(CDTMStateMachine::GetConditionName(static_cast<EDTMCondition>(58)), L"? Unknown Condition ?");
    EXPECT_EQ(CDTMStateMachine::GetConditionName(static_cast<EDTMCondition>(-1)), L"? Unknown Condition ?");
}

TEST(DTMStateMachine, UnknownConditionsAreRefusedEverywhere)
{
    CDTMStateMachine machine;
    for (int state = 0; state < stateCount; ++state)
    {
        ForcedInto(machine, state);
        // An unknown condition is answered with false and not with an exception, even in states
        // that allow nearly everything.
        EXPECT_FALSE(machine.IsConditionAllowed(static_cast<EDTMCondition>(58)));
        EXPECT_FALSE(machine.IsConditionAllowed(static_cast<EDTMCondition>(-1)));
    }
}

// Goes through all 144 pairs of states. For each pair the query and the unforced change have to
// agree: an allowed change arrives, and a refused one throws and leaves the state alone.
TEST(DTMStateMachine, TransitionsFollowTheTransitionTable)
{
    CDTMStateMachine machine;
    for (const TransitionCase& row : transitionCases)
    {
        const auto allowed = ParseStates(row.allowedNext);
        for (int next = 0; next < stateCount; ++next)
        {
            // Repeated for each target, because an allowed change in the previous pass has moved
            // the machine away from the row's state.
            ForcedInto(machine, row.from);
            EXPECT_EQ(machine.IsTransitionAllowed(static_cast<EDTMState>(next)), allowed[next])
                << Narrow(stateNames[row.from]) << " -> " << Narrow(stateNames[next]);
            if (allowed[next])
            {
                machine.SetState(static_cast<EDTMState>(next), false, {});
                EXPECT_EQ(machine.GetState(), static_cast<EDTMState>(next));
                continue;
            }
            // Caught by hand rather than with EXPECT_THROW, because the contents of the error are
            // checked too.
            try
            {
                machine.SetState(static_cast<EDTMState>(next), false, {});
                ADD_FAILURE() << "no 518 for " << Narrow(stateNames[row.from]) << " -> " << Narrow(stateNames[next]);
            }
            catch (const CBaseException& error)
            {
                EXPECT_EQ(error.GetErrorCode(), 518);
                // The details name both states, for example "Up -> Running" for the refused step
                // from 0 to 4.
                EXPECT_EQ(error.GetDetails(), std::wstring(stateNames[row.from]) + L" -> " + stateNames[next]);
                EXPECT_NE(error.GetSource().find(L"CDTMStateMachine::SetState"), std::wstring::npos)
                    << Narrow(error.GetSource());
            }
            EXPECT_EQ(machine.GetState(), static_cast<EDTMState>(row.from));
        }
    }
}

TEST(DTMStateMachine, StartsUpAndAllowsOnlyThePersistenceStart)
{
    CDTMStateMachine machine;
    EXPECT_EQ(machine.GetState(), EDTMState::Up);
    // Only the conditions 0 and 1, InitNew and Load of persistence, are open to a new object.
    for (const ConditionCase& row : conditionCases)
        EXPECT_EQ(machine.IsConditionAllowed(static_cast<EDTMCondition>(row.value)), row.value <= 1);
}

TEST(DTMStateMachine, CommunicationIsSetInExactlyTheFourCommunicationStates)
{
    CDTMStateMachine machine;
    for (int state = 0; state < stateCount; ++state)
    {
        // These are GoingOffline, Online, GoingOnline and CommunicationSet, the same set as the
        // group S4. The static query and the one on the machine must give the same answer.
        const bool expected = state == 6 || state == 7 || state == 8 || state == 10;
        EXPECT_EQ(CDTMStateMachine::IsCommunicationSetState(static_cast<EDTMState>(state)), expected);
        EXPECT_EQ(ForcedInto(machine, state).IsCommunicationSet(), expected);
    }
}

namespace
{
struct Change
{
    EDTMState previous;
    EDTMState current;
    std::wstring argument;
};

// Keeps each notification in the order of arrival, so a test can check how many came and what they
// carried.
class RecordingObserver : public IStateObserver
{
public:
    void OnStateChanged(EDTMState previous, EDTMState current, const std::wstring& argument) override
    {
        changes.push_back({previous, current, argument});
    }
    std::vector<Change> changes;
};
} // namespace

TEST(DTMStateMachine, ForcedChangeSkipsTheTableAndNotifies)
{
    CDTMStateMachine machine;
    RecordingObserver observer;
    // The observer is registered for the state that is entered, not for the one that is left.
    machine.GetStateTracker().RegisterStateObserver(EDTMState::Running, observer);

    // Up to Running is not in the transition table, so only the forced change gets through.
    machine.SetState(EDTMState::Running, true, L"argument");

    EXPECT_EQ(machine.GetState(), EDTMState::Running);
    ASSERT_EQ(observer.changes.size(), 1u);
    EXPECT_EQ(observer.changes[0].previous, EDTMState::Up);
    EXPECT_EQ(observer.changes[0].argument, L"argument");
}

TEST(DTMStateMachine, ChangeToTheCurrentStateIsRefusedUnforcedAndSilentForced)
{
    CDTMStateMachine machine;
    RecordingObserver observer;
    machine.GetStateTracker().RegisterStateObserver(EDTMState::Up, observer);

    // The table has no step from Up to Up, so the unforced call throws. The forced one is
    // accepted, but since nothing changes the observer hears nothing.
    EXPECT_THROW(machine.SetState(EDTMState::Up, false, {}), CBaseException);
    machine.SetState(EDTMState::Up, true, {});

    EXPECT_TRUE(observer.changes.empty());
}

TEST(DTMStateMachine, ChangeOnlyWhenDifferentNeitherChecksNorNotifiesTheSameState)
{
    CDTMStateMachine machine;
    RecordingObserver observer;
    machine.GetStateTracker().RegisterStateObserver(EDTMState::NewCreated, observer);

    // The result tells whether the state changed: true for the first call, false for the second,
    // which finds the state already set and skips the transition check.
    EXPECT_TRUE(machine.SetStateIfDifferent(EDTMState::NewCreated, false, {}));
    EXPECT_FALSE(machine.SetStateIfDifferent(EDTMState::NewCreated, false, {}));
    // A different state is still checked against the table, and NewCreated leads only to
    // NewEnabled.
    EXPECT_THROW(machine.SetStateIfDifferent(EDTMState::Online, false, {}), CBaseException);

    EXPECT_EQ(observer.changes.size(), 1u);
    EXPECT_EQ(machine.GetState(), EDTMState::NewCreated);
}

TEST(DTMStateMachine, TwoThreadsRequestingTheSameStateBothSucceedAndOneChanges)
{
    // Repeated because a single round may happen to run the two threads one after the other, which
    // would prove little.
    for (int round = 0; round < 50; ++round)
    {
        CDTMStateMachine machine;
        // CommunicationSet is a state from which GoingOnline is allowed, so the request itself is
        // valid.
        machine.SetState(EDTMState::CommunicationSet, true, {});
        RecordingObserver observer;
        machine.GetStateTracker().RegisterStateObserver(EDTMState::GoingOnline, observer);

        // A manual-reset event: one SetEvent releases both threads, and a thread that arrives late
        // still passes.
        HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // Each thread writes only its own element, and both are read after the joins.
        bool failed[2] = {false, false};
        {
            const auto request = [&](bool& failure) {
                WaitForSingleObject(start, INFINITE);
                try
                {
                    // Comparing and changing have to be one step. If both threads saw
                    // CommunicationSet before either changed it, the later one would ask for
                    // GoingOnline to GoingOnline and be refused with an exception.
                    machine.SetStateIfDifferent(EDTMState::GoingOnline, false, {});
                }
                catch (const CBaseException&)
                {
                    failure = true;
                }
            };
            CTestThread first([&] { request(failed[0]); });
            CTestThread second([&] { request(failed[1]); });
            SetEvent(start);
            // The wait is limited, so a deadlock in the machine shows up as a failed test instead
            // of a hanging one.
            ASSERT_TRUE(first.Join(5000));
            ASSERT_TRUE(second.Join(5000));
        }
        // The thread objects end with the block above, so the event is closed only after both have
        // finished with it.
        CloseHandle(start);

        EXPECT_FALSE(failed[0]);
        EXPECT_FALSE(failed[1]);
        // Both requests succeeded, but only one of them changed the state and notified.
        EXPECT_EQ(observer.changes.size(), 1u);
    }
}
