#include "DeviceModel/model/DeviceModel.h"

#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/commands/IdentificationService.h"
#include "DeviceModel/description/MenuBuilder.h"
#include "DeviceModel/description/UIService.h"
#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "DeviceModel/services/AuditService.h"
#include "DeviceModel/services/DocumentationService.h"
#include "DeviceModel/services/DownloadService.h"
#include "DeviceModel/services/ExportService.h"
#include "DeviceModel/services/ObserveService.h"
#include "DeviceModel/services/OnlineConsistencyService.h"
#include "DeviceModel/services/PersistenceService.h"
#include "DeviceModel/services/UploadService.h"
#include "fdt/services/DTMNotification.h"
#include "foundation/errors/BaseException.h"
#include "foundation/module/Paths.h"
#include "foundation/text/LanguageSupport.h"

#include <source_location>

namespace
{
std::wstring Here(const std::source_location& where = std::source_location::current())
{
    return FormatSourceLocation(where);
}

// A create step: whatever its body throws goes on as a CBaseException with the step's source line
// added; the step itself logs nothing.
template <typename Body>
void RunStep(const std::wstring& source, Body&& body)
{
    try
    {
        body();
    }
    catch (...)
    {
        RethrowCurrent(source);
    }
}
} // namespace

CDeviceModelBase::CDeviceModelBase() : m_commonServices(std::make_unique<CCommonServices>()) {}

CDeviceModelBase::~CDeviceModelBase()
{
    if (m_commonServices)
        LogInfo(L"Shutting down Device Model ...");
    // The services first, then the data sets and communication they were given, then the method
    // layer and the record; the logger and the name lookup last, so no destructor outlives them.
    m_uiService.reset();
    m_upload.reset();
    m_download.reset();
    m_identification.reset();
    m_documentation.reset();
    m_persistence.reset();
    m_export.reset();
    m_audit.reset();
    m_consistency.reset();
    m_observe.reset();
    m_offline.reset();
    m_online.reset();
    m_communication.reset();
    m_operations.reset();
    m_pBaseLibraryInterfaces.reset();
    m_methodEnvironment.reset();
}

IMethodOperations* CDeviceModelBase::GetOperations()
{
    return m_operations.get();
}

void CDeviceModelBase::SetBaseLibraryInterfaces(std::unique_ptr<CBaseLibraryInterfaces> record)
{
    m_pBaseLibraryInterfaces = std::move(record);
}

void CDeviceModelBase::Initialize(IDTMNotification* dtmBase, int uiKind, CDeviceType* deviceType,
                                  const std::wstring& offlineProgId, const std::wstring& onlineProgId)
{
    const std::wstring source = Here();
    m_offlineProgId = offlineProgId;
    m_onlineProgId = onlineProgId;
    if (!m_pBaseLibraryInterfaces)
    {
        LogInfo(L"Device Model can not be initialized because m_pBaseLibraryInterfaces is NULL!");
        throw CBaseException(source, EFrameworkError::NotSpecified, L"m_pBaseLibraryInterfaces is NULL");
    }
    if (!dtmBase)
    {
        LogInfo(L"Device Model can not be initialized because pDTMBase is NULL!");
        throw CBaseException(source, EFrameworkError::NotSpecified, L"pDTMBase is NULL");
    }
    CBaseException error;
    try
    {
        LogInfo(L"Initializing Device Model!");
        CreateCore();
        CreateCommunicationService();
        CreateIdentificationService();
        CreateFDTServices(dtmBase);
        CreateOperations();
        CreateExportService(dtmBase);
        CreateUIService(uiKind, dtmBase);
        RunStep(source, [&] { RunInitializers(deviceType ? deviceType : m_pBaseLibraryInterfaces->deviceType); });
        RunStep(source, [&] { RunDataSetUpdaters(); });
        RunStep(source, [&] { CreateEditBuffer(); });
        CreateOnlineConsistencyService();
        LogInfo(L"Device Model is up and running!");
    }
    catch (...)
    {
        error = CollectCurrent(source);
    }
    if (!error.IsSet())
        return;
    LogError(L"Could not create Device Model", error.GetMessage());
    SignalError(L"ERROR_CREATING_DEVICE_MODEL");
    error.Rethrow(source);
}

