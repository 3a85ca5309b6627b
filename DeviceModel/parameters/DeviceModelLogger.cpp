/*
 * Passes the device model's log lines to the framework logger, shifting each severity to that
 * logger's level, and logs its own creation and end.
 */
#include "DeviceModel/parameters/DeviceModelLogger.h"

// The logger is held by reference and still written to by the destructor, so it must outlive this
// object.
CDeviceModelLogger::CDeviceModelLogger(CLogger& logger) : m_logger(logger)
{
    Log(SeverityInfo, L"Device Model Logger created.", L"");
}

CDeviceModelLogger::~CDeviceModelLogger()
{
    try
    {
        LogInfo(L"Device Model Logger terminated.", L"");
    }
    catch (...) // destruction always completes
    {}
}

void CDeviceModelLogger::Log(int severity, const std::wstring& text, const std::wstring& detail)
{
    const int level = severity >= SeverityError && severity <= SeverityInfo ? severity + 1 : 4;
    m_logger.Log(static_cast<ELogLevel>(level), L">>DeviceModel<<", L"", text, detail);
}
