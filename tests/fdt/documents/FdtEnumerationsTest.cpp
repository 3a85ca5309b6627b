/*
 * Checks the conversions between the FDT enumerations and their texts in both directions. The
 * writers run through one table of plain numbers, which includes numbers that take a fallback. The
 * readers fill an output argument, and their variables hold a different value beforehand where a
 * fallback to zero has to be told from an untouched argument.
 */
#include "fdt/documents/FdtEnumerations.h"

#include <gtest/gtest.h>

namespace
{
// The text is converted while the table is being built, so all conversions have run before the
// first comparison. The comparison is by content, because one side is a std::wstring.
struct WriterCase
{
    std::wstring text;
    const wchar_t* expected;
};

// Lets the table state the number itself, so a renumbered enumerator shows up as a failure, and
// lets it reach numbers such as -1.
template <typename E>
E As(int value)
{
    return static_cast<E>(value);
}

TEST(FdtEnumerations, WritersGiveTheSchemaTextsAndTheirFallBacks)
{
    // The fallback differs by writer. Some give empty text, as for communication error 0 or
    // default button 7; others give a named default, as message type 9 gives "messageInformation"
    // and user level 7 gives "observer". For the data type, 20 still has a text and 21 gives none.
    const WriterCase cases[] = {
        {CommunicationErrorToString(As<ECommunicationError>(3)), L"invalidCommunicationReference"},
        {CommunicationErrorToString(As<ECommunicationError>(11)), L"sequenceTimeExpired"},
        {CommunicationErrorToString(As<ECommunicationError>(0)), L""},
        {MessageTypeToString(As<EMessageType>(3)), L"messageStop"},
        {MessageTypeToString(As<EMessageType>(9)), L"messageInformation"},
        {MessageButtonsToString(As<EMessageButtons>(1)), L"buttonsOk"},
        {MessageButtonsToString(As<EMessageButtons>(9)), L"buttonsOk"},
        {MessageButtonsToString(As<EMessageButtons>(5)), L"buttonsYesNoCancel"},
        {DefaultButtonToString(As<EDefaultButton>(3)), L"buttonOk"},
        {DefaultButtonToString(As<EDefaultButton>(7)), L""},
        {OperationPhaseToString(As<EOperationPhase>(4)), L"service"},
        {OperationPhaseToString(As<EOperationPhase>(-1)), L"notSupported"},
        {UserLevelToString(As<EUserLevel>(3)), L"planningEngineer"},
        {UserLevelToString(As<EUserLevel>(7)), L"observer"},
        {DataSetStateToString(As<EDataSetState>(3)), L"allDataLoaded"},
        {DataSetStateToString(As<EDataSetState>(7)), L"default"},
        {FdtVersionToString(As<EFdtVersion>(1)), L"Fdt 1.2.1"},
        {FdtVersionToString(As<EFdtVersion>(2)), L"Fdt 1.2"},
        {DeviceGraphicStateToString(As<EDeviceGraphicState>(2)), L"oem"},
        {DeviceGraphicStateToString(As<EDeviceGraphicState>(3)), L""},
        {DocumentClassificationToString(As<EDocumentClassification>(1)), L"technicalDocumentation"},
        {CommunicationTypeToString(As<ECommunicationType>(1)), L"required"},
        {CommunicationTypeToString(As<ECommunicationType>(2)), L""},
        {LevelOfSupportToString(As<ELevelOfSupport>(1)), L"partial"},
        {StandardFunctionToString(As<EStandardFunction>(0)), L""},
        {StandardFunctionToString(As<EStandardFunction>(16)), L"fdtNetworkManagement"},
        {DataTypeToString(As<EDataType>(20)), L"dtmSpecific"},
        {DataTypeToString(As<EDataType>(21)), L""},
        {StatusFlagToString(As<EStatusFlag>(4)), L"invalid"},
        {StatusFlagToString(As<EStatusFlag>(0)), L""},
    };
    // A mismatch does not end the loop, so one run shows all the rows that differ.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

TEST(FdtEnumerations, ReadersCompareExactlyAndFallBackToZero)
{
    // Starts at a value that neither check expects, so the reader must write its argument. The
    // capital in "Operator" then turns the result from Operator into Observer.
    EUserLevel level = EUserLevel::Maintenance;
    StringToUserLevel(L"operator", level);
    EXPECT_EQ(level, EUserLevel::Operator);
    StringToUserLevel(L"Operator", level);
    EXPECT_EQ(level, EUserLevel::Observer);

    EDataSetState state{};
    StringToDataSetState(L"allDataLoaded", state);
    EXPECT_EQ(state, EDataSetState::AllDataLoaded);
    // The variable still holds AllDataLoaded here, so Default shows that unknown text overwrites
    // the old value.
    StringToDataSetState(L"", state);
    EXPECT_EQ(state, EDataSetState::Default);

    // This reader gives a message result and not a default button, and the numbers differ:
    // "buttonOk" reads as 4 here, while the writer above makes it from default button 3.
    EMessageResult answer{};
    StringToDefaultButton(L"buttonOk", answer);
    EXPECT_EQ(static_cast<int>(answer), 4);
    StringToDefaultButton(L"buttonNo", answer);
    EXPECT_EQ(static_cast<int>(answer), 7);
    StringToDefaultButton(L"whatever", answer);
    EXPECT_EQ(answer, EMessageResult::NoButton);

    EOperationPhase phase = EOperationPhase::Service;
    StringToOperationPhase(L"runtime", phase);
    EXPECT_EQ(static_cast<int>(phase), 3);
    // Set back to Service so that NotSupported must come from the reader.
    phase = EOperationPhase::Service;
    StringToOperationPhase(L"notSupported", phase);
    EXPECT_EQ(phase, EOperationPhase::NotSupported);
}
} // namespace
