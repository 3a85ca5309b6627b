#pragma once
// The device model: the one object that owns both data sets of device parameters and every
// device service, creates them in a fixed order when the DTM receives its device type, and
// destroys them when the DTM object goes away. The DTM core uses it through IDeviceModel; the
// services find each other through what the device model hands them when it creates them.
//
// The base is abstract over the protocol: the communication service, the method layer, the
// identification service and the export service come from hooks of a derived model.
//
// Threads: Initialize and the destructor run on the frame's thread. The device model takes no
// lock of its own; the parameter set's lock guards parameter access by the services.
#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/services/EnvironmentRecords.h"

#include <memory>
#include <string>

class CCommunicationService;
class CHARTMethodEnvironment;
class CVirtualMemory;
class IAuditService;
class IDocumentationService;
class IDownloadService;
class IExportService;
class IIdentificationService;
class IMethodOperations;
class IObserveService;
class IOnlineConsistencyService;
class IPersistenceService;
class IUIService;
class IUploadService;

// Every getter answers the stored pointer: none when the service was not created. None creates
// anything or throws.
class IDeviceModel
{
public:
    virtual ~IDeviceModel() = default;
    virtual IParameters* GetParameters() = 0;
    virtual CCommunicationService* GetCommunicationService() = 0;
    virtual IUIService* GetUIService() = 0;
    virtual IUploadService* GetUploadService() = 0;
    virtual IObserveService* GetObserveService() = 0;
    virtual IDownloadService* GetDownloadService() = 0;
    virtual IDocumentationService* GetDocumentationService() = 0;
    virtual IAuditService* GetAuditService() = 0;
    virtual IIdentificationService* GetIdentificationService() = 0;
    virtual IPersistenceService* GetPersistenceService() = 0;
    virtual IExportService* GetExportService() = 0;
    virtual IMethodOperations* GetOperations() = 0;
    virtual IOnlineConsistencyService* GetOnlineConsistencyService() = 0;
    virtual ICommonServices* GetCommonServices() = 0;
};

// UI kinds: the UI service read from a layout file, or the one the family's menu tree builds.
enum EUIKind : int
{
    UIKindLayoutFile = 0,
    UIKindMenuBuilder = 1,
};

class CDeviceModelBase : public IDeviceModel
{
public:
    // Creates the common services (device-model logger and name lookup) and nothing else.
    CDeviceModelBase();
    ~CDeviceModelBase() override;
    CDeviceModelBase(const CDeviceModelBase&) = delete;
    CDeviceModelBase& operator=(const CDeviceModelBase&) = delete;

    IParameters* GetParameters() override { return &m_parameters; }
    CCommunicationService* GetCommunicationService() override { return m_communication.get(); }
    IUIService* GetUIService() override { return m_uiService.get(); }
    IUploadService* GetUploadService() override { return m_upload.get(); }
    IObserveService* GetObserveService() override { return m_observe.get(); }
    IDownloadService* GetDownloadService() override { return m_download.get(); }
    IDocumentationService* GetDocumentationService() override { return m_documentation.get(); }
    IAuditService* GetAuditService() override { return m_audit.get(); }
    IIdentificationService* GetIdentificationService() override { return m_identification.get(); }
    IPersistenceService* GetPersistenceService() override { return m_persistence.get(); }
    IExportService* GetExportService() override { return m_export.get(); }
    IMethodOperations* GetOperations() override;
    IOnlineConsistencyService* GetOnlineConsistencyService() override { return m_consistency.get(); }
    ICommonServices* GetCommonServices() override { return m_commonServices.get(); }

    // The framework's objects; set before Initialize. The device model owns the record.
    void SetBaseLibraryInterfaces(std::unique_ptr<CBaseLibraryInterfaces> record);

    // Creates, in this order, the data sets, the communication service, the identification
    // service, the FDT services (audit, upload and download, observe, documentation,
    // persistence), the method layer, the export service and the UI service, runs the
    // initializers and then the updaters of the offline and the online data set, gives data set 1
    // its edit buffer, and last creates the online consistency service. The two ProgIDs are the
    // notification targets of the two data sets. The first failing step ends the start-up: it is
    // logged, the frame is told, and the error goes to the caller. Called once.
    virtual void Initialize(IDTMNotification* dtmBase, int uiKind, CDeviceType* deviceType,
                            const std::wstring& offlineProgId, const std::wstring& onlineProgId);

    CVirtualMemory* GetOfflineDataSet() const { return m_offline.get(); }
    CVirtualMemory* GetOnlineDataSet() const { return m_online.get(); }
    CHARTMethodEnvironment* GetMethodEnvironment() const { return m_methodEnvironment.get(); }

protected:
    // The protocol's services, created into the members below.
    virtual void CreateCommunicationServiceImpl() = 0;
    virtual void CreateOperationsImpl() = 0;
    virtual void CreateIdentificationServiceImpl() = 0;
    virtual void CreateExportServiceImpl(IDTMNotification* dtmBase) = 0;
    // Right after the UI service exists.
    virtual void CreateUIServiceImpl() {}
    virtual void CreateUpDownLoadServices(CUpDownLoadEnvironment environment);
    virtual void RunInitializers(CDeviceType* deviceType);
    virtual void CreateObserveService(CObserveEnvironment* environment);

    void LogInfo(const std::wstring& text) const;
    void LogError(const std::wstring& text, const std::wstring& detail) const;

    // Declared in the order they are destroyed last to first; the destructor resets the services
    // explicitly before the data sets they use.
    std::unique_ptr<ICommonServices> m_commonServices;
    CParameters m_parameters;
    CBinaryBuffer m_offlineBuffer;
    CBinaryBuffer m_onlineBuffer;
    std::unique_ptr<CBaseLibraryInterfaces> m_pBaseLibraryInterfaces;
    std::unique_ptr<CVirtualMemory> m_offline;
    std::unique_ptr<CVirtualMemory> m_online;
    std::unique_ptr<CCommunicationService> m_communication;
    std::unique_ptr<CHARTMethodEnvironment> m_methodEnvironment;
    std::unique_ptr<IMethodOperations> m_operations;
    std::unique_ptr<IAuditService> m_audit;
    std::unique_ptr<IIdentificationService> m_identification;
    std::unique_ptr<IUploadService> m_upload;
    std::unique_ptr<IDownloadService> m_download;
    std::unique_ptr<IObserveService> m_observe;
    std::unique_ptr<IDocumentationService> m_documentation;
    std::unique_ptr<IPersistenceService> m_persistence;
    std::unique_ptr<IExportService> m_export;
    std::unique_ptr<IUIService> m_uiService;
    std::unique_ptr<IOnlineConsistencyService> m_consistency;
    // File name of the UI layout for UI kind 0, in the module folder.
    std::wstring m_layoutFileName;
    std::wstring m_offlineProgId;
    std::wstring m_onlineProgId;

private:
    void CreateCore();
    void CreateCommunicationService();
    void CreateIdentificationService();
    void CreateFDTServices(IDTMNotification* dtmBase);
    void CreateOperations();
    void CreateExportService(IDTMNotification* dtmBase);
    void CreateUIService(int uiKind, IDTMNotification* dtmBase);
    void CreateOnlineConsistencyService();
    void RunDataSetUpdaters();
    void CreateEditBuffer();
    void SignalError(const wchar_t* key) const;
};
