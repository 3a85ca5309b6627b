/*
 * Decides from a constant table whether an outgoing call is allowed in the DTM's current state,
 * and gives the call's name. The call's number picks the row and the state's number picks the
 * character within it. Both numbers are range-checked before use, so an unknown call or state is
 * refused.
 */
#include "fdt/documents/FdtVersionExtender.h"

#include "fdt/services/DTMStatus.h"

#include <array>
#include <string_view>

namespace
{
// Each allowedIn text needs at least DTMStateCount characters, because the lookup checks the state
// against that count and not against the text's length.
struct OutgoingCallRule
{
    std::wstring_view name;
    // One character per state, Up first: '1' allowed.
    std::wstring_view allowedIn;
};

// States:                                            Up ... Zombie
constexpr std::array<OutgoingCallRule, OutgoingCallCount> outgoingCalls = {{
    {L"IFdtContainer::GetXMLSchemaPath", L"001111111010"},
    {L"IFdtContainer::LockDataSet", L"000011111010"},
    {L"IFdtContainer::SaveRequest", L"000011111010"},
    {L"IFdtContainer::UnlockDataSet", L"000011111010"},
    {L"IDtmEvents::OnApplicationClosed", L"000011111010"},
    {L"IDtmEvents::OnDownloadFinished", L"000000010000"},
    {L"IDtmEvents::OnErrorMessage", L"001111111010"},
    {L"IDtmEvents::OnFunctionChanged", L"000011111010"},
    {L"IDtmEvents::OnChannelFunctionChanged", L"000011111010"},
    {L"IDtmEvents::OnInvokedFunctionFinished", L"000011111010"},
    {L"IDtmEvents::OnNavigation", L"000001111010"},
    {L"IDtmEvents::OnOnlineStateChanged", L"000000111010"},
    {L"IDtmEvents::OnParameterChanged", L"000011111010"},
    {L"IDtmEvents::OnPreparedToRelease", L"000000000001"},
    {L"IDtmEvents::OnPreparedToReleaseCommunication", L"000000111010"},
    {L"IDtmEvents::OnPrint", L"000011111010"},
    {L"IDtmEvents::OnProgress", L"000001111010"},
    {L"IDtmEvents::OnScanResponse", L"000000010000"},
    {L"IDtmEvents::OnUploadFinished", L"000000010000"},
    {L"IDtmAuditTrailEvents", L"000001111010"},
    {L"IFdtActiveX", L"000011111010"},
    {L"IFdtActiveX2", L"000011111010"},
    {L"IFdtBulkData", L"001011111010"},
    {L"IFdtDialog", L"000011111010"},
    {L"IFdtTopology", L"000001111010"},
    {L"IDtmSingleDeviceDataAccessEvents::OnItemListResponse", L"000001111010"},
    {L"IDtmSingleDeviceDataAccessEvents::OnDeviceItemListChanged", L"000001111010"},
    {L"IDtmSingleDeviceDataAccessEvents::OnReadResponse", L"000000011010"},
    {L"IDtmSingleDeviceDataAccessEvents::OnWriteResponse", L"000000011010"},
    {L"IDtmSingleInstanceDataAccessEvents", L"000001111010"},
}};

// Rows are found by position, so their order must follow EOutgoingCall exactly. Null for a number
// outside the table; both callers test for it.
const OutgoingCallRule* Rule(EOutgoingCall call)
{
    const auto index = static_cast<std::int32_t>(call);
    return index >= 0 && index < OutgoingCallCount ? &outgoingCalls[static_cast<std::size_t>(index)] : nullptr;
}
} // namespace

std::wstring CFdtVersionExtenderBase::GetOutgoingCallName(EOutgoingCall call) const
{
    const OutgoingCallRule* rule = Rule(call);
    return rule ? std::wstring(rule->name) : L"? Unknown Condition ?";
}

// The state is read afresh on each call, so the answer follows state changes. OnDownloadFinished
// has its only '1' at index 7, so it is allowed in state 7 and refused in 6 and 8.
bool CFdtVersionExtender_1_2_1::IsOutgoingCallAllowed(EOutgoingCall call) const
{
    const OutgoingCallRule* rule = Rule(call);
    const auto state = static_cast<std::int32_t>(m_status->GetState());
    // The order of the tests matters: the rule and the state's range must hold before the text is
    // indexed.
    return rule && state >= 0 && state < DTMStateCount && rule->allowedIn[static_cast<std::size_t>(state)] == L'1';
}
