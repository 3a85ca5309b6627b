// The DTM object itself: construction, initialisation, the settings and the logger, the device
// type and the observers it registers.
#include "dtm_server/core/DTMCoreImpl.h"

#include "DeviceModel/model/Initializers.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/services/PersistenceService.h"
#include "dtm_server/DTMSpecific/QuolanDeviceModel.h"
#include "dtm_server/core/TypeLibraries.h"
#include "fdt/base/DTMStateMachine.h"
#include "fdt/base/PersistenceManager.h"
#include "fdt/documents/DeviceType.h"
#include "fdt/documents/FunctionManager.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/module/Paths.h"
#include "foundation/threads/CurrentModule.h"
#include "foundation/threads/MessagePump.h"

void CDeviceTag::ReadFromXML(const std::wstring& xml)
{
    CAutoLock lock(m_lock);
    m_tag.ReadFromXML(xml);
}

std::wstring CDeviceTag::WriteToXML() const
{
    CAutoLock lock(m_lock);
    return m_tag.WriteToXML();
}

bool CDeviceTag::IsModified() const
{
    CAutoLock lock(m_lock);
    return m_tag.IsModified();
}

void CDeviceTag::ClearModified()
{
    CAutoLock lock(m_lock);
    m_tag.ClearModified();
}

std::wstring CDeviceTag::GetValue() const
{
    CAutoLock lock(m_lock);
    return m_tag.GetValue();
}

bool CDeviceTag::SetValue(const std::wstring& value)
{
    CAutoLock lock(m_lock);
    const bool changed = m_tag.GetValue() != value;
    m_tag.SetValue(value);
    return changed;
}

CDTMCoreImpl::~CDTMCoreImpl()
{
    // Terminate has ended them unless it never ran (a creation that failed): nothing that the
    // threads use may go under them.
    EndThreads();
}

bool CDTMCoreImpl::Initialize(HMODULE module, IDtm* self)
{
    // Every call across apartments and every event to the frame takes one of these libraries and
    // lets it go again, on whichever thread of the DTM it runs.
    com::KeepLoaded<dtm::FdtLibrary, dtm::BaseServicesLibrary, dtm::UserInterfaceLibrary, dtm::ObserveLibrary>();
    try
    {
        m_moduleFolder = GetModuleDirectory(module != nullptr ? module : CurrentModule());
    }
    catch (...)
    {
        return false;
    }
    ReadSettings();
    m_branding.Initialize(L".\\XML\\DTMInfo.xml");
    return CDTMBase::Initialize(module, self);
}

void CDTMCoreImpl::ReadSettings()
{
    m_settings = ReadDTMSettings(CombinePath(m_moduleFolder, L".\\XML\\DTMSettings.xml"));
}

void CDTMCoreImpl::Callback_GetLoggerConfiguration()
{
    try
    {
        OSVERSIONINFOW version{};
        version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        GetVersionExW(&version);
#pragma GCC diagnostic pop
        const std::wstring appData = version.dwMajorVersion >= 6 ? GetApplicationDataFolder() : std::wstring();
        const std::wstring outputFile = LogOutputFile(m_settings, version.dwMajorVersion, appData, m_moduleFolder);
        if (version.dwMajorVersion >= 6)
            CreateDirectoryPath(LogFolder(appData));
        GetLogger().Configure(LoggerConfiguration(outputFile, m_settings));
    }
    catch (...)
    {
        // Logging stays unconfigured; there is nowhere to report it.
    }
}

std::wstring CDTMCoreImpl::Callback_GetTag()
{
    return m_tag.GetValue();
}

CLSID CDTMCoreImpl::Callback_GetClassID()
{
    return {0x3286F37E, 0xDACA, 0x4F6B, {0x84, 0x50, 0x4B, 0xD7, 0x87, 0x8F, 0x69, 0x43}};
}

void CDTMCoreImpl::Callback_SetDeviceType(CDeviceType& deviceType)
{
    // A frame may call InitNew after a failed Load: the functions, observers and persistable
    // items are registered once per object.
    const bool first = !m_deviceTypeRegistered;
    if (first)
        BuildFunctionList();
    m_deviceTypeName = deviceType.GetVerInfo_Name();
    m_tag.SetValue(m_deviceTypeName);
    m_slaveAddress.SetSlaveAddress(0);
    if (!first)
    {
        LinkSlaveAddressWithDeviceModel();
        return;
    }
    m_deviceTypeRegistered = true;
    InitializeDeviceModel(deviceType);
    LinkSlaveAddressWithDeviceModel();
    if (m_deviceModel && m_deviceModel->GetParameters() != nullptr)
    {
        CPrimitiveParameter& tag = DataSet(2).GetPrimitiveParameter(2);
        tag.AddParameterObserver(this);
        tag.AddUpdater(std::make_unique<CDummyUpdater>());
    }
    CPersistenceManager& persistence = GetPersistenceManager();
    persistence.AddPersistable(m_tag);
    persistence.AddPersistable(m_slaveAddress);
    if (IPersistenceService* model = m_deviceModel ? m_deviceModel->GetPersistenceService() : nullptr)
        persistence.AddPersistable(model->GetPersistence(), EEmptyText::MeansFailure);
    CStateTracker& tracker = GetStateMachine().GetStateTracker();
    tracker.RegisterObserver(EDTMState::CommunicationSet, EDTMState::Configured, *this);
    tracker.RegisterObserver(EDTMState::Configured, EDTMState::CommunicationSet, *this);
    tracker.RegisterStateObserver(EDTMState::ExistingCreated, *this);
}

void CDTMCoreImpl::OnStateChanged(EDTMState, EDTMState current, const std::wstring&)
{
    if (current == EDTMState::ExistingCreated)
        LinkSlaveAddressWithDeviceModel();
    Notification().SignalFunctionChanged();
}

bool CDTMCoreImpl::IsCommunicationSetNow()
{
    return GetStateMachine().IsCommunicationSet();
}
