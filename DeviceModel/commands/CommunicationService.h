#pragma once
// Parameter-level and command-level access to the device. The communication service decides
// whether a parameter is read or written at all, finds its command transaction, runs the
// parameter's actions around the exchange, reads unit parameters first and dependents after a
// write; the HART form executes command transactions over an IHartTransport: it assembles the
// request, exchanges it under the device ownership, stores the device status, checks the reply
// length, disassembles the reply, repeats busy commands, reads command 48 when the device has
// more status, and reports status and response codes.
//
// Threads: the caller's (the command worker, the services' threads). No lock of its own; the
// parameter lock is held while a reply is stored, invalidated or its updaters run, never across
// an exchange. Device access is serialised by the transport's ownership.
#include "DeviceModel/commands/CommandData.h"
#include "DeviceModel/commands/CommunicationOptimizer.h"
#include "DeviceModel/commands/HartTransport.h"
#include "foundation/errors/BaseException.h"
#include "platform/idl/NotificationIds.h"

#include <memory>
#include <string>

class IDTMNotification;
class IDTMStatus;

// The online user interfaces, as the command execution reports to them (the UI manager).
class IUserInterfaceNotifier
{
public:
    virtual ~IUserInterfaceNotifier() = default;
    // Only queues; never throws.
    virtual void NotifyAll(int code, const std::wstring& text) = 0;
};

// A message box of the frame (FDTUserMessage). Types, buttons and answers as the frame dialog's.
class IUserDialog
{
public:
    virtual ~IUserDialog() = default;
    virtual int ShowDialog(int messageType, const std::wstring& title, const std::wstring& text, int buttons,
                           int defaultButton) = 0;
};

inline constexpr int MessageTypeStop = 3;
inline constexpr int ButtonsOk = 1;
inline constexpr int DefaultButtonOk = 3;

struct CommunicationRequest
{
    enum EKind : std::int32_t
    {
        ReadParameter = 0,
        WriteParameter = 1,
        ExecuteCommand = 2, // `commandIdentifier` holds a CommandIdentifier fragment
    };
    std::int32_t kind = ReadParameter;
    std::wstring commandIdentifier;
    std::int32_t parameterId = 0;
};

enum class EWriteOutcome
{
    Accepted,             // the device took the value
    Refused,              // the device answered with a refusal, a lasting busy or an error
    NothingToWrite,       // the parameter is hidden or read-only: nothing was sent
    PreWriteActionFailed, // it kept the value from being sent; the action has logged itself
};

class ICommunication
{
public:
    virtual ~ICommunication() = default;
    // True when the device delivered the value (or there was nothing to read); false when the
    // exchange ended without one: a communication error, a refusal, a lasting busy answer or an
    // empty reply where data are expected. Response codes of types 1 and 2 are no failure.
    // A failure that throws has already been logged and shown to the frame.
    virtual bool ReadParameter(int id) = 0;
    // What became of the value; a failure that throws has already been logged and shown to the
    // frame.
    virtual EWriteOutcome WriteParameter(int id, bool refreshDependents) = 0;
    virtual void HandleCommunicationRequest(const CommunicationRequest* request) = 0;
    virtual ICommunicationOptimizer* GetCommunicationOptimizer() = 0;
    virtual void SetCommunicationOptimizer(std::unique_ptr<ICommunicationOptimizer> optimizer) = 0;
};

class ICommandBasedCommunication
{
public:
    virtual ~ICommandBasedCommunication() = default;
    virtual CCommandAssembler& GetCommandAssembler() = 0;
    virtual CCommandSelector& GetCommandSelector() = 0;
    // The outcome as ICommunication::ReadParameter describes it.
    virtual bool ExecuteReadCommand(const CCommandIdentifier& identifier) = 0;
    virtual bool ExecuteWriteCommand(const CCommandIdentifier& identifier) = 0;
    virtual CCommandIdentifier GetCommandIdentifierForParameterRead(int id) = 0;
    virtual CCommandIdentifier GetCommandIdentifierForParameterWrite(int id) = 0;
};

class IHARTCommunication
{
public:
    virtual ~IHARTCommunication() = default;
    // The status of the last exchange of a busy chain; throws when no valid answer arrived
    // (the reply parameters are invalid then and the frame has been told).
    virtual CHARTDataExchangeResult ExecuteCommand(const CCommandIdentifier& identifier) = 0;
    virtual void SetSuppressResponseCodeAnalysis(bool suppress) = 0;
    // One exchange without retry or analysis; the reply data as hexadecimal text.
    virtual std::wstring ExecuteCommandRaw(const CCommandIdentifier& identifier, CHARTDataExchangeResult& result) = 0;
    virtual void SetReadAdditionalStatus(bool read) = 0;
    virtual bool GetReadAdditionalStatus() const = 0;
};

struct CCommunicationServiceContext
{
    ICommonServices& services;
    CParameters& parameters;
    IDTMNotification* notification = nullptr; // errors to the frame
    IDTMStatus* status = nullptr;             // modified in device
    IUserDialog* dialog = nullptr;            // response-code messages
    IUserInterfaceNotifier* notifier = nullptr;
};

class CCommunicationService : public ICommunication, public ICommandBasedCommunication
{
public:
    explicit CCommunicationService(const CCommunicationServiceContext& context);
    ~CCommunicationService() override;

    bool ReadParameter(int id) override;
    EWriteOutcome WriteParameter(int id, bool refreshDependents) override;
    void HandleCommunicationRequest(const CommunicationRequest* request) override;
    ICommunicationOptimizer* GetCommunicationOptimizer() override { return m_optimizer.get(); }
    void SetCommunicationOptimizer(std::unique_ptr<ICommunicationOptimizer> optimizer) override;
    void SetOperations(IOperations* operations) { m_operations = operations; }

