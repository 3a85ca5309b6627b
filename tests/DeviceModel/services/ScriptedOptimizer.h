#pragma once
// An optimizer over scripted read commands: the read command of a parameter brings the parameter
// and every one listed for it in `brings`. With `failing`, the planning step throws, as an
// optimizer that breaks its contract would.
#include "DeviceModel/commands/CommunicationOptimizer.h"

#include "foundation/errors/BaseException.h"

#include <map>
#include <set>
#include <vector>

class CScriptedOptimizer final : public ICommunicationOptimizer
{
public:
    void RemoveParameter(int id) override { current.erase(id); }
    void AddParameter(int id) override { current.insert(id); }
    bool IsCommandNeeded(int id) override
    {
        if (failing)
            ThrowError(EFrameworkError::InternalError, L"the optimizer failed");
        bool needed = current.insert(id).second;
        if (const auto found = brings.find(id); found != brings.end())
            for (const int other : found->second)
                needed |= current.insert(other).second;
        return needed;
    }
    void Clear() override
    {
        current.clear();
        ++clears;
    }
    void RemoveCommandParameters(int) override {}

    std::map<int, std::vector<int>> brings;
    std::set<int> current;
    int clears = 0;
    bool failing = false;
};
