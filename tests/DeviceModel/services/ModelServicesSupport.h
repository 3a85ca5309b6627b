#pragma once
// Two small data sets in a parameter set, a device-model logger that records, and the DTM base's
// notification as a mock: what the audit, persistence and consistency services are built over.
#include "DeviceModel/parameters/NameLookup.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"

#include "tests/fdt/services/ServiceMocks.h"

#include <gmock/gmock.h>

#include <mutex>
#include <string>
#include <vector>

class CRecordingServices final : public ICommonServices, public IDeviceModelLogger
{
public:
    struct Record
    {
        int severity;
        std::wstring text;
        std::wstring detail;
    };

    IDeviceModelLogger& GetLogger() override { return *this; }
    INameLookup& GetNameLookup() override { return m_lookup; }
    void Log(int severity, const std::wstring& text, const std::wstring& detail) override
    {
        std::lock_guard hold(m_lock);
        records.push_back({severity, text, detail});
    }
    void LogInfo(const std::wstring& text, const std::wstring& detail) override { Log(2, text, detail); }
    int Count(const std::wstring& text) const;

    std::vector<Record> records;

private:
    mutable std::mutex m_lock;
    CLookupService m_lookup;
};

// Parameter ids of the small data sets: a byte, a float and a second byte, 6 bytes in all.
enum SmallParameter : int
{
    Mode = 10,
    Level = 11,
    Unit = 12,
};

class SmallDataSets
{
public:
    SmallDataSets();
    CPrimitiveParameter& Parameter(CVirtualMemory& memory, int id) { return memory.GetPrimitiveParameter(id); }

    CRecordingServices services;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameters parameters;
};
