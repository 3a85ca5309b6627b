// The DTM object over its device model: the start-up for the device type, the device's tag and
// address, the data-set edits, and the work that moves whole data sets or checks the device.
#include "dtm_server/core/DTMCoreImpl.h"

#include "dtm_server/core/CoreHelpers.h"

#include "DeviceModel/commands/IdentificationService.h"
#include "DeviceModel/description/MenuBuilder.h"
#include "DeviceModel/description/MenuItem.h"
#include "DeviceModel/description/UIService.h"
#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/model/Initializers.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/parameters/ValueWrapper.h"
#include "DeviceModel/services/DocumentationService.h"
#include "DeviceModel/services/DownloadService.h"
#include "DeviceModel/services/ExportService.h"
#include "DeviceModel/services/OnlineConsistencyService.h"
#include "DeviceModel/services/PersistenceService.h"
#include "DeviceModel/services/UploadService.h"
#include "dtm_server/DTMSpecific/QuolanDeviceModel.h"
#include "fdt/base/PersistenceManager.h"
#include "fdt/base/UIManager.h"
#include "fdt/base/UserDialog.h"
#include "fdt/documents/DTMParameterDocument.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/XmlDom.h"
#include "platform/idl/NotificationIds.h"

#include <mutex>
#include <utility>

namespace
{
constexpr int TagParameter = 2;
constexpr int PollingAddressParameter = 1;

// The help context of each online menu: 1005006 + n gets 103 + n; 102 is not used.
struct MenuHelp
{
    long menuId;
    long contextId;
};
constexpr MenuHelp menuHelp[] = {
    {1005002, 100}, {1005003, 101}, {1005006, 103}, {1005007, 104}, {1005008, 105}, {1005009, 106}, {1005010, 107},
    {1005011, 108}, {1005012, 109}, {1005013, 110}, {1005014, 111}, {1005015, 112}, {1005016, 113},
};

} // namespace

using dtm_core::Collected;
using dtm_core::Source;

CDTMCoreImpl::CDTMCoreImpl() : m_deviceModel(std::make_unique<CQuolanDeviceModel>()) {}

IDeviceModel* CDTMCoreImpl::GetDeviceModel() const
{
    return m_deviceModel.get();
}

IMethodOperations* CDTMCoreImpl::Operations() const
{
    return m_deviceModel ? m_deviceModel->GetOperations() : nullptr;
}

IVirtualMemory& CDTMCoreImpl::DataSet(long dataSetId) const
{
    if (!m_deviceModel)
        ThrowError(EFrameworkError::NotInitialized, L"device model");
    return m_deviceModel->GetParameters()->GetVirtualMemory(static_cast<int>(dataSetId));
}

ICommunicationOptimizer* CDTMCoreImpl::Optimizer() const
{
    CCommunicationService* communication = m_deviceModel ? m_deviceModel->GetCommunicationService() : nullptr;
    return communication ? communication->GetCommunicationOptimizer() : nullptr;
}

void CDTMCoreImpl::ClearCommunicationOptimizer()
{
    if (ICommunicationOptimizer* optimizer = Optimizer())
        optimizer->Clear();
}

int CDTMCoreImpl::ShowDialog(int messageType, const std::wstring& title, const std::wstring& text, int buttons,
                             int defaultButton)
{
    return CUserDialog(&ContainerServices()).ShowDialog(messageType, title, text, buttons, defaultButton);
}

