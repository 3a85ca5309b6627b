/*
 * Holds the DTM's state and decides from two constant tables which state may follow which and
 * which FDT call may run in which state. Each table cell is a set of states packed into bits, and
 * a lookup indexes the table directly with the enumeration value, which compile-time checks make
 * valid. Both setters end in Change, which compares, checks and stores under the lock, releases it
 * and then notifies the observers. The questions about conditions and transitions read the atomic
 * state without the lock, so their answer describes one moment and may be outdated when it is
 * used.
 */
#include "fdt/base/DTMStateMachine.h"

#include "foundation/errors/BaseException.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace
{
// A set of states as one bit per state.
class StateSet
{
public:
    constexpr StateSet() = default;
    // Implicit, so that a table cell can name a single state, as in the row of NewCreated, and so
    // that `S5 | Running` finds the member operator.
    constexpr StateSet(EDTMState state) : m_bits(Bit(state)) {}
    constexpr StateSet operator|(StateSet other) const { return FromBits(m_bits | other.m_bits); }
    // The range check must come first: shifting by a negative or too large value is undefined. A
    // value outside the enumeration is thus in no set.
    constexpr bool Contains(EDTMState state) const { return IsKnown(state) && (m_bits & Bit(state)) != 0; }

    static constexpr bool IsKnown(EDTMState state)
    {
        return static_cast<int>(state) >= 0 && static_cast<int>(state) < DTMStateCount;
    }

private:
    // The state's value is the bit's position. Running stands at 4 in the table, so its bit is 1
    // << 4 = 16. Zombie, the last of the twelve states, is at 11 and gives 2048. Sixteen bits
    // leave room for values up to 15; a state with the value 16 would lose its bit in the cast, so
    // the type must grow first.
    static constexpr std::uint16_t Bit(EDTMState state)
    {
        return static_cast<std::uint16_t>(1u << static_cast<int>(state));
    }
    static constexpr StateSet FromBits(std::uint16_t bits)
    {
        StateSet set;
        set.m_bits = bits;
        return set;
    }
    std::uint16_t m_bits = 0;
};

// Needed where a set starts with two bare enumerators, because a member operator requires a
// StateSet on its left. `Up | Zombie` becomes 1 | 2048 = 2049.
constexpr StateSet operator|(EDTMState a, EDTMState b)
{
    return StateSet(a) | StateSet(b);
}

using enum EDTMState;

// The row's position in the table has to equal the value of `state`; FindState relies on it and
// never compares the field.
struct StateRow
{
    EDTMState state;
    std::wstring_view name;
    StateSet next; // the states it may change to
};

// An existing DTM goes Up, ExistingCreated, Running, Configured, CommunicationSet, GoingOnline,
// Online, and back through GoingOffline and CommunicationSet to Configured. A new one passes
// NewCreated and NewEnabled before Running. No row lists its own state, so an unforced change to
// the current state is refused. No row lists Up either, so once it is left it can be re-entered
// only by force.
constexpr StateRow states[] = {
    {Up, L"Up", NewCreated | ExistingCreated},
    {NewCreated, L"NewCreated", NewEnabled},
    {NewEnabled, L"NewEnabled", Running | Zombie},
    {ExistingCreated, L"ExistingCreated", Running},
    {Running, L"Running", Configured},
    {Configured, L"Configured", Destroyed | CommunicationSet | Zombie},
    {GoingOffline, L"GoingOffline", Online | CommunicationSet},
    {Online, L"Online", GoingOffline | CommunicationSet},
    {GoingOnline, L"GoingOnline", Online | CommunicationSet},
    {Destroyed, L"Destroyed", Zombie},
    {CommunicationSet, L"CommunicationSet", Configured | GoingOnline},
    {Zombie, L"Zombie", NewCreated | ExistingCreated},
};

// The states in which a communication channel is set, and the usual groups of the table below.
constexpr StateSet S3 = Online | GoingOnline | CommunicationSet;
// Each group is built on the one before, so a state added to S3 also widens S4, S5, RunningS5 and
// EnabledS5, and with them every condition row that uses these. IsCommunicationSetState answers
// from S4.
constexpr StateSet S4 = S3 | GoingOffline;
constexpr StateSet S5 = S4 | Configured;
constexpr StateSet RunningS5 = S5 | Running;
// The widest group. It still excludes Up, NewCreated, ExistingCreated, Destroyed and Zombie.
constexpr StateSet EnabledS5 = RunningS5 | NewEnabled;

// `name` goes into error details and `allowedIn` decides. As with the states, the row is found by
// its position.
struct ConditionRow
{
    EDTMCondition condition;
    std::wstring_view name;
    StateSet allowedIn;
};

// The names are the FDT calls' texts as logs and error details carry them, misspelt
// "IDtm::PreparedToDelete" included. A name that ends at the interface stands for all its methods.
constexpr ConditionRow conditions[] = {
    {EDTMCondition::PersistInitNew, L"IPersistXXX::InitNew", Up | Zombie},
    {EDTMCondition::PersistLoad, L"IPersistXXX::Load", Up | Zombie},
    {EDTMCondition::PersistSave, L"IPersistXXX::Save", S5},
    {EDTMCondition::Environment, L"IDtm::Environment", NewCreated | ExistingCreated},
    {EDTMCondition::InitNew, L"IDtm::InitNew", NewEnabled},
    {EDTMCondition::Config, L"IDtm::Config", Running},
    {EDTMCondition::SetCommunication, L"IDtm::SetCommunication", Configured},
    {EDTMCondition::ReleaseCommunication, L"IDtm::ReleaseCommunication", CommunicationSet},
    {EDTMCondition::PrepareToDelete, L"IDtm::PreparedToDelete", Configured},
    {EDTMCondition::PrepareToRelease, L"IDtm::PrepareToRelease", NewEnabled | Configured | Destroyed},
    {EDTMCondition::SetLanguage, L"IDtm::SetLanguage", NewEnabled | Running | Configured | CommunicationSet},
    {EDTMCondition::InvokeFunctionRequest, L"IDtm::InvokeFunctionRequest", S5},
    {EDTMCondition::PrepareToReleaseCommunication, L"IDtm::PrepareToReleaseCommunication", S4},
    {EDTMCondition::PrivateDialogEnabled, L"IDtm::PrivateDialogEnabled", S5},
    {EDTMCondition::GetFunctions, L"IDtm::GetFunctions", RunningS5},
    {EDTMCondition::DtmActiveXInformation, L"IDtmActiveXInformation", RunningS5},
    {EDTMCondition::DtmApplication, L"IDtmApplication", S5},
    {EDTMCondition::DtmChannel, L"IDtmChannel", RunningS5},
    {EDTMCondition::DtmDocumentation, L"IDtmDocumentation", S5},
    {EDTMCondition::DtmDiagnosis, L"IDtmDiagnosis", S5},
    {EDTMCondition::DtmInformation, L"IDtmInformation", EnabledS5},
    {EDTMCondition::DtmImportExport, L"IDtmImportExport", Configured},
    {EDTMCondition::DtmOnlineDiagnosis, L"IDtmOnlineDiagnosis", S3},
    {EDTMCondition::DtmOnlineParameter, L"IDtmOnlineParameter", S3},
    {EDTMCondition::DtmParameter, L"IDtmParameter", S5},
    {EDTMCondition::FdtCommunicationEvents, L"IFdtCommunicationEvents", S4},
    {EDTMCondition::FdtEvents, L"IFdtEvents", RunningS5},
    {EDTMCondition::FdtChannel, L"IFdtChannel", RunningS5},
    {EDTMCondition::FdtChannelActiveXInformation, L"IFdtChannelActiveXInformation", RunningS5},
    {EDTMCondition::SubTopologyOnAddChild, L"IFdtChannelSubTopology::OnAddChild", RunningS5},
    {EDTMCondition::SubTopologyOnRemoveChild, L"IFdtChannelSubTopology::OnRemoveChild", RunningS5},
    {EDTMCondition::SubTopologyScanRequest, L"IFdtChannelSubTopology::ScanRequest", S3},
    {EDTMCondition::SubTopologyValidateAddChild, L"IFdtChannelSubTopology::ValidateAddChild", RunningS5},
    {EDTMCondition::SubTopologyValidateRemoveChild, L"IFdtChannelSubTopology::ValidateRemoveChild", RunningS5},
    {EDTMCondition::CommunicationAbort, L"IFdtCommunication::Abort", S4},
    {EDTMCondition::CommunicationConnectRequest, L"IFdtCommunication::ConnectRequest", S4},
    {EDTMCondition::CommunicationDisconnectRequest, L"IFdtCommunication::DisconnectRequest", S4},
    {EDTMCondition::CommunicationTransactionRequest, L"IFdtCommunication::TransactionRequest", S4},
    {EDTMCondition::CommunicationGetSupportedProtocols, L"IFdtCommunication::GetSupportedProtocols", S5},
    {EDTMCondition::CommunicationSequenceBegin, L"IFdtCommunication::SequenceBegin", S4},
    {EDTMCondition::CommunicationSequenceStart, L"IFdtCommunication::SequenceStart", S4},
    {EDTMCondition::CommunicationSequenceEnd, L"IFdtCommunication::SequenceEnd", S4},
    {EDTMCondition::FdtFunctionBlockData, L"IFdtFunctionBlockData", S5},
    {EDTMCondition::Environment2, L"IDtm2::Environment2", NewCreated | ExistingCreated},
    {EDTMCondition::SetSystemGuiLabel, L"IDtm2::SetSystemGuiLabel", EnabledS5},
    {EDTMCondition::DtmInformation2, L"IDtmInformation2", EnabledS5},
    {EDTMCondition::DtmHardwareIdentification, L"IDtmHardwareIdentification", S4},
    {EDTMCondition::FdtCommunicationEvents2, L"IFdtCommunicationEvents2", S4},
    {EDTMCondition::SubTopology2SetChildrenAddresses, L"IFdtChannelSubTopology2::SetChildrenAddresses", RunningS5},
    {EDTMCondition::ChannelScanScanRequest, L"IFdtChannelScan::ScanRequest", S3},
    {EDTMCondition::ChannelScanCancelAction, L"IFdtChannelScan::CancelAction", S3},
    {EDTMCondition::SingleInstanceGetItemList, L"IDtmSingleInstanceDataAccess::GetItemList", S5},
    {EDTMCondition::SingleInstanceRead, L"IDtmSingleInstanceDataAccess::Read", S5},
    {EDTMCondition::SingleInstanceWrite, L"IDtmSingleInstanceDataAccess::Write", S5},
    {EDTMCondition::SingleDeviceCancelRequest, L"IDtmSingleDeviceDataAccess::CancelRequest", S4},
    {EDTMCondition::SingleDeviceItemListRequest, L"IDtmSingleDeviceDataAccess::ItemListRequest", S5},
    {EDTMCondition::SingleDeviceReadRequest, L"IDtmSingleDeviceDataAccess::ReadRequest", S3},
    {EDTMCondition::SingleDeviceWriteRequest, L"IDtmSingleDeviceDataAccess::WriteRequest", S3},
};

// Both tables are looked up by value, so each row must stand at its own value.
template <class Row, class Id>
constexpr bool EveryRowAtItsValue(std::span<const Row> rows, Id Row::*id, int count)
{
    // The size is compared first so that the loop can't index past the end of a table that is too
    // short.
    if (static_cast<int>(rows.size()) != count)
        return false;
    for (int i = 0; i < count; ++i)
        if (static_cast<int>(rows[i].*id) != i)
            return false;
    return true;
}
// A row that is missing, added or out of place stops the build. With Running and Configured
// swapped, for example, row 4 would carry the value 5. A new enumerator therefore needs its row at
// the matching position in the same change.
static_assert(EveryRowAtItsValue(std::span<const StateRow>(states), &StateRow::state, DTMStateCount));
static_assert(EveryRowAtItsValue(std::span<const ConditionRow>(conditions), &ConditionRow::condition,
                                 DTMConditionCount));

// Null for a value outside the enumeration, which callers must handle. Otherwise it points into
// the constant table, so nobody frees it.
const StateRow* FindState(EDTMState state)
{
    return StateSet::IsKnown(state) ? &states[static_cast<int>(state)] : nullptr;
}

const ConditionRow* FindCondition(EDTMCondition condition)
{
    const int value = static_cast<int>(condition);
    return value >= 0 && value < DTMConditionCount ? &conditions[value] : nullptr;
}
} // namespace

