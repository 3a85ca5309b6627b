#pragma once
// Both data sets of a Quolan device model as the device model leaves them after the parameter
// tables ran: the standard HART parameters first, then the family's table, online with the
// common services and offline without.
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "dtm_server/DTMSpecific/FamilyIds.h"
#include "dtm_server/DTMSpecific/ParameterTable.h"
#include "fdt/services/NotificationSink.h"
#include "foundation/errors/ErrorServices.h"
#include "tests/support/StandardParameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct RecordedEvent
{
    std::wstring target;
    int code;
    std::wstring text;
    bool operator==(const RecordedEvent&) const = default;
};

class CRecordingSink final : public INotificationSink
{
public:
    void NotifyControl(const std::wstring& controlKey, int code, const std::wstring& text) override
    {
        events.push_back({controlKey, code, text});
    }
    std::vector<RecordedEvent> events;
};

// Stands in for the framework logger while a test runs.
class CRecordingLog final : public IExceptionLog
{
public:
    struct Record
    {
        std::wstring context, source, message, details;
    };
    CRecordingLog() : m_previous(GetRegisteredExceptionLog()) { RegisterExceptionLog(this); }
    ~CRecordingLog() { RegisterExceptionLog(m_previous); }
    bool IsErrorLogged() const override { return true; }
    bool LogError(std::wstring_view context, std::wstring_view source, std::wstring_view message,
                  std::wstring_view details) override
    {
        records.push_back({std::wstring(context), std::wstring(source), std::wstring(message), std::wstring(details)});
        return true;
    }
    std::vector<Record> records;

private:
    IExceptionLog* m_previous;
};

class CNoOperations final : public IOperations
{
public:
    bool ExecuteMethod(int, const std::wstring&) override { return true; }
};

class FamilyDataSets : public testing::Test
{
protected:
    FamilyDataSets();
    void BuildBoth(quolan::IFamilyUpdaterFactory* updaters = nullptr);

    // The byte at `offset` of a data set's current buffer.
    static unsigned StoredByte(const IVirtualMemory& memory, std::uint32_t offset);

    CCommonServices services;
    CVirtualMemory offline{nullptr, nullptr, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameters parameters;
    CNoOperations operations;
};
