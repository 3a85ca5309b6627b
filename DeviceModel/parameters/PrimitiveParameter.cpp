#include "DeviceModel/parameters/PrimitiveParameter.h"

#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/ParameterTexts.h"
#include "foundation/errors/BaseException.h"

#include <algorithm>

CPrimitiveParameter::CPrimitiveParameter(IVirtualMemory& memory, int id, std::wstring name, EValueType type,
                                         EByteOrder byteOrder, std::unique_ptr<CValueWrapper> wrapper)
    : CParameterBase(EParameterKind::Primitive, memory, id, std::move(name)), m_valueType(type),
      m_wrapper(std::move(wrapper)), m_byteOrder(byteOrder)
{}

CPrimitiveParameter::~CPrimitiveParameter() = default;

void CPrimitiveParameter::SetData(std::span<const std::uint8_t> bytes)
{
    CParameterLockHold hold(Lock());
    const bool wasValid = m_valueValid;
    m_valueValid = true;
    const auto current = GetData();
    if (bytes.size() < current.size())
        throw std::invalid_argument("Too few bytes for the value");
    if (!std::ranges::equal(current, bytes.first(current.size())))
    {
        m_wrapper->SetData(bytes);
        if (OnValueTransmitted())
            GetVirtualMemory().SignalParameterEvent(static_cast<int>(EParameterEvent::RelationsChanged), GetId());
    }
    else if (!wasValid)
    {
        OnValueTransmitted();
    }
}

bool CPrimitiveParameter::OnValueChanged()
{
    CParameterLockHold hold(Lock());
    for (const auto& updater : m_updaters)
        updater->OnValueChanged();
    bool invalidated = false;
    for (CPrimitiveParameter* dependent : m_dependents)
    {
        if (dependent->HasDeviceAccess())
        {
            dependent->SetValueValid(false);
            invalidated = true;
        }
    }
    std::wstring finding;
    CheckSemantics(finding);
    NotifyObservers(true);
    return !m_updaters.empty() || invalidated;
}

bool CPrimitiveParameter::OnValueTransmitted()
{
    CParameterLockHold hold(Lock());
    for (const auto& updater : m_updaters)
        updater->OnValueTransmitted();
    std::wstring finding;
    CheckSemantics(finding);
    NotifyObservers(false);
    return !m_updaters.empty();
}

void CPrimitiveParameter::NotifyObservers(bool edited)
{
    if (m_observers.empty())
        return;
    // Observers call into the DTM core, so they run once the lock is released.
    RunAfterUnlock(Lock(),
                   [observers = m_observers, id = GetId(), dataSet = GetVirtualMemory().GetDataSetId(), edited] {
                       for (IParameterObserver* observer : observers)
                       {
                           if (edited)
                               observer->OnParameterValueChanged(id, dataSet);
                           else
                               observer->OnParameterChanged(id, dataSet);
                       }
                   });
}

bool CPrimitiveParameter::CheckSemantics(std::wstring& error) const
{
    if (m_checker)
        m_checker->Check(*this, error);
    return true;
}

void CPrimitiveParameter::RunUpdaters(IMenuBuilder* builder)
{
    CParameterLockHold hold(Lock());
    for (const auto& updater : m_updaters)
    {
        if (builder)
            updater->SetMenuBuilder(builder);
        updater->OnValueChanged();
    }
}

std::wstring CPrimitiveParameter::GetUnit() const
{
    if (!m_unitKey.empty())
        return LanguageText(m_unitKey);
    if (!m_unitParameter)
        return {};
    if (const auto* enumeration = dynamic_cast<const CEnumParameter*>(m_unitParameter))
        return LanguageText(enumeration->GetTextForCode(enumeration->GetCode()));
    return m_unitParameter->GetEngineeringValue();
}

void CPrimitiveParameter::AddUpdater(std::unique_ptr<CUpdaterBase> updater)
{
    CParameterLockHold hold(Lock());
    m_updaters.push_back(std::move(updater));
}

void CPrimitiveParameter::AddDependentParameter(CPrimitiveParameter* dependent)
{
    CParameterLockHold hold(Lock());
    m_dependents.push_back(dependent);
}

void CPrimitiveParameter::AddParameterObserver(IParameterObserver* observer)
{
    CParameterLockHold hold(Lock());
    m_observers.push_back(observer);
}

void CPrimitiveParameter::SetUnit(const std::wstring& key)
{
    m_unitKey = key;
    NotifyAttributeChanged();
}

void CPrimitiveParameter::SetUnitParameter(CPrimitiveParameter* unit)
{
    m_unitParameter = unit;
    NotifyAttributeChanged();
}

void CPrimitiveParameter::SetHandling(std::int32_t handling)
{
    m_handling = handling;
    NotifyAttributeChanged();
}

bool CPrimitiveParameter::IsReadable() const
{
    return m_handling == static_cast<std::int32_t>(EParameterHandling::Read) ||
           m_handling == static_cast<std::int32_t>(EParameterHandling::ReadWrite);
}

bool CPrimitiveParameter::IsWritable() const
{
    return m_handling == static_cast<std::int32_t>(EParameterHandling::Write) ||
           m_handling == static_cast<std::int32_t>(EParameterHandling::ReadWrite);
}

void CPrimitiveParameter::SetVisible(bool visible)
{
    m_visible = visible;
    NotifyAttributeChanged();
}

void CPrimitiveParameter::SetDynamic(bool dynamic)
{
    m_dynamic = dynamic;
    NotifyAttributeChanged();
}

void CPrimitiveParameter::SetValueValid(bool valid)
{
    CParameterLockHold hold(Lock());
    m_valueValid = valid;
}

bool CPrimitiveParameter::IsValueValid() const
{
    CParameterLockHold hold(Lock());
    return m_valueValid;
}

void CPrimitiveParameter::SetPreEditAction(int actionId, IOperations* executor)
{
    m_actions[PreEdit] = actionId;
    m_executor = executor;
    NotifyAttributeChanged();
}

void CPrimitiveParameter::SetPostEditAction(int actionId, IOperations* executor)
{
    m_actions[PostEdit] = actionId;
    m_executor = executor;
    NotifyAttributeChanged();
}

bool CPrimitiveParameter::ExecutePreEditAction()
{
    return ExecuteEditAction(m_actions[PreEdit], L"CPrimitiveParameter::ExecutePreEditAction");
}

bool CPrimitiveParameter::ExecutePostEditAction()
{
    return ExecuteEditAction(m_actions[PostEdit], L"CPrimitiveParameter::ExecutePostEditAction");
}

bool CPrimitiveParameter::ExecuteEditAction(int actionId, const wchar_t* operation)
{
    if (!m_executor || actionId == 0)
        return true;
    try
    {
        const auto targets = GetVirtualMemory().GetNotificationTargets();
        return m_executor->ExecuteMethod(actionId, targets.empty() ? std::wstring() : targets.front());
    }
    catch (...)
    {
        LogCurrent(L"", operation);
        return false;
    }
}
