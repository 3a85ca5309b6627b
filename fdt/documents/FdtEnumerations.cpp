/*
 * Converts between enumeration values and schema texts through one constant table per enumeration.
 * The public functions only choose a table and, for some writers, a fall-back text; the searching
 * is done by Write and Read. A new value therefore needs a row in its table, since without one it
 * is written as the fall-back or as empty text. The tables are constant and nothing else is
 * shared, so the calls do not depend on one another.
 */
#include "fdt/documents/FdtEnumerations.h"

#include <span>

namespace
{
// The value is a plain integer so that one row type serves every enumeration; the casts in Write
// and Read restore the type. The texts view literals, which live as long as the program.
struct EnumText
{
    std::int32_t value;
    std::wstring_view text;
};

// Compares numbers row by row, so rows may start at any value and need no order. Message type 9
// matches no row and gives "messageInformation", while status flag 0 gives empty text because its
// writer passes no fall-back.
template <typename E>
std::wstring Write(std::span<const EnumText> table, E value, std::wstring_view fallBack = {})
{
    for (const auto& row : table)
        if (row.value == static_cast<std::int32_t>(value))
            return std::wstring(row.text);
    return std::wstring(fallBack);
}

template <typename E>
void Read(std::span<const EnumText> table, std::wstring_view text, E& value)
{
    for (const auto& row : table)
        if (row.text == text)
        {
            value = static_cast<E>(row.value);
            return;
        }
    // The output is assigned on every path, so a default the caller put there beforehand does not
    // survive an unknown text.
    value = static_cast<E>(0);
}

// Starts at 1, so a value of 0 is written as empty text.
constexpr EnumText communicationErrors[] = {
    {1, L"abort"},
    {2, L"noConnection"},
    {3, L"invalidCommunicationReference"},
    {4, L"notSupportedFeature"},
    {5, L"busy"},
    {6, L"noParallelServices"},
    {7, L"timeout"},
    {8, L"noPendingRequest"},
    {9, L"dtmSpecific"},
    {10, L"unknownError"},
    {11, L"sequenceTimeExpired"},
};
constexpr EnumText messageTypes[] = {
    {0, L"messageExclamation"}, {1, L"messageInformation"}, {2, L"messageQuestion"}, {3, L"messageStop"}};
constexpr EnumText messageButtons[] = {
    {0, L"buttonsAbortRetryIgnore"}, {1, L"buttonsOk"},    {2, L"buttonsOkCancel"},
    {3, L"buttonsRetryCancel"},      {4, L"buttonsYesNo"}, {5, L"buttonsYesNoCancel"},
};
// Shares its button texts with messageResults, but each number is one lower, so the two tables
// cannot be swapped.
constexpr EnumText defaultButtons[] = {
    {0, L"buttonAbort"},  {1, L"buttonRetry"}, {2, L"buttonIgnore"}, {3, L"buttonOk"},
    {4, L"buttonCancel"}, {5, L"buttonYes"},   {6, L"buttonNo"},
};
// The text "nobutton" and an unknown text both read as 0, so a reader cannot tell them apart.
constexpr EnumText messageResults[] = {
    {0, L"nobutton"}, {1, L"buttonAbort"},  {2, L"buttonRetry"}, {3, L"buttonIgnore"},
    {4, L"buttonOk"}, {5, L"buttonCancel"}, {6, L"buttonYes"},   {7, L"buttonNo"},
};
// Row order matters here: operationPhaseReadings skips the first row by position and spans the
// next four. A further phase needs that count raised, or it could be written but not read back.
constexpr EnumText operationPhases[] = {
    {0, L"notSupported"}, {1, L"engineering"}, {2, L"commissioning"}, {3, L"runtime"}, {4, L"service"}};
// The reader knows the real phases only.
constexpr std::span<const EnumText> operationPhaseReadings{operationPhases + 1, 4};
// Row 0 is also what an unknown text reads as, so an unrecognised level ends up as the lowest
// number, observer.
constexpr EnumText userLevels[] = {{0, L"observer"}, {1, L"operator"}, {2, L"maintenance"}, {3, L"planningEngineer"}};
constexpr EnumText dataSetStates[] = {
    {0, L"default"}, {1, L"validModified"}, {2, L"invalidModified"}, {3, L"allDataLoaded"}};
constexpr EnumText fdtVersions[] = {{0, L"Fdt 1.2"}, {1, L"Fdt 1.2.1"}};
// Has no row for None (3), which is therefore written as empty text.
constexpr EnumText graphicStates[] = {{0, L"device"}, {1, L"diagnosis"}, {2, L"oem"}};
constexpr EnumText classifications[] = {
    {0, L"help"}, {1, L"technicalDocumentation"}, {2, L"orderingInformation"}, {3, L"miscellaneous"}};
constexpr EnumText communicationTypes[] = {{0, L"supported"}, {1, L"required"}};
constexpr EnumText levelsOfSupport[] = {{0, L"full"}, {1, L"partial"}};
constexpr EnumText standardFunctions[] = {
    {1, L"fdtAdjustSetValue"}, {2, L"fdtAssetManagement"},
    {3, L"fdtAuditTrail"},     {4, L"fdtConfiguration"},
    {5, L"fdtDiagnosis"},      {6, L"fdtForce"},
    {7, L"fdtManagement"},     {8, L"fdtObserve"},
    {9, L"fdtOfflineCompare"}, {10, L"fdtOfflineParameterize"},
    {11, L"fdtOnlineCompare"}, {12, L"fdtOnlineParameterize"},
    {13, L"fdtIdentify"},      {14, L"fdtCalibration"},
    {15, L"fdtMainOperation"}, {16, L"fdtNetworkManagement"},
};
constexpr EnumText dataTypes[] = {
    {1, L"byte"},         {2, L"float"},         {3, L"double"},     {4, L"int"},         {5, L"unsigned"},
    {6, L"enumerator"},   {7, L"bitEnumerator"}, {8, L"index"},      {9, L"ascii"},       {10, L"packedAscii"},
    {11, L"password"},    {12, L"bitString"},    {13, L"hexString"}, {14, L"date"},       {15, L"time"},
    {16, L"dateAndTime"}, {17, L"duration"},     {18, L"binary"},    {19, L"structured"}, {20, L"dtmSpecific"},
};
// No row for 0; CDocumentation::SetStatusFlag leaves 0 out before it asks for a text.
constexpr EnumText statusFlags[] = {{1, L"ok"}, {2, L"warning"}, {3, L"error"}, {4, L"invalid"}};
} // namespace

