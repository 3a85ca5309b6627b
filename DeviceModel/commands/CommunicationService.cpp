#include "DeviceModel/commands/CommunicationService.h"

#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "fdt/services/DTMInfo.h"
#include "fdt/services/DTMNotification.h"
#include "fdt/services/DTMStatus.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/text/SmallRecords.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/text/TextFormat.h"

#include <set>

namespace
{
// The framework exception of whatever is in flight; must be called inside a catch block.
CBaseException Caught(const wchar_t* source)
{
    return ClassifyCurrentException(source).error;
}

constexpr int DeviceStatusParameter = 0;

EWriteOutcome OutcomeOf(bool accepted)
{
    return accepted ? EWriteOutcome::Accepted : EWriteOutcome::Refused;
}

// The empty exception of a failed pre-write action, which ends the write before anything is
// sent: silent like any failed action, but the value was not written.
class CPreWriteActionFailed final : public CBaseException
{};
} // namespace

// ---- CCommunicationService -------------------------------------------------------------------

CCommunicationService::CCommunicationService(const CCommunicationServiceContext& context)
    : m_services(context.services), m_parameters(context.parameters), m_notification(context.notification),
      m_status(context.status), m_dialog(context.dialog), m_notifier(context.notifier), m_selector(context.services)
{}

CCommunicationService::~CCommunicationService() = default;

void CCommunicationService::SetCommunicationOptimizer(std::unique_ptr<ICommunicationOptimizer> optimizer)
{
    m_optimizer = std::move(optimizer);
}

void CCommunicationService::Log(int severity, const std::wstring& text, const std::wstring& details) const
{
    m_services.GetLogger().Log(severity, text, details);
}

void CCommunicationService::SignalError(const std::wstring& message) const
{
    if (m_notification)
        m_notification->SignalError(message);
}

const CTransaction* CCommunicationService::CheckedTransaction(const CCommandIdentifier& identifier) const
{
    const auto* transaction = m_assembler->FindTransaction(identifier);
    if (!transaction && m_assembler->GetCommand(identifier.GetCommandNumber()))
        ThrowError(EFrameworkError::InvalidArgument,
                   FormatText(L"HART Command %d has no transaction %d", identifier.GetCommandNumber(),
                              identifier.GetTransactionNumber()));
    return transaction;
}

CCommandIdentifier CCommunicationService::GetCommandIdentifierForParameterRead(int id)
{
    return m_selector.GetCommandIdentifierForParameter(id, false);
}

CCommandIdentifier CCommunicationService::GetCommandIdentifierForParameterWrite(int id)
{
    return m_selector.GetCommandIdentifierForParameter(id, true);
}

bool CCommunicationService::ReadParameter(int id)
{
    try
    {
        const bool hasRead = m_selector.HasReadCommand(id);
        bool outcome = true;
        if (hasRead && !m_parameters.HasParameter(id))
            outcome = ExecuteReadCommand(GetCommandIdentifierForParameterRead(id));
        else
        {
            const auto& parameter = m_parameters.GetPrimitiveParameter(id);
            if (parameter.IsVisible() && hasRead && parameter.IsReadable())
                outcome = ExecuteReadCommand(GetCommandIdentifierForParameterRead(id));
        }
        if (m_optimizer)
            m_optimizer->RemoveParameter(id);
        return outcome;
    }
    catch (...)
    {
        const auto error = Caught(L"CCommunicationService::ReadParameter");
        if (!error.IsSet())
            return true; // a failed post-read action: it has logged itself
        ReportParameterFailure(id, false, error);
    }
}

EWriteOutcome CCommunicationService::WriteParameter(int id, bool refreshDependents)
{
    try
    {
        if (m_selector.HasWriteCommand(id) && !m_parameters.HasParameter(id))
            return OutcomeOf(ExecuteWriteCommand(GetCommandIdentifierForParameterWrite(id)));
        const auto& parameter = m_parameters.GetPrimitiveParameter(id);
        if (!parameter.IsVisible() || !parameter.IsWritable())
            return EWriteOutcome::NothingToWrite;
        const bool accepted = ExecuteWriteCommand(GetCommandIdentifierForParameterWrite(id));
        // Also after a refused write: the device may have changed the dependents anyway.
        if (refreshDependents)
            RefreshDependentParameters(id);
        return OutcomeOf(accepted);
    }
    catch (const CPreWriteActionFailed&)
    {
        return EWriteOutcome::PreWriteActionFailed;
    }
    catch (...)
    {
        const auto error = Caught(L"CCommunicationService::WriteParameter");
        if (!error.IsSet())
            return EWriteOutcome::Accepted; // a failed post-write action: it has logged itself
        ReportParameterFailure(id, true, error);
    }
}

