/*
 * Sends the listed parameters of data set 1 to the device in a fixed sequence: check the connected
 * device type, make data set 1 current, apply the registered copies, write the list, then read the
 * dependents. The list and the copies must be complete before PerformDownloadToDevice runs.
 * Failures in the transfer steps travel as exceptions up to that method, which logs them and turns
 * them into its result. An abort travels as an atomic flag that is polled between two exchanges,
 * so an exchange under way is finished first. Whatever the outcome, the data set that was current
 * before is selected again and a save is requested.
 */
#include "DeviceModel/services/DownloadService.h"

#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/commands/IdentificationService.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/services/TransferSupport.h"
#include "fdt/base/PersistenceManager.h"
#include "fdt/documents/FdtEnumerations.h"
#include "fdt/services/DTMNotification.h"
#include "fdt/services/DTMStatus.h"
#include "foundation/log/Logger.h"
#include "foundation/text/LanguageSupport.h"

#include <algorithm>

namespace
{
constexpr auto DownloadSource = L"CDownloadService::DownloadParameters";
} // namespace

// Parameters, communication and common services are used without a null check, so the environment
// must supply them. Notification, status, persistence and dialog may be null, and their step is
// then left out. A null identification service counts as a failed device check.
CDownloadService::CDownloadService(const CUpDownLoadEnvironment& environment)
    : m_communication(environment.communicationService), m_services(environment.commonServices),
      m_parameters(environment.parameters), m_notification(environment.dtmBase),
      m_identification(environment.identificationService), m_persistence(environment.persistenceManager),
      m_audit(environment.auditService), m_status(environment.dtmStatus), m_dialog(environment.userDialog)
{}

void CDownloadService::Abort(const std::wstring& reason)
{
    // The reason is stored before the flag, so a thread that sees the flag set also finds the
    // reason in place.
    m_abortReason = reason;
    m_abort = true;
}

void CDownloadService::AddCopyBeforeDownload(int sourceDataSet, std::int32_t sourceId, std::int32_t targetId)
{
    // The ids are not checked here; they are looked up in CopyValues when the download runs.
    m_copies.push_back({sourceDataSet, sourceId, targetId});
}

bool CDownloadService::CheckUnappliedData()
{
    auto& offline = m_parameters->GetVirtualMemory(1);
    auto* administration = offline.GetBufferAdministration();
    if (!administration || !administration->HasUnappliedData())
        return true;
    // Cancel is the default button, so confirming the box without choosing keeps the edits and
    // stops the download. Without a dialog the answer stays 0 instead of coming from the user.
    const int answer = m_dialog ? m_dialog->ShowDialog(static_cast<int>(EMessageType::Question),
                                                       GetLanguageText(L"DOWNLOAD_SERVICE_PROGRESS"),
                                                       GetLanguageText(L"DOWNLOAD_SERVICE_UNAPPLIED_DATA"),
                                                       static_cast<int>(EMessageButtons::OkCancel),
                                                       static_cast<int>(EDefaultButton::Cancel))
                                : 0;
    if (answer != static_cast<int>(EMessageResult::Ok))
        return false;
    // The edits go first, so that the updaters work on the values that remain.
    administration->DiscardEdits();
    offline.RunAllUpdaters();
    return true;
}

void CDownloadService::SetDownloadProgress(std::int16_t percent)
{
    // Only 100 passes false as the last argument, which marks the progress as ended; each path
    // through a download must therefore reach 100 once it has signalled 0.
    if (m_notification)
        m_notification->SignalProgress(GetLanguageText(L"DOWNLOAD_SERVICE_PROGRESS"), percent, percent != 100);
}