void CDeviceModelBase::CreateCore()
{
    RunStep(Here(), [&] {
        const CBaseLibraryInterfaces& record = *m_pBaseLibraryInterfaces;
        m_online = std::make_unique<CVirtualMemory>(&m_onlineBuffer, m_commonServices.get(), L"OnlineParameters", true);
        m_online->SetNotificationSink(record.notificationSink);
        m_online->AddNotificationTarget(m_onlineProgId);
        LogInfo(L"Diagnosis Parameters are up and running!");

        m_offline =
            std::make_unique<CVirtualMemory>(&m_offlineBuffer, m_commonServices.get(), L"OfflineParameters", false);
        m_offline->AddNotificationTarget(m_offlineProgId);
        m_offline->SetNotificationSink(record.notificationSink);
        LogInfo(L"Configuration Parameters are up and running!");

        m_online->SetDataSetId(OnlineDataSet);
        m_offline->SetDataSetId(OfflineDataSet);
        m_parameters.AddVirtualMemory(m_online.get(), OnlineDataSet);
        m_parameters.AddVirtualMemory(m_offline.get(), OfflineDataSet);
        m_parameters.SelectVirtualMemory(OnlineDataSet);
    });
}

void CDeviceModelBase::CreateCommunicationService()
{
    RunStep(Here(), [&] { CreateCommunicationServiceImpl(); });
}

void CDeviceModelBase::CreateIdentificationService()
{
    RunStep(Here(), [&] { CreateIdentificationServiceImpl(); });
}

void CDeviceModelBase::CreateFDTServices(IDTMNotification* dtmBase)
{
    RunStep(Here(), [&] {
        const CBaseLibraryInterfaces& record = *m_pBaseLibraryInterfaces;
        auto audit = std::make_unique<CAuditService>(m_commonServices.get(), record.dtmBase);
        audit->Start();
        m_audit = std::move(audit);

        CUpDownLoadEnvironment transfers;
        transfers.communicationService = m_communication.get();
        transfers.parameters = &m_parameters;
        transfers.commonServices = m_commonServices.get();
        transfers.dtmBase = record.dtmBase;
        transfers.identificationService = m_identification.get();
        transfers.dtmStatus = record.dtmStatus;
        transfers.persistenceManager = record.persistenceManager;
        transfers.auditService = m_audit.get();
        transfers.containerServices = record.containerServices;
        transfers.userDialog = record.userDialog;
        CreateUpDownLoadServices(transfers);

        CObserveEnvironment observe;
        observe.parameters = &m_parameters;
        observe.uiManager = record.uiManager;
        observe.notifier = record.notifier;
        CreateObserveService(&observe);

        CDocumentationServiceContext documentation;
        documentation.notification = dtmBase;
        documentation.status = record.dtmStatus;
        documentation.userInfo = record.userInfo;
        documentation.services = m_commonServices.get();
        documentation.parameters = &m_parameters;
        documentation.deviceType = record.deviceType;
        documentation.functionManager = record.functionManager;
        documentation.communication = GetCommunicationService();
        m_documentation = std::make_unique<CDocumentationService>(documentation);

        m_persistence = std::make_unique<CPersistenceService>(m_commonServices.get(), m_parameters, record.dtmBase);
        LogInfo(L"FDT Services are up and running!");
    });
}

void CDeviceModelBase::CreateOperations()
{
    try
    {
        CreateOperationsImpl();
    }
    catch (...)
    {
        const CBaseException error = CollectCurrent(Here());
        LogError(L"Could not create operations", error.GetMessage());
        SignalError(L"ERROR_CREATING_OPERATIONS");
        error.Rethrow(Here());
    }
}

