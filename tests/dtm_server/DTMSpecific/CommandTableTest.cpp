/*
 * Checks the family's command table through the two objects it fills: the assembler, which turns
 * parameter values into request hex and reply hex back into values, and the selector, which finds
 * the commands that read or write a parameter. SetUp builds the data sets and then loads the
 * table, so each test starts with fresh values. The tests compare lengths, exact bytes, selected
 * commands and response codes with tables written out here, so a change to the family's table
 * usually needs a matching change in this file.
 */
#include "FamilyTablesSupport.h"

#include "DeviceModel/commands/CommunicationOptimizer.h"
#include "dtm_server/DTMSpecific/CommandTable.h"
#include "foundation/errors/BaseException.h"

#include <algorithm>

using namespace quolan;

namespace
{

class CommandTableTest : public FamilyDataSets
{
protected:
    void SetUp() override
    {
        // The assembler reaches values through `parameters`, so the data sets must be in place
        // before a request is assembled or a reply is taken apart.
        BuildBoth();
        CCommandInitializer(&assembler, &selector).Initialize();
    }

    // Transaction 0 is the one each command has. The result is hex text, two characters for a
    // byte.
    std::wstring Request(int command) const { return assembler.AssembleRequest({command, 0}); }
    CPrimitiveParameter& Online(int id) { return online.GetPrimitiveParameter(id); }
    // Keeps the selector's order, and the comparisons below are sensitive to it: {1, 3} and {3, 1}
    // would differ.
    std::vector<int> Commands(int parameter, bool write) const
    {
        std::vector<int> numbers;
        for (const CCommandIdentifier& identifier : selector.GetCommandIdentifiersForParameter(parameter, write))
            numbers.push_back(identifier.GetCommandNumber());
        return numbers;
    }

    // Stays empty. The assembler takes it by reference, so it must be declared first: members are
    // built in declaration order and destroyed in reverse.
    std::unique_ptr<ICommunicationOptimizer> optimizer;
    CCommandAssembler assembler{services, parameters, optimizer};
    CCommandSelector selector{services};
};

struct LengthCase
{
    int command;
    std::uint32_t request;
    std::uint32_t reply;
};

// Data bytes of each command's request and reply, status bytes not counted.
constexpr LengthCase lengths[] = {
    {0, 0, 12},  {1, 0, 5},   {2, 0, 8},   {3, 0, 14},   {6, 1, 1},    {11, 6, 12}, {12, 0, 24}, {13, 0, 21},
    {14, 0, 16}, {15, 0, 17}, {16, 0, 3},  {17, 24, 24}, {18, 21, 21}, {19, 3, 3},  {34, 4, 4},  {35, 9, 9},
    {36, 0, 0},  {37, 0, 0},  {38, 0, 0},  {39, 1, 1},   {40, 4, 4},   {43, 0, 0},  {44, 1, 1},  {45, 4, 4},
    {46, 4, 4},  {47, 1, 1},  {48, 0, 4},  {53, 2, 2},   {130, 5, 5},  {131, 5, 5}, {133, 0, 0}, {134, 0, 11},
    {176, 0, 5}, {177, 5, 5}, {178, 0, 4}, {179, 4, 4},  {180, 0, 9},  {181, 9, 9}, {182, 0, 8}, {183, 8, 8},
    {184, 0, 1}, {185, 1, 1}, {186, 0, 1}, {187, 1, 1},  {190, 0, 4},  {191, 0, 0}, {192, 0, 0}, {194, 0, 25},
};

TEST_F(CommandTableTest, EveryCommandHasItsLayout)
{
    // `lengths` has 48 rows with different numbers, so the size check catches a command added to
    // the table without a row here.
    ASSERT_EQ(FamilyCommandTable().size(), 48u);
    for (const LengthCase& row : lengths)
    {
        SCOPED_TRACE(testing::Message() << "command " << row.command);
        const CHARTCommand* command = assembler.GetCommand(row.command);
        // Stops the test here, since the lines below dereference the command.
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->GetName(), std::to_wstring(row.command));
        // Transactions count from 0, so finding none at 1 shows that the command has a single one.
        EXPECT_EQ(command->GetTransaction(1), nullptr);
        // Command 35, for example, sends 9 bytes and so gives 18 characters.
        EXPECT_EQ(Request(row.command).size(), 2 * row.request);
        EXPECT_EQ(assembler.GetExpectedReplyLength({row.command, 0}), row.reply);
        // Loading the table also registers each command's number as a name: "35" must be found as
        // id 30035.
        EXPECT_EQ(services.GetNameLookup().GetIDForName(std::to_wstring(row.command)), 30000 + row.command);
    }
}

