#pragma once
// The FDT enumerations that the schemas carry as attribute texts, and their conversions. The
// texts are case-sensitive. Writers never fail: a value outside the table gives the table's
// fall-back. Readers compare exactly and give 0 for an unknown text.
#include "fdt/services/DTMStates.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class ECommunicationError : std::int32_t
{
    Abort = 1,
    NoConnection = 2,
    InvalidCommunicationReference = 3,
    NotSupportedFeature = 4,
    Busy = 5,
    NoParallelServices = 6,
    Timeout = 7,
    NoPendingRequest = 8,
    DtmSpecific = 9,
    UnknownError = 10,
    SequenceTimeExpired = 11,
};

enum class EMessageType : std::int32_t
{
    Exclamation = 0,
    Information = 1,
    Question = 2,
    Stop = 3,
};

enum class EMessageButtons : std::int32_t
{
    AbortRetryIgnore = 0,
    Ok = 1,
    OkCancel = 2,
    RetryCancel = 3,
    YesNo = 4,
    YesNoCancel = 5,
};

// The button preselected in a user message. The frame's answer is an EMessageResult, numbered one
// higher: the preselected OK is 3, the answer OK is 4.
enum class EDefaultButton : std::int32_t
{
    Abort = 0,
    Retry = 1,
    Ignore = 2,
    Ok = 3,
    Cancel = 4,
    Yes = 5,
    No = 6,
};

enum class EMessageResult : std::int32_t
{
    NoButton = 0,
    Abort = 1,
    Retry = 2,
    Ignore = 3,
    Ok = 4,
    Cancel = 5,
    Yes = 6,
    No = 7,
};

enum class EUserLevel : std::int32_t
{
    Observer = 0,
    Operator = 1,
    Maintenance = 2,
    PlanningEngineer = 3,
};

// 3 stands for "no graphic state" where an adder takes one.
enum class EDeviceGraphicState : std::int32_t
{
    Device = 0,
    Diagnosis = 1,
    Oem = 2,
    None = 3,
};

enum class EDocumentClassification : std::int32_t
{
    Help = 0,
    TechnicalDocumentation = 1,
    OrderingInformation = 2,
    Miscellaneous = 3,
};

enum class ECommunicationType : std::int32_t
{
    Supported = 0,
    Required = 1,
};

enum class ELevelOfSupport : std::int32_t
{
    Full = 0,
    Partial = 1,
};

enum class EStandardFunction : std::int32_t
{
    AdjustSetValue = 1,
    AssetManagement = 2,
    AuditTrail = 3,
    Configuration = 4,
    Diagnosis = 5,
    Force = 6,
    Management = 7,
    Observe = 8,
    OfflineCompare = 9,
    OfflineParameterize = 10,
    OnlineCompare = 11,
    OnlineParameterize = 12,
    Identify = 13,
    Calibration = 14,
    MainOperation = 15,
    NetworkManagement = 16,
};

enum class EDataType : std::int32_t
{
    Byte = 1,
    Float = 2,
    Double = 3,
    Int = 4,
    Unsigned = 5,
    Enumerator = 6,
    BitEnumerator = 7,
    Index = 8,
    Ascii = 9,
    PackedAscii = 10,
    Password = 11,
    BitString = 12,
    HexString = 13,
    Date = 14,
    Time = 15,
    DateAndTime = 16,
    Duration = 17,
    Binary = 18,
    Structured = 19,
    DtmSpecific = 20,
};

enum class EStatusFlag : std::int32_t
{
    Ok = 1,
    Warning = 2,
    Error = 3,
    Invalid = 4,
};

std::wstring CommunicationErrorToString(ECommunicationError value);
std::wstring MessageTypeToString(EMessageType value);
std::wstring MessageButtonsToString(EMessageButtons value);
std::wstring DefaultButtonToString(EDefaultButton value);
std::wstring OperationPhaseToString(EOperationPhase value);
std::wstring UserLevelToString(EUserLevel value);
std::wstring DataSetStateToString(EDataSetState value);
std::wstring FdtVersionToString(EFdtVersion value);
std::wstring DeviceGraphicStateToString(EDeviceGraphicState value);
std::wstring DocumentClassificationToString(EDocumentClassification value);
std::wstring CommunicationTypeToString(ECommunicationType value);
std::wstring LevelOfSupportToString(ELevelOfSupport value);
std::wstring StandardFunctionToString(EStandardFunction value);
std::wstring DataTypeToString(EDataType value);
std::wstring StatusFlagToString(EStatusFlag value);

// "notSupported" is no reader text: it gives 0 through the fall-back like any unknown text.
void StringToOperationPhase(std::wstring_view text, EOperationPhase& value);
void StringToDataSetState(std::wstring_view text, EDataSetState& value);
void StringToUserLevel(std::wstring_view text, EUserLevel& value);
void StringToDefaultButton(std::wstring_view text, EMessageResult& value);
