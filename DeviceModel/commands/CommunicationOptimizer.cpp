#include "DeviceModel/commands/CommunicationOptimizer.h"

#include "foundation/errors/BaseException.h"

std::vector<int> NeededReads(ICommunicationOptimizer* optimizer, std::span<const int> ids)
{
    if (!optimizer)
        return {ids.begin(), ids.end()};
    std::vector<int> needed;
    for (const int id : ids)
        if (optimizer->IsCommandNeeded(id))
        {
            optimizer->AddParameter(id);
            needed.push_back(id);
        }
    return needed;
}

const std::vector<CTransactionItem>& CCommunicationOptimizer::ReadReplyItems(int id) const
{
    const auto identifier = m_selector.GetCommandIdentifierForParameter(id, false);
    const auto* transaction = m_assembler.FindTransaction(identifier);
    if (!transaction)
        ThrowError(EFrameworkError::InvalidArgument, L"The read command of the parameter is not in the command store");
    return transaction->GetReplyItems();
}

void CCommunicationOptimizer::RemoveParameter(int id)
{
    std::lock_guard hold(m_lock);
    m_set.erase(id);
}

void CCommunicationOptimizer::AddParameter(int id)
{
    std::lock_guard hold(m_lock);
    m_set.insert(id);
}

bool CCommunicationOptimizer::IsCommandNeeded(int id)
{
    std::lock_guard hold(m_lock);
    try
    {
        bool needed = false;
        for (const auto& item : ReadReplyItems(id))
        {
            if (item.kind == ETransactionItemKind::EParameter)
                needed |= m_set.insert(item.parameterId).second;
            else if (item.kind != ETransactionItemKind::EConstant)
                needed = true;
        }
        return needed;
    }
    catch (...)
    {
        // The selector has logged the missing command; the parameter has nothing to send.
        return false;
    }
}

void CCommunicationOptimizer::Clear()
{
    std::lock_guard hold(m_lock);
    m_set.clear();
}

void CCommunicationOptimizer::RemoveCommandParameters(int id)
{
    std::lock_guard hold(m_lock);
    try
    {
        for (const auto& item : ReadReplyItems(id))
            if (item.kind == ETransactionItemKind::EParameter)
                m_set.erase(item.parameterId);
    }
    catch (...)
    {
        // Nothing of a parameter without a read command is in the set.
    }
}

bool CCommunicationOptimizer::IsParameterCurrent(int id) const
{
    std::lock_guard hold(m_lock);
    return m_set.contains(id);
}
