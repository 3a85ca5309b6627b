#pragma once
// The channel dictionary: a DTM registers its channel objects here under their names and hands
// the dictionary to the frame, which reads it as an automation collection (the item by name or
// by 1-based position in the order of adding, the count, an enumerator).
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"

#include <HalvoxSatellite.h>

#include <string>
#include <vector>

namespace satellite
{
// The type library resources of the satellite DLL, in the order of its resource script.
inline constexpr UINT halvoxLibrary = 1;
inline constexpr UINT mireloLibrary = 2;
inline constexpr UINT mireloObserveLibrary = 3;

using HalvoxTypeLib = com::ModuleTypeLib<halvoxLibrary>;

// Apartment object: called on the thread of the apartment that created it.
class CChannelDictionary final : public com::Object<CChannelDictionary, com::Dual<IChannelDictionary, HalvoxTypeLib>,
                                                    com::Dual<IChannelRegistry, HalvoxTypeLib>>
{
public:
    // IChannelDictionary
    STDMETHODIMP FindChannel(VARIANT name, IUnknown** channel) override;
    STDMETHODIMP get_Count(LONG* count) override;
    STDMETHODIMP get__NewEnum(IUnknown** enumerator) override;

    // IChannelRegistry. Adding a name that is held already replaces its channel in place.
    STDMETHODIMP AddChannel(BSTR name, IUnknown* channel) override;
    STDMETHODIMP RemoveAllChannels() override;

private:
    struct Entry
    {
        std::wstring name;
        com::Ptr<IUnknown> channel;
    };

    const Entry* Find(VARIANT& key) const;

    std::vector<Entry> m_channels; // in the order of adding
};
} // namespace satellite
