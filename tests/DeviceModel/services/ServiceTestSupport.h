#pragma once
// A Quolan device model's data and communication in miniature, for the services: both data sets
// built from the family's parameter table, the family's command table in a HART communication
// service, and a transport that hands each exchange to whichever simulated transmitter is
// connected. The frame's side is mocked; the audit trail is recorded.
#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/commands/IdentificationService.h"
#include "DeviceModel/description/UIService.h"
#include "DeviceModel/parameters/NameLookup.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "DeviceModel/services/EnvironmentRecords.h"
#include "dtm_server/DTMSpecific/FamilyIds.h"
#include "fdt/base/PersistenceManager.h"
#include "fdt/documents/DeviceType.h"
#include "harness/transmitter/SimulatedTransmitter.h"

#include "tests/fdt/services/ServiceMocks.h"
#include "tests/support/TransmitterTransport.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

struct LogRecord
{
    int severity;
    std::wstring text;
    std::wstring detail;
};

// The name lookup of the family, and a device-model logger that keeps what it is told.
class CRecordingServices final : public ICommonServices, public IDeviceModelLogger
{
public:
    IDeviceModelLogger& GetLogger() override { return *this; }
    INameLookup& GetNameLookup() override { return m_names; }
    void Log(int severity, const std::wstring& text, const std::wstring& detail) override
    {
        records.push_back({severity, text, detail});
    }
    void LogInfo(const std::wstring& text, const std::wstring& detail) override { Log(2, text, detail); }
    // Records of the severity whose text or detail contains `part`.
    int Count(int severity, const std::wstring& part) const;

    std::vector<LogRecord> records;

private:
    CLookupService m_names;
};

// Every audit-trail call in order: "start", "stop", or the event document.
class CRecordingAudit final : public IAuditService
{
public:
    void Start() override {}
    void Stop() override {}
    bool IsStarted() const override { return true; }
    bool StartTransaction() override
    {
        calls.push_back(L"start");
        return opens;
    }
    bool StopTransaction() override
    {
        calls.push_back(L"stop");
        return true;
    }
    void LogEvent(const std::wstring& eventXml, bool cache) override { calls.push_back(cache ? L"cached" : eventXml); }
    void LogStandardEvent(const std::wstring& eventXml) override { calls.push_back(eventXml); }
    void CommitCachedEvents() override {}
    void DiscardCachedEvents() override {}
    bool CommitEvents(const std::vector<std::wstring>&) override { return true; }

    // The fdt:display of every function event, in order.
    std::vector<std::wstring> Displays() const;

    bool opens = true;
    std::vector<std::wstring> calls;
};

// Both data sets of the family (offline 1, online 2, online current), its command table, a
// transmitter, the services' environment.
class FamilyDevice : public testing::Test
{
protected:
    FamilyDevice();
    ~FamilyDevice() override;

    CPrimitiveParameter& Offline(int id) { return offline.GetPrimitiveParameter(id); }
    CPrimitiveParameter& Online(int id) { return online.GetPrimitiveParameter(id); }
    CUpDownLoadEnvironment Environment();
    // The percentages reported to the frame, in order.
    std::vector<int> Progress() const { return progress; }

    CRecordingServices services;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameters parameters;
    CSimulatedTransmitter device;
    CTransmitterTransport transport{device, true};
    testing::NiceMock<MockDTMNotification> notification;
    testing::NiceMock<MockDTMStatus> status;
    testing::NiceMock<MockContainerServices> container;
    testing::NiceMock<MockDTMBaseCallback> callback;
    CDeviceType deviceType;
    CPersistenceManager persistence;
    CRecordingAudit audit;
    CHARTCommunicationService communication{{services, parameters, &notification, &status, nullptr, nullptr}};
    CHARTIdentificationService identification{transport};
    std::vector<int> progress;
};

XmlDocumentPtr Parse(const std::wstring& xml);
// The value, or "<none>" when the node or the attribute is missing.
std::wstring AttributeOf(IXMLDOMNode* context, const std::wstring& path, const std::wstring& name);
std::vector<XmlNodePtr> SelectAll(IXMLDOMNode& context, const std::wstring& query);

// Identifiers of the small device.
namespace small
{
enum Id : int
{
    Count16 = 10,    // unsigned 16 bit, range 0 to 1000
    Pressure = 11,   // float, unit "bar", range 0 to 10
    Mode = 12,       // 8-bit enumeration: 0 Off, 1 On
    WideMode = 13,   // 16-bit enumeration
    Status = 14,     // 8-bit bit enumeration: 1 Malfunction, 2 Configuration changed
    WideStatus = 15, // 16-bit bit enumeration
    Flags = 16,      // 32-bit bit enumeration: 0x100 Alarm
    Text = 17,       // ASCII, 16 characters
    Day = 18,        // date
    ReadOnly = 19,   // unsigned 8 bit, read only
    Open = 20,       // float without limits
};
} // namespace small

// Both data sets of a small device with one parameter of each exported kind, in the same
// order, and the texts they use.
class SmallDevice : public testing::Test
{
protected:
    SmallDevice();
    ~SmallDevice() override;

    CPrimitiveParameter& Offline(int id) { return offline.GetPrimitiveParameter(id); }
    CPrimitiveParameter& Online(int id) { return online.GetPrimitiveParameter(id); }
    static void Edit(CPrimitiveParameter& parameter, const std::wstring& text);

    CRecordingServices services;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameters parameters;
    CRecordingAudit audit;
    testing::NiceMock<MockDTMNotification> notification;
};