void CCommunicationService::ReportParameterFailure(int id, bool write, const CBaseException& error)
{
    std::wstring message;
    if (m_parameters.HasParameter(id))
    {
        const auto label = GetLanguageText(m_parameters.GetParameter(id)->GetLabel());
        message = FormatText(
            GetLanguageText(write ? L"ERROR_WRITING_PARAM" : L"COMMUNICATION_SERVICE_ERROR_READING_PARAM"), label);
    }
    else
        message = FormatText(GetLanguageText(L"COMMUNICATION_SERVICE_PARAM_NOT_EXIST"), id);
    Log(SeverityError, write ? L"Error writing parameter" : L"Error reading parameter", message);
    SignalError(message);
    if (m_optimizer)
        m_optimizer->Clear();
    throw CBaseException(write ? L"CCommunicationService::WriteParameter" : L"CCommunicationService::ReadParameter",
                         error);
}

void CCommunicationService::HandleCommunicationRequest(const CommunicationRequest* request)
{
    if (!request)
        return;
    switch (request->kind)
    {
    case CommunicationRequest::ReadParameter: ReadParameter(request->parameterId); break;
    case CommunicationRequest::WriteParameter: WriteParameter(request->parameterId, true); break;
    default: Log(SeverityError, L"Unknown request", L"CCommunicationService::HandleCommunicationRequest");
    }
}

bool CCommunicationService::ExecuteAction(int id, EAction which)
{
    if (!m_operations)
        return true;
    auto* action = dynamic_cast<IParameterAction*>(m_parameters.GetParameter(id));
    if (!action)
        return true;
    int method = 0;
    switch (which)
    {
    case EAction::PreRead: method = action->GetPreReadAction(); break;
    case EAction::PreWrite: method = action->GetPreWriteAction(); break;
    case EAction::PostRead: method = action->GetPostReadAction(); break;
    case EAction::PostWrite: method = action->GetPostWriteAction(); break;
    }
    if (method == 0)
        return true;
    try
    {
        return m_operations->ExecuteMethod(method, L"");
    }
    catch (...)
    {
        Log(SeverityError, L"Error executing action", Caught(L"CCommunicationService::ExecuteAction").GetMessage());
        return false;
    }
}

bool CCommunicationService::ExecutePreReadAction(int id)
{
    return ExecuteAction(id, EAction::PreRead);
}
bool CCommunicationService::ExecutePreWriteAction(int id)
{
    return ExecuteAction(id, EAction::PreWrite);
}
bool CCommunicationService::ExecutePostReadAction(int id)
{
    return ExecuteAction(id, EAction::PostRead);
}
bool CCommunicationService::ExecutePostWriteAction(int id)
{
    return ExecuteAction(id, EAction::PostWrite);
}

void CCommunicationService::ExecuteActions(const std::vector<CTransactionItem>& items, EAction action)
{
    for (const auto& item : items)
        if (item.kind == ETransactionItemKind::EParameter && !ExecuteAction(item.parameterId, action))
            ThrowActionFailed(action);
}

void CCommunicationService::ThrowActionFailed(EAction action)
{
    // Before a read nothing was sent: a failed read like any other.
    if (action == EAction::PreRead)
        throw CBaseException(L"CCommunicationService::ExecutePossiblePreReadActions", L"Error executing action", L"");
    // The empty exception: ends the operation without a report (the write answers false).
    if (action == EAction::PreWrite)
        throw CPreWriteActionFailed();
    throw CBaseException();
}

void CCommunicationService::ExecutePossiblePreReadActions(const CTransaction& transaction)
{
    ExecuteActions(transaction.GetReplyItems(), EAction::PreRead);
    if (!m_refreshingDependents)
        ReadUnitParameters(transaction);
}

void CCommunicationService::ReadUnitParameters(const CTransaction& transaction)
{
    std::set<int> own;
    std::set<int> units;
    {
        CParameterLockHold hold(m_parameters.GetLock());
        for (const auto& item : transaction.GetReplyItems())
        {
            if (item.kind != ETransactionItemKind::EParameter)
                continue;
            own.insert(item.parameterId);
            const auto* parameter = dynamic_cast<CPrimitiveParameter*>(m_parameters.GetParameter(item.parameterId));
            if (parameter && parameter->GetUnitParameter())
                units.insert(parameter->GetUnitParameter()->GetId());
        }
    }
    for (const int unit : units)
    {
        if (own.contains(unit))
            continue;
        // Read even when a planned command brings the unit already: that command may come only
        // after this reply, whose value would meanwhile stand with a unit not yet read.
        if (m_optimizer && m_optimizer->IsCommandNeeded(unit))
            m_optimizer->AddParameter(unit);
        ReadParameter(unit);
    }
}

