#include "CommandTestSupport.h"

#include "DeviceModel/parameters/StringParameter.h"
#include "foundation/text/Conversions.h"

namespace
{
CTransactionItem Mask(int id, std::uint32_t mask)
{
    return {.parameterId = id, .bitMask = mask};
}
CTransactionItem Plain(int id)
{
    return {.parameterId = id};
}
CTransactionItem Constant(int value)
{
    return {.constant = value, .kind = ETransactionItemKind::EConstant};
}

class CommandDataTest : public CommandTest
{
protected:
    CommandDataTest()
    {
        for (int id = 100; id < 106; ++id)
            factory.CreateNumericParameter(id, L"bits" + std::to_wstring(id), 10);
        factory.CreateNumericParameter(110, L"word", 11);
    }
    std::uint32_t Length(const std::vector<CTransactionItem>& items) { return LayoutFrame(items, parameters).length; }
    std::wstring Assemble(const std::vector<CTransactionItem>& items)
    {
        CCommandDataAssembler assembler(parameters);
        return CConversions::to_hex_string(assembler.AssembleData(items));
    }
    const std::unique_ptr<ICommunicationOptimizer> noOptimizer;
};

TEST_F(CommandDataTest, BitGroupsOpenOnOverlapOrWiderMasks)
{
    struct Row
    {
        const char* name;
        std::vector<CTransactionItem> items;
        std::uint32_t length;
    };
    const Row rows[] = {
        {"three masks share a byte", {Mask(100, 0xF0), Mask(101, 0x0C), Mask(102, 0x03)}, 1},
        {"an overlapping mask opens a group", {Mask(100, 0xF0), Mask(101, 0x0C), Mask(102, 0x03), Mask(103, 0x80)}, 2},
        {"a wider mask opens a group", {Mask(100, 0xF0), Mask(101, 0x0100)}, 3},
        {"masks, constant, word", {Mask(100, 0xF0), Mask(101, 0x0F), Constant(0), Plain(110)}, 4},
        {"a constant closes the group", {Mask(100, 0xF0), Constant(0), Mask(101, 0x0F)}, 3},
        {"a four-byte group", {Mask(100, 0x76000101), Mask(101, 0x80000), Mask(102, 0x460000)}, 4},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Length(row.items), row.length) << row.name;
}

TEST_F(CommandDataTest, AssembledMaskItemsAndReversedNumbers)
{
    Parameter(100).GetValueWrapper().SetUInt8(0x0C);
    Parameter(101).GetValueWrapper().SetUInt8(0x03);
    EXPECT_EQ(Assemble({Mask(100, 0xF8), Mask(101, 0x07)}), L"63");

    Parameter(Damping).GetValueWrapper().SetFloat(1.0F);
    EXPECT_EQ(CConversions::to_hex_string(Parameter(Damping).GetData()), L"0000803F");
    EXPECT_EQ(Assemble({Constant(0xFE), Plain(Damping), Plain(110)}), L"FE3F8000000000");
}

TEST_F(CommandDataTest, StringsTravelAsStored)
{
    auto* text = factory.CreateStringParameter(120, L"tag", 81, 4);
    std::wstring error;
    ASSERT_TRUE(text->SetFromEngineeringValue(L"ABCD", error)) << error;
    EXPECT_EQ(Assemble({Plain(120)}), CConversions::to_hex_string(text->GetData()));
}

TEST_F(CommandDataTest, DisassemblyMirrorsAssembly)
{
    const std::vector<CTransactionItem> items = {Mask(100, 0xF0), Mask(101, 0x0C), Mask(102, 0x03), Constant(0),
                                                 Plain(110)};
    CCommandDataDisassembler disassembler(parameters, noOptimizer);
    disassembler.DisassembleData(items, L"9E001234");
    EXPECT_EQ(Parameter(100).GetValueWrapper().GetUInt8(), 0x09);
    EXPECT_EQ(Parameter(101).GetValueWrapper().GetUInt8(), 0x03);
    EXPECT_EQ(Parameter(102).GetValueWrapper().GetUInt8(), 0x02);
    EXPECT_EQ(Parameter(110).GetValueWrapper().GetUInt16(), 0x1234);
    EXPECT_EQ(Assemble(items), L"9E001234");
}

TEST_F(CommandDataTest, ShortReplyReadsZerosWhereNoCheckGuardsIt)
{
    factory.CreateNumericParameter(111, L"word2", 11);
    CCommandDataDisassembler disassembler(parameters, noOptimizer);
    disassembler.DisassembleData(std::vector{Plain(110), Plain(111)}, L"123456");
    EXPECT_EQ(Parameter(110).GetValueWrapper().GetUInt16(), 0x1234);
    EXPECT_EQ(Parameter(111).GetValueWrapper().GetUInt16(), 0x5600);
}
} // namespace
