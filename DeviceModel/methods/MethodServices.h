#pragma once
// What the method layer needs from the layers that are built above or beside it, declared here so
// that it depends on none of them: the UI manager's notification queue and the HART command
// execution of the communication service.
#include <cstdint>
#include <string>

// The DTM core's UI manager. Both operations only queue; delivery happens on the UI manager's own
// thread, so they may be called from the method's thread and from the delay's timer thread.
class IMethodNotifier
{
public:
    virtual void NotifyControl(const std::wstring& controlKey, int code, const std::wstring& text) = 0;
    virtual void NotifyAll(int code, const std::wstring& text) = 0;

protected:
    ~IMethodNotifier() = default;
};

// One transaction of one HART command.
struct MethodCommand
{
    int number = 0;
    int transaction = 0;
};

// The status of one exchange: the device-status byte and either the command's response code or
// the communication-status byte.
struct MethodExchangeStatus
{
    std::uint8_t deviceStatus = 0;
    bool isResponseCode = true;
    std::uint8_t value = 0;
};

// The HART command execution that the communication built-ins send through. Called on the
// method's thread; the implementation serialises device access itself.
class IMethodCommandChannel
{
public:
    // Assembles, exchanges and disassembles one transaction; failures throw.
    virtual MethodExchangeStatus ExecuteCommand(const MethodCommand& command) = 0;
    // Sends without status evaluation or disassembly (used for command 48).
    virtual MethodExchangeStatus ExecuteCommandRaw(const MethodCommand& command) = 0;
    // Whether replies that report more status available are followed by command 48.
    virtual bool GetReadAdditionalStatus() const = 0;
    // Whether commands and their registered response codes can be looked up.
    virtual bool HasCommandAccess() const = 0;
    // The description text key of a response code that the command registers; empty when the
    // command is unknown or does not register the code.
    virtual std::wstring FindResponseCodeDescription(int command, int code) const = 0;

protected:
    ~IMethodCommandChannel() = default;
};