    CCommandAssembler& GetCommandAssembler() override { return *m_assembler; }
    CCommandSelector& GetCommandSelector() override { return m_selector; }
    CCommandIdentifier GetCommandIdentifierForParameterRead(int id) override;
    CCommandIdentifier GetCommandIdentifierForParameterWrite(int id) override;

    void SetIsCommunicating(bool communicating);
    bool IsCommunicating() const { return m_communicating; }

protected:
    void ExecutePossiblePreReadActions(const CTransaction& transaction);
    void ExecutePossiblePostReadActions(const CTransaction& transaction);
    void ExecutePossiblePreWriteActions(const CTransaction& transaction);
    void ExecutePossiblePostWriteActions(const CTransaction& transaction);
    bool ExecutePreReadAction(int id);
    bool ExecutePreWriteAction(int id);
    bool ExecutePostReadAction(int id);
    bool ExecutePostWriteAction(int id);
    void RefreshDependentParameters(int id);
    [[noreturn]] void SignalSyncronizerCommunicationError(const CBaseException& error);
    void SignalError(const std::wstring& message) const;
    void Log(int severity, const std::wstring& text, const std::wstring& details) const;

    // The transaction the identifier names, checked before anything is sent: none for a command
    // that the store does not know; error 551 when a known command lacks the transaction, which
    // then has no defined frame.
    const CTransaction* CheckedTransaction(const CCommandIdentifier& identifier) const;

    ICommonServices& m_services;
    CParameters& m_parameters;
    IDTMNotification* m_notification;
    IDTMStatus* m_status;
    IUserDialog* m_dialog;
    IUserInterfaceNotifier* m_notifier;
    CCommandSelector m_selector;
    std::unique_ptr<ICommunicationOptimizer> m_optimizer;
    // After the optimizer: the disassembler refers to the optimizer pointer above.
    std::unique_ptr<CCommandAssembler> m_assembler;

private:
    enum class EAction
    {
        PreRead,
        PreWrite,
        PostRead,
        PostWrite
    };
    bool ExecuteAction(int id, EAction action);
    // Runs the action of every parameter item in order; the first that fails ends the operation.
    void ExecuteActions(const std::vector<CTransactionItem>& items, EAction action);
    [[noreturn]] static void ThrowActionFailed(EAction action);
    void ReadUnitParameters(const CTransaction& transaction);
    [[noreturn]] void ReportParameterFailure(int id, bool write, const CBaseException& error);

    IOperations* m_operations = nullptr;
    bool m_communicating = false;
    bool m_refreshingDependents = false;
};

class CHARTCommunicationService final : public CCommunicationService, public IHARTCommunication
{
public:
    // The busy repeats of one chain: a device that stays busy gets 12 exchanges.
    static constexpr int BusyRetryLimit = 10;
    static constexpr DWORD BusyPauseMilliseconds = 200;
    static constexpr DWORD OwnershipTimeout = 10000;
    static constexpr DWORD RawOwnershipTimeout = 5000;

    explicit CHARTCommunicationService(const CCommunicationServiceContext& context);

    // Not owned; none until the device model hands it over.
    void SetHartAccess(IHartTransport* access) { m_access = access; }

    void HandleCommunicationRequest(const CommunicationRequest* request) override;
    bool ExecuteReadCommand(const CCommandIdentifier& identifier) override;
    bool ExecuteWriteCommand(const CCommandIdentifier& identifier) override;
    CCommandIdentifier GetCommandIdentifierForParameterRead(int id) override;
    CCommandIdentifier GetCommandIdentifierForParameterWrite(int id) override;

    CHARTDataExchangeResult ExecuteCommand(const CCommandIdentifier& identifier) override;
    void SetSuppressResponseCodeAnalysis(bool suppress) override { m_suppressAnalysis = suppress; }
    std::wstring ExecuteCommandRaw(const CCommandIdentifier& identifier, CHARTDataExchangeResult& result) override;
    void SetReadAdditionalStatus(bool read) override { m_readAdditionalStatus = read; }
    bool GetReadAdditionalStatus() const override { return m_readAdditionalStatus; }

private:
    struct CExchange
    {
        CHARTDataExchangeResult result{0, 1, 0};
        bool emptyReply = true;
    };
    // One execution and, while the device is busy, its repeats; `retries` counts this chain.
    CExchange Execute(const CCommandIdentifier& identifier, int retries);
    CExchange ExchangeAndStore(const CCommandIdentifier& identifier);
    CExchange RetryIfBusy(const CCommandIdentifier& identifier, const CExchange& own, int retries);
    [[noreturn]] void FailExecution(const CCommandIdentifier& identifier);
    void AnalyseDataExchangeStatus(const CCommandIdentifier& identifier, const CHARTDataExchangeResult& result);
    void ReadAdditionalStatus(const CCommandIdentifier& identifier, const CHARTDataExchangeResult& result);
    void SignalCommunicationStatus(const CHARTDataExchangeResult& result);
    void AnalyseResponseCode(const CCommandIdentifier& identifier, const CHARTDataExchangeResult& result);
    void ShowResponseCodeMessage(const CHARTResponseCode& entry, const std::wstring& message);
    // Stores the device status as `device_status` (parameter 0) of the current data set.
    void StoreDeviceStatus(const CHARTDataExchangeResult& result);
    bool IsSuccess(const CCommandIdentifier& identifier, const CExchange& exchange) const;
    void Trace(const std::wstring& text, const std::wstring& details) const;
    bool IsTracing() const;

    IHartTransport* m_access = nullptr;
    bool m_suppressAnalysis = false;
    bool m_readAdditionalStatus = true;
};
