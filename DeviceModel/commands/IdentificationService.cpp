#include "DeviceModel/commands/IdentificationService.h"

#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/text/TextFormat.h"

#include <stdexcept>

CHARTIdentificationService::CHARTIdentificationService(IHartTransport& access)
    : m_access(access), m_errorText(GetLanguageText(L"ERROR_IDENTIFICATION"))
{}

void CHARTIdentificationService::SetExpectedIdentification(std::uint8_t manufacturerId, std::uint8_t deviceType,
                                                           std::uint8_t deviceRevision)
{
    m_manufacturerId = manufacturerId;
    m_deviceType = deviceType;
    m_deviceRevision = deviceRevision;
}

bool CHARTIdentificationService::IsExpectedDeviceTypeConnected()
{
    try
    {
        CAutoHARTAccessRelease ownership(m_access, 10000);
        if (!m_access.IsConnected())
            m_access.Reconnect();
        return CompareIdentification(PerformDataExchange());
    }
    catch (...)
    {
        const auto caught = ClassifyCurrentException(L"CHARTIdentificationService::IsExpectedDeviceTypeConnected");
        GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, L"", caught.logSource, caught.logMessage, caught.logDetails);
        return false;
    }
}

std::wstring CHARTIdentificationService::PerformDataExchange()
{
    try
    {
        CHARTDataExchangeResult result{0, 1, 0};
        return m_access.DataExchange(0, L"", result);
    }
    catch (...)
    {
        m_errorText = GetLanguageText(L"ERROR_READING_COMMAND_0");
        RethrowCurrent(L"CHARTIdentificationService::PerformDataExchange");
    }
}

bool CHARTIdentificationService::CompareIdentification(const std::wstring& reply)
{
    if (reply.empty())
        return false;
    const auto bytes = CConversions::to_byte_array(reply, false);
    if (bytes.size() < 6)
        throw std::invalid_argument("Invalid index at CBinaryData::operator[]");
    if (bytes[1] == m_manufacturerId && bytes[2] == m_deviceType && bytes[5] == m_deviceRevision)
        return true;
    m_errorText = FormatText(GetLanguageText(L"ERROR_MISMATCH_COMMAND_0"), m_manufacturerId, m_deviceType,
                             m_deviceRevision, bytes[1], bytes[2], bytes[5]);
    return false;
}
