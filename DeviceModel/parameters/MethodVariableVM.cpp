#include "DeviceModel/parameters/MethodVariableVM.h"

#include "DeviceModel/parameters/ParameterBase.h"
#include "DeviceModel/parameters/ParameterTexts.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"

void CMethodVariableVM::RegisterParameter(std::unique_ptr<CParameterBase> parameter, int id)
{
    if (!parameter)
        return;
    if (!m_ids.try_emplace(parameter->GetName(), id).second)
    {
        m_unregistered.push_back(std::move(parameter));
        return;
    }
    CVirtualMemory::RegisterParameter(std::move(parameter), id);
}

std::optional<int> CMethodVariableVM::IdOf(const std::wstring& name) const
{
    const auto found = m_ids.find(name);
    if (found != m_ids.end())
        return found->second;
    Log(SeverityError, L"Access violation!", FormatChecked(L"Local variable %s does not exist", {name}));
    return std::nullopt;
}

CParameterBase* CMethodVariableVM::GetParameter(const std::wstring& name)
{
    const auto id = IdOf(name);
    return id ? CVirtualMemory::GetParameter(*id) : nullptr;
}

CPrimitiveParameter* CMethodVariableVM::GetPrimitiveParameter(const std::wstring& name)
{
    const auto id = IdOf(name);
    return id ? &CVirtualMemory::GetPrimitiveParameter(*id) : nullptr;
}

CPrimitiveParameter* CMethodVariableVM::GetNumericParameter(const std::wstring& name)
{
    const auto id = IdOf(name);
    return id ? &CVirtualMemory::GetNumericParameter(*id) : nullptr;
}
