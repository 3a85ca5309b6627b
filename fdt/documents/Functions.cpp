#include "fdt/documents/Functions.h"

#include "fdt/services/DTMNotification.h"
#include "fdt/services/DTMStatus.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/LanguageSupport.h"

#include <algorithm>

void CFunctionBase::SetLabel(std::wstring label)
{
    m_label = std::move(label);
    m_dynamicLabel = true;
}

bool CFunctionBase::IsCommunicationSet() const
{
    if (!m_status)
        ThrowError(EFrameworkError::NotInitialized, L"function " + std::to_wstring(m_functionId));
    switch (m_status->GetState())
    {
    case EDTMState::GoingOffline:
    case EDTMState::Online:
    case EDTMState::GoingOnline:
    case EDTMState::CommunicationSet: return true;
    default: return false;
    }
}

bool CFunctionBase::IsEnabled(EOperationPhase phase) const
{
    if (!m_active)
        return false;
    if (phase != EOperationPhase::NotSupported && !m_enablingPhases.empty() &&
        std::find(m_enablingPhases.begin(), m_enablingPhases.end(), phase) == m_enablingPhases.end())
        return false;
    switch (m_availability)
    {
    case EFunctionAvailability::FunctionAvailableOnline: return IsCommunicationSet();
    case EFunctionAvailability::FunctionAvailableOffline: return !IsCommunicationSet();
    default: return true;
    }
}

std::wstring CFunctionBase::GetLabel() const
{
    const CLanguageSupport& language = GetLanguageSupport();
    return language.HasText(m_label) ? language.GetText(m_label) : m_label;
}

bool CFunctionActiveX::IsEnabled(EOperationPhase phase) const
{
    return CFunctionBase::IsEnabled(phase) &&
           !(m_controls && m_controls->IsControlRegistered(m_progId, GetFunctionId()));
}

void CFunctionActiveX::Execute(const std::wstring& invokeId, IDTMNotification* notification)
{
    const bool opened = m_controls && m_controls->OpenControlRequest(*this);
    if (notification)
        notification->SignalFunctionFinished(invokeId, opened);
}
