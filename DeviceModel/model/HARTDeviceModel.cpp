#include "DeviceModel/model/HARTDeviceModel.h"

#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/commands/IdentificationService.h"
#include "DeviceModel/description/MenuBuilder.h"
#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "DeviceModel/services/DownloadService.h"
#include "DeviceModel/services/HARTExportService.h"
#include "DeviceModel/services/UploadService.h"
#include "fdt/base/BrandingManager.h"
#include "fdt/base/DTMBase.h"
#include "fdt/channels/ChannelAdministration.h"
#include "foundation/errors/BaseException.h"
#include "foundation/errors/ScopeExit.h"

// The HART command execution as the device methods' communication built-ins reach it.
class CMethodCommandChannel final : public IMethodCommandChannel
{
public:
    explicit CMethodCommandChannel(CHARTCommunicationService& service) : m_service(service) {}

    MethodExchangeStatus ExecuteCommand(const MethodCommand& command) override
    {
        return Status(m_service.ExecuteCommand({command.number, command.transaction}));
    }
    MethodExchangeStatus ExecuteCommandRaw(const MethodCommand& command) override
    {
        CHARTDataExchangeResult result;
        m_service.ExecuteCommandRaw({command.number, command.transaction}, result);
        return Status(result);
    }
    bool GetReadAdditionalStatus() const override { return m_service.GetReadAdditionalStatus(); }
    bool HasCommandAccess() const override { return true; }
    std::wstring FindResponseCodeDescription(int command, int code) const override
    {
        const CHARTCommand* found = m_service.GetCommandAssembler().GetCommand(command);
        const CHARTResponseCode* entry = found ? found->FindResponseCode(code) : nullptr;
        return entry ? entry->GetDescriptionKey() : std::wstring();
    }

private:
    static MethodExchangeStatus Status(const CHARTDataExchangeResult& result)
    {
        return {result.deviceStatus, result.isCommandResponse != 0, result.value};
    }

    CHARTCommunicationService& m_service;
};

CHARTDeviceModel::CHARTDeviceModel() = default;

CHARTDeviceModel::~CHARTDeviceModel()
{
    // The method layer sends through this model's command channel, a member that goes before the
    // base's: end the method layer first.
    m_operations.reset();
    m_methodEnvironment.reset();
}

void CHARTDeviceModel::InitializeFromDTM(CDTMBase* dtmBase, CHartAccessSynchron* hartAccess, int uiKind,
                                         const std::wstring& offlineProgId, const std::wstring& onlineProgId)
{
    auto record = std::make_unique<CHartBaseLibraryInterfaces>();
    if (dtmBase)
    {
        record->moduleFolder = GetOwnModuleDirectory();
        record->dtmBase = &dtmBase->Notification();
        record->SetUIManager(&dtmBase->GetUIManager());
        record->deviceType = &dtmBase->GetDeviceType();
        record->containerServices = &dtmBase->ContainerServices();
        record->functionManager = &dtmBase->GetFunctionManager();
        record->dtmStatus = &dtmBase->Status();
        record->persistenceManager = &dtmBase->GetPersistenceManager();
        record->userInfo = &dtmBase->GetUserInfo();
    }
    record->userDialog = m_userDialog;
    // The DTM base keeps the DTM's channels (process channels).
    record->channelAdministration = dtmBase;
    record->SetHartAccess(hartAccess);
    CDeviceType* deviceType = record->deviceType;
    IDTMNotification* notification = record->dtmBase;
    SetBaseLibraryInterfaces(std::move(record));
    Initialize(notification, uiKind, deviceType, offlineProgId, onlineProgId);
}

CHARTCommunicationService* CHARTDeviceModel::GetHARTCommunicationService() const
{
    return dynamic_cast<CHARTCommunicationService*>(m_communication.get());
}

CHartBaseLibraryInterfaces* CHARTDeviceModel::GetHartLibraryInterfaces() const
{
    return dynamic_cast<CHartBaseLibraryInterfaces*>(m_pBaseLibraryInterfaces.get());
}

void CHARTDeviceModel::CreateCommunicationServiceImpl()
{
    const CBaseLibraryInterfaces& record = *m_pBaseLibraryInterfaces;
    auto service = std::make_unique<CHARTCommunicationService>(CCommunicationServiceContext{
        *m_commonServices, m_parameters, record.dtmBase, record.dtmStatus, record.userDialog, record.notifier});
    if (const CHartBaseLibraryInterfaces* hart = GetHartLibraryInterfaces())
        service->SetHartAccess(hart->transport);
    m_communication = std::move(service);
    LogInfo(L"Communication is up and running!");
}

void CHARTDeviceModel::CreateIdentificationServiceImpl()
{
    const CHartBaseLibraryInterfaces* hart = GetHartLibraryInterfaces();
    if (!hart || !hart->transport)
        return;
    m_identification = std::make_unique<CHARTIdentificationService>(*hart->transport);
    LogInfo(L"Identification Service is up and running!");
}

