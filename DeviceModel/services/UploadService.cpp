/*
 * Runs an upload as a transaction on data set 1: select it, keep a before image, read the listed
 * parameters, then either keep the result or put the image back. PerformUploadFromDevice owns this
 * frame and catches what its steps throw, while the virtual Transfer does the reading and
 * CHartUploadService extends it with commands. An abort is no exception: the reading loops just
 * return, and the flag is examined afterwards. Whatever the outcome, the data set that was current
 * before is selected again at the end.
 */
#include "DeviceModel/services/UploadService.h"

#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/commands/IdentificationService.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "DeviceModel/services/TransferSupport.h"
#include "fdt/base/PersistenceManager.h"
#include "fdt/services/DTMNotification.h"
#include "fdt/services/DTMStatus.h"
#include "foundation/log/Logger.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/text/TextFormat.h"

// The parameters, services and communication pointers are used without a test and must be set. The
// others may be null, but without an identification service each upload is refused.
CUploadService::CUploadService(const CUpDownLoadEnvironment& environment)
    : m_services(environment.commonServices), m_communication(environment.communicationService),
      m_notification(environment.dtmBase), m_parameters(environment.parameters),
      m_identification(environment.identificationService), m_status(environment.dtmStatus),
      m_persistence(environment.persistenceManager), m_audit(environment.auditService)
{}

void CUploadService::Abort(const std::wstring& reason)
{
    m_abortReason = reason;
    m_abort = true;
}

bool CUploadService::CheckUnappliedData()
{
    auto* administration = m_parameters->GetVirtualMemory(1).GetBufferAdministration();
    if (administration && administration->HasUnappliedData())
        administration->DiscardEdits();
    return true;
}

void CUploadService::SetUploadProgress(std::int16_t percent)
{
    if (m_notification)
        m_notification->SignalProgress(GetLanguageText(L"UPLOAD_SERVICE_PROGRESS"), percent, percent != 100);
}

bool CUploadService::PerformUploadFromDevice(bool& aborted)
{
    aborted = false;
    bool result = true;
    SetUploadProgress(0);
    CTransferAudit audit(m_audit, L"Upload started.");

    // Checked before anything is selected or saved, so this exit has nothing to restore and
    // requests no save.
    if (!m_identification || !m_identification->IsExpectedDeviceTypeConnected())
    {
        SetUploadProgress(100);
        if (m_notification)
            m_notification->SignalError(GetLanguageText(L"ERROR_CONNECTED_DEVICE"));
        audit.Finish(L"Error during Upload. Before image was applied.");
        return false;
    }

    m_previous = nullptr;
    // Tells the failure path whether m_beforeImage belongs to this upload. If selecting the data
    // set or saving the image throws, there is nothing valid to put back.
    bool imageTaken = false;
    CBaseException failure;
    try
    {
        Sleep(20);
        m_previous = m_parameters->GetCurrentVirtualMemory();
        // SaveBeforeImage and ApplyBeforeImage work on the current data set, so both must run
        // between this selection and the return to m_previous.
        m_parameters->SelectVirtualMemory(1);
        SaveBeforeImage();
        imageTaken = true;
        PrepareTransfer();
        Transfer();
        // Looked at only after Transfer returns, so an abort that arrives during the last read
        // still discards the complete result.
        if (m_abort)
        {
            aborted = true;
            SetUploadProgress(100);
            m_abort = false;
            ApplyBeforeImage();
            result = false;
        }
        else
        {
            if (RunsUpdatersAfterUpload())
                if (auto* current = m_parameters->GetCurrentVirtualMemory())
                    current->RunAllUpdaters();
            SetUploadProgress(100);
            if (m_status)
                m_status->SetDataSetState(EDataSetState::AllDataLoaded);
        }
    }
    catch (...)
    {
        failure = CollectCurrent(Source());
    }

    // Handled outside the catch block, with the restore in a try of its own: an exception from
    // ApplyBeforeImage is logged and the steps below still run.
    if (failure.IsSet())
    {
        GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, L"", failure.GetSource(), failure.GetMessage(),
                        failure.GetDetails());
        result = false;
        try
        {
            if (imageTaken)
                ApplyBeforeImage();
        }
        catch (...)
        {
            LogCurrent(L"", Source());
        }
        // The frame's progress indication must not stay up after a failed transfer.
        SetUploadProgress(100);
    }

    // A problem in this block is logged but leaves `result` as it is. m_previous is null when no
    // data set was current before, and then data set 1 stays selected. Only an aborted upload
    // skips the save request.
    try
    {
        if (m_previous)
            m_parameters->SelectVirtualMemory(*m_previous);
        if (!aborted && m_persistence)
        {
            m_persistence->SetModified();
            m_persistence->RequestSaveIfDirty();
        }
    }
    catch (...)
    {
        LogCurrent(L"", Source());
    }

    audit.Finish(aborted  ? L"Upload aborted. Before image was applied."
                 : result ? L"Upload finished."
                          : L"Error during Upload. Before image was applied.");
    return result;
}

