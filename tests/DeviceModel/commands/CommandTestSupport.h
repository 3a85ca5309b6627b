#pragma once
// A device model's communication in miniature: a small data set, a test table of commands laid
// out after the transmitter's own, the HART communication service, and a transport that hands
// each exchange straight to the simulated transmitter.
#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/commands/IdentificationService.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "fdt/services/DTMNotification.h"
#include "fdt/services/DTMStatus.h"
#include "harness/transmitter/SimulatedTransmitter.h"

#include "tests/fdt/services/ServiceMocks.h"
#include "tests/support/TransmitterTransport.h"

#include <gmock/gmock.h>

#include <mutex>
#include <string>
#include <vector>

using CSimulatedTransport = CTransmitterTransport;

class CMockDialog : public IUserDialog
{
public:
    MOCK_METHOD(int, ShowDialog, (int, const std::wstring&, const std::wstring&, int, int), (override));
};

class CRecordingNotifier : public IUserInterfaceNotifier
{
public:
    void NotifyAll(int code, const std::wstring& text) override { notifications.push_back({code, text}); }
    std::vector<std::pair<int, std::wstring>> notifications;
};

// Parameter identifiers of the test table.
enum TestParameter : int
{
    DeviceStatus = 0,
    AlarmSelection = 10,
    TransferFunction = 11,
    PrimaryUnit = 12,
    UpperRange = 13,
    LowerRange = 14,
    Damping = 15,
    WriteProtect = 16,
    AdditionalStatus = 20,
    PvUnit = 30,
    PvValue = 31,
};

class CommandTest : public testing::Test
{
protected:
    CommandTest();
    ~CommandTest() override;

    CPrimitiveParameter& Parameter(int id) { return parameters.GetPrimitiveParameter(id); }
    std::vector<LoggedRequest> Requests() const { return device.Requests(); }

    CCommonServices services;
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameters parameters;
    CParameterFactory factory{online, &services};
    CSimulatedTransmitter device;
    CSimulatedTransport transport{device};
    testing::NiceMock<MockDTMNotification> notification;
    testing::NiceMock<MockDTMStatus> status;
    testing::NiceMock<CMockDialog> dialog;
    CRecordingNotifier notifier;
    CHARTCommunicationService service{{services, parameters, &notification, &status, &dialog, &notifier}};
};