std::wstring CommunicationErrorToString(ECommunicationError value)
{
    return Write(communicationErrors, value);
}
std::wstring MessageTypeToString(EMessageType value)
{
    return Write(messageTypes, value, L"messageInformation");
}
std::wstring MessageButtonsToString(EMessageButtons value)
{
    return Write(messageButtons, value, L"buttonsOk");
}
std::wstring DefaultButtonToString(EDefaultButton value)
{
    return Write(defaultButtons, value);
}
std::wstring OperationPhaseToString(EOperationPhase value)
{
    return Write(operationPhases, value, L"notSupported");
}
std::wstring UserLevelToString(EUserLevel value)
{
    return Write(userLevels, value, L"observer");
}
std::wstring DataSetStateToString(EDataSetState value)
{
    // Falls back to the text of 0, the same state that StringToDataSetState gives for an unknown
    // text, so both directions agree.
    return Write(dataSetStates, value, L"default");
}
std::wstring FdtVersionToString(EFdtVersion value)
{
    return Write(fdtVersions, value, L"Fdt 1.2");
}
std::wstring DeviceGraphicStateToString(EDeviceGraphicState value)
{
    return Write(graphicStates, value);
}
std::wstring DocumentClassificationToString(EDocumentClassification value)
{
    return Write(classifications, value);
}
std::wstring CommunicationTypeToString(ECommunicationType value)
{
    return Write(communicationTypes, value);
}
std::wstring LevelOfSupportToString(ELevelOfSupport value)
{
    return Write(levelsOfSupport, value);
}
std::wstring StandardFunctionToString(EStandardFunction value)
{
    return Write(standardFunctions, value);
}
std::wstring DataTypeToString(EDataType value)
{
    return Write(dataTypes, value);
}
std::wstring StatusFlagToString(EStatusFlag value)
{
    return Write(statusFlags, value);
}

void StringToOperationPhase(std::wstring_view text, EOperationPhase& value)
{
    // Searches the shortened span: "runtime" gives 3, and "Runtime" gives 0 because case counts.
    Read(operationPhaseReadings, text, value);
}
void StringToDataSetState(std::wstring_view text, EDataSetState& value)
{
    Read(dataSetStates, text, value);
}
void StringToUserLevel(std::wstring_view text, EUserLevel& value)
{
    Read(userLevels, text, value);
}
void StringToDefaultButton(std::wstring_view text, EMessageResult& value)
{
    // Reads the answer table, not defaultButtons, because the result is an EMessageResult.
    // "buttonOk" gives 4 here; the other table would give 3, which means Ignore as an answer.
    Read(messageResults, text, value);
}
