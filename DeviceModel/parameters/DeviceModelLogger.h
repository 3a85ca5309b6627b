#pragma once
// The device model's log lines, forwarded to the framework logger under one context.
#include "DeviceModel/parameters/ParameterInterfaces.h"
#include "foundation/log/Logger.h"

class CDeviceModelLogger : public IDeviceModelLogger
{
public:
    // Writes "Device Model Logger created." at severity 2.
    explicit CDeviceModelLogger(CLogger& logger = GetLogger());
    // Writes "Device Model Logger terminated."; a failing write is ignored.
    ~CDeviceModelLogger() override;
    CDeviceModelLogger(const CDeviceModelLogger&) = delete;
    CDeviceModelLogger& operator=(const CDeviceModelLogger&) = delete;

    // Severity 0, 1, 2 become levels 1, 2, 3; any other severity level 4.
    void Log(int severity, const std::wstring& text, const std::wstring& detail) override;
    void LogInfo(const std::wstring& text, const std::wstring& detail) override { Log(SeverityInfo, text, detail); }

private:
    CLogger& m_logger;
};
