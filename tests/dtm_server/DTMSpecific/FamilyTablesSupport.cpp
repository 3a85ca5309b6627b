#include "FamilyTablesSupport.h"

#include <string>

void CreateStandardParameters(IVirtualMemory& memory, ICommonServices* services)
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

FamilyDataSets::FamilyDataSets()
{
    parameters.AddVirtualMemory(&offline, 1);
    parameters.AddVirtualMemory(&online, 2);
    parameters.SelectVirtualMemory(2);
}

void FamilyDataSets::BuildBoth(quolan::IFamilyUpdaterFactory* updaters)
{
    CreateStandardParameters(online, &services);
    CParameterInitializer(&online, &services, &operations, updaters).Initialize();
    CreateStandardParameters(offline, nullptr);
    CParameterInitializer(&offline, nullptr, &operations, updaters).Initialize();
}

unsigned FamilyDataSets::StoredByte(const IVirtualMemory& memory, std::uint32_t offset)
{
    return memory.GetDataBuffer(false).Bytes()[offset];
}
