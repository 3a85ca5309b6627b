#pragma once
// The two registries that the command table fills at start-up: the store owns every command
// under its number, the selector knows which command transaction reads or writes a parameter.
// After start-up both are only read, from any thread, without a lock.
#include "DeviceModel/commands/CommandModel.h"
#include "DeviceModel/parameters/ParameterInterfaces.h"

#include <map>
#include <memory>
#include <vector>

class CCommandStore
{
public:
    explicit CCommandStore(ICommonServices& services) : m_services(services) {}
    virtual ~CCommandStore() = default;
    CCommandStore(const CCommandStore&) = delete;
    CCommandStore& operator=(const CCommandStore&) = delete;

    // Keeps the command and makes its name known to the name lookup (under number + 30000 for
    // numbers below 29999). A number already held keeps its first command: the refused one is
    // destroyed and false returned.
    virtual bool AddCommand(std::unique_ptr<CCommand> command, int number);
    virtual CCommand* GetCommand(int number) const;
    // The registered name stays.
    virtual void RemoveCommand(int number);

    // The identifier under which a command's name is registered.
    static int NameIdentifier(int number);

private:
    ICommonServices& m_services;
    std::map<int, std::unique_ptr<CCommand>> m_commands;
};

class CCommandSelector
{
public:
    explicit CCommandSelector(ICommonServices& services) : m_services(services) {}
    virtual ~CCommandSelector() = default;

    // Appends to the parameter's list; duplicates are kept, the first entry is the one used.
    void AddCommandIdentifier(int parameterId, int commandNumber, int transactionNumber, bool write);
    bool HasReadCommand(int parameterId) const { return m_read.contains(parameterId); }
    bool HasWriteCommand(int parameterId) const { return m_write.contains(parameterId); }
    // The first registered identifier. None registered: logged, then 512 with the language text
    // of "COMMAND_SELECTOR_NO_COMMAND_READ" (or "..._WRITE") as message.
    CCommandIdentifier GetCommandIdentifierForParameter(int parameterId, bool write) const;
    // Every registered identifier. None registered: logged, then a standard runtime error.
    std::vector<CCommandIdentifier> GetCommandIdentifiersForParameter(int parameterId, bool write) const;

private:
    using Registry = std::map<int, std::vector<CCommandIdentifier>>;
    const Registry& For(bool write) const { return write ? m_write : m_read; }

    ICommonServices& m_services;
    Registry m_read;
    Registry m_write;
};
