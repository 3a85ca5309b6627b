#pragma once
// The device model for HART devices: the HART communication service, the method layer, the HART
// identification, export and upload services, and the run of the device family's initializers
// in their fixed order. A family's device model derives from it and supplies the generated
// initializers through the Create...Initializer hooks.
#include "DeviceModel/model/DeviceModel.h"
#include "DeviceModel/model/Initializers.h"

#include <memory>
#include <string>

class CDTMBase;
class CHartAccessSynchron;
class CHARTCommunicationService;

class CHARTDeviceModel : public CDeviceModelBase
{
public:
    CHARTDeviceModel();
    ~CHARTDeviceModel() override;

    // The DTM core's entry, on the frame's thread when the DTM receives its device type: builds
    // the HART record from the DTM base (its UI manager, device type, container services,
    // function manager, status and persistence manager, the module folder and `hartAccess`,
    // borrowed) and starts the device model. Failures of the start-up reach the caller.
    void InitializeFromDTM(CDTMBase* dtmBase, CHartAccessSynchron* hartAccess, int uiKind,
                           const std::wstring& offlineProgId, const std::wstring& onlineProgId);

    // Before InitializeFromDTM, borrowed: the frame's message boxes (response codes, the
    // download's question).
    void SetUserDialog(IUserDialog* dialog) { m_userDialog = dialog; }

    // The HART communication service, or none.
    CHARTCommunicationService* GetHARTCommunicationService() const;

    // Set only while the device-model services initializer runs.
    IInitializer* GetServicesInitializer() const { return m_servicesInitializer; }

protected:
    void CreateCommunicationServiceImpl() override;
    void CreateOperationsImpl() override;
    void CreateIdentificationServiceImpl() override;
    void CreateExportServiceImpl(IDTMNotification* dtmBase) override;
    void CreateUpDownLoadServices(CUpDownLoadEnvironment environment) override;
    void RunInitializers(CDeviceType* deviceType) override;

    // Online parameters, offline parameters, commands, upload and download lists, menus (when
    // the UI service is a menu builder), last the services' settings. A failure passes on.
    virtual void Callback_RunInitializers(CDeviceType* deviceType);

    // The family's generated bodies; none where the family has no such table.
    virtual std::unique_ptr<IInitializer> CreateParameterCatalogue(IVirtualMemory& memory, ICommonServices* services,
                                                                   IOperations* operations);
    virtual std::unique_ptr<IInitializer> CreateCommandTable(CCommandAssembler& assembler, CCommandSelector& selector);
    virtual std::unique_ptr<IInitializer> CreateCommunicationServiceInitializer(IUploadService* upload,
                                                                                IDownloadService* download);
    virtual std::unique_ptr<IInitializer> CreateMethodInitializer(CHARTMethodEnvironment& environment);
    virtual std::unique_ptr<IInitializer> CreateMenuInitializer(IMenuBuilder& builder);
    virtual std::unique_ptr<IInitializer> CreateServicesInitializer();

    // The HART form of the record, or none when the record is a plain one.
    CHartBaseLibraryInterfaces* GetHartLibraryInterfaces() const;

private:
    IInitializer* m_servicesInitializer = nullptr;
    IUserDialog* m_userDialog = nullptr;
    std::unique_ptr<class CMethodCommandChannel> m_methodChannel;
};
