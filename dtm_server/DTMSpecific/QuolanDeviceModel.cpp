#include "dtm_server/DTMSpecific/QuolanDeviceModel.h"

#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/methods/Operations.h"
#include "dtm_server/DTMSpecific/CommandTable.h"
#include "dtm_server/DTMSpecific/FamilyIds.h"
#include "dtm_server/DTMSpecific/MenuInitializer.h"
#include "dtm_server/DTMSpecific/MethodInitializer.h"
#include "dtm_server/DTMSpecific/ParameterTable.h"
#include "dtm_server/DTMSpecific/QuolanIdentificationService.h"
#include "dtm_server/DTMSpecific/ServiceSettings.h"

#include <array>

namespace
{
// A generated body of the family, run through the device model's initializer interface.
template <typename Body>
class CInitializerOf final : public IInitializer
{
public:
    template <typename... Arguments>
    explicit CInitializerOf(Arguments&&... arguments) : m_body(std::forward<Arguments>(arguments)...)
    {}
    void Initialize() override { m_body.Initialize(); }

private:
    Body m_body;
};

// loop_test, zero_trim, dac_trim, scaled_dac_trim.
constexpr std::array<std::int32_t, 4> appliedZeroMethods{20011, 20015, 20012, 20013};
constexpr wchar_t appliedZeroLabel[] = L"applied_zero_method_Label";
} // namespace

CQuolanDeviceModel::CQuolanDeviceModel() = default;
CQuolanDeviceModel::~CQuolanDeviceModel() = default;

void CQuolanDeviceModel::CreateIdentificationServiceImpl()
{
    const CHartBaseLibraryInterfaces* hart = GetHartLibraryInterfaces();
    if (!GetHARTCommunicationService() || !hart || !hart->transport)
        return;
    m_identification = std::make_unique<CQuolanIdentificationService>(*hart->transport);
    LogInfo(L"Identification Service is up and running!");
}

void CQuolanDeviceModel::Callback_RunInitializers(CDeviceType* deviceType)
{
    CHARTDeviceModel::Callback_RunInitializers(deviceType);
    if (GetMethodEnvironment())
        RelabelMethods();
    IVirtualMemory* current = GetParameters()->GetCurrentVirtualMemory();
    if (current && current->HasParameter(quolan::PollingAddress))
        current->GetParameter(quolan::PollingAddress)->SetHelp(L"Quolan_POLLINGADDRESS_TOOLTIP");
}

void CQuolanDeviceModel::RelabelMethods()
{
    CMethodStore& store = GetMethodEnvironment()->GetMethodStore();
    for (const std::int32_t id : appliedZeroMethods)
    {
        IMethod* method = store.GetMethod(id);
        if (!method)
            continue;
        const std::wstring label = method->GetLabel();
        method->SetLabel(appliedZeroLabel);
        method->SetButtonText(label);
    }
}

std::unique_ptr<IInitializer> CQuolanDeviceModel::CreateParameterCatalogue(IVirtualMemory& memory,
                                                                           ICommonServices* services,
                                                                           IOperations* operations)
{
    return std::make_unique<CInitializerOf<CParameterInitializer>>(&memory, services, operations, &m_updaters);
}

std::unique_ptr<IInitializer> CQuolanDeviceModel::CreateCommandTable(CCommandAssembler& assembler,
                                                                     CCommandSelector& selector)
{
    return std::make_unique<CInitializerOf<CCommandInitializer>>(&assembler, &selector);
}

std::unique_ptr<IInitializer> CQuolanDeviceModel::CreateCommunicationServiceInitializer(IUploadService* upload,
                                                                                        IDownloadService* download)
{
    return std::make_unique<CCommunicationServiceInitializer>(upload, download);
}

std::unique_ptr<IInitializer> CQuolanDeviceModel::CreateMethodInitializer(CHARTMethodEnvironment& environment)
{
    return std::make_unique<CInitializerOf<CMethodInitializer>>(&environment);
}

std::unique_ptr<IInitializer> CQuolanDeviceModel::CreateMenuInitializer(IMenuBuilder& builder)
{
    return std::make_unique<CInitializerOf<CMenuInitializer>>(&builder);
}

std::unique_ptr<IInitializer> CQuolanDeviceModel::CreateServicesInitializer()
{
    return std::make_unique<CDeviceModelServicesInitializer>(this);
}
