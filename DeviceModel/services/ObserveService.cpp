/*
 * Keeps a list of parameter ids without duplicates and renders it as an XML document on request.
 * Adding and removing notify only when the list really changed, and the notification carries no
 * text, so the list itself is available through GetObserveUIParams. Names, labels and units are
 * not stored here but read from the online data set at each request.
 */
#include "DeviceModel/services/ObserveService.h"

#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/parameters/ParameterBase.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"
#include "platform/idl/NotificationIds.h"

#include <algorithm>

CObserveService::CObserveService(const CObserveEnvironment* environment)
    : m_parameters(environment ? environment->parameters : nullptr),
      m_notifier(environment ? environment->notifier : nullptr)
{}

void CObserveService::AddObservedParameter(std::int32_t id)
{
    // Leaving early also avoids a notification for a list that stays the same.
    if (std::ranges::find(m_observed, id) != m_observed.end())
        return;
    m_observed.push_back(id);
    NotifyChanged();
}

void CObserveService::RemoveObservedParameter(std::int32_t id)
{
    const auto found = std::ranges::find(m_observed, id);
    if (found == m_observed.end())
        return;
    // Erasing keeps the order of the others, so the document lists parameters in the order they
    // were added.
    m_observed.erase(found);
    NotifyChanged();
}

void CObserveService::NotifyChanged()
{
    if (m_notifier)
        m_notifier->NotifyAll(ENotifyObserveParameters, L"");
}

std::wstring CObserveService::GetObserveUIParams()
{
    try
    {
        const auto document = GetXMLLoader().LoadFromString(L"<ObserveUIParams/>", true, g_NullNamespaceManager);
        if (!document)
            return {};
        const auto root = SelectNode(*document.Get(), L"//ObserveUIParams");
        if (!root)
            return {};
        auto& online = m_parameters->GetVirtualMemory(2);
        // The frame's thread reads here while the worker stores replies and runs updaters.
        CParameterLockHold hold(m_parameters->GetLock());
        for (const auto id : m_observed)
        {
            // An id unknown to the online data set is left out of the document but stays in the
            // list.
            const auto* parameter = online.HasParameter(id) ? online.GetParameter(id) : nullptr;
            if (!parameter)
                continue;
            const auto element = XmlDom::CreateNode(*document.Get(), NODE_ELEMENT, L"Parameter", L"");
            // Ids are written unsigned: -1 would appear as 4294967295.
            CXMLUtilities::SetAttributeValue(element.Get(), L".", L"parameterID",
                                             std::to_wstring(static_cast<std::uint32_t>(id)));
            CXMLUtilities::SetAttributeValue(element.Get(), L".", L"name", parameter->GetName());
            CXMLUtilities::SetAttributeValue(element.Get(), L".", L"label", GetLanguageText(parameter->GetLabel()));
            CXMLUtilities::SetAttributeValue(element.Get(), L".", L"unit", parameter->GetUnit());
            XmlDom::AppendChild(*root.Get(), *element.Get());
        }
        return XmlDom::Xml(*document.Get());
    }
    catch (...)
    {
        // A failure at one parameter discards the whole document, so a caller does not get a
        // partial list.
        return {};
    }
}
