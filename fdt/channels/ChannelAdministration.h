#pragma once
// How a device family gives its DTM channels: the DTM base creates them (and detaches them when
// it terminates, since the frame may keep a channel longer), and enters them into the channel
// dictionary that IDtmChannel::GetChannels hands to the frame. Frame's thread only.
#include "fdt/channels/ChannelHandlers.h"
#include "platform/com/Owners.h"

#include <Fdt.h>
#include <HalvoxSatellite.h>

#include <wrl/client.h>

#include <cstdint>
#include <string>

class IChannelAdministration
{
public:
    virtual ~IChannelAdministration() = default;
    // The channel learns the name as its id, if it has none yet.
    virtual void AddChannel(const std::wstring& name, IUnknown* channel) = 0;
    // A new channel of the DTM with the flags of EChannelFlags; the handlers are not owned and
    // must outlive the DTM base's termination.
    virtual com::Ptr<IFdtChannel> CreateChannel(std::uint32_t flags, IChannelCommunicationHandler* communication,
                                                IChannelTopologyHandler* topology, std::uint32_t context) = 0;
    // A new reference; null after termination.
    virtual Microsoft::WRL::ComPtr<IChannelDictionary> GetChannels() = 0;
    virtual void RemoveAllChannels() = 0;
};
