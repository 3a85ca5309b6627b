/*
 * Turns the request text into bytes, has the simulated transmitter answer and returns the reply's
 * data as hex text, with its status in the result.
 */
#include "TransmitterTransport.h"

#include "foundation/errors/BaseException.h"
#include "foundation/text/Conversions.h"

std::wstring CTransmitterTransport::DataExchange(std::uint8_t command, const std::wstring& request,
                                                 CHARTDataExchangeResult& result)
{
    auto reply = m_device.Exchange(command, CConversions::to_byte_array(request, false));
    if (!reply)
        ThrowError(EFrameworkError::NoResponse, L"the device kept silent");
    // Comes before the copying below, so a changed status reaches the caller too.
    if (rewrite)
        rewrite(*reply);
    result.deviceStatus = reply->deviceStatus;
    result.isCommandResponse = reply->IsCommunicationError() ? 0 : 1;
    result.value = reply->status;
    return CConversions::to_hex_string(reply->data);
}
