#pragma once
// The identifiers of the Quolan family's parameters. They are the keys of both data sets, of the
// command layouts, the menus and the methods, and their order of creation fixes where each value
// lies in a stored data set: never renumber one.
#include <cstdint>

namespace quolan
{

enum ParameterId : std::int32_t
{
    // The three standard HART parameters that every HART device model creates first.
    DeviceStatus = 0,
    PollingAddress = 1,
    Tag = 2,
    // 3 is not used.
    RresetChangflg = 4,
    SensorValue = 5,
    SensorUnits = 6,
    SensorUpperLimit = 7,
    SensorLowerLimit = 8,
    SensorMinimumSpan = 9,
    SensorDampingValue = 10,
    AnalogValue = 11,
    AnalogAlarmCode = 12,
    InputPercentRange = 13,
    InputTransferFunction = 14,
    InputRangeUnits = 15,
    InputUpperValue = 16,
    InputLowerValue = 17,
    SensorSerialNumber = 18,
    Sensor2Value = 19,
    Sensor2Units = 20,
    CutoffMode = 21,
    DropoutPoint = 22,
    DisplayType = 23,
    EuLowerValue = 24,
    EuUpperValue = 25,
    Height = 26,
    OutLowerLimit = 27,
    OutUpperLimit = 28,
    TypeCode = 29,
    PromId = 30,
    SetOutputValue = 31,
    ConfDeType = 32,
    ConfBoType = 33,
    ServicePassword = 34,
    VDeviceSpecificStatusFunctionCheck = 35,
    VDeviceSpecificStatusMaintenanceRequest = 36,
    VDeviceSpecificStatusOutOfSpec = 37,
    VDeviceSpecificStatusFailure = 38,
    StatusRecordFunctionCheck = 39,
    StatusRecordMaintenanceRequest = 40,
    StatusRecordOutOfSpecification = 41,
    StatusRecordFailure = 42,
    ZeroCorrect1 = 43,
    ZeroCorrect2 = 44,
    ZeroCorrect3 = 45,
    ZeroCorrect4 = 46,
    ZeroCorrect5 = 47,
    ZeroCorrectCurrent = 48,
    ZeroCorrectCount = 49,
    // 50 to 66: the HART code tables. The device never sends them; they only keep their place in
    // the stored layout and lend their value lists to the texts.
    UniqueDeviceTypeCode = 50,
    RosemountModelCode = 51,
    RosemountAnalyticalModelCode = 52,
    KayrayModelCode = 53,
    MicroMotionModelCode = 54,
    UnitsCode = 55,
    TransferFunctionCode = 56,
    MaterialCode = 57,
    AlarmSelectionCode = 58,
    WriteProtectCode = 59,
    CompanyIdentificationCode = 60,
    BurstModeControlCode = 61,
    PhysicalSignalingCodes = 62,
    FlagAssignment = 63,
    OperatingModeCode = 64,
    AnalogOutputNumbersCode = 65,
    ResponseCode = 66,
    CommStatus = 67,
    ManufacturerId = 68,
    DeviceType = 69,
    RequestPreambles = 70,
    UniversalRevision = 71,
    TransmitterRevision = 72,
    SoftwareRevision = 73,
    HardwareRevision = 74,
    PhysicalSignalingCode = 75,
    DeviceFlags = 76,
    DeviceId = 77,
    Message = 78,
    Descriptor = 79,
    Date = 80,
    WriteProtect = 81,
    PrivateLabelDistributor = 82,
    FinalAssemblyNumber = 83,
    EepromSelect = 84,
    // Collections and index arrays take no bytes of the data set.
    Pv = 41000,
    Sv = 41001,
    DynamicVariables = 46000,
    LoopWarningVariables = 46001,
};

// The method that clears the configuration-changed flag: the pre-edit action of rreset_changflg.
inline constexpr std::int32_t ResetChangflgMethod = 20000;

// HART identity of the family.
inline constexpr std::uint8_t ManufacturerCode = 54;
inline constexpr std::uint8_t DeviceTypeCode = 2;

} // namespace quolan