void CCommunicationService::ExecutePossiblePostReadActions(const CTransaction& transaction)
{
    ExecuteActions(transaction.GetReplyItems(), EAction::PostRead);
}

void CCommunicationService::ExecutePossiblePreWriteActions(const CTransaction& transaction)
{
    ExecuteActions(transaction.GetRequestItems(), EAction::PreWrite);
}

void CCommunicationService::ExecutePossiblePostWriteActions(const CTransaction& transaction)
{
    ExecuteActions(transaction.GetRequestItems(), EAction::PostWrite);
}

void CCommunicationService::RefreshDependentParameters(int id)
{
    const CAutoFlag refreshing(m_refreshingDependents);

    std::vector<int> dependents;
    {
        CParameterLockHold hold(m_parameters.GetLock());
        for (const auto* dependent : m_parameters.GetPrimitiveParameter(id).GetDependentParameters())
            dependents.push_back(dependent->GetId());
    }
    std::set<int> planned;
    for (const int dependent : dependents)
    {
        if (!m_optimizer)
            ReadParameter(dependent);
        else if (m_optimizer->IsCommandNeeded(dependent))
        {
            m_optimizer->AddParameter(dependent);
            planned.insert(dependent);
        }
    }
    for (const int dependent : planned)
        ReadParameter(dependent);
}

void CCommunicationService::SetIsCommunicating(bool communicating)
{
    try
    {
        const bool changed = m_communicating != communicating;
        m_communicating = communicating;
        if (changed && m_notifier)
            m_notifier->NotifyAll(ENotifyDTMInfo, DTMInfo::FlagFragment(L"isCommunicating", communicating));
    }
    catch (...)
    {
        Log(SeverityError, L"Unknown Error", L"CCommunicationService::SetIsCommunicating");
    }
}

void CCommunicationService::SignalSyncronizerCommunicationError(const CBaseException& error)
{
    Log(SeverityError, L"Error during communication with synchronizer!", error.Format(L"%s %m %d"));
    SignalError(GetLanguageText(L"DEVICE_COMMUNICATION_ERROR"));
    if (m_optimizer)
        m_optimizer->Clear();
    SetIsCommunicating(false);
    throw CBaseException(L"CCommunicationService::SignalSyncronizerCommunicationError",
                         L"Error during communication with synchronizer!", L"");
}

// ---- CHARTCommunicationService ---------------------------------------------------------------

CHARTCommunicationService::CHARTCommunicationService(const CCommunicationServiceContext& context)
    : CCommunicationService(context)
{
    m_assembler = std::make_unique<CCommandAssembler>(m_services, m_parameters, m_optimizer);
    m_optimizer = std::make_unique<CCommunicationOptimizer>(m_selector, *m_assembler);
}

void CHARTCommunicationService::HandleCommunicationRequest(const CommunicationRequest* request)
{
    if (!request || request->kind != CommunicationRequest::ExecuteCommand)
        return CCommunicationService::HandleCommunicationRequest(request);
    CCommandIdentifierHelper helper;
    helper.ReadFromXML(request->commandIdentifier);
    ExecuteCommand(helper.GetIdentifier());
}

bool CHARTCommunicationService::ExecuteReadCommand(const CCommandIdentifier& identifier)
{
    const auto* transaction = CheckedTransaction(identifier);
    if (transaction)
        ExecutePossiblePreReadActions(*transaction);
    if (!m_access)
        ThrowError(EFrameworkError::NotInitialized, L"No HART access to execute the command");
    const auto exchange = Execute(identifier, 0);
    if (transaction)
        ExecutePossiblePostReadActions(*transaction);
    return IsSuccess(identifier, exchange);
}

bool CHARTCommunicationService::ExecuteWriteCommand(const CCommandIdentifier& identifier)
{
    const auto* transaction = CheckedTransaction(identifier);
    if (transaction)
        ExecutePossiblePreWriteActions(*transaction);
    if (!m_access)
        ThrowError(EFrameworkError::NotInitialized, L"No HART access to execute the command");
    const auto exchange = Execute(identifier, 0);
    if (exchange.result.isCommandResponse != 1 || exchange.result.value != 0)
        return IsSuccess(identifier, exchange);
    if (m_status)
        m_status->SetIsModifiedInDevice(true);
    if (transaction)
        ExecutePossiblePostWriteActions(*transaction);
    return true;
}

