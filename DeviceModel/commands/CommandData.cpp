#include "DeviceModel/commands/CommandData.h"

#include "DeviceModel/commands/CommunicationOptimizer.h"
#include "DeviceModel/parameters/IndexArray.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "foundation/log/Logger.h"
#include "foundation/text/Conversions.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace
{
bool IsPrimitive(const CParameterBase* parameter)
{
    return parameter && parameter->GetKind() == EParameterKind::Primitive;
}

// The parameter an item carries, or none when a local variable leads to no primitive value.
CPrimitiveParameter* ItemParameter(const CTransactionItem& item, IVirtualMemory& memory)
{
    switch (item.kind)
    {
    case ETransactionItemKind::EParameter: return &memory.GetPrimitiveParameter(item.parameterId);
    case ETransactionItemKind::ELocalVariable:
    {
        auto* resolved = ResolveLocalVariable(item.parameterId, memory, item.indexList);
        return IsPrimitive(resolved) ? static_cast<CPrimitiveParameter*>(resolved) : nullptr;
    }
    default: return nullptr;
    }
}

bool IsReversedOnWire(const CPrimitiveParameter& parameter)
{
    return parameter.GetByteOrder() == EByteOrder::Reversed && parameter.GetDataSize() > 1;
}

void TraceItem(const wchar_t* message, const CPrimitiveParameter& parameter)
{
    GetLogger().Log(ELogLevel::LOG_LEVEL_TRACE, L"", [&] {
        return CLogRecord{L"", std::wstring(message) + parameter.GetName(), parameter.GetEngineeringValue()};
    });
}

void TraceConstant(const wchar_t* message, std::uint8_t byte)
{
    GetLogger().Log(ELogLevel::LOG_LEVEL_TRACE, L"", [&] {
        return CLogRecord{L"", message, CConversions::to_string(static_cast<signed char>(byte))};
    });
}
} // namespace

int CountTrailingZeroBits(std::uint32_t mask)
{
    return std::countr_zero(mask);
}

int BitGroupWidth(const CTransactionItem& item)
{
    if (item.bitGroupWidth != 0)
        return item.bitGroupWidth;
    if (item.bitMask >= 0x1000000)
        return 4;
    if (item.bitMask & 0xFF0000)
        return 3;
    if (item.bitMask & 0xFF00)
        return 2;
    return 1;
}

CFrameLayout LayoutFrame(std::span<const CTransactionItem> items, IVirtualMemory& memory)
{
    CFrameLayout layout;
    std::uint32_t offset = 0;
    std::uint32_t groupLength = 0;
    std::uint32_t groupMask = 0;
    const auto closeGroup = [&] {
        offset += groupLength;
        groupLength = 0;
        groupMask = 0;
    };
    for (const auto& item : items)
    {
        if (item.kind == ETransactionItemKind::EConstant)
        {
            closeGroup();
            layout.slots.push_back({&item, nullptr, offset, 1});
            offset += 1;
            continue;
        }
        auto* parameter = ItemParameter(item, memory);
        if (!parameter)
            continue;
        if (item.bitMask == 0)
        {
            closeGroup();
            layout.slots.push_back({&item, parameter, offset, parameter->GetDataSize()});
            offset += parameter->GetDataSize();
            continue;
        }
        const auto width = static_cast<std::uint32_t>(BitGroupWidth(item));
        if ((item.bitMask & groupMask) != 0 || groupLength < width)
        {
            closeGroup();
            groupLength = width;
        }
        groupMask |= item.bitMask;
        layout.slots.push_back({&item, parameter, offset, groupLength});
    }
    layout.length = offset + groupLength;
    return layout;
}

CParameterBase* ResolveLocalVariable(int id, IVirtualMemory& memory, std::span<const CIndexEntry> indexList)
{
    CParameterBase* parameter = memory.GetParameter(id);
    for (const auto& entry : indexList)
    {
        if (!parameter || IsPrimitive(parameter))
            break;
        const int index = ResolveIndexValue(memory, entry);
        if (auto* array = dynamic_cast<CHARTIndexArray*>(parameter))
            parameter = &array->GetParameterAtIndex(index);
        else if (auto* collection = dynamic_cast<CStandardCollectionParameter*>(parameter))
            parameter = collection->GetMember(index);
        else
            break;
    }
    return parameter;
}

int ResolveIndexValue(IVirtualMemory& memory, const CIndexEntry& entry)
{
    if (!entry.isParameter || entry.value == -1)
        return entry.value;
    return static_cast<int>(memory.GetPrimitiveParameter(entry.value).GetValueWrapper().GetDouble());
}

void InsertBits(std::span<std::uint8_t> group, std::span<const std::uint8_t> value, std::uint32_t mask)
{
    std::uint32_t bits = 0;
    const auto size = std::min<std::size_t>(value.size(), 4);
    for (std::size_t i = 0; i < size; ++i)
        bits |= static_cast<std::uint32_t>(value[i]) << (8 * i);
    const int shift = CountTrailingZeroBits(mask);
    if (shift >= 32)
        return;
    const std::uint32_t placed = (bits & (mask >> shift)) << shift;
    const auto n = group.size();
    for (std::size_t i = 0; i < n && i < 4; ++i)
        group[i] |= static_cast<std::uint8_t>(placed >> (8 * (n - 1 - i)));
}

