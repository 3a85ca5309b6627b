// The channel administration of the DTM base.
#include "fdt/base/DTMBase.h"

#include "fdt/base/DTMBaseImpl.h"

void CDTMBase::AddChannel(const std::wstring& name, IUnknown* channel)
{
    // The channel itself may be null here; CDTMBaseImpl::AddChannel decides what is done with it.
    Impl().AddChannel(name, channel);
}

com::Ptr<IFdtChannel> CDTMBase::CreateChannel(std::uint32_t flags, IChannelCommunicationHandler* communication,
                                              IChannelTopologyHandler* topology, std::uint32_t context)
{
    Impl();
    // The owner passed along is the channel's way back to this DTM's repository and data set lock.
    return m_channels.CreateChannel(flags, m_channelOwner, communication, topology, context);
}

Microsoft::WRL::ComPtr<IChannelDictionary> CDTMBase::GetChannels()
{
    // Asks IsLive first, so a DTM that is not live answers null to the caller.
    return IsLive() ? m_impl->GetChannelDictionary() : nullptr;
}

void CDTMBase::RemoveAllChannels()
{
    Impl().RemoveAllChannels();
}

IRepository& CDTMBase::CChannelOwner::GetChannelRepository()
{
    // Looked up anew on each call; the owner keeps no reference to the persistence manager.
    return m_dtm.Impl().GetPersistenceManager().GetRepository();
}

bool CDTMBase::CChannelOwner::LockDataSet()
{
    return m_dtm.Impl().GetPersistenceManager().LockDataSet();
}

void CDTMBase::CChannelOwner::UnlockDataSet()
{
    m_dtm.Impl().GetPersistenceManager().UnlockDataSet();
}