CCommandIdentifier CHARTCommunicationService::GetCommandIdentifierForParameterRead(int id)
{
    try
    {
        return CCommunicationService::GetCommandIdentifierForParameterRead(id);
    }
    catch (...)
    {
        auto error = Caught(L"CHARTCommunicationService::GetCommandIdentifierForParameterRead");
        error.SetDetails(error.GetDetails() + FormatText(L"\nCan't find an identifier to read parameter: %s",
                                                         m_services.GetNameLookup().GetNameForID(id)));
        LogCurrent(L"", FormatSourceLocation());
        error.Rethrow(L"CHARTCommunicationService::GetCommandIdentifierForParameterRead");
    }
}

CCommandIdentifier CHARTCommunicationService::GetCommandIdentifierForParameterWrite(int id)
{
    try
    {
        return CCommunicationService::GetCommandIdentifierForParameterWrite(id);
    }
    catch (...)
    {
        auto error = Caught(L"CHARTCommunicationService::GetCommandIdentifierForParameterWrite");
        error.SetDetails(error.GetDetails() + FormatText(L"\nCan't find an identifier to write parameter: %s.",
                                                         m_services.GetNameLookup().GetNameForID(id)));
        LogCurrent(L"", FormatSourceLocation());
        error.Rethrow(L"CHARTCommunicationService::GetCommandIdentifierForParameterWrite");
    }
}

bool CHARTCommunicationService::IsTracing() const
{
    return GetLogger().IsEnabled(ELogLevel::LOG_LEVEL_TRACE);
}

void CHARTCommunicationService::Trace(const std::wstring& text, const std::wstring& details) const
{
    Log(4, text, details);
}

CHARTDataExchangeResult CHARTCommunicationService::ExecuteCommand(const CCommandIdentifier& identifier)
{
    if (!m_access)
        ThrowError(EFrameworkError::NotInitialized, L"No HART access to execute the command");
    return Execute(identifier, 0).result;
}

CHARTCommunicationService::CExchange CHARTCommunicationService::Execute(const CCommandIdentifier& identifier,
                                                                        int retries)
{
    CExchange own;
    try
    {
        own = ExchangeAndStore(identifier);
    }
    catch (...)
    {
        FailExecution(identifier);
    }
    const auto final = RetryIfBusy(identifier, own, retries);
    SetIsCommunicating(false);
    AnalyseDataExchangeStatus(identifier, own.result);
    return final;
}

CHARTCommunicationService::CExchange CHARTCommunicationService::ExchangeAndStore(const CCommandIdentifier& identifier)
{
    const auto number = identifier.GetCommandNumber();
    if (IsTracing())
    {
        Trace(L"Command execution started with Command number:",
              CConversions::to_string(static_cast<unsigned>(number)));
        Trace(L"Command execution started with Transaction number:",
              CConversions::to_string(identifier.GetTransactionNumber()));
    }
    // Before anything is sent: a transaction the command lacks has no defined frame.
    CheckedTransaction(identifier);
    SetIsCommunicating(true);
    const auto request = m_assembler->AssembleRequest(identifier);
    if (IsTracing())
    {
        if (request.empty())
            Trace(L"No data sent to the device", L"");
        else
            Trace(L"Raw Data Sent to the device", request);
    }

    CExchange exchange;
    std::wstring reply;
    {
        CAutoHARTAccessRelease ownership(*m_access, OwnershipTimeout);
        if (!m_access->IsConnected())
            m_access->Reconnect();
        reply = m_access->DataExchange(static_cast<std::uint8_t>(number), request, exchange.result);
    }
    exchange.emptyReply = reply.empty();
    const auto& result = exchange.result;
    if (IsTracing())
    {
        Trace(result.isCommandResponse == 1 ? L"Response Code:" : L"Communication Status:",
              CConversions::to_string(static_cast<int>(result.value)));
        Trace(L"Device Status:", CConversions::to_string(static_cast<int>(result.deviceStatus)));
        Trace(L"Raw data received from device", reply);
    }

    CParameterLockHold hold(m_parameters.GetLock());
    StoreDeviceStatus(result);
    if (result.value != 0)
    {
        m_assembler->InvalidateReplyParameters(identifier);
        m_parameters.RunAllUpdaters();
    }
    else if (!reply.empty())
    {
        if (m_assembler->GetExpectedReplyLength(identifier) != reply.size() / 2)
        {
            m_assembler->InvalidateReplyParameters(identifier);
            m_parameters.RunAllUpdaters();
            throw CBaseException(L"CHARTCommunicationService::ExecuteCommand",
                                 L"Length of data received from device does not match the expected data length", L"");
        }
        m_assembler->DisassembleReply(identifier, reply);
    }
    return exchange;
}

