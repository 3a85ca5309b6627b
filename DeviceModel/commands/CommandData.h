#pragma once
// Command transactions to frame bytes and back. HART frames carry numbers most significant byte
// first, the data sets least significant first; a parameter's byte order decides the reversal.
// Items with a bit mask share the bytes of a bit group.
//
// One walker (LayoutFrame) places every item of a transaction in the frame, so assembly,
// disassembly and the expected reply length cannot disagree. A constant closes an open bit
// group, like a parameter without a mask.
//
// Lock: assembly reads values, disassembly and invalidation store them; each holds the
// parameter lock for its whole walk, never across an exchange.
#include "DeviceModel/commands/CommandStore.h"
#include "DeviceModel/parameters/Parameters.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class ICommunicationOptimizer;

// Where one item sits in a frame. A mask item's bytes are its whole bit group.
struct CFrameSlot
{
    const CTransactionItem* item = nullptr;
    CPrimitiveParameter* parameter = nullptr; // none for constants
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

struct CFrameLayout
{
    std::vector<CFrameSlot> slots; // items that resolve to nothing have no slot
    std::uint32_t length = 0;
};

// Group width of a mask item: its own width, else the bytes the mask reaches into.
int BitGroupWidth(const CTransactionItem& item);
int CountTrailingZeroBits(std::uint32_t mask);
// Places the items. An EParameter item must name a primitive parameter of the data set (else the
// data set's error); an ELocalVariable item that leads to no primitive parameter is left out.
CFrameLayout LayoutFrame(std::span<const CTransactionItem> items, IVirtualMemory& memory);

// Follows the index list from the array or collection `id` while the parameter reached is not
// primitive. None when `id` is unknown; otherwise what the list leads to, primitive or not.
CParameterBase* ResolveLocalVariable(int id, IVirtualMemory& memory, std::span<const CIndexEntry> indexList);
int ResolveIndexValue(IVirtualMemory& memory, const CIndexEntry& entry);

// `value` (least significant byte first, at most 4 bytes) into the big-endian group.
void InsertBits(std::span<std::uint8_t> group, std::span<const std::uint8_t> value, std::uint32_t mask);
// The masked bits of the big-endian group, least significant byte first into `target`.
void ExtractBits(std::span<std::uint8_t> target, std::span<const std::uint8_t> group, std::uint32_t mask);

class CCommandDataAssembler
{
public:
    explicit CCommandDataAssembler(CParameters& parameters) : m_parameters(parameters) {}
    virtual ~CCommandDataAssembler() = default;
    std::vector<std::uint8_t> AssembleData(std::span<const CTransactionItem> items) const;

private:
    CParameters& m_parameters;
};

class CCommandDataDisassembler
{
public:
    CCommandDataDisassembler(CParameters& parameters, const std::unique_ptr<ICommunicationOptimizer>& optimizer)
        : m_parameters(parameters), m_optimizer(optimizer)
    {}
    virtual ~CCommandDataDisassembler() = default;
    // Stores the reply's values; bytes missing at the end read as zero, a constant beyond the
    // end throws. Every stored item is removed from the optimizer.
    void DisassembleData(std::span<const CTransactionItem> items, const std::wstring& replyHex) const;
    std::uint32_t GetDataLength(std::span<const CTransactionItem> items) const;

private:
    CParameters& m_parameters;
    const std::unique_ptr<ICommunicationOptimizer>& m_optimizer; // the service's current optimizer, or none
};

// The facade the command execution calls; owns the command store.
class CCommandAssembler
{
public:
    CCommandAssembler(ICommonServices& services, CParameters& parameters,
                      const std::unique_ptr<ICommunicationOptimizer>& optimizer);
    virtual ~CCommandAssembler() = default;

    bool AddCommand(std::unique_ptr<CHARTCommand> command, int number)
    {
        return m_store.AddCommand(std::move(command), number);
    }
    CHARTCommand* GetCommand(int number) const { return dynamic_cast<CHARTCommand*>(m_store.GetCommand(number)); }
    // None when the command is unknown or lacks the transaction.
    const CTransaction* FindTransaction(const CCommandIdentifier& identifier) const;

    // Upper-case hexadecimal; empty for an unknown command or transaction, or no request items.
    std::wstring AssembleRequest(const CCommandIdentifier& identifier) const;
    // 0 for an unknown command or transaction, or no reply items.
    std::uint32_t GetExpectedReplyLength(const CCommandIdentifier& identifier) const;
    void DisassembleReply(const CCommandIdentifier& identifier, const std::wstring& replyHex) const;
    // Marks every reply parameter invalid and raises event 100 for it.
    void InvalidateReplyParameters(const CCommandIdentifier& identifier) const;

private:
    CParameters& m_parameters;
    CCommandStore m_store;
    CCommandDataAssembler m_assembler;
    CCommandDataDisassembler m_disassembler;
};
