#include "DeviceModel/services/AuditService.h"

#include "DeviceModel/parameters/ParameterInterfaces.h"
#include "fdt/services/DTMNotification.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"

#include <algorithm>

namespace
{
constexpr wchar_t notStartedText[] = L"Fail to log audit trail event: service not started yet.";
constexpr wchar_t commitFailedText[] =
    L"Fail to commit cached audit trail event: service not started yet. They are discarded.";

// The parameter a cached variable event records; empty for any other event or an unreadable one.
std::wstring VariableEventName(const std::wstring& eventXml)
{
    try
    {
        const XmlDocumentPtr document = GetXMLLoader().LoadFromString(eventXml, false, g_NullNamespaceManager);
        return CXMLUtilities::GetAttributeValue(document.Get(), L"//AuditTrailVariableEvent", L"fdt:name", false);
    }
    catch (...)
    {
        return {};
    }
}

// The detail of a failure record: the formatted exception, empty for anything but a CBaseException.
std::wstring FailureDetail()
{
    try
    {
        throw;
    }
    catch (const CBaseException& error)
    {
        return error.Format(L"%s %m %d");
    }
    catch (...)
    {
        return {};
    }
}
} // namespace

CAuditService::CAuditService(ICommonServices* services, IDTMNotification* dtmBase)
    : m_services(services), m_dtmBase(dtmBase)
{}

CAuditService::~CAuditService() = default;

bool CAuditService::StartTransaction()
{
    try
    {
        if (!m_started || !m_dtmBase || !m_dtmBase->SignalAuditTrailTransaction(true))
            return false;
        m_transaction = true;
        return true;
    }
    catch (...)
    {
        LogFailure(L"Fail to start audit transaction.");
        return false;
    }
}

bool CAuditService::StopTransaction()
{
    try
    {
        if (!m_started || !m_dtmBase || !m_dtmBase->SignalAuditTrailTransaction(false))
            return false;
        m_transaction = false;
        return true;
    }
    catch (...)
    {
        LogFailure(L"Fail to stop audit transaction.");
        return false;
    }
}

void CAuditService::LogEvent(const std::wstring& eventXml, bool cache)
{
    if (cache)
    {
        CachedEvent event{eventXml, VariableEventName(eventXml)};
        std::lock_guard hold(m_cacheLock);
        m_cache.push_back(std::move(event));
        return;
    }
    Send(eventXml, L"Fail to log audit event.");
}

void CAuditService::LogStandardEvent(const std::wstring& eventXml)
{
    Send(eventXml, L"Fail to log standard audit event.");
}

void CAuditService::Send(const std::wstring& eventXml, const wchar_t* failureText)
{
    if (!m_started)
    {
        if (m_services)
            m_services->GetLogger().Log(SeverityError, notStartedText, eventXml);
        return;
    }
    try
    {
        if (!m_transaction)
            EnsureAuditTransactionStarted();
        if (m_dtmBase)
            m_dtmBase->SignalAuditTrailEvent(eventXml);
    }
    catch (...)
    {
        LogFailure(failureText);
    }
}

template <typename Select>
std::vector<CAuditService::CachedEvent> CAuditService::TakeCached(Select select)
{
    std::lock_guard hold(m_cacheLock);
    std::vector<CachedEvent> taken;
    const auto kept =
        std::stable_partition(m_cache.begin(), m_cache.end(), [&](const CachedEvent& event) { return !select(event); });
    std::move(kept, m_cache.end(), std::back_inserter(taken));
    m_cache.erase(kept, m_cache.end());
    return taken;
}

void CAuditService::SendCached(const std::vector<CachedEvent>& events)
{
    if (!m_started)
    {
        if (m_services)
            m_services->GetLogger().Log(SeverityError, commitFailedText, {});
        return;
    }
    try
    {
        if (!m_transaction)
            EnsureAuditTransactionStarted();
        for (const CachedEvent& event : events)
            if (m_dtmBase)
                m_dtmBase->SignalAuditTrailEvent(event.xml);
    }
    catch (...)
    {
        LogFailure(commitFailedText);
    }
}

void CAuditService::CommitCachedEvents()
{
    // Taken out first: events cached while the frame is called wait for the next commit.
    SendCached(TakeCached([](const CachedEvent&) { return true; }));
}

void CAuditService::DiscardCachedEvents()
{
    TakeCached([](const CachedEvent&) { return true; });
}

bool CAuditService::CommitCachedEvents(const std::wstring& parameterName)
{
    const auto events = TakeCached([&](const CachedEvent& event) { return event.parameterName == parameterName; });
    if (events.empty() || !StartTransaction())
        return false;
    SendCached(events);
    StopTransaction();
    return true;
}

void CAuditService::DiscardCachedEvents(const std::wstring& parameterName)
{
    TakeCached([&](const CachedEvent& event) { return event.parameterName == parameterName; });
}

std::size_t CAuditService::GetCachedEventCount() const
{
    std::lock_guard hold(m_cacheLock);
    return m_cache.size();
}

void CAuditService::LogFailure(const wchar_t* text) const
{
    const std::wstring detail = FailureDetail();
    if (m_services)
        m_services->GetLogger().Log(SeverityError, text, detail);
}

void CAuditService::EnsureAuditTransactionStarted() const
{
    throw CBaseException(L"CAuditService::EnsureAuditTransactionStarted", EFrameworkError::NotSpecified,
                         GetLanguageText(L"AUDIT_TRAIL_NOT_STARTED"));
}