void CDTMCoreImpl::InitializeDeviceModel(CDeviceType&)
{
    if (!m_deviceModel)
    {
        Notification().SignalError(L"No Device Model available. DTM won't work.");
        return;
    }
    m_deviceModel->SetUserDialog(this);
    m_deviceModel->InitializeFromDTM(this, &m_hartAccess, UIKindMenuBuilder, L"", OnlineUIProgId);
    IUIService* ui = m_deviceModel->GetUIService();
    if (auto* builder = dynamic_cast<IMenuBuilder*>(ui))
        BindViewHelpIds(builder);
    if (auto* documentation = dynamic_cast<CDocumentationService*>(m_deviceModel->GetDocumentationService()))
    {
        documentation->AddDocumentation(200, 2, L"Online UI", L"online section");
        documentation->AddDocumentation(201, L"Online UI", GetLanguageText(L"CANNOT_PRINT_MESSAGE"));
    }
    if (ui)
    {
        ui->SetBrandingManager(&m_branding);
        ui->SetMaximumValueAge(10);
    }
    IVirtualMemory& online = DataSet(2);
    online.AddNotificationTarget(L"Quillet.UICtrl");
    online.GetPrimitiveParameter(PollingAddressParameter).SetDeviceAccess(false);
}

void CDTMCoreImpl::BindViewHelpIds(IMenuBuilder* builder)
{
    if (builder == nullptr)
        return;
    for (const MenuHelp& row : menuHelp)
    {
        // One menu that fails does not keep the next from its id.
        try
        {
            if (IMenuItem* menu = builder->GetMenu(row.menuId))
                menu->SetHelpContextId(row.contextId);
        }
        catch (...)
        {}
    }
}

void CDTMCoreImpl::LinkSlaveAddressWithDeviceModel()
{
    Collected("CDTMCoreImpl::LinkSlaveAddressWithDeviceModel", {}, [&] {
        if (!m_deviceModel || m_deviceModel->GetParameters() == nullptr)
            return;
        const std::uint8_t address = m_slaveAddress.GetSlaveAddress();
        IVirtualMemory& online = DataSet(2);
        {
            CParameterLockHold hold(online.GetLock());
            online.GetNumericParameter(PollingAddressParameter).GetValueWrapper().SetUInt8(address);
        }
        if (IParameterBufferAdministration* buffers = online.GetBufferAdministration())
            buffers->ApplyEdits();
    });
}

void CDTMCoreImpl::TakeTagFromDevice()
{
    IVirtualMemory& online = DataSet(2);
    std::wstring tag;
    {
        CParameterLockHold hold(online.GetLock());
        tag = online.GetPrimitiveParameter(TagParameter).GetValueWrapper().GetText();
    }
    m_tag.SetValue(tag);
}

void CDTMCoreImpl::OnParameterValueChanged(int parameterId, int)
{
    if (parameterId != TagParameter)
        return;
    TakeTagFromDevice();
    Notification().SignalParameterChanged();
}

void CDTMCoreImpl::OnParameterChanged(int parameterId, int)
{
    if (parameterId != TagParameter)
        return;
    TakeTagFromDevice();
    Notification().SignalParameterChanged();
    PushBackRequest(std::make_unique<CommandRequest>(ECommandRequestKind::ERequestParameterChanged, L""));
}

void CDTMCoreImpl::ApplyDataSetEdits(long dataSetId)
{
    if (dataSetId != 1)
        return;
    bool unapplied = false;
    if (IParameterBufferAdministration* buffers = DataSet(1).GetBufferAdministration())
    {
        unapplied = buffers->HasUnappliedData();
        buffers->ApplyEdits();
    }
    if (IAuditService* audit = m_deviceModel->GetAuditService(); audit && audit->StartTransaction())
    {
        audit->CommitCachedEvents();
        audit->StopTransaction();
    }
    if (unapplied)
    {
        Status().SetDataSetState(EDataSetState::ValidModified);
        GetPersistenceManager().SetModified();
        GetPersistenceManager().RequestSaveIfDirty();
    }
}

void CDTMCoreImpl::DiscardDataSetEdits(long dataSetId)
{
    IParameterBufferAdministration* buffers = DataSet(dataSetId).GetBufferAdministration();
    if (buffers == nullptr)
        return;
    buffers->DiscardEdits();
    if (IAuditService* audit = m_deviceModel->GetAuditService())
        audit->DiscardCachedEvents();
}