TEST_F(CommandTableTest, RequestsCarryTheCurrentValues)
{
    // The two units differ on purpose, 12 for the sensor and 7 for the range, so the requests show
    // which of them a command carries.
    Online(SensorDampingValue).GetValueWrapper().SetFloat(1.0f, WholeValue);
    Online(InputUpperValue).GetValueWrapper().SetFloat(100.0f, WholeValue);
    Online(InputLowerValue).GetValueWrapper().SetFloat(-2.5f, WholeValue);
    Online(SensorUnits).GetValueWrapper().SetUInt8(12, WholeValue);
    Online(InputRangeUnits).GetValueWrapper().SetUInt8(7, WholeValue);
    Online(Sensor2Units).GetValueWrapper().SetUInt8(33, WholeValue);
    Online(PollingAddress).GetValueWrapper().SetUInt8(5, WholeValue);
    Online(CutoffMode).GetValueWrapper().SetUInt8(2, WholeValue);
    Online(DropoutPoint).GetValueWrapper().SetFloat(0.5f, WholeValue);
    Online(FinalAssemblyNumber).GetValueWrapper().SetUInt32(0x123456, WholeValue);

    EXPECT_EQ(Request(34), L"3F800000");
    // 07 is the range unit, 42C80000 is 100.0 and C0200000 is -2.5: the upper value goes before
    // the lower, floats with the high byte first.
    EXPECT_EQ(Request(35), L"0742C80000C0200000");
    EXPECT_EQ(Request(44), L"0C");
    // The leading 01 is a constant of the layout, not a parameter set above; 0x21 is the unit 33.
    EXPECT_EQ(Request(53), L"0121");
    EXPECT_EQ(Request(6), L"05");
    // The same upper value as in command 35, but with the sensor unit 12 in front.
    EXPECT_EQ(Request(130), L"0C42C80000");
    EXPECT_EQ(Request(177), L"023F000000");
    // Only three bytes of the 32-bit value go out, high byte first.
    EXPECT_EQ(Request(19), L"123456");
    EXPECT_EQ(Request(1), L"");
}

TEST_F(CommandTableTest, RepliesFillTheParameters)
{
    assembler.DisassembleReply({0, 0}, L"FE3602050502018A000A0B0C");
    EXPECT_EQ(Online(ManufacturerId).GetValueWrapper().GetUInt8(WholeValue), 0x36);
    EXPECT_EQ(Online(DeviceType).GetValueWrapper().GetUInt8(WholeValue), 2);
    EXPECT_EQ(Online(RequestPreambles).GetValueWrapper().GetUInt8(WholeValue), 5);
    EXPECT_EQ(Online(SoftwareRevision).GetValueWrapper().GetUInt8(WholeValue), 1);
    // One byte, 8A, holds two parameters. In binary it is 10001 010: the upper five bits give
    // hardware revision 17, the lower three give signaling code 2.
    EXPECT_EQ(Online(HardwareRevision).GetValueWrapper().GetUInt8(WholeValue), 17);
    EXPECT_EQ(Online(PhysicalSignalingCode).GetValueWrapper().GetUInt8(WholeValue), 2);
    EXPECT_EQ(Online(DeviceId).GetValueWrapper().GetUInt32(WholeValue), 0x0A0B0Cu);

    // Several parameters are picked out of the same reply bytes. Here 08 in byte 1 becomes bit 0
    // of the function check and must leave the other three at 0; below, 40 in the same byte
    // becomes 0x20 of the maintenance request.
    assembler.DisassembleReply({48, 0}, L"00080000");
    EXPECT_EQ(Online(VDeviceSpecificStatusFunctionCheck).GetValueWrapper().GetUInt32(WholeValue), 1u);
    EXPECT_EQ(Online(VDeviceSpecificStatusFailure).GetValueWrapper().GetUInt32(WholeValue), 0u);
    EXPECT_EQ(Online(VDeviceSpecificStatusMaintenanceRequest).GetValueWrapper().GetUInt32(WholeValue), 0u);
    EXPECT_EQ(Online(VDeviceSpecificStatusOutOfSpec).GetValueWrapper().GetUInt32(WholeValue), 0u);
    assembler.DisassembleReply({48, 0}, L"00400000");
    EXPECT_EQ(Online(VDeviceSpecificStatusMaintenanceRequest).GetValueWrapper().GetUInt32(WholeValue), 0x20u);
    assembler.DisassembleReply({190, 0}, L"02010001");
    // The reply read as one number is 0x02010001. The failure record leaves out the bit
    // 0x00010000, which belongs to another category.
    EXPECT_EQ(Online(StatusRecordFailure).GetValueWrapper().GetUInt32(WholeValue), 0x02000001u);
    EXPECT_EQ(Online(StatusRecordOutOfSpecification).GetValueWrapper().GetUInt32(WholeValue), 1u);

    // Byte 0 of command 53 is skipped whatever it holds.
    assembler.DisassembleReply({53, 0}, L"0723");
    EXPECT_EQ(Online(Sensor2Units).GetValueWrapper().GetUInt8(WholeValue), 0x23);
}

