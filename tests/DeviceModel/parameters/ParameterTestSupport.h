#pragma once
// A data set under test: a parameter set with the offline data set selected, a recording
// notification sink, and hexadecimal views of the buffers.
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "fdt/services/NotificationSink.h"

#include "tests/support/HexBytes.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

struct RecordedEvent
{
    std::wstring target;
    int code;
    std::wstring text;
    bool operator==(const RecordedEvent&) const = default;
};

class CRecordingSink : public INotificationSink
{
public:
    void NotifyControl(const std::wstring& controlKey, int code, const std::wstring& text) override
    {
        events.push_back({controlKey, code, text});
    }
    std::vector<RecordedEvent> events;
};

class ParameterTest : public testing::Test
{
protected:
    ParameterTest();
    ~ParameterTest() override;

    // The value's bytes in the current buffer.
    std::string Stored(const CPrimitiveParameter& parameter) const { return Hex(parameter.GetData()); }
    // The value's bytes where typed reads look (the edit buffer when there is one).
    std::string Edited(const CPrimitiveParameter& parameter) const;

    CCommonServices services;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CParameters parameters;
    CRecordingSink sink;
    CParameterFactory factory{offline, &services};
};
