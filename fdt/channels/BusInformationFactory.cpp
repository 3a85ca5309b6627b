/*
 * Chooses the bus information class for a protocol id, with a module-wide map of prototypes for
 * ids other than the two built-in ones.
 */
#include "fdt/channels/BusInformationFactory.h"

#include "fdt/HART/SlaveAddressInfo.h"
#include "fdt/Profibus/MasterSlaveBusInfo.h"
#include "foundation/text/StringUtilities.h"

#include <map>
#include <string>

namespace
{
// The map is created on first use, so a registration during static initialization finds it ready.
// std::less<> allows lookups by string view without building a string.
std::map<std::wstring, std::unique_ptr<CBusInformation>, std::less<>>& Prototypes()
{
    static std::map<std::wstring, std::unique_ptr<CBusInformation>, std::less<>> prototypes;
    return prototypes;
}
} // namespace

std::unique_ptr<CBusInformation> CreateBusInformation(std::wstring_view protocolId)
{
    // The built-in ids are tested first, so a prototype registered under one of them is found by
    // FindBusInformationPrototype but never cloned here.
    if (CStringUtilities::Equals(protocolId, ProfibusProtocolId, true))
        return std::make_unique<CMasterSlaveBusInfo>();
    if (CStringUtilities::Equals(protocolId, HartProtocolId, true))
        return std::make_unique<CSlaveAddressInfo>();
    if (const CBusInformation* prototype = FindBusInformationPrototype(protocolId))
        return prototype->Clone();
    return nullptr;
}

const CBusInformation* FindBusInformationPrototype(std::wstring_view protocolId)
{
    const auto& prototypes = Prototypes();
    const auto found = prototypes.find(protocolId);
    return found == prototypes.end() ? nullptr : found->second.get();
}

void RegisterBusInformationPrototype(std::wstring_view protocolId, std::unique_ptr<CBusInformation> prototype)
{
    Prototypes().insert_or_assign(std::wstring(protocolId), std::move(prototype));
}
