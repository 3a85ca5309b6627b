#include "DeviceModel/parameters/Parameters.h"

#include "DeviceModel/parameters/DeviceModelLogger.h"
#include "DeviceModel/parameters/NameLookup.h"
#include "DeviceModel/parameters/ParameterTexts.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"

namespace
{
[[noreturn]] void ThrowUnknownVirtualMemory()
{
    ThrowRuntimeError(LanguageText(L"UNKNOWN_VIRTUAL_MEMORY"));
}
} // namespace

bool CParameters::AddVirtualMemory(IVirtualMemory* memory, int dataSetId)
{
    CParameterLockHold hold(&m_lock);
    if (!memory || m_registry.contains(dataSetId))
        return false;
    m_registry.emplace(dataSetId, memory);
    memory->SetParameters(this);
    memory->SetDataSetId(dataSetId);
    return true;
}

void CParameters::SelectVirtualMemory(int dataSetId)
{
    m_current = &GetVirtualMemory(dataSetId);
}

void CParameters::SelectVirtualMemory(const IVirtualMemory& memory)
{
    CParameterLockHold hold(&m_lock);
    const std::wstring name = memory.GetName();
    for (const auto& [id, registered] : m_registry)
    {
        if (registered->GetName() == name)
        {
            m_current = registered;
            return;
        }
    }
    ThrowUnknownVirtualMemory();
}

IVirtualMemory& CParameters::GetVirtualMemory(int dataSetId) const
{
    CParameterLockHold hold(&m_lock);
    const auto found = m_registry.find(dataSetId);
    if (found == m_registry.end())
        ThrowUnknownVirtualMemory();
    return *found->second;
}

IVirtualMemory* CParameters::GetCurrentVirtualMemory() const
{
    return m_current;
}

int CParameters::GetCurrentDataSetId() const
{
    CParameterLockHold hold(&m_lock);
    if (m_current)
    {
        const std::wstring name = m_current->GetName();
        for (const auto& [id, registered] : m_registry)
        {
            if (registered->GetName() == name)
                return id;
        }
    }
    ThrowUnknownVirtualMemory();
}

bool CParameters::IsModified(int dataSetId) const
{
    CParameterLockHold hold(&m_lock);
    const IParameterBufferAdministration* administration = GetVirtualMemory(dataSetId).GetBufferAdministration();
    return administration && administration->IsModified();
}

void CParameters::RegisterParameter(std::unique_ptr<CParameterBase> parameter, int id)
{
    Current().RegisterParameter(std::move(parameter), id);
}

IVirtualMemory& CParameters::Current() const
{
    if (!m_current)
        throw std::logic_error("No data set is selected");
    return *m_current;
}

CCommonServices::CCommonServices()
    : m_logger(std::make_unique<CDeviceModelLogger>()), m_lookup(std::make_unique<CLookupService>())
{}

CCommonServices::~CCommonServices() = default;
