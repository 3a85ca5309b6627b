/*
 * Describes a HART command set as constant rows and turns them into command objects and parameter
 * registrations. Each row ties a command number to its request and reply layouts, the parameters
 * it reads or writes, and its response codes. FamilyCommandTable hands out the rows, and
 * BuildCommandTable walks them in order, letting MakeCommand fill one command and its selector
 * entries before the assembler takes ownership of it. Layouts, identifier lists and response lists
 * are separate arrays, so a change to one parameter of a layout usually needs a matching look at
 * its identifier list. The order inside a layout is wire order, and the order of rows decides
 * which command comes first for a parameter.
 */
#include "dtm_server/DTMSpecific/CommandTable.h"

#include "dtm_server/DTMSpecific/FamilyIds.h"
#include "foundation/errors/BaseException.h"

#include <memory>

namespace quolan
{
namespace
{

// Leaves the mask at its default of 0, which marks the item as a whole value rather than a bit
// field.
constexpr CommandItem P(std::int32_t parameter)
{
    return {ECommandItem::Parameter, parameter};
}
// One field of a bit group: consecutive fields share the group's bytes.
constexpr CommandItem Field(std::int32_t parameter, std::uint32_t mask)
{
    // The masks of one group must not overlap. In the identity reply 0xF8 and 0x07 split a single
    // byte: of 0x2B the first covers 0x28 and the second 0x03.
    return {ECommandItem::Parameter, parameter, mask};
}
// The uint8_t argument keeps the constant within one byte, although CommandItem stores it in the
// same 32-bit member that otherwise holds a parameter identifier. Only the kind tells the two
// apart, so Const(1) and P(1) differ in nothing else.
constexpr CommandItem Const(std::uint8_t byte)
{
    return {ECommandItem::Constant, byte};
}

// Data layouts; byte positions in the comments count from the first data byte.
constexpr CommandItem unitsAndUpperValue[] = {P(SensorUnits), P(InputUpperValue)};    // 0, 1-4
constexpr CommandItem unitsAndLowerValue[] = {P(SensorUnits), P(InputLowerValue)};    // 0, 1-4
// The second item spans ten bytes, yet nothing here says so: the width belongs to the parameter,
// not to the layout.
constexpr CommandItem typeCodeAndPromId[] = {P(TypeCode), P(PromId)};                 // 0, 1-10
constexpr CommandItem cutoff[] = {P(CutoffMode), P(DropoutPoint)};                    // 0, 1-4
constexpr CommandItem height[] = {P(Height)};                                         // 0-3
constexpr CommandItem display[] = {P(DisplayType), P(EuLowerValue), P(EuUpperValue)}; // 0, 1-4, 5-8
constexpr CommandItem outputLimits[] = {P(OutLowerLimit), P(OutUpperLimit)};          // 0-3, 4-7
constexpr CommandItem confDeType[] = {P(ConfDeType)};
constexpr CommandItem confBoType[] = {P(ConfBoType)};
// 0-3 read as one 32-bit group.
constexpr CommandItem statusRecord[] = {
    Field(StatusRecordFailure, 0x76000101),
    Field(StatusRecordFunctionCheck, 0x00080000),
    Field(StatusRecordMaintenanceRequest, 0x00460000),
    Field(StatusRecordOutOfSpecification, 0x00110000),
};
// 0-3, 4-7, 8-11, 12-15, 16-19, 20-23, 24: the fifth correction first.
constexpr CommandItem zeroCorrections[] = {P(ZeroCorrect5), P(ZeroCorrect4),       P(ZeroCorrect3),    P(ZeroCorrect2),
                                           P(ZeroCorrect1), P(ZeroCorrectCurrent), P(ZeroCorrectCount)};
// Byte 0 is 254 in every reply and is skipped; byte 7 holds two fields.
constexpr CommandItem identity[] = {
    Const(254),
    P(ManufacturerId),
    P(DeviceType),
    P(RequestPreambles),
    P(UniversalRevision),
    P(TransmitterRevision),
    P(SoftwareRevision),
    Field(HardwareRevision, 0xF8),
    Field(PhysicalSignalingCode, 0x07),
    P(DeviceFlags),
    P(DeviceId), // 9-11
};
constexpr CommandItem primaryVariable[] = {P(SensorUnits), P(SensorValue)};         // 0, 1-4
constexpr CommandItem currentAndPercent[] = {P(AnalogValue), P(InputPercentRange)}; // 0-3, 4-7
// Each value follows its own units byte, and the current comes first without one, giving 4 + 1 + 4
// + 1 + 4 = 14 bytes.
constexpr CommandItem dynamicVariables[] = {P(AnalogValue), P(SensorUnits), P(SensorValue), P(Sensor2Units),
                                            P(Sensor2Value)}; // 0-3, 4, 5-8, 9, 10-13
constexpr CommandItem pollingAddress[] = {P(PollingAddress)};
// The same six-byte tag opens tagDescriptorDate, but here it is the whole request of command 11,
// which answers with the identity layout.
constexpr CommandItem tag[] = {P(Tag)};                                       // 0-5
constexpr CommandItem message[] = {P(Message)};                               // 0-23
constexpr CommandItem tagDescriptorDate[] = {P(Tag), P(Descriptor), P(Date)}; // 0-5, 6-17, 18-20
constexpr CommandItem sensorInformation[] = {P(SensorSerialNumber), P(SensorUnits), P(SensorUpperLimit),
                                             P(SensorLowerLimit), P(SensorMinimumSpan)}; // 0-2, 3, 4-7, 8-11, 12-15
// The upper range value precedes the lower one, as in the range layout of command 35. Swapping the
// two would still fit the byte count, so the mistake would show only as exchanged values.
constexpr CommandItem outputInformation[] = {
    P(AnalogAlarmCode), P(InputTransferFunction), P(InputRangeUnits), P(InputUpperValue),
    P(InputLowerValue), P(SensorDampingValue),    P(WriteProtect),    P(PrivateLabelDistributor),
};                                                                      // 0, 1, 2, 3-6, 7-10, 11-14, 15, 16
constexpr CommandItem finalAssemblyNumber[] = {P(FinalAssemblyNumber)}; // 0-2
constexpr CommandItem damping[] = {P(SensorDampingValue)};
constexpr CommandItem range[] = {P(InputRangeUnits), P(InputUpperValue), P(InputLowerValue)}; // 0, 1-4, 5-8
// Used by command 39 in both directions. Its parameter appears in no identifier list, so the
// selector gets no entry for it from this table.
constexpr CommandItem eepromSelect[] = {P(EepromSelect)};
// Shared by commands 40, 45 and 46, which send a current and get one back. None of them registers
// AnalogValue for writing; it is registered only for reading, through commands 2 and 3.
constexpr CommandItem current[] = {P(AnalogValue)};
constexpr CommandItem sensorUnits[] = {P(SensorUnits)};
constexpr CommandItem transferFunction[] = {P(InputTransferFunction)};
// Uses the same four masks as statusRecord but binds them to separate parameters, so the results
// of commands 48 and 190 are kept under different identifiers. The masks are disjoint: in the
// second-highest byte they take 0x08, 0x46 and 0x11.
constexpr CommandItem deviceSpecificStatus[] = {
    Field(VDeviceSpecificStatusFailure, 0x76000101),
    Field(VDeviceSpecificStatusFunctionCheck, 0x00080000),
    Field(VDeviceSpecificStatusMaintenanceRequest, 0x00460000),
    Field(VDeviceSpecificStatusOutOfSpec, 0x00110000),
};
// Byte 0 selects the secondary variable.
constexpr CommandItem secondaryUnits[] = {Const(1), P(Sensor2Units)};

// Registrations.
constexpr std::int32_t typeCodeAndPromIdIds[] = {TypeCode, PromId};
constexpr std::int32_t cutoffIds[] = {CutoffMode, DropoutPoint};
constexpr std::int32_t heightIds[] = {Height};
constexpr std::int32_t displayIds[] = {DisplayType, EuLowerValue, EuUpperValue};
constexpr std::int32_t outputLimitIds[] = {OutLowerLimit, OutUpperLimit};
constexpr std::int32_t confDeTypeIds[] = {ConfDeType};
constexpr std::int32_t confBoTypeIds[] = {ConfBoType};
constexpr std::int32_t statusRecordIds[] = {StatusRecordFailure, StatusRecordFunctionCheck,
                                            StatusRecordMaintenanceRequest, StatusRecordOutOfSpecification};
constexpr std::int32_t zeroCorrectionIds[] = {ZeroCorrect5, ZeroCorrect4,       ZeroCorrect3,    ZeroCorrect2,
                                              ZeroCorrect1, ZeroCorrectCurrent, ZeroCorrectCount};
// The leading 254 of the identity layout is a constant with no identifier, so this list begins
// with the item after it. Both fields of the shared byte are listed, since each is a parameter of
// its own.
constexpr std::int32_t identityIds[] = {ManufacturerId,      DeviceType,       RequestPreambles, UniversalRevision,
                                        TransmitterRevision, SoftwareRevision, HardwareRevision, PhysicalSignalingCode,
                                        DeviceFlags,         DeviceId};
constexpr std::int32_t primaryVariableIds[] = {SensorUnits, SensorValue};
constexpr std::int32_t currentAndPercentIds[] = {AnalogValue, InputPercentRange};
constexpr std::int32_t dynamicVariableIds[] = {AnalogValue, SensorUnits, SensorValue, Sensor2Units, Sensor2Value};
// Registered for writing only, by command 6; no row registers this parameter for reading.
constexpr std::int32_t pollingAddressIds[] = {PollingAddress};
constexpr std::int32_t messageIds[] = {Message};
constexpr std::int32_t tagDescriptorDateIds[] = {Tag, Descriptor, Date};
constexpr std::int32_t sensorInformationIds[] = {SensorSerialNumber, SensorUnits, SensorUpperLimit, SensorLowerLimit,
                                                 SensorMinimumSpan};
constexpr std::int32_t outputInformationIds[] = {AnalogAlarmCode, InputTransferFunction,  InputRangeUnits,
                                                 InputUpperValue, InputLowerValue,        SensorDampingValue,
                                                 WriteProtect,    PrivateLabelDistributor};
constexpr std::int32_t finalAssemblyNumberIds[] = {FinalAssemblyNumber};
constexpr std::int32_t dampingIds[] = {SensorDampingValue};
// The range units travel with a range write but are no reason to send one.
constexpr std::int32_t rangeValueIds[] = {InputUpperValue, InputLowerValue};
constexpr std::int32_t sensorUnitsIds[] = {SensorUnits};
constexpr std::int32_t transferFunctionIds[] = {InputTransferFunction};
constexpr std::int32_t deviceSpecificStatusIds[] = {VDeviceSpecificStatusFailure, VDeviceSpecificStatusFunctionCheck,
                                                    VDeviceSpecificStatusMaintenanceRequest,
                                                    VDeviceSpecificStatusOutOfSpec};
// Only the units are registered. The selecting byte 1 in front of them is a constant that
// MakeCommand adds to every request of command 53.
constexpr std::int32_t secondaryUnitsIds[] = {Sensor2Units};

// The response codes, by meaning.
constexpr ResponseCodeRow Success{0, 0, L"no_command_specific_errors"};
constexpr ResponseCodeRow InvalidSelection{2, 3, L"invalid_selection"};
constexpr ResponseCodeRow TooLarge{3, 3, L"passed_parameter_too_large"};
constexpr ResponseCodeRow TooSmall{4, 3, L"passed_parameter_too_small"};
constexpr ResponseCodeRow TooFewBytes{5, 6, L"too_few_data_bytes_recieved"};
// Same code and text key as TooFewBytes, but with class 3 instead of 6. Only command 192 uses it,
// so the two rows are not interchangeable.
constexpr ResponseCodeRow TooFewBytesEntry{5, 3, L"too_few_data_bytes_recieved"};
constexpr ResponseCodeRow XmtrSpecific{6, 6, L"xmtr_specific_command_error"};
constexpr ResponseCodeRow WriteProtected{7, 4, L"in_write_protect_mode"};
constexpr ResponseCodeRow UpdateFailure{8, 1, L"update_failure"};
// Code 8 has three meanings here: this one for command 34, a failed update for commands 1, 2 and
// 3, and an update in progress for command 48. Two of them in one list would make the code
// ambiguous.
constexpr ResponseCodeRow SetToNearest{8, 2, L"set_to_nearest_possible_value"};
constexpr ResponseCodeRow UpdateInProgress{8, 1, L"update_in_progress"};
constexpr ResponseCodeRow LrvTooHigh{9, 3, L"lower_range_value_too_high"};
constexpr ResponseCodeRow AppliedTooHigh{9, 5, L"applied_process_too_high"};
constexpr ResponseCodeRow NotInCurrentMode{9, 4, L"not_in_proper_current_mode"};
constexpr ResponseCodeRow LrvTooLow{10, 3, L"lower_range_value_too_low"};
constexpr ResponseCodeRow AppliedTooLow{10, 5, L"applied_process_too_low"};
constexpr ResponseCodeRow UrvTooHigh{11, 3, L"upper_range_value_too_high"};
constexpr ResponseCodeRow Multidrop{11, 4, L"in_multidrop_mode"};
constexpr ResponseCodeRow InvalidVariable{11, 3, L"invalid_transmitter_variable"};
constexpr ResponseCodeRow UrvTooLow{12, 3, L"upper_range_value_too_low"};
constexpr ResponseCodeRow InvalidUnits{12, 3, L"invalid_units"};
constexpr ResponseCodeRow RangeOutOfLimits{13, 3, L"URV_and_LRV_out_of_limits"};
// Class 2 makes this a warning, unlike the class 3 range errors next to it in the list of command
// 35.
constexpr ResponseCodeRow SpanTooSmall{14, 2, L"span_too_small"};
constexpr ResponseCodeRow PushedUrv{14, 2, L"new_LRV_pushed_URV_over_USL"};
constexpr ResponseCodeRow AccessRestricted{16, 4, L"access_restricted"};

// The lists, each in ascending order of code.
constexpr ResponseCodeRow successOnly[] = {Success};
constexpr ResponseCodeRow clearing[] = {Success, WriteProtected};
// The usual list for commands that send no data, hence without the codes for short requests or
// write protection.
constexpr ResponseCodeRow reading[] = {Success, XmtrSpecific, AccessRestricted};
constexpr ResponseCodeRow command192[] = {Success, InvalidSelection, TooFewBytesEntry, WriteProtected};
constexpr ResponseCodeRow command11[] = {Success, TooFewBytes, XmtrSpecific, AccessRestricted};
constexpr ResponseCodeRow action[] = {Success, XmtrSpecific, WriteProtected, AccessRestricted};
constexpr ResponseCodeRow variables[] = {Success, XmtrSpecific, UpdateFailure, AccessRestricted};
constexpr ResponseCodeRow command48[] = {Success, XmtrSpecific, UpdateInProgress, AccessRestricted};
constexpr ResponseCodeRow writing[] = {Success, TooFewBytes, XmtrSpecific, WriteProtected, AccessRestricted};
// The writing list plus InvalidSelection, for commands whose single data byte picks one of a set
// of values, such as units or a transfer function.
constexpr ResponseCodeRow selecting[] = {Success,      InvalidSelection, TooFewBytes,
                                         XmtrSpecific, WriteProtected,   AccessRestricted};
constexpr ResponseCodeRow command43[] = {Success,        XmtrSpecific,  WriteProtected,
                                         AppliedTooHigh, AppliedTooLow, AccessRestricted};
constexpr ResponseCodeRow rangeTrim[] = {Success,      TooLarge,       TooSmall,        TooFewBytes,
                                         XmtrSpecific, WriteProtected, AccessRestricted};
constexpr ResponseCodeRow command53[] = {Success,         TooFewBytes,  XmtrSpecific,    WriteProtected,
                                         InvalidVariable, InvalidUnits, AccessRestricted};
constexpr ResponseCodeRow command36[] = {Success,       XmtrSpecific, WriteProtected,  AppliedTooHigh,
                                         AppliedTooLow, SpanTooSmall, AccessRestricted};
constexpr ResponseCodeRow command37[] = {Success,       XmtrSpecific, WriteProtected,  AppliedTooHigh,
                                         AppliedTooLow, PushedUrv,    AccessRestricted};
constexpr ResponseCodeRow command34[] = {Success,      TooLarge,       TooSmall,     TooFewBytes,
                                         XmtrSpecific, WriteProtected, SetToNearest, AccessRestricted};
constexpr ResponseCodeRow command40[] = {Success,      TooLarge,       TooSmall,  TooFewBytes,
                                         XmtrSpecific, WriteProtected, Multidrop, AccessRestricted};
// Differs from the list of command 40 by NotInCurrentMode, so code 9 is known to commands 45 and
// 46 but not to 40.
constexpr ResponseCodeRow fixedCurrent[] = {Success,        TooLarge,         TooSmall,  TooFewBytes,     XmtrSpecific,
                                            WriteProtected, NotInCurrentMode, Multidrop, AccessRestricted};
constexpr ResponseCodeRow command35[] = {Success,        InvalidSelection, TooFewBytes,  XmtrSpecific,
                                         WriteProtected, LrvTooHigh,       LrvTooLow,    UrvTooHigh,
                                         UrvTooLow,      RangeOutOfLimits, SpanTooSmall, AccessRestricted};

// Stands for a data part without bytes; the item loops in MakeCommand then add nothing. Its
// counterpart for identifier lists is a separate constant because the element types differ.
constexpr std::span<const CommandItem> none;
constexpr std::span<const std::int32_t> nothing;

// Row order matters where several rows read one parameter: SensorUnits is registered by commands
// 1, 3 and 14, so command 1 comes first, and moving 14 above it would change that. No row both
// reads and writes. Where a request has data the reply repeats its layout, except for command 11.
// Rows such as 130 carry parameters without registering them, so those values travel with the
// command but never lead to its choice.
constexpr CommandRow commands[] = {
    // Device-specific.
    {130, unitsAndUpperValue, unitsAndUpperValue, nothing, nothing, rangeTrim},
    {131, unitsAndLowerValue, unitsAndLowerValue, nothing, nothing, rangeTrim},
    {133, none, none, nothing, nothing, action},
    {134, none, typeCodeAndPromId, typeCodeAndPromIdIds, nothing, reading},
    {176, none, cutoff, cutoffIds, nothing, reading},
    {177, cutoff, cutoff, nothing, cutoffIds, writing},
    {178, none, height, heightIds, nothing, reading},
    {179, height, height, nothing, heightIds, writing},
    {180, none, display, displayIds, nothing, reading},
    {181, display, display, nothing, displayIds, writing},
    {182, none, outputLimits, outputLimitIds, nothing, reading},
    {183, outputLimits, outputLimits, nothing, outputLimitIds, writing},
    {184, none, confDeType, confDeTypeIds, nothing, reading},
    {185, confDeType, confDeType, nothing, confDeTypeIds, writing},
    {186, none, confBoType, confBoTypeIds, nothing, reading},
    {187, confBoType, confBoType, nothing, confBoTypeIds, writing},
    {190, none, statusRecord, statusRecordIds, nothing, successOnly},
    {191, none, none, nothing, nothing, clearing},
    {192, none, none, nothing, nothing, command192},
    {194, none, zeroCorrections, zeroCorrectionIds, nothing, successOnly},
    // Universal.
    {0, none, identity, identityIds, nothing, reading},
    {1, none, primaryVariable, primaryVariableIds, nothing, variables},
    {2, none, currentAndPercent, currentAndPercentIds, nothing, variables},
    {3, none, dynamicVariables, dynamicVariableIds, nothing, variables},
    {6, pollingAddress, pollingAddress, nothing, pollingAddressIds, selecting},
    {11, tag, identity, nothing, nothing, command11},
    {12, none, message, messageIds, nothing, reading},
    {13, none, tagDescriptorDate, tagDescriptorDateIds, nothing, reading},
    {14, none, sensorInformation, sensorInformationIds, nothing, reading},
    {15, none, outputInformation, outputInformationIds, nothing, reading},
    {16, none, finalAssemblyNumber, finalAssemblyNumberIds, nothing, reading},
    {17, message, message, nothing, messageIds, writing},
    {18, tagDescriptorDate, tagDescriptorDate, nothing, tagDescriptorDateIds, writing},
    {19, finalAssemblyNumber, finalAssemblyNumber, nothing, finalAssemblyNumberIds, writing},
    // Common practice.
    {34, damping, damping, nothing, dampingIds, command34},
    {35, range, range, nothing, rangeValueIds, command35},
    {36, none, none, nothing, nothing, command36},
    {37, none, none, nothing, nothing, command37},
    {39, eepromSelect, eepromSelect, nothing, nothing, selecting},
    {40, current, current, nothing, nothing, command40},
    {43, none, none, nothing, nothing, command43},
    {44, sensorUnits, sensorUnits, nothing, sensorUnitsIds, selecting},
    {45, current, current, nothing, nothing, fixedCurrent},
    {46, current, current, nothing, nothing, fixedCurrent},
    {47, transferFunction, transferFunction, nothing, transferFunctionIds, selecting},
    {48, none, deviceSpecificStatus, deviceSpecificStatusIds, nothing, command48},
    {53, secondaryUnits, secondaryUnits, nothing, secondaryUnitsIds, command53},
    {38, none, none, nothing, nothing, action},
};

// Every command has this one transaction, and its items and registrations must all name the same
// number.
constexpr int Transaction = 0;
// The further integer of every parameter item, and the width that the command model derives.
constexpr int NoIndex = -1;
// Passed for one-byte units and the ten-byte PromId alike, so the width cannot come from the row.
constexpr int DerivedWidth = 0;

// Builds one command and, as a side effect, enters its parameters in the selector. The entries
// refer to the command by number rather than by pointer, so they do not depend on where the object
// ends up. The caller owns the result until it hands it on.
std::unique_ptr<CHARTCommand> MakeCommand(const CommandRow& row, CCommandSelector& selector)
{
    auto command = std::make_unique<CHARTCommand>(row.number);
    // Comes before the items, since each of them is added to this transaction.
    command->AddTransaction(Transaction);
    // Items carry no offset, so their place on the wire follows from the order of these calls. In
    // the range layout, one units byte puts the upper value at 1-4 and the lower at 5-8; an item
    // inserted in front would shift both.
    for (const CommandItem& item : row.request)
        if (item.kind == ECommandItem::Constant)
            command->AddRequestConstant(item.value, Transaction);
        else
            command->AddRequestItem(item.value, Transaction, item.mask, NoIndex, DerivedWidth);
    // The last argument separates the two directions: true registers a write, false, further down,
    // a read.
    for (const std::int32_t id : row.writes)
        selector.AddCommandIdentifier(id, row.number, Transaction, true);
    for (const CommandItem& item : row.reply)
        if (item.kind == ECommandItem::Constant)
            command->AddReplyConstant(item.value, Transaction);
        else
            command->AddReplyItem(item.value, Transaction, item.mask, NoIndex, DerivedWidth);
    for (const std::int32_t id : row.reads)
        selector.AddCommandIdentifier(id, row.number, Transaction, false);
    // Added before the store takes the command: the store destroys a command it refuses.
    for (const ResponseCodeRow& code : row.responseCodes)
        command->AddResponseCode(code.code, code.type, code.description, L"");
    return command;
}

} // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run and
// callers need not copy the rows.
std::span<const CommandRow> FamilyCommandTable()
{
    return commands;
}

void BuildCommandTable(std::span<const CommandRow> rows, CCommandAssembler& assembler, CCommandSelector& selector,
                       const std::source_location& where)
{
    // The guard encloses the whole loop rather than each row, so a failure also skips all later
    // rows. If row 192 failed, for example, command 0 would not be built either, because it stands
    // further down the table.
    GuardedCall(
        L"",
        [&] {
            // MakeCommand finishes before AddCommand is entered, so the store receives a command
            // that already has its items and response codes. The row's number is passed again as
            // the key and matches the one given to the constructor.
            for (const CommandRow& row : rows)
                assembler.AddCommand(MakeCommand(row, selector), row.number);
        },
        where);
}

} // namespace quolan

// Both pointers are dereferenced without a check, so they must be non-null and their objects alive
// at this call. Nothing records that it has run; a second call would submit every row again.
void CCommandInitializer::Initialize()
{
    // The source location is left to its default argument, which is evaluated here, so a logged
    // failure names this function rather than BuildCommandTable.
    quolan::BuildCommandTable(quolan::FamilyCommandTable(), *m_assembler, *m_selector);
}
