#include "dtm_server/DTMSpecific/QuolanIdentificationService.h"

#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/LanguageSupport.h"

CQuolanIdentificationService::CQuolanIdentificationService(IDeviceModel* deviceModel, IDTMNotification* notification,
                                                           IHartTransport& access)
    : CHARTIdentificationService(access), m_deviceModel(deviceModel), m_notification(notification)
{}

bool CQuolanIdentificationService::EnsureConnected()
{
    CAutoHARTAccessRelease ownership(GetAccess(), AccessTimeout);
    if (!GetAccess().IsConnected())
        GetAccess().Reconnect();
    return ownership.IsOwned();
}

bool CQuolanIdentificationService::IsExpectedDeviceTypeConnected()
{
    try
    {
        if (EnsureConnected())
            return CHARTIdentificationService::IsExpectedDeviceTypeConnected();
        SetErrorText(GetLanguageText(L"CANNOT_CONNECT_TO_DEVICE"));
        return false;
    }
    catch (...)
    {
        const auto caught = ClassifyCurrentException(L"CQuolanIdentificationService::IsExpectedDeviceTypeConnected");
        SetErrorText(GetLanguageText(L"CANNOT_CONNECT_TO_DEVICE"));
        GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, L"", caught.logSource, caught.logMessage, caught.logDetails);
        return false;
    }
}
