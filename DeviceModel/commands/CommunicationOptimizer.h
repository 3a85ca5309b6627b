#pragma once
// Lets a service that reads a list of parameters send each read command once: the set holds the
// parameters that a read already decided on will bring. Reading a parameter removes it again;
// every failure empties the set.
//
// Any thread; every operation holds the optimizer's own lock and swallows its own failures.
#include "DeviceModel/commands/CommandData.h"

#include <mutex>
#include <set>
#include <span>
#include <vector>

class ICommunicationOptimizer
{
public:
    virtual ~ICommunicationOptimizer() = default;
    virtual void RemoveParameter(int id) = 0;
    virtual void AddParameter(int id) = 0;
    // True when the parameter's read command is still to be sent; marks every parameter that
    // command brings. False for a parameter without a read command.
    virtual bool IsCommandNeeded(int id) = 0;
    virtual void Clear() = 0;
    // Removes every parameter that the parameter's read command brings.
    virtual void RemoveCommandParameters(int id) = 0;
};

// The ids of a list that are still to be read, in the list's order: each one whose read command
// is needed, which the optimizer then holds as planned; an id whose value the read of an earlier
// one brings is left out. Without an optimizer, the whole list.
std::vector<int> NeededReads(ICommunicationOptimizer* optimizer, std::span<const int> ids);

class CCommunicationOptimizer final : public ICommunicationOptimizer
{
public:
    CCommunicationOptimizer(const CCommandSelector& selector, const CCommandAssembler& assembler)
        : m_selector(selector), m_assembler(assembler)
    {}

    void RemoveParameter(int id) override;
    void AddParameter(int id) override;
    bool IsCommandNeeded(int id) override;
    void Clear() override;
    void RemoveCommandParameters(int id) override;
    bool IsParameterCurrent(int id) const;

private:
    // The reply items of the parameter's read transaction; throws without one.
    const std::vector<CTransactionItem>& ReadReplyItems(int id) const;

    const CCommandSelector& m_selector;
    const CCommandAssembler& m_assembler;
    mutable std::recursive_mutex m_lock;
    std::set<int> m_set;
};
