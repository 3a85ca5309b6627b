#include "DeviceModel/commands/CommandStore.h"

#include "foundation/errors/BaseException.h"
#include "foundation/errors/NarrowText.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/text/TextFormat.h"

#include <stdexcept>

int CCommandStore::NameIdentifier(int number)
{
    // Unsigned, so negative numbers keep their value.
    return static_cast<unsigned>(number) < 29999u ? number + 30000 : number;
}

bool CCommandStore::AddCommand(std::unique_ptr<CCommand> command, int number)
{
    if (!command || m_commands.contains(number))
        return false;
    auto& lookup = m_services.GetNameLookup();
    if (!lookup.HasName(command->GetName()))
        lookup.AddName(NameIdentifier(number), command->GetName());
    m_commands.emplace(number, std::move(command));
    return true;
}

CCommand* CCommandStore::GetCommand(int number) const
{
    const auto found = m_commands.find(number);
    return found == m_commands.end() ? nullptr : found->second.get();
}

void CCommandStore::RemoveCommand(int number)
{
    m_commands.erase(number);
}

void CCommandSelector::AddCommandIdentifier(int parameterId, int commandNumber, int transactionNumber, bool write)
{
    (write ? m_write : m_read)[parameterId].emplace_back(commandNumber, transactionNumber);
}

CCommandIdentifier CCommandSelector::GetCommandIdentifierForParameter(int parameterId, bool write) const
{
    const auto& registry = For(write);
    if (const auto found = registry.find(parameterId); found != registry.end() && !found->second.empty())
        return found->second.front();
    m_services.GetLogger().Log(
        SeverityError,
        FormatText(write ? L"No command to write parameter with ID %d" : L"No command to read parameter with ID %d",
                   parameterId),
        L"");
    throw CBaseException(
        L"CCommandSelector::GetCommandIdentifierForParameter",
        GetLanguageText(write ? L"COMMAND_SELECTOR_NO_COMMAND_WRITE" : L"COMMAND_SELECTOR_NO_COMMAND_READ"), L"");
}

std::vector<CCommandIdentifier> CCommandSelector::GetCommandIdentifiersForParameter(int parameterId, bool write) const
{
    const auto& registry = For(write);
    if (const auto found = registry.find(parameterId); found != registry.end())
        return found->second;
    m_services.GetLogger().Log(
        SeverityError,
        FormatText(write ? L"No commands to write parameter with ID %d" : L"No commands to read parameter with ID %d",
                   parameterId),
        L"");
    const auto text =
        GetLanguageText(write ? L"COMMAND_SELECTOR_NO_COMMAND_WRITE" : L"COMMAND_SELECTOR_NO_COMMAND_READ");
    throw std::runtime_error(ToNarrowText(text));
}
