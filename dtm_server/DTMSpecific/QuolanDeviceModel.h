#pragma once
// The device model of the Quolan family: the HART device model with the family's tables,
// relation updaters, service settings, methods and menus, and the family's identification.
// After the initializers it gives the four trim and loop methods a common label (their own
// label becomes their button text) and the online polling address its own tooltip.
#include "DeviceModel/model/HARTDeviceModel.h"
#include "dtm_server/DTMSpecific/RelationUpdaters.h"

class CQuolanDeviceModel final : public CHARTDeviceModel
{
public:
    CQuolanDeviceModel();
    ~CQuolanDeviceModel() override;

protected:
    void CreateIdentificationServiceImpl() override;
    void Callback_RunInitializers(CDeviceType* deviceType) override;

    std::unique_ptr<IInitializer> CreateParameterCatalogue(IVirtualMemory& memory, ICommonServices* services,
                                                           IOperations* operations) override;
    std::unique_ptr<IInitializer> CreateCommandTable(CCommandAssembler& assembler, CCommandSelector& selector) override;
    std::unique_ptr<IInitializer> CreateCommunicationServiceInitializer(IUploadService* upload,
                                                                        IDownloadService* download) override;
    std::unique_ptr<IInitializer> CreateMethodInitializer(CHARTMethodEnvironment& environment) override;
    std::unique_ptr<IInitializer> CreateMenuInitializer(IMenuBuilder& builder) override;
    std::unique_ptr<IInitializer> CreateServicesInitializer() override;

private:
    void RelabelMethods();

    CFamilyUpdaterFactory m_updaters;
};