void CDeviceModelBase::CreateExportService(IDTMNotification* dtmBase)
{
    try
    {
        CreateExportServiceImpl(dtmBase);
    }
    catch (...)
    {
        const CBaseException error = CollectCurrent(Here());
        LogError(L"Could not create Export Service", error.GetMessage());
        SignalError(L"ERROR_CREATING_EXPORT_SERVICE");
        error.Rethrow(Here());
    }
}

void CDeviceModelBase::CreateUIService(int uiKind, IDTMNotification* dtmBase)
{
    RunStep(Here(), [&] {
        IMethodOperations* operations = GetOperations();
        if (uiKind == UIKindLayoutFile)
        {
            const std::wstring path = CombinePath(m_pBaseLibraryInterfaces->moduleFolder, m_layoutFileName);
            m_uiService = std::make_unique<CUIService>(&m_parameters, m_communication.get(), m_commonServices.get(),
                                                       m_documentation.get(), dtmBase, m_audit.get(), operations, path);
        }
        else if (uiKind == UIKindMenuBuilder)
            m_uiService = std::make_unique<CMenuBuilder>(&m_parameters, m_communication.get(), m_commonServices.get(),
                                                         m_documentation.get(), dtmBase, m_audit.get(), operations);
        CreateUIServiceImpl();
        LogInfo(L"UI Service is up and running!");
        if (auto* documentation = dynamic_cast<CDocumentationService*>(m_documentation.get()))
            documentation->SetUIService(m_uiService.get());
        if (m_methodEnvironment)
        {
            m_methodEnvironment->SetUIService(m_uiService.get());
            // Method pages describe their parameters as the views do.
            if (auto* service = dynamic_cast<CUIServiceBase*>(m_uiService.get()))
                m_methodEnvironment->SetControlDataDescriber(&service->GetControlDataDescriber());
        }
    });
}

void CDeviceModelBase::CreateOnlineConsistencyService()
{
    try
    {
        m_consistency =
            std::make_unique<COnlineConsistencyService>(*m_communication, *m_online, *m_pBaseLibraryInterfaces);
    }
    catch (...)
    {
        throw CollectCurrent(Here());
    }
}

void CDeviceModelBase::RunDataSetUpdaters()
{
    IMenuBuilder* builder = dynamic_cast<IMenuBuilder*>(m_uiService.get());
    m_offline->RunUpdaters(builder);
    m_online->RunUpdaters(builder);
}

void CDeviceModelBase::CreateEditBuffer()
{
    if (IParameterBufferAdministration* administration =
            m_parameters.GetVirtualMemory(OfflineDataSet).GetBufferAdministration())
        administration->CreateEditBuffer();
}

void CDeviceModelBase::CreateUpDownLoadServices(CUpDownLoadEnvironment environment)
{
    m_upload = std::make_unique<CUploadService>(environment);
    m_download = std::make_unique<CDownloadService>(environment);
}

void CDeviceModelBase::RunInitializers(CDeviceType*) {}

void CDeviceModelBase::CreateObserveService(CObserveEnvironment* environment)
{
    m_observe = std::make_unique<CObserveService>(environment);
}

void CDeviceModelBase::LogInfo(const std::wstring& text) const
{
    if (m_commonServices)
        m_commonServices->GetLogger().LogInfo(text, {});
}

void CDeviceModelBase::LogError(const std::wstring& text, const std::wstring& detail) const
{
    if (m_commonServices)
        m_commonServices->GetLogger().Log(SeverityError, text, detail);
}

void CDeviceModelBase::SignalError(const wchar_t* key) const
{
    if (m_pBaseLibraryInterfaces && m_pBaseLibraryInterfaces->dtmBase)
        m_pBaseLibraryInterfaces->dtmBase->SignalError(GetLanguageText(key));
}
