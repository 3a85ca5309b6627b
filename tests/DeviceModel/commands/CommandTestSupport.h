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

#include <gmock/gmock.h>

#include <mutex>
#include <string>
#include <vector>

class CSimulatedTransport : public IHartTransport
{
public:
    explicit CSimulatedTransport(CSimulatedTransmitter& device) : m_device(device) {}
    bool ObtainOwnership(DWORD milliseconds) override
    {
        return m_ownership.try_lock_for(std::chrono::milliseconds(milliseconds));
    }
    void ReleaseOwnership() override { m_ownership.unlock(); }
    bool IsConnected() override { return connected; }
    void Reconnect() override
    {
        ++reconnects;
        connected = true;
    }
    std::wstring DataExchange(std::uint8_t command, const std::wstring& request,
                              CHARTDataExchangeResult& result) override;

    bool connected = false;
    int reconnects = 0;
    std::timed_mutex m_ownership;

private:
    CSimulatedTransmitter& m_device;
};

class CMockNotification : public IDTMNotification
{
public:
    MOCK_METHOD(void, SignalParameterChanged, (), (override));
    MOCK_METHOD(bool, SignalSaveRequest, (), (override));
    MOCK_METHOD(void, SignalFunctionChanged, (), (override));
    MOCK_METHOD(void, SignalFunctionFinished, (const std::wstring&, bool), (override));
    MOCK_METHOD(void, SingalApplicationClosed, (const std::wstring&), (override));
    MOCK_METHOD(void, SignalPreparedToRelease, (), (override));
    MOCK_METHOD(void, SignalScanResponse, (const std::wstring&, const std::wstring&), (override));
    MOCK_METHOD(void, SignalError, (const std::wstring&), (override));
    MOCK_METHOD(void, SignalOnlineStateChanged, (bool), (override));
    MOCK_METHOD(void, SignalPreparedToReleaseCommunication, (), (override));
    MOCK_METHOD(void, SignalProgress, (const std::wstring&, std::int32_t, bool), (override));
    MOCK_METHOD(void, SignalUploadFinished, (const std::wstring&, bool), (override));
    MOCK_METHOD(void, SignalDownloadFinished, (const std::wstring&, bool), (override));
    MOCK_METHOD(void, SignalPrint, (std::int32_t, bool), (override));
    MOCK_METHOD(bool, SignalAuditTrailTransaction, (bool), (override));
    MOCK_METHOD(void, SignalAuditTrailEvent, (const std::wstring&), (override));
    MOCK_METHOD(void, SignalItemListResponse, (const std::wstring&, const std::wstring&), (override));
    MOCK_METHOD(void, SignalWriteResponse, (const std::wstring&, const std::wstring&), (override));
    MOCK_METHOD(void, SignalReadResponse, (const std::wstring&, const std::wstring&), (override));
};

class CMockStatus : public IDTMStatus
{
public:
    MOCK_METHOD(void, SetState, (EDTMState, bool, const std::wstring&), (override));
    MOCK_METHOD(void, SetDataSetState, (EDataSetState), (override));
    MOCK_METHOD(void, SetIsCommunicating, (bool), (override));
    MOCK_METHOD(EDTMState, GetState, (), (const, override));
    MOCK_METHOD(EDataSetState, GetDataSetState, (), (const, override));
    MOCK_METHOD(void, VerifyCondition, (EOutgoingCall), (const, override));
    MOCK_METHOD(void, VerifyCondition, (EDTMCondition), (const, override));
    MOCK_METHOD(bool, IsBusy, (), (const, override));
    MOCK_METHOD(void, SetBusy, (bool), (override));
    MOCK_METHOD(std::wstring, GetTag, (), (const, override));
    MOCK_METHOD(std::wstring, GetSystemTag, (), (const, override));
    MOCK_METHOD(std::wstring, GetVersionInfo, (), (const, override));
    MOCK_METHOD(bool, IsPrivateDialogEnabled, (), (const, override));
    MOCK_METHOD(void, CanOpenPrivateDialog, (bool), (override));
    MOCK_METHOD(EFdtVersion, GetFdtVersion, (), (const, override));
    MOCK_METHOD(std::wstring, GetSystemGuiLabel, (), (const, override));
    MOCK_METHOD(void, SetSystemGuiLabel, (const std::wstring&), (override));
    MOCK_METHOD(void, SetIsModifiedInDevice, (bool), (override));
    MOCK_METHOD(bool, IsModifiedInDevice, (), (const, override));
    MOCK_METHOD(std::wstring, GetLanguage, (), (const, override));
};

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
    testing::NiceMock<CMockNotification> notification;
    testing::NiceMock<CMockStatus> status;
    testing::NiceMock<CMockDialog> dialog;
    CRecordingNotifier notifier;
    CHARTCommunicationService service{{services, parameters, &notification, &status, &dialog, &notifier}};
};