EDTMState CDTMStateMachine::GetState() const
{
    // With the lock, a reader waits for a change that is between its check and its store.
    CAutoLock lock(m_lock);
    return m_state.load();
}

// An unknown condition is refused in every state. SetCommunication, for example, is allowed in
// Configured and refused in Running.
bool CDTMStateMachine::IsConditionAllowedIn(EDTMCondition condition, EDTMState state)
{
    const ConditionRow* row = FindCondition(condition);
    return row && row->allowedIn.Contains(state);
}

bool CDTMStateMachine::IsConditionAllowed(EDTMCondition condition) const
{
    return IsConditionAllowedIn(condition, m_state.load());
}

bool CDTMStateMachine::IsTransitionAllowed(EDTMState from, EDTMState to)
{
    const StateRow* row = FindState(from);
    return row && row->next.Contains(to);
}

bool CDTMStateMachine::IsTransitionAllowed(EDTMState state) const
{
    return IsTransitionAllowed(m_state.load(), state);
}

bool CDTMStateMachine::IsCommunicationSetState(EDTMState state)
{
    return S4.Contains(state);
}

bool CDTMStateMachine::IsCommunicationSet() const
{
    return IsCommunicationSetState(m_state.load());
}

std::wstring CDTMStateMachine::GetStateName(EDTMState state)
{
    const StateRow* row = FindState(state);
    // Both arms are turned into a string view and then copied, so the caller owns the text.
    return std::wstring(row ? row->name : L"?Unknown State?");
}

