#pragma once
// What a channel needs of the DTM that created it, and the two handlers to which it delegates
// the bus work. None of them is counted: the creator keeps them alive while the channel is
// attached, and detaches every channel (CChannelSet::DetachAll) before they go.
#include "fdt/services/ContainerServices.h"
#include "fdt/services/DTMNotification.h"
#include "fdt/services/DTMStatus.h"
#include "foundation/streams/Repository.h"

#include <oaidl.h>

#include <cstdint>
#include <string>

struct IFdtCommunicationEvents;
class CDTMProxy;
class CDtmDeviceList;

// Combined by bitwise or.
enum EChannelFlags : std::uint32_t
{
    CHANNEL_SUBTOPOLOGY = 1,      // children: sub-topology, scan, communication, fail-safe data
    CHANNEL_COMMUNICATION = 2,    // communication and fail-safe data
    CHANNEL_FRAME_ASSIGNMENT = 4, // the frame's assignment values are stored and restored
};

// The owning DTM base's services that a channel uses.
class IChannelOwner
{
public:
    virtual IDTMStatus& GetChannelStatus() = 0;
    virtual IDTMNotification& GetChannelNotification() = 0;
    virtual IContainerServices& GetChannelContainerServices() = 0;
    // The repository persisted with the DTM's data set.
    virtual IRepository& GetChannelRepository() = 0;
    // The reference-counted data-set lock; false when the frame refuses it.
    virtual bool LockDataSet() = 0;
    virtual void UnlockDataSet() = 0;

protected:
    ~IChannelOwner() = default;
};

// Each call receives the caller's FDT arguments in their order and the handler context given
// at creation; where there is an answer, the handler sets the caller's out value.
class IChannelCommunicationHandler
{
public:
    virtual void ConnectRequest(IFdtCommunicationEvents* sink, const std::wstring& invokeId,
                                const std::wstring& protocolId, const std::wstring& request, VARIANT_BOOL& accepted,
                                std::uint32_t context) = 0;
    virtual void DisconnectRequest(const std::wstring& invokeId, const std::wstring& request, VARIANT_BOOL& accepted,
                                   std::uint32_t context) = 0;
    virtual void TransactionRequest(const std::wstring& invokeId, const std::wstring& request, VARIANT_BOOL& accepted,
                                    std::uint32_t context) = 0;
    virtual void SubTopologyScanRequest(const std::wstring& protocolId, VARIANT_BOOL& accepted,
                                        std::uint32_t context) = 0;
    virtual void ChannelScanRequest(const std::wstring& invokeId, const std::wstring& protocolId,
                                    VARIANT_BOOL& accepted, std::uint32_t context) = 0;
    virtual void CancelAction(const std::wstring& invokeId, VARIANT_BOOL& accepted, std::uint32_t context) = 0;
    virtual void Abort(const std::wstring& communicationReference, std::uint32_t context) = 0;

protected:
    ~IChannelCommunicationHandler() = default;
};

class IChannelTopologyHandler
{
public:
    // A channel parameter document, "UNSUPPORTED" (any case) or empty: the channel's own.
    virtual std::wstring GetChannelParameters(const std::wstring& channelId, const std::wstring& protocolId) = 0;
    // True accepts the document.
    virtual bool SetChannelParameters(const std::wstring& channelId, const std::wstring& protocolId,
                                      const std::wstring& document) = 0;
    virtual void OnChildChanged(const std::wstring& channelId, CDTMProxy& child, bool added) = 0;
    // Whether the child may be added (true) or removed (false).
    virtual bool ValidateChild(const std::wstring& channelId, CDTMProxy& child, bool adding) = 0;
    // May change the addresses in the list.
    virtual void SetChildrenAddresses(const std::wstring& channelId, CDtmDeviceList& devices) = 0;

protected:
    ~IChannelTopologyHandler() = default;
};
