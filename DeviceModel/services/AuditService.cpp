/*
 * Passes audit trail events to the frame through IDTMNotification, either at once or after
 * collecting them in a cache. Events are accepted only while the service is started and a
 * transaction is open; otherwise they are logged as errors and not sent. StartTransaction and
 * StopTransaction track the open transaction, and CommitEvents wraps a list of events in one of
 * its own. Exceptions from the frame end in the log, not at the caller.
 */
#include "DeviceModel/services/AuditService.h"

#include "DeviceModel/parameters/ParameterInterfaces.h"
#include "fdt/services/DTMNotification.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/LanguageSupport.h"

#include <utility>

namespace
{
constexpr wchar_t notStartedText[] = L"Fail to log audit trail event: service not started yet.";
constexpr wchar_t commitFailedText[] =
    L"Fail to commit cached audit trail event: service not started yet. They are discarded.";

// The detail of a failure record: the formatted exception, empty for anything but a CBaseException.
std::wstring FailureDetail()
{
    try
    {
        // Rethrows the exception being handled to find its type. Outside a catch block this would
        // end the program through std::terminate, so LogFailure has the same precondition.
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
        // Set only after the frame has agreed; a refusal or an exception leaves the state as it
        // was.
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
        // If the frame refuses the stop, the transaction still counts as open here.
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
        // Caching needs neither a started service nor a transaction; both are checked when the
        // events are committed.
        std::lock_guard hold(m_cacheLock);
        m_cache.push_back(eventXml);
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
        // Without a transaction this call throws, so the event is skipped and the handler below
        // logs the failure.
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

std::vector<std::wstring> CAuditService::TakeCached()
{
    std::lock_guard hold(m_cacheLock);
    // Empties the cache in one step under its lock, which is released before the frame is called.
    return std::exchange(m_cache, {});
}

void CAuditService::SendCached(const std::vector<std::wstring>& events)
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
        // An exception ends the loop: events before it have been sent, the rest are dropped, as
        // CommitCachedEvents has already removed them from the cache.
        for (const std::wstring& event : events)
            if (m_dtmBase)
                m_dtmBase->SignalAuditTrailEvent(event);
    }
    catch (...)
    {
        LogFailure(commitFailedText);
    }
}

void CAuditService::CommitCachedEvents()
{
    // Taken out first: events cached while the frame is called wait for the next commit.
    SendCached(TakeCached());
}

void CAuditService::DiscardCachedEvents()
{
    TakeCached();
}

bool CAuditService::CommitEvents(const std::vector<std::wstring>& events)
{
    // True means that the transaction was started; failures while sending or stopping appear only
    // in the log.
    if (events.empty() || !StartTransaction())
        return false;
    SendCached(events);
    StopTransaction();
    return true;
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
    // Does not start anything: callers reach it only when no transaction is open, and it reports
    // that by throwing.
    throw CBaseException(L"CAuditService::EnsureAuditTransactionStarted", EFrameworkError::NotSpecified,
                         GetLanguageText(L"AUDIT_TRAIL_NOT_STARTED"));
}