std::wstring CDTMStateMachine::GetConditionName(EDTMCondition condition)
{
    const ConditionRow* row = FindCondition(condition);
    return std::wstring(row ? row->name : L"? Unknown Condition ?");
}

// Setting the current state without force is an error here: Running to Running fails with "Running
// -> Running" as details. Callers that may repeat a state use SetStateIfDifferent.
void CDTMStateMachine::SetState(EDTMState state, bool force, const std::wstring& argument)
{
    Change(state, force, false, argument, std::source_location::current());
}

bool CDTMStateMachine::SetStateIfDifferent(EDTMState state, bool force, const std::wstring& argument)
{
    return Change(state, force, true, argument, std::source_location::current());
}

bool CDTMStateMachine::Change(EDTMState state, bool force, bool onlyWhenDifferent, const std::wstring& argument,
                              const std::source_location& where)
{
    CAutoLock lock(m_lock);
    const EDTMState previous = m_state.load();
    // This test must precede the transition check, because the table would refuse the unchanged
    // state and turn a harmless repetition into an error.
    if (onlyWhenDifferent && previous == state)
        return false;
    if (!force && !IsTransitionAllowed(previous, state))
        ThrowError(EFrameworkError::InvalidStateTransition, GetStateName(previous) + L" -> " + GetStateName(state),
                   where);
    // Reached with equal states only when forced, since the table has refused the others.
    // Observers hear nothing, as nothing changed.
    if (previous == state)
        return false;
    m_state.store(state);
    // Released before the observers run, so that they may query or change the state themselves.
    // Another thread may change it in between, which is why the observers get both states as
    // arguments and should not read the new one back.
    lock.Unlock();
    m_tracker.NotifyObservers(previous, state, argument);
    return true;
}
