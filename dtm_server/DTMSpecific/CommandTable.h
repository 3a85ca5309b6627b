#pragma once
// The Quolan family's HART commands: per command the request and reply data as items bound to
// the parameter table, the parameters it is registered to read or write, and its response codes,
// as rows that one loop turns into the command model's objects. Every byte layout here is wire
// format between the DTM and the device.
#include "DeviceModel/commands/CommandData.h"
#include "DeviceModel/commands/CommandStore.h"

#include <cstdint>
#include <source_location>
#include <span>

namespace quolan
{

enum class ECommandItem : std::int32_t
{
    Parameter, // a whole value, or with a mask one field of a bit group
    Constant,  // one byte; in a reply it is skipped, not compared
};

struct CommandItem
{
    ECommandItem kind;
    std::int32_t value; // parameter identifier or constant byte
    std::uint32_t mask = 0;
};

// One response code of a command: its class (0 success, 1 and 2 warnings, 3 to 6 errors shown
// to the user) and its description text key. One code means different things in different
// commands, so each command names its own list.
struct ResponseCodeRow
{
    std::int32_t code;
    std::int32_t type;
    const wchar_t* description;
};

struct CommandRow
{
    std::int32_t number;
    std::span<const CommandItem> request;
    std::span<const CommandItem> reply;
    std::span<const std::int32_t> reads;  // registered for reading, in reply order
    std::span<const std::int32_t> writes; // registered for writing, in request order
    std::span<const ResponseCodeRow> responseCodes;
};

// In the order of registration, which fixes each parameter's first read and write command.
std::span<const CommandRow> FamilyCommandTable();

// Builds every row into the command store and the selector, all in transaction 0. Never throws:
// a failure stops the build and is logged once at level 1 with `where` as its source; the
// commands handed over before it stay registered.
void BuildCommandTable(std::span<const CommandRow> rows, CCommandAssembler& assembler, CCommandSelector& selector,
                       const std::source_location& where = std::source_location::current());

} // namespace quolan

// The family's command initializer: runs once while the device model starts, over the
// communication service's command assembler and selector, which it does not own.
class CCommandInitializer
{
public:
    CCommandInitializer(CCommandAssembler* assembler, CCommandSelector* selector)
        : m_assembler(assembler), m_selector(selector)
    {}
    virtual ~CCommandInitializer() = default;
    CCommandInitializer(const CCommandInitializer&) = delete;
    CCommandInitializer& operator=(const CCommandInitializer&) = delete;

    virtual void Initialize();

private:
    CCommandAssembler* m_assembler;
    CCommandSelector* m_selector;
};
