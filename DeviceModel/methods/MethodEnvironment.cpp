#include "DeviceModel/methods/MethodEnvironment.h"

#include "DeviceModel/methods/Method.h"
#include "foundation/text/TextFormat.h"

#include <stdexcept>

CMethodEnvironment::CMethodEnvironment(IMethodNotifier* notifier, IParameters& parameters, ICommonServices& services)
    : m_notifier(notifier), m_parameters(parameters), m_services(services)
{}

CMethodStore& CMethodEnvironment::GetMethodStore() const
{
    if (!m_store)
        throw std::runtime_error("No Method Store available");
    return *m_store;
}

void CMethodEnvironment::Log(int severity, const std::wstring& text, const std::wstring& detail) const
{
    m_services.GetLogger().Log(severity, text, detail);
}

CHARTMethodEnvironment::CHARTMethodEnvironment(IMethodNotifier* notifier, IParameters& parameters,
                                               IMethodCommandChannel* communication, ICommonServices& services,
                                               CHARTIdentificationService* identification)
    : CMethodEnvironment(notifier, parameters, services)
{
    m_communication = communication;
    m_identification = identification;
}

CMethodStore::CMethodStore(ICommonServices* services) : m_services(services) {}

CMethodStore::~CMethodStore() = default;

void CMethodStore::AddMethod(int id, std::unique_ptr<IMethod> method)
{
    auto& slot = m_methods[id];
    if (slot)
    {
        Log(SeverityError, L"Access violation!",
            FormatText(L"There is already a method with id %d ! The old one was overwritten.", id));
        m_displaced.push_back(std::move(slot));
    }
    slot = std::move(method);
    if (m_services && slot)
        m_services->GetNameLookup().AddName(id, slot->GetName());
}

IMethod* CMethodStore::GetMethod(int id) const
{
    const auto found = m_methods.find(id);
    if (found == m_methods.end() || !found->second)
    {
        Log(SeverityError, L"Access violation!", FormatText(L"Method with id %d does not exist", id));
        return nullptr;
    }
    return found->second.get();
}

void CMethodStore::Log(int severity, const std::wstring& text, const std::wstring& detail) const
{
    if (m_services)
        m_services->GetLogger().Log(severity, text, detail);
}