void CDTMCoreImpl::Callback_BindBusInformation(CDTMParameterDocument& document)
{
    document.SetBusInformation(m_slaveAddress);
    if (IExportService* exporter = m_deviceModel ? m_deviceModel->GetExportService() : nullptr)
        exporter->ExportParameters(&document);
}

bool CDTMCoreImpl::Callback_SetParameters(CDTMParameterDocument& document)
{
    // The address is read into a copy first: a document whose address is refused changes
    // nothing, neither the tag nor the address.
    const std::unique_ptr<CBusInformation> probe = m_slaveAddress.Clone();
    document.WriteTo(*probe);
    static_cast<CSlaveAddressInfo&>(*probe).GetSlaveAddress();
    const std::wstring before = m_slaveAddress.GetSlaveAddressText();

    bool changed = m_tag.SetValue(document.GetTag());
    document.WriteTo(m_slaveAddress);
    const bool moved = m_slaveAddress.GetSlaveAddressText() != before;
    changed = moved || changed;
    // The new address first: a worker that closes the old connection on the move connects there.
    m_hartAccess.SetShortAddress(m_slaveAddress.GetSlaveAddress());
    if (moved && IsCommunicationSetNow())
        ForgetConnectedDevice();
    LinkSlaveAddressWithDeviceModel();
    if (IExportService* exporter = m_deviceModel ? m_deviceModel->GetExportService() : nullptr)
        exporter->ReadExportedParameters(&document);
    return changed;
}

void CDTMCoreImpl::ForgetConnectedDevice()
{
    // Whatever answers at the new address is another device until its identity is checked, and
    // the online data set mirrors the old one. The connection still open goes to the old address:
    // the worker closes it before the next request that may talk to the device, whatever was
    // queued where, so that the next exchange connects to the new one and checks the identity
    // there first. The close queued here does it at once when the worker is idle.
    // Counted first: an upload that runs meanwhile and marks the data set consistent after this
    // invalidation sees the count changed when it ends.
    ++m_deviceMoves;
    m_identityCheckState = 0;
    m_consistencyFailed = false;
    if (IOnlineConsistencyService* consistency = m_deviceModel ? m_deviceModel->GetOnlineConsistencyService() : nullptr)
        consistency->InvalidateOnlineDataSet();
    {
        CAutoLock lock(m_lock);
        m_connectionToMovedDevice = true;
    }
    PushFrontRequest(std::make_unique<CommandRequest>(ECommandRequestKind::ERequestCloseConnection, L"",
                                                      std::wstring(MovedDeviceClose), L""));
}

void CDTMCoreImpl::CloseConnectionToMovedDevice()
{
    {
        CAutoLock lock(m_lock);
        if (!std::exchange(m_connectionToMovedDevice, false))
            return;
    }
    CloseConnection();
}

void CDTMCoreImpl::SetDeviceReadPending(bool pending)
{
    CAutoLock lock(m_lock);
    m_deviceReadPending = pending;
}

bool CDTMCoreImpl::CheckDeviceIdentity(bool showSuccess)
{
    CUIManager& ui = GetUIManager();
    ui.NotifyControl(OnlineUIProgId, ENotifyIdentityCheck, L"");
    IIdentificationService* identification = m_deviceModel ? m_deviceModel->GetIdentificationService() : nullptr;
    const std::wstring title = GetLanguageText(L"DTMCOREIMPL_DEVICE_IDENTITY_DLG_TITLE");
    if (identification && identification->IsExpectedDeviceTypeConnected())
    {
        if (showSuccess)
            CUserDialog(&ContainerServices())
                .ShowMessage(1, title, GetLanguageText(L"DTMCOREIMPL_DEVICE_IDENTITY_DLG_OK_MSG"));
        m_identityCheckState = 1;
        m_identifiedConnection = m_communicationProvider.GetCommunicationReferenceText();
        ui.NotifyControl(OnlineUIProgId, ENotifyIdentityCheckResult, L"1");
        return true;
    }
    ui.NotifyControl(OnlineUIProgId, ENotifyIdentityCheckResult, L"2");
    m_identityCheckState = 2;
    const auto* hart = dynamic_cast<CHARTIdentificationService*>(identification);
    CUserDialog(&ContainerServices()).ShowMessage(3, title, hart ? hart->GetErrorText() : std::wstring());
    CloseConnection();
    return false;
}

