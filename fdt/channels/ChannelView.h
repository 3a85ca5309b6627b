#pragma once
// What the frame receives as the DTM's channel collection: the DTM's own dictionary read
// through a view that offers its reading half only. The dictionary's writing interface stays
// with the DTM, so a client can neither empty the DTM's channels nor add the collection to
// itself (a cycle that would keep every channel and the module alive).
//
// Apartment object, like the dictionary it reads.
#include "fdt/channels/Channel.h"
#include "platform/com/Owners.h"

class CChannelView final : public com::Object<CChannelView, com::Dual<IChannelDictionary, ChannelSatelliteLibrary>>
{
public:
    explicit CChannelView(com::Ptr<IChannelDictionary> channels) : m_channels(std::move(channels)) {}

    STDMETHODIMP FindChannel(VARIANT name, IUnknown** channel) override
    {
        return m_channels->FindChannel(name, channel);
    }
    STDMETHODIMP get_Count(LONG* count) override { return m_channels->get_Count(count); }
    STDMETHODIMP get__NewEnum(IUnknown** enumerator) override { return m_channels->get__NewEnum(enumerator); }

private:
    com::Ptr<IChannelDictionary> m_channels; // never null
};