bool CDownloadService::PerformDownloadToDevice(bool& aborted)
{
    aborted = false;
    bool result = true;
    SetDownloadProgress(0);
    CTransferAudit audit(m_audit, L"Download started.");

    // This check comes before any data set is selected or changed, so the early return has nothing
    // to restore.
    if (!m_identification || !m_identification->IsExpectedDeviceTypeConnected())
    {
        SetDownloadProgress(100);
        if (m_notification)
            m_notification->SignalError(GetLanguageText(L"ERROR_CONNECTED_DEVICE"));
        audit.Finish(L"Download finished with error.");
        return false;
    }

    // Cleared so that a failure before the current data set is known does not make the restore
    // below select one left from an earlier run.
    m_previous = nullptr;
    try
    {
        Sleep(20);
        m_previous = m_parameters->GetCurrentVirtualMemory();
        m_parameters->SelectVirtualMemory(1);
        CopyValues();
        PrepareTransfer();
        DownloadParameters();
        // DownloadParameters returns normally when it is aborted, so only the flag tells an abort
        // from a completed transfer. Clearing it lets the same object run another download.
        if (m_abort)
        {
            m_abort = false;
            aborted = true;
            result = false;
        }
        else
        {
            SetDownloadProgress(100);
            if (m_status)
                m_status->SetDataSetState(EDataSetState::AllDataLoaded);
        }
    }
    catch (...)
    {
        const auto failure = CollectCurrent(L"CDownloadService::PerformDownloadToDevice");
        GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, L"", failure.GetSource(), failure.GetMessage(),
                        failure.GetDetails());
        result = false;
    }
    if (!result)
        SetDownloadProgress(100); // the frame's progress indication must not stay up

    // A separate block, because this must also run after a failed transfer. An error in here is
    // logged and leaves the result of the transfer as it was.
    try
    {
        if (m_previous)
            m_parameters->SelectVirtualMemory(*m_previous);
        if (m_persistence)
            m_persistence->RequestSaveIfDirty();
    }
    catch (...)
    {
        LogCurrent(L"", L"CDownloadService::PerformDownloadToDevice");
    }

    // An abort also sets the result to false, so it is tested first; otherwise it would be audited
    // as an error.
    audit.Finish(aborted ? L"Download aborted." : result ? L"Download finished." : L"Download finished with error.");
    return result;
}

void CDownloadService::CopyValues()
{
    CParameterLockHold hold(m_parameters->GetLock());
    auto& offline = m_parameters->GetVirtualMemory(1);
    // Copies run in the order they were added, and a later one sees the earlier ones. With 10 to
    // 20 from data set 0, then 20 to 30 from data set 1, parameter 30 ends up with the value of
    // 10.
    for (const auto& copy : m_copies)
    {
        const auto& source = m_parameters->GetVirtualMemory(copy.sourceDataSet).GetPrimitiveParameter(copy.sourceId);
        const auto bytes = source.GetData();
        const std::vector<std::uint8_t> value(bytes.begin(), bytes.end());
        offline.GetPrimitiveParameter(copy.targetId).SetData(value);
    }
}

void CDownloadService::DownloadParameters()
{
    const auto count = m_list.size();
    // An empty list is a success: the caller goes on to signal 100 and sets the data set state.
    if (count == 0)
    {
        SetDownloadProgress(50);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        if (m_abort)
            return;
        const auto id = m_list[i];
        bool accepted = false;
        CBaseException error;
        try
        {
            // A write refused by its response code (write protection) or kept from the device by
            // its pre-write action failed; a parameter that is not to be written is done.
            const EWriteOutcome outcome = m_communication->WriteParameter(id, false);
            accepted = outcome == EWriteOutcome::Accepted || outcome == EWriteOutcome::NothingToWrite;
        }
        catch (...)
        {
            error = CollectCurrent(DownloadSource);
        }
        // A refusal and an exception share this path; the error is passed on only when an
        // exception was caught, otherwise a null pointer says that there is none.
        if (!accepted)
            FailTransferredParameter(*m_services, id, L"DOWNLOAD_SERVICE_ERROR_WRITING_PARAM", L"Error during download",
                                     error.IsSet() ? &error : nullptr, DownloadSource);
        SetDownloadProgress(TransferPercent(i, count));
    }
    RefreshDependents();
}

void CDownloadService::RefreshDependents()
{
    // Collected in its own block so that the parameter lock is released before the device reads
    // start.
    std::vector<std::int32_t> dependents;
    {
        CParameterLockHold hold(m_parameters->GetLock());
        auto& offline = m_parameters->GetVirtualMemory(1);
        for (const auto id : m_list)
        {
            if (!offline.HasParameter(id))
                continue;
            // Each dependent is kept once, in order of first appearance: lists of 5, 6 and 6, 7
            // give 5, 6, 7.
            for (const auto* dependent : offline.GetPrimitiveParameter(id).GetDependentParameters())
                if (std::ranges::find(dependents, dependent->GetId()) == dependents.end())
                    dependents.push_back(dependent->GetId());
        }
    }
    for (const auto id : NeededReads(m_communication->GetCommunicationOptimizer(), dependents))
    {
        // An abort at this point still makes the whole download count as aborted, although the
        // write loop has already finished.
        if (m_abort)
            return;
        bool delivered = false;
        CBaseException error;
        try
        {
            delivered = m_communication->ReadParameter(id);
        }
        catch (...)
        {
            error = CollectCurrent(DownloadSource);
        }
        if (!delivered)
            FailTransferredParameter(*m_services, id, L"DOWNLOAD_SERVICE_ERROR_READING_PARAM", L"Error during download",
                                     error.IsSet() ? &error : nullptr, DownloadSource);
    }
}