void CDTMCoreImpl::ForgetIdentityOfAnotherConnection()
{
    // A connection lost and made again may reach another device: one put in its place, or the one
    // at the address the frame moved the device to.
    int confirmed = 1;
    if (m_communicationProvider.GetCommunicationReferenceText() != m_identifiedConnection)
        m_identityCheckState.compare_exchange_strong(confirmed, 0);
}

void CDTMCoreImpl::UploadConsistentDataSet(bool retryAfterFailure)
{
    const unsigned moves = m_deviceMoves;
    if (m_identityCheckState != 1 && m_identityCheckState != 2)
        CheckDeviceIdentity(false);
    IUIService* ui = m_deviceModel->GetUIService();
    if (ui)
        ui->SetMaximumValueAge(60);
    IOnlineConsistencyService* consistency = m_deviceModel->GetOnlineConsistencyService();
    if (consistency && m_identityCheckState == 1 && !consistency->IsOnlineDataSetConsistent() &&
        (retryAfterFailure || !m_consistencyFailed))
    {
        const bool done = consistency->CreateConsistentOnlineDataSet();
        // A cancel that this run did not meet goes with it.
        const bool cancelled = m_consistencyCancelled.exchange(false);
        m_consistencyFailed = !done && !cancelled;
        if (!done)
            m_identityCheckState = 0;
    }
    // The frame moved the device while this ran: what it checked and read was the old device's.
    if (m_deviceMoves != moves)
    {
        m_identityCheckState = 0;
        if (consistency)
            consistency->InvalidateOnlineDataSet();
    }
    CAutoLock lock(m_lock);
    m_deviceReadPending = false;
    if (ui)
        ui->SetMaximumValueAge(10);
}

void CDTMCoreImpl::TransferParameters(ETransfer direction)
{
    const bool upload = direction == ETransfer::Upload;
    bool locked = false;
    bool success = false;
    bool aborted = false;
    try
    {
        locked = GetPersistenceManager().LockDataSet();
        IUploadService* uploader = upload ? m_deviceModel->GetUploadService() : nullptr;
        IDownloadService* downloader = upload ? nullptr : m_deviceModel->GetDownloadService();
        if (locked && uploader)
            success = uploader->PerformUploadFromDevice(aborted);
        else if (locked && downloader)
            success = downloader->PerformDownloadToDevice(aborted);
    }
    catch (...)
    {
        LogCurrent(GetTag(), Source(upload ? "CDTMCoreImpl::UploadParameters" : "CDTMCoreImpl::DownloadParameters"));
        success = false;
    }
    std::wstring invokeId;
    {
        CAutoLock lock(m_lock);
        invokeId = std::exchange(upload ? m_uploadRequestId : m_downloadRequestId, std::wstring());
    }
    if (!aborted)
    {
        if (!locked)
            Notification().SignalError(
                GetLanguageText(upload ? L"LOCKING_DATASET_FAILED_UPLOAD_PARAMETERS_NOT_PERFORMED"
                                       : L"LOCKING_DATASET_FAILED_DOWNLOAD_PARAMETERS_NOT_PERFORMED"));
        if (upload)
        {
            AdoptUpload(success);
            Notification().SignalUploadFinished(invokeId, success);
        }
        else
            Notification().SignalDownloadFinished(invokeId, success);
    }
    else if (!upload)
        Notification().SignalProgress(L"", 100, false);
    if (locked)
        GetPersistenceManager().UnlockDataSet();
    // Only the true outcome: a cancel was told by the cancel itself.
    if (!aborted)
        GetUIManager().NotifyAll(upload ? ENotifyUploadFinished : ENotifyDownloadFinished,
                                 success ? L"Success" : L"Error");
}

