#pragma once
// Makes the bus information that fits a child's protocol: HART and PROFIBUS by their FDT
// protocol ids (ignoring case, without braces), any other id through a registered prototype.
// The product registers none; the registry lives as long as the module.
#include "fdt/channels/BusInformation.h"

#include <memory>
#include <string_view>

inline constexpr std::wstring_view ProfibusProtocolId = L"036D1499-387B-11D4-86E1-00E0987270B9";
inline constexpr std::wstring_view HartProtocolId = L"036D1498-387B-11D4-86E1-00E0987270B9";

// A new, empty bus information (modified flag set), or null for a protocol without one.
std::unique_ptr<CBusInformation> CreateBusInformation(std::wstring_view protocolId);
// The prototype registered under exactly this id (case-sensitive), or null; never inserts.
const CBusInformation* FindBusInformationPrototype(std::wstring_view protocolId);
// Replaces a prototype of the same id. Call on the thread that creates bus informations.
void RegisterBusInformationPrototype(std::wstring_view protocolId, std::unique_ptr<CBusInformation> prototype);
