/*
 * Brackets a transfer with audit events, turns a failed device access into a logged exception, and
 * computes progress. CTransferAudit has no closing destructor, so each way out of a transfer must
 * call Finish.
 */
#include "DeviceModel/services/TransferSupport.h"

#include "DeviceModel/parameters/ParameterInterfaces.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/text/TextFormat.h"

#include <cmath>

CTransferAudit::CTransferAudit(IAuditService* audit, const wchar_t* startText) : m_audit(audit)
{
    if (m_audit && m_audit->StartTransaction())
    {
        m_open = true;
        Send(startText);
    }
}

void CTransferAudit::Finish(const wchar_t* endText)
{
    // Also makes a second Finish harmless, since the first one resets m_open.
    if (!m_open)
        return;
    Send(endText);
    m_audit->StopTransaction();
    m_open = false;
}

void CTransferAudit::Send(const wchar_t* text)
{
    // An event that cannot be written must not end the transfer it reports on.
    try
    {
        CAuditTrailEvent event;
        event.InitFunctionEvent(text);
        m_audit->LogEvent(event.GetXML(), false);
    }
    catch (...)
    {
        LogCurrent(L"", L"CTransferAudit::Send");
    }
}

void FailTransferredParameter(ICommonServices& services, std::int32_t id, const wchar_t* messageKey,
                              const wchar_t* logText, const CBaseException* error, const wchar_t* source)
{
    const auto message = FormatText(GetLanguageText(messageKey), services.GetNameLookup().GetNameForID(id), id);
    // Logged before either throw, so the entry exists whatever the caller does with the exception.
    services.GetLogger().Log(SeverityError, logText, message);
    if (error)
        error->Rethrow(source);
    throw CBaseException(source, message, L"");
}

// `total` must not be zero. Position 1 of 8 gives 12.5, reported as 12.
std::int16_t TransferPercent(std::size_t position, std::size_t total)
{
    return static_cast<std::int16_t>(std::trunc(static_cast<double>(position) / static_cast<double>(total) * 100.0));
}
