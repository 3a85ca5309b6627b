#pragma once
// The three parameters that the HART device model creates before any family table, for tests
// that build data sets without the device model.
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "dtm_server/DTMSpecific/FamilyIds.h"

#include <cstdint>
#include <string>

inline void CreateStandardParameters(IVirtualMemory& memory, ICommonServices* services)
{
    CParameterFactory factory(memory, services);
    auto* address =
        static_cast<CEnum8Parameter*>(factory.CreateEnumParameter(quolan::PollingAddress, L"polling_address", 60));
    for (std::uint8_t digit = 0; digit < 16; ++digit)
        address->AddPossibleValue(digit, L"DIGIT_" + std::to_wstring(digit), L"");
    address->ApplyDefaultValue();
    factory.CreateStringParameter(quolan::Tag, L"tag", 80, 8);
    factory.CreateBitEnumParameter(quolan::DeviceStatus, L"device_status", 70)->ApplyDefaultValue();
}
