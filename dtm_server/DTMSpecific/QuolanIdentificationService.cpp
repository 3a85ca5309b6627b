/*
 * Reopens the connection if needed, then leaves the type comparison to the base class, so a
 * failure in either step ends as a plain false.
 */
#include "dtm_server/DTMSpecific/QuolanIdentificationService.h"

#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/LanguageSupport.h"

void CQuolanIdentificationService::EnsureConnected()
{
    // Covers both the test and the reconnect, so no other holder of the access acts between them.
    CAutoHARTAccessRelease ownership(GetAccess(), AccessTimeout);
    if (!GetAccess().IsConnected())
        GetAccess().Reconnect();
}

bool CQuolanIdentificationService::IsExpectedDeviceTypeConnected()
{
    try
    {
        EnsureConnected();
        return CHARTIdentificationService::IsExpectedDeviceTypeConnected();
    }
    catch (...)
    {
        const auto caught = ClassifyCurrentException(L"CQuolanIdentificationService::IsExpectedDeviceTypeConnected");
        SetErrorText(GetLanguageText(L"CANNOT_CONNECT_TO_DEVICE"));
        GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, L"", caught.logSource, caught.logMessage, caught.logDetails);
        return false;
    }
}