void ExtractBits(std::span<std::uint8_t> target, std::span<const std::uint8_t> group, std::uint32_t mask)
{
    std::uint32_t bits = 0;
    for (const auto byte : group)
        bits = (bits << 8) | byte;
    const int shift = CountTrailingZeroBits(mask);
    const std::uint32_t value = shift >= 32 ? 0 : (bits & mask) >> shift;
    std::ranges::fill(target, std::uint8_t{0});
    for (std::size_t i = 0; i < target.size() && i < 4; ++i)
        target[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::uint8_t> CCommandDataAssembler::AssembleData(std::span<const CTransactionItem> items) const
{
    // Values are copied under the lock: a data-set buffer may be reallocated once it is released.
    CParameterLockHold hold(m_parameters.GetLock());
    const auto layout = LayoutFrame(items, m_parameters);
    std::vector<std::uint8_t> frame(layout.length, 0);
    for (const auto& slot : layout.slots)
    {
        const auto target = std::span(frame).subspan(slot.offset, slot.length);
        if (!slot.parameter)
        {
            target[0] = static_cast<std::uint8_t>(slot.item->constant);
            TraceConstant(L"A constant is added", target[0]);
            continue;
        }
        TraceItem(L"Parameter name", *slot.parameter);
        const auto value = slot.parameter->GetData();
        if (slot.item->bitMask != 0)
            InsertBits(target, value, slot.item->bitMask);
        else
        {
            std::ranges::copy(value.first(std::min(value.size(), target.size())), target.begin());
            if (IsReversedOnWire(*slot.parameter))
                std::ranges::reverse(target);
        }
    }
    return frame;
}

void CCommandDataDisassembler::DisassembleData(std::span<const CTransactionItem> items,
                                               const std::wstring& replyHex) const
{
    const auto reply = CConversions::to_byte_array(replyHex, false);
    CParameterLockHold hold(m_parameters.GetLock());
    const auto layout = LayoutFrame(items, m_parameters);
    // A reply shorter than its layout reads zero bytes at its end.
    std::vector<std::uint8_t> frame(std::max<std::size_t>(layout.length, reply.size()), 0);
    std::ranges::copy(reply, frame.begin());
    for (const auto& slot : layout.slots)
    {
        if (!slot.parameter)
        {
            if (slot.offset >= reply.size())
                throw std::runtime_error("Invalid index at CBinaryBuffer::Read");
            TraceConstant(L"A constant was in the response", frame[slot.offset]);
            continue;
        }
        auto& parameter = *slot.parameter;
        const auto group = std::span(frame).subspan(slot.offset, slot.length);
        std::vector<std::uint8_t> value(parameter.GetDataSize(), 0);
        if (slot.item->bitMask != 0)
            ExtractBits(value, group, slot.item->bitMask);
        else
        {
            std::ranges::copy(group, value.begin());
            if (IsReversedOnWire(parameter))
                std::ranges::reverse(value);
        }
        m_parameters.CompareValue(parameter.GetId(), value);
        TraceItem(L"Parameter name", parameter);
        if (m_optimizer)
            m_optimizer->RemoveParameter(slot.item->parameterId);
    }
}

std::uint32_t CCommandDataDisassembler::GetDataLength(std::span<const CTransactionItem> items) const
{
    CParameterLockHold hold(m_parameters.GetLock());
    return LayoutFrame(items, m_parameters).length;
}

CCommandAssembler::CCommandAssembler(ICommonServices& services, CParameters& parameters,
                                     const std::unique_ptr<ICommunicationOptimizer>& optimizer)
    : m_parameters(parameters), m_store(services), m_assembler(parameters), m_disassembler(parameters, optimizer)
{}

const CTransaction* CCommandAssembler::FindTransaction(const CCommandIdentifier& identifier) const
{
    const auto* command = m_store.GetCommand(identifier.GetCommandNumber());
    return command ? command->GetTransaction(identifier.GetTransactionNumber()) : nullptr;
}

std::wstring CCommandAssembler::AssembleRequest(const CCommandIdentifier& identifier) const
{
    const auto* transaction = FindTransaction(identifier);
    if (!transaction || transaction->GetRequestItems().empty())
        return {};
    return CConversions::to_hex_string(m_assembler.AssembleData(transaction->GetRequestItems()));
}

std::uint32_t CCommandAssembler::GetExpectedReplyLength(const CCommandIdentifier& identifier) const
{
    const auto* transaction = FindTransaction(identifier);
    return transaction ? m_disassembler.GetDataLength(transaction->GetReplyItems()) : 0;
}

void CCommandAssembler::DisassembleReply(const CCommandIdentifier& identifier, const std::wstring& replyHex) const
{
    if (const auto* transaction = FindTransaction(identifier); transaction && !transaction->GetReplyItems().empty())
        m_disassembler.DisassembleData(transaction->GetReplyItems(), replyHex);
}

void CCommandAssembler::InvalidateReplyParameters(const CCommandIdentifier& identifier) const
{
    const auto* transaction = FindTransaction(identifier);
    if (!transaction)
        return;
    CParameterLockHold hold(m_parameters.GetLock());
    for (const auto& item : transaction->GetReplyItems())
    {
        // Tolerant of a table naming an unknown parameter: this runs on the failure paths.
        CPrimitiveParameter* parameter = nullptr;
        if (item.kind == ETransactionItemKind::EParameter)
            parameter = dynamic_cast<CPrimitiveParameter*>(m_parameters.GetParameter(item.parameterId));
        else if (item.kind == ETransactionItemKind::ELocalVariable)
            parameter = ItemParameter(item, m_parameters);
        if (parameter)
        {
            parameter->SetValueValid(false);
            m_parameters.SignalParameterEvent(static_cast<int>(EParameterEvent::ValueInvalidated), parameter->GetId());
        }
    }
}