void CHARTCommunicationService::StoreDeviceStatus(const CHARTDataExchangeResult& result)
{
    if (m_parameters.HasParameter(DeviceStatusParameter))
    {
        const std::uint8_t status[] = {result.deviceStatus};
        m_parameters.CompareValue(DeviceStatusParameter, status);
    }
}

void CHARTCommunicationService::FailExecution(const CCommandIdentifier& identifier)
{
    const auto caught = ClassifyCurrentException(L"CHARTCommunicationService::ExecuteCommand");
    GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, L"", caught.logSource, caught.logMessage, caught.logDetails);
    if (m_optimizer)
        m_optimizer->Clear();
    SetIsCommunicating(false);
    try
    {
        CParameterLockHold hold(m_parameters.GetLock());
        m_assembler->InvalidateReplyParameters(identifier);
        m_parameters.RunAllUpdaters();
    }
    catch (...)
    {
        LogCurrent(L"", L"CHARTCommunicationService::ExecuteCommand");
    }
    SignalError(GetLanguageText(L"COMMUNICATION_SERVICE_ERROR_COMM_SYNC"));
    throw caught.error;
}

CHARTCommunicationService::CExchange CHARTCommunicationService::RetryIfBusy(const CCommandIdentifier& identifier,
                                                                            const CExchange& own, int retries)
{
    const bool busy = own.result.isCommandResponse == 1 && own.result.value == ResponseCodeBusy;
    const auto number = identifier.GetCommandNumber();
    const auto transaction = identifier.GetTransactionNumber();
    if (busy && retries <= BusyRetryLimit)
    {
        Log(SeverityWarning,
            FormatText(L"HART Command %d, Transaction %d failed because the device is busy. Retry to communicate.",
                       number, transaction),
            L"");
        // The device's own time to finish; held by no lock and no ownership.
        Sleep(BusyPauseMilliseconds);
        return Execute(identifier, retries + 1);
    }
    if (busy)
    {
        const auto text = FormatText(GetLanguageText(L"COMMUNICATION_HART_RETRIES_EXCEEDED"), number, transaction);
        SignalError(text);
        Log(SeverityError, text, L"");
    }
    else if (retries > 0 && own.result.isCommandResponse == 1 && own.result.value == 0)
        Log(SeverityWarning,
            FormatText(L"HART Command %d, Transaction %d: Retry of communication successful.", number, transaction),
            L"");
    return own;
}

bool CHARTCommunicationService::IsSuccess(const CCommandIdentifier& identifier, const CExchange& exchange) const
{
    const auto& result = exchange.result;
    if (result.isCommandResponse != 1)
        return result.value == 0;
    if (result.value == 0)
        return !exchange.emptyReply || m_assembler->GetExpectedReplyLength(identifier) == 0;
    if (result.value == ResponseCodeBusy)
        return false;
    const auto* command = m_assembler->GetCommand(identifier.GetCommandNumber());
    const auto* entry =
        command ? command->LookupResponseCode(identifier.GetTransactionNumber(), result.value) : nullptr;
    return entry && (entry->GetType() == 1 || entry->GetType() == 2);
}

void CHARTCommunicationService::AnalyseDataExchangeStatus(const CCommandIdentifier& identifier,
                                                          const CHARTDataExchangeResult& result)
{
    try
    {
        ReadAdditionalStatus(identifier, result);
        SignalCommunicationStatus(result);
        if (!m_suppressAnalysis)
            AnalyseResponseCode(identifier, result);
    }
    catch (...)
    {
        LogCurrent(L"CHARTCommunicationService::AnalyseDataExchangeStatus", FormatSourceLocation());
    }
}

void CHARTCommunicationService::ReadAdditionalStatus(const CCommandIdentifier& identifier,
                                                     const CHARTDataExchangeResult& result)
{
    if (identifier.GetCommandNumber() != CommandReadAdditionalStatus &&
        (result.deviceStatus & DeviceStatusMoreStatusAvailable) != 0 && m_readAdditionalStatus &&
        m_assembler->GetCommand(CommandReadAdditionalStatus))
        ExecuteCommand(CCommandIdentifier(CommandReadAdditionalStatus, 0));
}

