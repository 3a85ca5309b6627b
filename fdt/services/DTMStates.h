#pragma once
// The enumerations that the DTM base's service interfaces speak in. Their texts live with the
// code that writes them: the state machine names states and conditions, the version extenders
// name outgoing calls, the FDT enumeration texts name data-set states and operation phases.
#include <cstdint>

// The FDT states of a DTM.
enum class EDTMState : std::int32_t
{
    Up = 0,
    NewCreated = 1,
    NewEnabled = 2,
    ExistingCreated = 3,
    Running = 4,
    Configured = 5,
    GoingOffline = 6,
    Online = 7,
    GoingOnline = 8,
    Destroyed = 9,
    CommunicationSet = 10,
    Zombie = 11,
};
inline constexpr int DTMStateCount = 12;

// The incoming FDT calls that are checked against the state. A value that names an interface
// stands for every method of it.
enum class EDTMCondition : std::int32_t
{
    PersistInitNew = 0,
    PersistLoad = 1,
    PersistSave = 2,
    Environment = 3,
    InitNew = 4,
    Config = 5,
    SetCommunication = 6,
    ReleaseCommunication = 7,
    PrepareToDelete = 8,
    PrepareToRelease = 9,
    SetLanguage = 10,
    InvokeFunctionRequest = 11,
    PrepareToReleaseCommunication = 12,
    PrivateDialogEnabled = 13,
    GetFunctions = 14,
    DtmActiveXInformation = 15,
    DtmApplication = 16,
    DtmChannel = 17,
    DtmDocumentation = 18,
    DtmDiagnosis = 19,
    DtmInformation = 20,
    DtmImportExport = 21,
    DtmOnlineDiagnosis = 22,
    DtmOnlineParameter = 23,
    DtmParameter = 24,
    FdtCommunicationEvents = 25,
    FdtEvents = 26,
    FdtChannel = 27,
    FdtChannelActiveXInformation = 28,
    SubTopologyOnAddChild = 29,
    SubTopologyOnRemoveChild = 30,
    SubTopologyScanRequest = 31,
    SubTopologyValidateAddChild = 32,
    SubTopologyValidateRemoveChild = 33,
    CommunicationAbort = 34,
    CommunicationConnectRequest = 35,
    CommunicationDisconnectRequest = 36,
    CommunicationTransactionRequest = 37,
    CommunicationGetSupportedProtocols = 38,
    CommunicationSequenceBegin = 39,
    CommunicationSequenceStart = 40,
    CommunicationSequenceEnd = 41,
    FdtFunctionBlockData = 42,
    Environment2 = 43,
    SetSystemGuiLabel = 44,
    DtmInformation2 = 45,
    DtmHardwareIdentification = 46,
    FdtCommunicationEvents2 = 47,
    SubTopology2SetChildrenAddresses = 48,
    ChannelScanScanRequest = 49,
    ChannelScanCancelAction = 50,
    SingleInstanceGetItemList = 51,
    SingleInstanceRead = 52,
    SingleInstanceWrite = 53,
    SingleDeviceCancelRequest = 54,
    SingleDeviceItemListRequest = 55,
    SingleDeviceReadRequest = 56,
    SingleDeviceWriteRequest = 57,
};
inline constexpr int DTMConditionCount = 58;

// The calls to the frame that an FDT 1.2.1 DTM checks against its state before it makes them.
enum class EOutgoingCall : std::int32_t
{
    GetXMLSchemaPath = 0,
    LockDataSet = 1,
    SaveRequest = 2,
    UnlockDataSet = 3,
    OnApplicationClosed = 4,
    OnDownloadFinished = 5,
    OnErrorMessage = 6,
    OnFunctionChanged = 7,
    OnChannelFunctionChanged = 8,
    OnInvokedFunctionFinished = 9,
    OnNavigation = 10,
    OnOnlineStateChanged = 11,
    OnParameterChanged = 12,
    OnPreparedToRelease = 13,
    OnPreparedToReleaseCommunication = 14,
    OnPrint = 15,
    OnProgress = 16,
    OnScanResponse = 17,
    OnUploadFinished = 18,
    AuditTrailEvents = 19,
    ActiveX = 20,
    ActiveX2 = 21,
    BulkData = 22,
    Dialog = 23,
    Topology = 24,
    OnItemListResponse = 25,
    OnDeviceItemListChanged = 26,
    OnReadResponse = 27,
    OnWriteResponse = 28,
    SingleInstanceDataAccessEvents = 29,
};
inline constexpr int OutgoingCallCount = 30;

// The FDT version of the frame, as the DTM treats it.
enum class EFdtVersion : std::int32_t
{
    Fdt12 = 0,
    Fdt121 = 1,
};

// The data-set state of the FDT parameter document. Values outside the list are kept as given
// and written as "default".
enum class EDataSetState : std::int32_t
{
    Default = 0,
    ValidModified = 1,
    InvalidModified = 2,
    AllDataLoaded = 3,
};

// The operation phase of function and function-call documents.
enum class EOperationPhase : std::int32_t
{
    NotSupported = 0,
    Engineering = 1,
    Commissioning = 2,
    Runtime = 3,
    Service = 4,
};

// The argument of IDTMBaseCallback::Callback_OnNotification. Only the persistence manager sends
// any: 2 and 3 around reading a data set, 4 and 5 around writing one.
enum class EDTMNotificationKind : std::int32_t
{
    StateChanged = 1,
    BeforeLoad = 2,
    AfterLoad = 3,
    BeforeSave = 4,
    AfterSave = 5,
    GuiLabelChanged = 6,
};
