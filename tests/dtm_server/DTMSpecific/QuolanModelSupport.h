#pragma once
// A Quolan device model started as the DTM core starts it, with the framework's objects replaced
// by substitutes and the HART access by a transport straight to a simulated transmitter.
#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "dtm_server/DTMSpecific/FamilyIds.h"
#include "dtm_server/DTMSpecific/QuolanDeviceModel.h"
#include "harness/transmitter/SimulatedTransmitter.h"

#include "tests/fdt/services/ServiceMocks.h"
#include "tests/support/TransmitterTransport.h"

#include <gmock/gmock.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CRecordingNotifier final : public IUserInterfaceNotifier
{
public:
    void NotifyAll(int code, const std::wstring& text) override
    {
        std::lock_guard hold(m_lock);
        notifications.emplace_back(code, text);
    }
    // The notifications of the consistency run (140, 141, 142), in order.
    std::vector<std::pair<int, std::wstring>> Consistency() const;
    void Clear()
    {
        std::lock_guard hold(m_lock);
        notifications.clear();
    }

    std::vector<std::pair<int, std::wstring>> notifications;

private:
    mutable std::mutex m_lock;
};

inline constexpr wchar_t OnlineProgId[] = L"QuolanOnlineUI.UICtrl";

// One device model over one transmitter. Start() runs the device model's start-up.
class QuolanModel
{
public:
    QuolanModel();
    ~QuolanModel();

    void Start();

    CVirtualMemory& Online() const { return *model.GetOnlineDataSet(); }
    CVirtualMemory& Offline() const { return *model.GetOfflineDataSet(); }
    CPrimitiveParameter& Parameter(CVirtualMemory& memory, int id) const { return memory.GetPrimitiveParameter(id); }
    CHARTCommunicationService& Communication() const { return *model.GetHARTCommunicationService(); }
    // The command numbers the transmitter received, in order.
    std::vector<int> Commands() const;

    CSimulatedTransmitter device;
    // Closed until the model first talks to the device.
    CTransmitterTransport transport{device, false};
    testing::NiceMock<MockDTMNotification> notification;
    testing::NiceMock<MockDTMStatus> status;
    CRecordingNotifier notifier;
    CQuolanDeviceModel model;
};
