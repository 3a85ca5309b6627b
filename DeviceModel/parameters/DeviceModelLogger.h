#pragma once
// The device model's log lines, forwarded to the framework logger under one context.
#include "DeviceModel/parameters/ParameterInterfaces.h"

class CDeviceModelLogger : public IDeviceModelLogger
{
public:
    CDeviceModelLogger();
    ~CDeviceModelLogger() override;
    // Severity 0, 1, 2 become levels 1, 2, 3; any other severity level 4.
    void Log(int severity, const std::wstring& text, const std::wstring& detail) override;
    void LogInfo(const std::wstring& text, const std::wstring& detail) override { Log(SeverityInfo, text, detail); }
};