void CHARTCommunicationService::SignalCommunicationStatus(const CHARTDataExchangeResult& result)
{
    if (result.isCommandResponse == 0 && result.value != 0 && m_notifier)
        m_notifier->NotifyAll(ENotifyCommunicationStatus, CConversions::to_string(static_cast<int>(result.value)));
}

void CHARTCommunicationService::AnalyseResponseCode(const CCommandIdentifier& identifier,
                                                    const CHARTDataExchangeResult& result)
{
    if (result.isCommandResponse != 1)
        return;
    const int number = identifier.GetCommandNumber();
    const int transaction = identifier.GetTransactionNumber();
    const auto* command = m_assembler->GetCommand(number);
    if (!command || !command->GetTransaction(transaction))
        return;
    const auto* entry = command->LookupResponseCode(transaction, result.value);
    if (!entry)
    {
        Log(SeverityWarning, L"Unknown response code received",
            FormatText(L"No response code defined for Command %d Transaction %d. Command response was: %d", number,
                       transaction, static_cast<int>(result.value)));
        return;
    }
    const auto description = GetLanguageText(entry->GetDescriptionKey());
    if (m_notifier)
        m_notifier->NotifyAll(ENotifyResponseCodeInfo,
                              L"<ResponseCodeInfo commandNumber='" +
                                  CConversions::to_string(static_cast<unsigned>(number)) + L"' commandTransaction='" +
                                  CConversions::to_string(transaction) + L"' responseCode='" +
                                  CConversions::to_string(static_cast<int>(result.value)) + L"' responseCodeType='" +
                                  CConversions::to_string(entry->GetType()) + L"' responseCodeDescription='" +
                                  EscapeXmlAttribute(description) + L"' responseCodeHelp=''/>");
    if (result.value == 0)
        return;
    const auto message = FormatText(GetLanguageText(L"HART_COMMUNICATION_SERVICE_RESPONSE_CODE_MESSAGE"), number,
                                    transaction, static_cast<int>(result.value), description);
    if (result.value != ResponseCodeBusy)
        ShowResponseCodeMessage(*entry, message);
    Log(3, message, L"");
}

void CHARTCommunicationService::ShowResponseCodeMessage(const CHARTResponseCode& entry, const std::wstring& message)
{
    if (entry.IsShownToUser() && m_dialog)
        m_dialog->ShowDialog(MessageTypeStop, GetLanguageText(L"RESPONSE_CODE"), message, ButtonsOk, DefaultButtonOk);
}

std::wstring CHARTCommunicationService::ExecuteCommandRaw(const CCommandIdentifier& identifier,
                                                          CHARTDataExchangeResult& result)
{
    try
    {
        CheckedTransaction(identifier);
        SetIsCommunicating(true);
        const auto request = m_assembler->AssembleRequest(identifier);
        std::wstring reply;
        if (m_access)
        {
            {
                CAutoHARTAccessRelease ownership(*m_access, RawOwnershipTimeout);
                if (!m_access->IsConnected())
                    m_access->Reconnect();
                reply =
                    m_access->DataExchange(static_cast<std::uint8_t>(identifier.GetCommandNumber()), request, result);
            }
            CParameterLockHold hold(m_parameters.GetLock());
            StoreDeviceStatus(result);
            if (result.value == 0 && !reply.empty())
            {
                // No exact length check here (methods send their own commands), but a short reply
                // must not leave zeros behind as valid values.
                if (reply.size() / 2 < m_assembler->GetExpectedReplyLength(identifier))
                    m_assembler->InvalidateReplyParameters(identifier);
                else
                    m_assembler->DisassembleReply(identifier, reply);
            }
        }
        SetIsCommunicating(false);
        return reply;
    }
    catch (...)
    {
        const auto error = Caught(L"CHARTCommunicationService::ExecuteCommandRaw");
        const int number = identifier.GetCommandNumber();
        Log(SeverityError, L"Error reading from device.",
            FormatText(L"Error during execution of command %s; number %u transaction %u \n",
                       m_services.GetNameLookup().GetNameForID(CCommandStore::NameIdentifier(number)),
                       static_cast<unsigned>(number), static_cast<unsigned>(identifier.GetTransactionNumber())));
        SignalSyncronizerCommunicationError(error);
    }
}
