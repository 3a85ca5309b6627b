#pragma once
// What the satellite tests share: the DLL as COM loaded it, and the keys it registers.
#include "platform/com/Owners.h"
#include "platform/com/Registry.h"
#include "platform/com/RegistrySnapshot.h"

#include <HalvoxSatellite.h>
#include <MireloObserveSatellite.h>
#include <MireloSatellite.h>

#include <string>
#include <vector>

namespace testing_support
{
// The registered server file of the dictionary class.
inline std::wstring SatellitePath()
{
    return ReadString(HKEY_CLASSES_ROOT, L"CLSID\\{1F876E6A-6836-4A46-A725-71C7CC9E8772}\\InprocServer32");
}

inline std::vector<std::wstring> SatelliteKeys()
{
    std::vector<std::wstring> keys = {
        L"CLSID\\{1F876E6A-6836-4A46-A725-71C7CC9E8772}", L"TypeLib\\{DD211953-899F-40E4-AD06-8E63E0C6F43E}",
        L"TypeLib\\{DF09513A-9193-473D-81AE-1F42E31CA6D7}", L"TypeLib\\{5B728B2D-5152-4C77-8925-FA421F3E46CF}"};
    for (const IID* iid :
         {&IID_IChannelDictionary, &IID_IChannelRegistry, &IID_IDTMBaseServices, &IID_IDTMBaseServices2,
          &IID_IActiveXControlRegistration, &IID_IUpdateUI, &IID_IChannelConfiguration, &IID_IParameterAccess,
          &IID_IUserInteraction, &IID_IMethodInteraction, &IID_IObserveUIAccess})
    {
        keys.push_back(L"Interface\\" + com::GuidText(*iid));
    }
    return keys;
}
} // namespace testing_support
