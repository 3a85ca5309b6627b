#pragma once
// What the upload and the download share: the audit transaction that brackets a transfer with
// its start and end events, and the conversion of a refused device access into the failure that
// ends the transfer.
#include "DeviceModel/description/UIService.h"
#include "fdt/documents/AuditTrailEvent.h"
#include "foundation/errors/BaseException.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Opens the transaction and sends the start event; Finish sends the end event and closes it.
// Without an audit service, or when the frame does not open the transaction, nothing is sent.
class CTransferAudit
{
public:
    CTransferAudit(IAuditService* audit, const wchar_t* startText);
    CTransferAudit(const CTransferAudit&) = delete;
    CTransferAudit& operator=(const CTransferAudit&) = delete;

    void Finish(const wchar_t* endText);

private:
    void Send(const wchar_t* text);

    IAuditService* m_audit;
    bool m_open = false;
};

// The failure of one listed parameter: logged through the device-model logger (severity 0) with
// the language text of `messageKey` formatted with the parameter's name and id, then thrown with
// `source` added to the trace. `error` is the caught failure, or none for a device that refused.
[[noreturn]] void FailTransferredParameter(ICommonServices& services, std::int32_t id, const wchar_t* messageKey,
                                           const wchar_t* logText, const CBaseException* error, const wchar_t* source);

// The progress after `position` of `total` steps, in whole percent rounded down.
std::int16_t TransferPercent(std::size_t position, std::size_t total);