void CHARTDeviceModel::CreateOperationsImpl()
{
    CHARTCommunicationService* communication = GetHARTCommunicationService();
    m_methodChannel = communication ? std::make_unique<CMethodCommandChannel>(*communication) : nullptr;
    m_methodEnvironment = std::make_unique<CHARTMethodEnvironment>(
        m_pBaseLibraryInterfaces->methodNotifier, m_parameters, m_methodChannel.get(), *m_commonServices,
        dynamic_cast<CHARTIdentificationService*>(m_identification.get()));
    // A method's working copy receives the source's whole buffer, so it is built by the same
    // initializers as the data sets: the family's table alone would place every value 8 bytes
    // early, where the standard parameters lie. Its updaters run no actions.
    m_methodEnvironment->SetWorkingCopyInitializer([this](CVirtualMemory& memory, ICommonServices& services) {
        CHARTParameterInitializer(&memory, &services, nullptr, CreateParameterCatalogue(memory, &services, nullptr))
            .Initialize();
    });
    auto operations = std::make_unique<COperations>(*m_methodEnvironment);
    COperations& created = *operations;
    m_operations = std::move(operations);
    if (auto methods = CreateMethodInitializer(*m_methodEnvironment))
        methods->Initialize();
    if (m_communication)
        m_communication->SetOperations(&created);
    LogInfo(L"Method Layer is up and ready!");
}

void CHARTDeviceModel::CreateExportServiceImpl(IDTMNotification* dtmBase)
{
    if (!m_communication)
        return;
    m_export = std::make_unique<CHARTExportService>(m_commonServices.get(), m_audit.get(), &m_parameters, dtmBase,
                                                    m_pBaseLibraryInterfaces->channelAdministration, *m_communication);
}

void CHARTDeviceModel::CreateUpDownLoadServices(CUpDownLoadEnvironment environment)
{
    m_upload = std::make_unique<CHartUploadService>(environment);
    m_download = std::make_unique<CDownloadService>(environment);
}

void CHARTDeviceModel::RunInitializers(CDeviceType* deviceType)
{
    Callback_RunInitializers(deviceType);
}

void CHARTDeviceModel::Callback_RunInitializers(CDeviceType*)
{
    try
    {
        IOperations* operations = GetOperations();
        CHARTParameterInitializer online(m_online.get(), m_commonServices.get(), operations,
                                         CreateParameterCatalogue(*m_online, m_commonServices.get(), operations));
        // Without common services: the names enter the name lookup once, from the online run.
        CHARTParameterInitializer offline(m_offline.get(), nullptr, operations,
                                          CreateParameterCatalogue(*m_offline, nullptr, operations));
        auto lists = CreateCommunicationServiceInitializer(m_upload.get(), m_download.get());
        std::unique_ptr<IInitializer> commands;
        if (m_communication)
            commands = std::make_unique<CCommandInitializerCustom>(
                CreateCommandTable(m_communication->GetCommandAssembler(), m_communication->GetCommandSelector()));

        online.Initialize();
        offline.Initialize();
        if (commands)
            commands->Initialize();
        if (lists)
            lists->Initialize();

        if (auto* builder = dynamic_cast<CMenuBuilder*>(m_uiService.get()))
            if (auto menus = CreateMenuInitializer(*builder))
                menus->Initialize();

        if (std::unique_ptr<IInitializer> settings = CreateServicesInitializer())
        {
            m_servicesInitializer = settings.get();
            const CScopeExit clear([this] { m_servicesInitializer = nullptr; });
            settings->Initialize();
        }
    }
    catch (...)
    {
        RethrowCurrent(L"CHARTDeviceModel::Callback_RunInitializers");
    }
}

std::unique_ptr<IInitializer> CHARTDeviceModel::CreateParameterCatalogue(IVirtualMemory&, ICommonServices*,
                                                                         IOperations*)
{
    return nullptr;
}

std::unique_ptr<IInitializer> CHARTDeviceModel::CreateCommandTable(CCommandAssembler&, CCommandSelector&)
{
    return nullptr;
}

std::unique_ptr<IInitializer> CHARTDeviceModel::CreateCommunicationServiceInitializer(IUploadService*,
                                                                                      IDownloadService*)
{
    return nullptr;
}

std::unique_ptr<IInitializer> CHARTDeviceModel::CreateMethodInitializer(CHARTMethodEnvironment&)
{
    return nullptr;
}

std::unique_ptr<IInitializer> CHARTDeviceModel::CreateMenuInitializer(IMenuBuilder&)
{
    return nullptr;
}

std::unique_ptr<IInitializer> CHARTDeviceModel::CreateServicesInitializer()
{
    return nullptr;
}
