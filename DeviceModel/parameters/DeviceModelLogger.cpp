#include "DeviceModel/parameters/DeviceModelLogger.h"

#include "DeviceModel/parameters/ParameterTexts.h"

CDeviceModelLogger::CDeviceModelLogger()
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
    WriteFrameworkLog(level, L">>DeviceModel<<", L"", text, detail);
}