void CDTMCoreImpl::AdoptUpload(bool success)
{
    if (!success)
    {
        Notification().SignalError(L"Upload parameters failed.");
        return;
    }
    // The device's values become the online data set's, which is consistent with the device now.
    Collected("CDTMCoreImpl::UploadParameters", GetTag(), [&] {
        IVirtualMemory& offline = DataSet(1);
        IVirtualMemory& online = DataSet(2);
        CParameterLockHold hold(online.GetLock());
        if (IParameterBufferAdministration* target = online.GetBufferAdministration())
        {
            target->ImportData(offline.GetDataBuffer(offline.GetBufferAdministration() != nullptr));
            target->ApplyEdits();
        }
        online.RunAllUpdaters();
        if (IOnlineConsistencyService* consistency = m_deviceModel->GetOnlineConsistencyService())
            consistency->SetOnlineDataSetConsistent();
    });
}

HRESULT CDTMCoreImpl::CancelTransfer(BSTR requestId, VARIANT_BOOL* done)
{
    const std::wstring id = XmlDom::ToText(requestId);
    bool upload = false;
    bool download = false;
    {
        // Only a transfer that is still pending matches; an empty id matches nothing.
        CAutoLock lock(m_lock);
        upload = !id.empty() && id == m_uploadRequestId;
        download = !upload && !id.empty() && id == m_downloadRequestId;
    }
    if (upload)
    {
        if (IUploadService* service = m_deviceModel->GetUploadService())
            service->Abort(id);
        GetUIManager().NotifyAll(ENotifyUploadFinished, L"Canceled");
    }
    else if (download)
    {
        if (IDownloadService* service = m_deviceModel->GetDownloadService())
            service->Abort(id);
        GetUIManager().NotifyAll(ENotifyDownloadFinished, L"Canceled");
    }
    if (done != nullptr)
        *done = VARIANT_TRUE;
    return S_OK;
}

HRESULT CDTMCoreImpl::Upload(BSTR invokeId, BSTR, VARIANT_BOOL* accepted)
{
    if (accepted == nullptr)
        return E_POINTER;
    *accepted = VARIANT_FALSE;
    Guarded("CDTMCoreImpl::Upload", [&] {
        Status().VerifyCondition(EDTMCondition::DtmOnlineParameter);
        IUploadService* upload = m_deviceModel->GetUploadService();
        if (upload && !upload->CheckUnappliedData())
            return;
        StartWorker();
        const std::wstring id = XmlDom::ToText(invokeId);
        {
            CAutoLock lock(m_lock);
            m_uploadRequestId = id;
        }
        if (upload)
            upload->SetAbortReason(id);
        GetUIManager().NotifyAll(ENotifyUploadStarted, L"");
        if (PushFrontRequest(std::make_unique<CommandRequest>(ECommandRequestKind::ERequestUpload, id)))
            *accepted = VARIANT_TRUE;
    });
    return S_OK;
}

HRESULT CDTMCoreImpl::Download(BSTR invokeId, BSTR, VARIANT_BOOL* accepted)
{
    if (accepted == nullptr)
        return E_POINTER;
    *accepted = VARIANT_FALSE;
    Guarded("CDTMCoreImpl::Download", [&] {
        Status().VerifyCondition(EDTMCondition::DtmOnlineParameter);
        IDownloadService* download = m_deviceModel->GetDownloadService();
        if (download && !download->CheckUnappliedData())
            return;
        const std::wstring id = XmlDom::ToText(invokeId);
        {
            CAutoLock lock(m_lock);
            m_downloadRequestId = id;
        }
        if (download)
            download->SetAbortReason(id);
        GetUIManager().NotifyAll(ENotifyDownloadStarted, L"");
        StartWorker();
        if (PushFrontRequest(std::make_unique<CommandRequest>(ECommandRequestKind::ERequestDownload, id)))
            *accepted = VARIANT_TRUE;
    });
    return S_OK;
}
