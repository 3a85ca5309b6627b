#pragma once
// The data set of one device-method run: its local variables, found by name.
#include "DeviceModel/parameters/ParameterBase.h"
#include "DeviceModel/parameters/VirtualMemory.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ILocalVariableAccess
{
public:
    virtual ~ILocalVariableAccess() = default;
    // None (and a log record) for a name that is not a variable of the run.
    virtual CParameterBase* GetParameter(const std::wstring& name) = 0;
    virtual CPrimitiveParameter* GetPrimitiveParameter(const std::wstring& name) = 0;
    virtual CPrimitiveParameter* GetNumericParameter(const std::wstring& name) = 0;
};

class CMethodVariableVM final : public CVirtualMemory, public ILocalVariableAccess
{
public:
    CMethodVariableVM(CBinaryBuffer* buffer, ICommonServices* services, std::wstring name)
        : CVirtualMemory(buffer, services, std::move(name), false)
    {}

    // A second variable of a known name is not registered; it lives as long as the run all the same.
    void RegisterParameter(std::unique_ptr<CParameterBase> parameter, int id) override;

    using CVirtualMemory::GetNumericParameter;
    using CVirtualMemory::GetParameter;
    using CVirtualMemory::GetPrimitiveParameter;
    CParameterBase* GetParameter(const std::wstring& name) override;
    CPrimitiveParameter* GetPrimitiveParameter(const std::wstring& name) override;
    CPrimitiveParameter* GetNumericParameter(const std::wstring& name) override;

private:
    std::optional<int> IdOf(const std::wstring& name) const;

    std::map<std::wstring, int> m_ids;
    std::vector<std::unique_ptr<CParameterBase>> m_unregistered;
};