void CUploadService::Transfer()
{
    const auto count = m_list.size();
    if (count == 0)
        SetUploadProgress(50);
    else
        ReadParameters(count, count, L"CUploadService::UploadParameters");
}

void CUploadService::ReadParameters(std::size_t count, std::size_t total, const wchar_t* source)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        // Returns without throwing, so the caller has to examine the flag to tell an abort from a
        // finished list.
        if (m_abort)
            return;
        const auto id = m_list[i];
        bool delivered = false;
        CBaseException error;
        try
        {
            // A device that refuses the read (or stays busy) answers false without throwing.
            delivered = m_communication->ReadParameter(id);
        }
        catch (...)
        {
            error = CollectCurrent(source);
        }
        // Throws in both cases: with `error` set, the caught failure goes on; without it, a new
        // exception describes the refusal. The first failed parameter thus ends the upload.
        if (!delivered)
            FailTransferredParameter(*m_services, id, L"UPLOAD_SERVICE_ERROR_READING_PARAM", L"Error during upload",
                                     error.IsSet() ? &error : nullptr, source);
        // The position is zero-based, so four parameters report 0, 25, 50 and 75. The 100 comes
        // from PerformUploadFromDevice alone, once the outcome is settled.
        SetUploadProgress(TransferPercent(i, total));
    }
}

void CUploadService::SaveBeforeImage()
{
    CParameterLockHold hold(m_parameters->GetLock());
    auto* current = m_parameters->GetCurrentVirtualMemory();
    if (!current)
        ThrowError(EFrameworkError::NotInitialized, L"no current data set");
    // Starts from an empty buffer, so that nothing of an earlier upload's image is left in it.
    m_beforeImage = CBinaryBuffer();
    current->GetBufferAdministration()->ExportData(m_beforeImage);
}

void CUploadService::ApplyBeforeImage()
{
    CParameterLockHold hold(m_parameters->GetLock());
    auto* current = m_parameters->GetCurrentVirtualMemory();
    if (!current)
        return;
    auto* administration = current->GetBufferAdministration();
    // The imported image becomes effective in steps: the updaters run on it, ApplyEdits takes it
    // over, and ClearModified comes last so that the restore leaves no modified flag behind.
    administration->ImportData(m_beforeImage);
    current->RunAllUpdaters();
    administration->ApplyEdits();
    administration->ClearModified();
}

void CHartUploadService::Transfer()
{
    const auto parameters = GetParameterList().size();
    // Parameters and commands share one scale. Three parameters and one command make a total of 4:
    // the parameters report 0, 25 and 50, the command 75.
    const auto total = parameters + m_commands.size();
    if (parameters == 0)
        SetUploadProgress(50);
    else
        ReadParameters(parameters, total, L"CHartUploadService::ProcessParameterList");
    // Also reached after an abort during the parameters; the check at the top of its loop then
    // stops it before the first command.
    ProcessCommandList(m_commands.size(), total);
}

void CHartUploadService::ProcessCommandList(std::size_t count, std::size_t total)
{
    if (count == 0)
    {
        SetUploadProgress(99);
        return;
    }
    constexpr auto source = L"CHartUploadService::ProcessCommandList";
    // A null result is tested inside the loop's try, so a communication service without commands
    // fails at the first command with the same log entry as a failed read. With no commands the
    // cast is not reached.
    auto* hart = dynamic_cast<ICommandBasedCommunication*>(&Communication());
    const auto parameters = total - count;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (IsAbortRequested())
            return;
        const auto& command = m_commands[i];
        bool delivered = false;
        CBaseException error;
        try
        {
            if (!hart)
                ThrowError(EFrameworkError::NotSupported, L"the communication service executes no commands");
            delivered = hart->ExecuteReadCommand(command);
        }
        catch (...)
        {
            error = CollectCurrent(source);
        }
        if (!delivered)
        {
            const auto message =
                FormatText(L"Error executing the read command '%s' with command number:\t%d, transaction number:\t%d.",
                           std::to_wstring(command.GetCommandNumber()), command.GetCommandNumber(),
                           command.GetTransactionNumber());
            Services().GetLogger().Log(SeverityError, L"Error during upload", message);
            if (error.IsSet())
                error.Rethrow(source);
            throw CBaseException(source, message, L"");
        }
        SetUploadProgress(TransferPercent(parameters + i, total));
    }
}
