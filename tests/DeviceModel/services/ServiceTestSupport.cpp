#include "ServiceTestSupport.h"

#include "dtm_server/DTMSpecific/CommandTable.h"
#include "dtm_server/DTMSpecific/ParameterTable.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/Conversions.h"

#include <objbase.h>

using namespace testing;

std::wstring CTransmitterTransport::DataExchange(std::uint8_t command, const std::wstring& request,
                                                 CHARTDataExchangeResult& result)
{
    const auto reply = m_device->Exchange(command, CConversions::to_byte_array(request, false));
    if (!reply)
        ThrowError(EFrameworkError::NoResponse, L"the device kept silent");
    result.deviceStatus = reply->deviceStatus;
    result.isCommandResponse = reply->IsCommunicationError() ? 0 : 1;
    result.value = reply->status;
    return CConversions::to_hex_string(reply->data);
}

int CRecordingServices::Count(int severity, const std::wstring& part) const
{
    return static_cast<int>(std::ranges::count_if(records, [&](const LogRecord& record) {
        return record.severity == severity &&
               (record.text.find(part) != std::wstring::npos || record.detail.find(part) != std::wstring::npos);
    }));
}

std::vector<std::wstring> CRecordingAudit::Displays() const
{
    std::vector<std::wstring> displays;
    for (const auto& call : calls)
    {
        const auto at = call.find(L"display=\"");
        if (at == std::wstring::npos)
            continue;
        const auto begin = at + 9;
        displays.push_back(call.substr(begin, call.find(L'"', begin) - begin));
    }
    return displays;
}

namespace
{
class CNoOperations final : public IOperations
{
public:
    bool ExecuteMethod(int, const std::wstring&) override { return true; }
};

// The three parameters that the HART device model creates before the family's table.
void CreateStandardParameters(IVirtualMemory& memory, ICommonServices* services)
{
    CParameterFactory factory(memory, services);
    auto* address =
        static_cast<CEnum8Parameter*>(factory.CreateEnumParameter(quolan::PollingAddress, L"polling_address", 60));
    for (std::uint8_t digit = 0; digit < 16; ++digit)
        address->AddPossibleValue(digit, L"DIGIT_" + std::to_wstring(digit), L"");
    address->ApplyDefaultValue();
    factory.CreateStringParameter(quolan::Tag, L"tag", 80, 8);
    factory.CreateBitEnumParameter(quolan::DeviceStatus, L"device_status", 70)->ApplyDefaultValue();
}
} // namespace

FamilyDevice::FamilyDevice()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    offline.SetDataSetId(1);
    online.SetDataSetId(2);
    parameters.AddVirtualMemory(&offline, 1);
    parameters.AddVirtualMemory(&online, 2);
    parameters.SelectVirtualMemory(2);
    CNoOperations operations;
    CreateStandardParameters(online, &services);
    CParameterInitializer(&online, &services, &operations).Initialize();
    CreateStandardParameters(offline, nullptr);
    CParameterInitializer(&offline, nullptr, &operations).Initialize();
    CCommandInitializer(&communication.GetCommandAssembler(), &communication.GetCommandSelector()).Initialize();
    communication.SetHartAccess(&transport);
    identification.SetExpectedIdentification(54, 2, 2);

    ON_CALL(container, LockDataSet()).WillByDefault(Return(true));
    ON_CALL(container, UnlockDataSet()).WillByDefault(Return(true));
    ON_CALL(notification, SignalProgress(_, _, _))
        .WillByDefault([this](const std::wstring&, std::int32_t percent, bool) { progress.push_back(percent); });
    persistence.Initialize(status, notification, container, callback, deviceType);
}

FamilyDevice::~FamilyDevice()
{
    CoUninitialize();
}

CUpDownLoadEnvironment FamilyDevice::Environment()
{
    CUpDownLoadEnvironment environment;
    environment.communicationService = &communication;
    environment.parameters = &parameters;
    environment.commonServices = &services;
    environment.dtmBase = &notification;
    environment.identificationService = &identification;
    environment.dtmStatus = &status;
    environment.persistenceManager = &persistence;
    environment.auditService = &audit;
    environment.containerServices = &container;
    return environment;
}
