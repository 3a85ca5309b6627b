/*
 * Sets up the fixture behind the command tests in one constructor: first the online data set and
 * its parameters, then the links between parameters, then four HART commands, and last the
 * transport. Each command is registered twice, with the assembler, which takes it over, and with
 * the selector, which ties parameters to the command that carries them. Parameters have to exist
 * before they are linked, because Parameter() looks them up by identifier.
 */
#include "CommandTestSupport.h"

#include "DeviceModel/parameters/NumericParameter.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/Conversions.h"
#include "tests/support/ProductTexts.h"

#include <objbase.h>

CommandTest::CommandTest()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    UseProductTexts();
    // The data set is given the same number, 2, under which it is added and selected below, so
    // both ways of naming it agree.
    online.SetDataSetId(2);
    parameters.AddVirtualMemory(&online, 2);
    parameters.SelectVirtualMemory(2);
    factory.CreateNumericParameter(DeviceStatus, L"device_status", 10);
    factory.CreateNumericParameter(AlarmSelection, L"alarm_selection", 10);
    factory.CreateNumericParameter(TransferFunction, L"transfer_function", 10);
    factory.CreateNumericParameter(PrimaryUnit, L"pv_unit_code", 10);
    factory.CreateNumericParameter(UpperRange, L"upper_range_value", 50);
    factory.CreateNumericParameter(LowerRange, L"lower_range_value", 50);
    factory.CreateNumericParameter(Damping, L"damping_value", 50);
    factory.CreateNumericParameter(WriteProtect, L"write_protect", 10);
    factory.CreateNumericParameter(AdditionalStatus, L"additional_status", 13);
    factory.CreateNumericParameter(PvUnit, L"pv_unit", 10);
    factory.CreateNumericParameter(PvValue, L"pv_value", 50);
    // A written damping changes what command 15 reports about the range.
    Parameter(Damping).AddDependentParameter(&Parameter(UpperRange));
    Parameter(Damping).AddDependentParameter(&Parameter(LowerRange));
    Parameter(PvValue).SetUnitParameter(&Parameter(PrimaryUnit));

    auto& assembler = service.GetCommandAssembler();
    auto& selector = service.GetCommandSelector();

    auto read1 = std::make_unique<CHARTCommand>(1);
    read1->AddTransaction(0);
    read1->AddReplyItem(PvUnit, 0);
    read1->AddReplyItem(PvValue, 0);
    read1->AddResponseCode(0, 0, L"no_command_specific_errors");
    assembler.AddCommand(std::move(read1), 1);
    // Both reply items of command 1 are entered, so either parameter leads to the same exchange.
    selector.AddCommandIdentifier(PvValue, 1, 0, false);
    selector.AddCommandIdentifier(PvUnit, 1, 0, false);

    auto read15 = std::make_unique<CHARTCommand>(15);
    read15->AddTransaction(0);
    for (const int id : {AlarmSelection, TransferFunction, PrimaryUnit, UpperRange, LowerRange, Damping, WriteProtect})
        read15->AddReplyItem(id, 0);
    read15->AddReplyConstant(0, 0); // private-label distributor
    read15->AddResponseCode(0, 0, L"no_command_specific_errors");
    read15->AddResponseCode(32, 3, L"busy");
    assembler.AddCommand(std::move(read15), 15);
    for (const int id : {AlarmSelection, TransferFunction, PrimaryUnit, UpperRange, LowerRange, Damping, WriteProtect})
        selector.AddCommandIdentifier(id, 15, 0, false);

    auto write34 = std::make_unique<CHARTCommand>(34);
    write34->AddTransaction(0);
    write34->AddRequestItem(Damping, 0);
    write34->AddReplyItem(Damping, 0);
    write34->AddResponseCode(0, 0, L"no_command_specific_errors");
    write34->AddResponseCode(3, 3, L"passed_parameter_too_large");
    write34->AddResponseCode(8, 1, L"set_to_nearest_possible_value");
    // The move leaves write34 null, so its transaction, items and response codes have to be added
    // before this point.
    assembler.AddCommand(std::move(write34), 34);
    // Damping is registered with two commands: 15 with the last flag false, for reading, and 34
    // with the flag true, for writing. It is the one entry here with a true flag.
    selector.AddCommandIdentifier(Damping, 34, 0, true);

    auto read48 = std::make_unique<CHARTCommand>(48);
    read48->AddTransaction(0);
    read48->AddReplyItem(AdditionalStatus, 0);
    read48->AddResponseCode(0, 0, L"no_command_specific_errors");
    assembler.AddCommand(std::move(read48), 48);
    selector.AddCommandIdentifier(AdditionalStatus, 48, 0, false);

    service.SetHartAccess(&transport);
}

CommandTest::~CommandTest()
{
    // Balances the constructor's CoInitializeEx, which COM counts per thread.
    CoUninitialize();
}