struct SelectionCase
{
    // With `write` set, `commands` lists those that write the parameter, otherwise those that read
    // it.
    int parameter;
    bool write;
    std::vector<int> commands;
};

TEST_F(CommandTableTest, ParametersSelectTheirCommands)
{
    const SelectionCase cases[] = {
        {SensorUnits, false, {1, 3, 14}},
        {SensorValue, false, {1, 3}},
        {AnalogValue, false, {2, 3}},
        {SensorUnits, true, {44}},
        {PollingAddress, true, {6}},
        {InputUpperValue, true, {35}},
        {InputLowerValue, false, {15}},
        {Sensor2Units, true, {53}},
        {DisplayType, false, {180}},
        {DisplayType, true, {181}},
        {HardwareRevision, false, {0}},
        {Tag, false, {13}},
        {Tag, true, {18}},
        {StatusRecordFailure, false, {190}},
        {ZeroCorrectCount, false, {194}},
    };
    for (const SelectionCase& row : cases)
        EXPECT_EQ(Commands(row.parameter, row.write), row.commands)
            << "parameter " << row.parameter << (row.write ? " write" : " read");

    // Command 35 sends the range unit, yet is not offered as a way to write it. Asking for a
    // single command where there is none throws instead of returning an empty identifier.
    EXPECT_FALSE(selector.HasWriteCommand(InputRangeUnits));
    EXPECT_FALSE(selector.HasReadCommand(PollingAddress));
    EXPECT_THROW(selector.GetCommandIdentifierForParameter(InputRangeUnits, true), CBaseException);
}

TEST_F(CommandTableTest, CommandsSentOnlyByNumberAreNeverSelected)
{
    // These have a layout and can be sent by number, but must not turn up when a parameter is read
    // or written. Command 130 carries the sensor unit, for instance, yet writing that unit selects
    // only 44.
    const std::vector<int> unregistered{11, 36, 37, 38, 39, 40, 43, 45, 46, 130, 131, 133, 191, 192};
    for (int id = 0; id <= 84; ++id)
        for (const bool write : {false, true})
        {
            // Many ids lack a command in one direction, as the polling address does for reading;
            // they are skipped, not counted as failures.
            if ((write && !selector.HasWriteCommand(id)) || (!write && !selector.HasReadCommand(id)))
                continue;
            for (const int command : Commands(id, write))
                EXPECT_EQ(std::ranges::count(unregistered, command), 0) << "parameter " << id << " command " << command;
        }
}

struct ResponseCase
{
    // The command is part of the key because a code has no fixed meaning: 14 is a pushed upper
    // range value for command 37 but a span too small for 36, and 5 has type 3 for 192 but 6 for
    // 11.
    int command;
    int code;
    const wchar_t* description; // none: no entry
    int type;
};

constexpr ResponseCase responses[] = {
    {1, 8, L"update_failure", 1},
    {48, 8, L"update_in_progress", 1},
    {34, 8, L"set_to_nearest_possible_value", 2},
    {1, 9, nullptr, 0},
    {35, 13, L"URV_and_LRV_out_of_limits", 3},
    {37, 14, L"new_LRV_pushed_URV_over_USL", 2},
    {36, 14, L"span_too_small", 2},
    {45, 9, L"not_in_proper_current_mode", 4},
    {53, 11, L"invalid_transmitter_variable", 3},
    {192, 5, L"too_few_data_bytes_recieved", 3},
    {11, 5, L"too_few_data_bytes_recieved", 6},
    {190, 6, nullptr, 0},
    {191, 7, L"in_write_protect_mode", 4},
    {0, 16, L"access_restricted", 4},
    {0, 7, nullptr, 0},
};

TEST_F(CommandTableTest, ResponseCodesMeanWhatTheirCommandSays)
{
    for (const ResponseCase& row : responses)
    {
        SCOPED_TRACE(testing::Message() << "command " << row.command << " code " << row.code);
        const CHARTResponseCode* code = assembler.GetCommand(row.command)->FindResponseCode(row.code);
        // A row without a description expects the lookup to find nothing, as for code 9 of command
        // 1, so there is no entry to examine further.
        if (!row.description)
        {
            EXPECT_EQ(code, nullptr);
            continue;
        }
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->GetDescriptionKey(), row.description);
        EXPECT_EQ(code->GetType(), row.type);
        EXPECT_EQ(code->GetHelpKey(), L"");
    }
}

} // namespace
