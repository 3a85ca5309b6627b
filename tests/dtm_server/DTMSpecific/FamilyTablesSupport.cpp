/*
 * Registers the offline data set as 1 and the online one as 2, selects online, and fills both once
 * a test calls BuildBoth, which it must do before it looks up parameters.
 */
#include "FamilyTablesSupport.h"

#include <string>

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
