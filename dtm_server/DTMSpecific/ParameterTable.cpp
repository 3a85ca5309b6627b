#include "dtm_server/DTMSpecific/ParameterTable.h"

#include "DeviceModel/parameters/ParameterFactory.h"
#include "dtm_server/DTMSpecific/FamilyIds.h"
#include "dtm_server/DTMSpecific/ParameterEnumerations.h"
#include "foundation/errors/BaseException.h"

namespace quolan
{
namespace
{

// The largest float: -M .. M leaves a float parameter in effect unlimited.
constexpr double M = 3.4028234663852886e38;

constexpr TextKey Std{ETextKey::Standard};
constexpr TextKey NotSet{ETextKey::NotSet};
constexpr TextKey Empty{ETextKey::Given, L""};
constexpr TextKey Key(const wchar_t* key)
{
    return {ETextKey::Given, key};
}

constexpr auto UInt8 = EValueType::UInt8;
constexpr auto UInt24 = EValueType::UInt24;
constexpr auto Int8 = EValueType::Int8;
constexpr auto Int16 = EValueType::Int16;
constexpr auto Float = EValueType::Float;
constexpr auto PackedAscii = EValueType::PackedAscii;
constexpr auto Ascii = EValueType::Ascii;

constexpr std::int32_t R = HandlingRead;
constexpr std::int32_t RW = HandlingReadWrite;
constexpr std::int32_t NoHandling = HandlingNone;

constexpr ParameterRow Number(std::int32_t id, const wchar_t* name, EValueType type, const wchar_t* format,
                              TextKey label, TextKey help, double minimum, double maximum, std::int32_t handling,
                              const wchar_t* unit = nullptr, std::uint32_t flags = NoFlags,
                              EFamilyUpdater updater = EFamilyUpdater::None, double scaling = 1.0)
{
    return {id, name, type, 0, format, label, help, minimum, maximum, scaling, handling, unit, flags, updater};
}

constexpr ParameterRow Enumeration(std::int32_t id, const wchar_t* name, TextKey label, TextKey help,
                                   std::int32_t handling, std::uint32_t flags = NoFlags,
                                   EFamilyUpdater updater = EFamilyUpdater::None)
{
    return {id, name, EValueType::Enum8, 0, nullptr, label, help, 0, 0, 1.0, handling, nullptr, flags, updater};
}

constexpr ParameterRow Bits(std::int32_t id, const wchar_t* name, EValueType type, TextKey label, TextKey help,
                            std::int32_t handling, std::uint32_t flags)
{
    return {id, name, type, 0, nullptr, label, help, 0, 0, 1.0, handling, nullptr, flags, EFamilyUpdater::None};
}

constexpr ParameterRow Text(std::int32_t id, const wchar_t* name, EValueType type, std::uint32_t characters,
                            std::int32_t handling)
{
    return {id, name, type, characters, nullptr, Std, Std, 0, 0, 1.0, handling, nullptr, NoFlags, EFamilyUpdater::None};
}

constexpr ParameterRow Day(std::int32_t id, const wchar_t* name, std::int32_t handling)
{
    return {id,      name,    EValueType::Date,    0, nullptr, Std, Std, 0, 0, 1.0, handling,
            nullptr, NoFlags, EFamilyUpdater::None};
}

constexpr auto B32 = EValueType::BitEnum32;
constexpr auto B8 = EValueType::BitEnum8;
constexpr auto ZeroCorrect = EFamilyUpdater::ZeroCorrect;

constexpr ParameterRow rows[] = {
    Number(RresetChangflg, L"rreset_changflg", Float, L"%.3f", Std, Empty, -M, M, RW, nullptr, NoDeviceAccess),
    Number(SensorValue, L"sensor_value", Float, L"%.4f", Std, Std, -M, M, R, nullptr, Dynamic),
    Enumeration(SensorUnits, L"sensor_units", Std, Std, RW),
    Number(SensorUpperLimit, L"sensor_upper_limit", Float, L"%.3f", Std, Std, -M, M, R),
    Number(SensorLowerLimit, L"sensor_lower_limit", Float, L"%.4f", Std, Key(L"lower_sensor_limit_help"), -M, M, R),
    Number(SensorMinimumSpan, L"sensor_minimum_span", Float, L"%.3f", Key(L"pv_minimum_span"),
           Key(L"minimum_span_help"), -M, M, R),
    Number(SensorDampingValue, L"sensor_damping_value", Float, L"%4.2f", Std, Std, 0, 128, RW, L"sec"),
    Number(AnalogValue, L"analog_value", Float, L"%.3f", Std, Key(L"analog_value_help"), -M, M, RW, L"mA", Dynamic),
    Enumeration(AnalogAlarmCode, L"analog_alarm_code", Std, Std, R, NoFlags, EFamilyUpdater::AnalogAlarmCode),
    Number(InputPercentRange, L"input_percent_range", Float, L"%.2f", Std, Std, -M, M, R, L"Percent", Dynamic | Input),
    Enumeration(InputTransferFunction, L"input_transfer_function", Std, Key(L"transfer_function_help"), RW, Input,
                EFamilyUpdater::InputTransferFunction),
    Enumeration(InputRangeUnits, L"input_range_units", Key(L"pv_range_units"), Key(L"range_units_help"), R, Input),
    Number(InputUpperValue, L"input_upper_value", Float, L"%.3f", Std, Key(L"upper_range_value_help"), -M, M, RW,
           nullptr, Input),
    Number(InputLowerValue, L"input_lower_value", Float, L"%.3f", Std, Key(L"lower_range_value_help"), -M, M, RW,
           nullptr, Input),
    Number(SensorSerialNumber, L"sensor_serial_number", UInt24, L"%7d", Std, Std, 0, 16777215, R),
    Number(Sensor2Value, L"sensor2_value", Float, L"%.1f", Std, Std, -M, M, R, nullptr, Dynamic),
    Enumeration(Sensor2Units, L"sensor2_units", Std, Std, RW),
    Enumeration(CutoffMode, L"cutoff_mode", Std, Std, R, Hidden, EFamilyUpdater::CutoffMode),
    Number(DropoutPoint, L"dropout_point", Float, L"%.2f", Std, Std, 0, 20, RW, L"Percent", Hidden),
    Enumeration(DisplayType, L"display_type", Std, Std, RW, NoFlags, EFamilyUpdater::DisplayType),
    Number(EuLowerValue, L"eu_lower_value", Float, L"%.3f", Std, Std, -19999, 19999, RW, nullptr, Hidden),
    Number(EuUpperValue, L"eu_upper_value", Float, L"%.3f", Std, Std, -19999, 19999, RW, nullptr, Hidden),
    Number(Height, L"height", Float, L"%.3f", Std, Empty, -30, 30, RW, L"meter", Input | Hidden),
    Number(OutLowerLimit, L"out_lower_limit", Float, L"%.3f", Std, Std, -5, 49.999, RW, L"Percent", Hidden),
    Number(OutUpperLimit, L"out_upper_limit", Float, L"%.3f", Std, Std, 50, 105, RW, L"Percent", Hidden),
    Enumeration(TypeCode, L"type_code", Std, Std, R, NoFlags, EFamilyUpdater::TypeCode),
    Text(PromId, L"prom_id", Ascii, 10, R),
    Number(SetOutputValue, L"set_output_value", Float, L"%.2f", Std, Empty, 0, 100, RW, L"Percent", NoDeviceAccess),
    Enumeration(ConfDeType, L"conf_de_type", Std, Empty, RW),
    Enumeration(ConfBoType, L"conf_bo_type", Std, Empty, RW),
    Number(ServicePassword, L"service_password", Int16, L"%d", Std, Empty, -32768, 32767, RW, nullptr, NoDeviceAccess),
    Bits(VDeviceSpecificStatusFunctionCheck, L"v_device_specific_status_function_check", B32, Std, Std, R, Dynamic),
    Bits(VDeviceSpecificStatusMaintenanceRequest, L"v_device_specific_status_maintenance_request", B32, Std, Std, R,
         Dynamic),
    Bits(VDeviceSpecificStatusOutOfSpec, L"v_device_specific_status_out_of_spec", B32, Std, Std, R, Dynamic),
    Bits(VDeviceSpecificStatusFailure, L"v_device_specific_status_failure", B32, Std, Std, R, Dynamic),
    Bits(StatusRecordFunctionCheck, L"status_record_function_check", B32, Std, Empty, R, Dynamic),
    Bits(StatusRecordMaintenanceRequest, L"status_record_maintenance_request", B32, Std, Empty, R, Dynamic),
    Bits(StatusRecordOutOfSpecification, L"status_record_out_of_specification", B32, Std, Empty, R, Dynamic),
    Bits(StatusRecordFailure, L"status_record_failure", B32, Std, Empty, R, Dynamic),
    Number(ZeroCorrect1, L"zero_correct1", Float, L"%7.4f", Std, Std, -M, M, R, L"Percent", NoFlags, ZeroCorrect, 100),
    Number(ZeroCorrect2, L"zero_correct2", Float, L"%7.4f", Std, Std, -M, M, R, L"Percent", NoFlags, ZeroCorrect, 100),
    Number(ZeroCorrect3, L"zero_correct3", Float, L"%7.4f", Std, Std, -M, M, R, L"Percent", NoFlags, ZeroCorrect, 100),
    Number(ZeroCorrect4, L"zero_correct4", Float, L"%7.4f", Std, Std, -M, M, R, L"Percent", NoFlags, ZeroCorrect, 100),
    Number(ZeroCorrect5, L"zero_correct5", Float, L"%7.4f", Std, Std, -M, M, R, L"Percent", NoFlags, ZeroCorrect, 100),
    Number(ZeroCorrectCurrent, L"zero_correct_current", Float, L"%7.4f", Std, Std, -M, M, R, L"Percent", NoFlags,
           EFamilyUpdater::None, 100),
    Number(ZeroCorrectCount, L"zero_correct_count", Int8, L"%d", Std, Std, -128, 127, R),
    Enumeration(UniqueDeviceTypeCode, L"unique_device_type_code", NotSet, Empty, NoHandling, NoDeviceAccess),
    Enumeration(RosemountModelCode, L"rosemount_model_code", NotSet, Empty, NoHandling, NoDeviceAccess),
    Enumeration(RosemountAnalyticalModelCode, L"rosemount_analytical_model_code", NotSet, Empty, NoHandling,
                NoDeviceAccess),
    Enumeration(KayrayModelCode, L"kayray_model_code", NotSet, Empty, NoHandling, NoDeviceAccess),
    Enumeration(MicroMotionModelCode, L"micro_motion_model_code", NotSet, Empty, NoHandling, NoDeviceAccess),
    Enumeration(UnitsCode, L"units_code", NotSet, Empty, NoHandling, NoDeviceAccess),
    Enumeration(TransferFunctionCode, L"transfer_function_code", NotSet, Empty, NoHandling, NoDeviceAccess),
    Enumeration(MaterialCode, L"material_code", NotSet, Empty, NoHandling, NoDeviceAccess),
    Enumeration(AlarmSelectionCode, L"alarm_selection_code", NotSet, Empty, NoHandling, NoDeviceAccess),
    Enumeration(WriteProtectCode, L"write_protect_code", NotSet, Empty, NoHandling, NoDeviceAccess),
    Enumeration(CompanyIdentificationCode, L"company_identification_code", NotSet, Empty, NoHandling, NoDeviceAccess),
    Enumeration(BurstModeControlCode, L"burst_mode_control_code", NotSet, Empty, NoHandling, NoDeviceAccess),
    Enumeration(PhysicalSignalingCodes, L"physical_signaling_codes", NotSet, Empty, NoHandling, NoDeviceAccess),
    Enumeration(FlagAssignment, L"flag_assignment", NotSet, Empty, NoHandling, NoDeviceAccess),
    Enumeration(OperatingModeCode, L"operating_mode_code", NotSet, Empty, NoHandling, NoDeviceAccess),
    Enumeration(AnalogOutputNumbersCode, L"analog_output_numbers_code", NotSet, Empty, NoHandling, NoDeviceAccess),
    Enumeration(ResponseCode, L"response_code", NotSet, Key(L"command_specific_response_code_help"), NoHandling,
                NoDeviceAccess),
    Bits(CommStatus, L"comm_status", B8, NotSet, Key(L"communications_error_summary_help"), RW, Dynamic),
    Enumeration(ManufacturerId, L"manufacturer_id", Key(L"manufacturer_id"), Std, R),
    Enumeration(DeviceType, L"device_type", Std, Key(L"manufacturers_device_type_help"), R),
    Number(RequestPreambles, L"request_preambles", UInt8, L"%u", Std, Key(L"number_of_request_preambles_help"), 5, 20,
           R),
    Number(UniversalRevision, L"universal_revision", UInt8, L"%u", Std, Key(L"universal_revision_help"), 0, 253, R),
    Number(TransmitterRevision, L"transmitter_revision", UInt8, L"%u", Std, Key(L"field_device_revision_help"), 0, 253,
           R),
    Number(SoftwareRevision, L"software_revision", UInt8, L"%u", Std, Std, 0, 253, R),
    Number(HardwareRevision, L"hardware_revision", UInt8, L"%u", Std, Key(L"hardware_revision_help"), 0, 255, R),
    Enumeration(PhysicalSignalingCode, L"physical_signaling_code", Key(L"physical_signalling_code"),
                Key(L"physical_signalling_code_help"), R),
    Bits(DeviceFlags, L"device_flags", B8, Key(L"device_flags"), Key(L"field_device_flags_help"), R, NoFlags),
    Number(DeviceId, L"device_id", UInt24, L"%u", Std, Std, 0, 16777215, R),
    Text(Message, L"message", PackedAscii, 32, RW),
    Text(Descriptor, L"descriptor", PackedAscii, 16, RW),
    Day(Date, L"date", RW),
    Enumeration(WriteProtect, L"write_protect", Key(L"write_protect"), Key(L"write_protect_mode_help"), R),
    Enumeration(PrivateLabelDistributor, L"private_label_distributor", Key(L"private_label_distributor"),
                Key(L"private_label_distributor_help"), R),
    Number(FinalAssemblyNumber, L"final_assembly_number", UInt24, L"%u", Std, Key(L"final_assembly_number_help"), 0,
           16777215, RW),
    Enumeration(EepromSelect, L"eeprom_select", Key(L"EEPROM_select"), Key(L"eeprom_select_help"), NoHandling,
                NoDeviceAccess),
};

// In this order: the dependents of sensor_units keep it.
constexpr UnitRelation relations[] = {
    {SensorValue, SensorUnits, true},      {InputLowerValue, SensorUnits, true}, {InputUpperValue, SensorUnits, true},
    {SensorUpperLimit, SensorUnits, true}, {Sensor2Value, Sensor2Units, true},   {InputRangeUnits, SensorUnits, false},
};

constexpr CollectionMember pvMembers[] = {
    {0, SensorUnits, L"pv_DIGITAL_UNITS_Descr", L"digital_units_help"},
    {1, SensorValue, L"pv_DIGITAL_VALUE_Descr", L"digital_value_help"},
    {2, SensorUnits, L"sensor_unit", L"digital_units_help"},
    {3, SensorUpperLimit, L"pv_UPPER_SENSOR_LIMIT_Descr", L"upper_sensor_limit_help"},
    {4, SensorLowerLimit, L"pv_LOWER_SENSOR_LIMIT_Descr", L"lower_sensor_limit_help"},
    {5, SensorMinimumSpan, L"minimum_span", L"minimum_span_help"},
    {6, SensorDampingValue, L"pv_DAMPING_VALUE_Descr", L"seconds_damping_value_help"},
    {7, AnalogValue, L"pv_ANALOG_VALUE_Descr", L"analog_value_help"},
    {8, AnalogAlarmCode, L"pv_ALARM_CODE_Descr", L"alarm_code_help"},
    {9, InputPercentRange, L"pv_PERCENT_RANGE_Descr", L"percent_of_range_help"},
    {10, InputTransferFunction, L"pv_TRANSFER_FUNCTION_Descr", L"transfer_function_help"},
    {11, InputRangeUnits, L"range_units", L"range_units_help"},
    {12, InputUpperValue, L"pv_UPPER_RANGE_VALUE_Descr", L"upper_range_value_help"},
    {13, InputLowerValue, L"pv_LOWER_RANGE_VALUE_Descr", L"lower_range_value_help"},
    {14, SensorSerialNumber, L"pv_SENSOR_SERIAL_NUMBER_Descr", L"sensor_serial_number_help"},
    {15, SensorValue, L"pv_TOP_DIGITAL_VALUE_Descr", L"digital_value_help"},
    {16, AnalogValue, L"pv_TOP_ANALOG_VALUE_Descr", L"analog_value_help"},
    {17, InputUpperValue, L"pv_TOP_UPPER_RANGE_VALUE_Descr", L"upper_range_value_help"},
    {18, InputLowerValue, L"pv_TOP_LOWER_RANGE_VALUE_Descr", L"lower_range_value_help"},
};

constexpr CollectionMember svMembers[] = {
    {0, Sensor2Units, L"sv_DIGITAL_UNITS_Descr", L"digital_units_help"},
    {1, Sensor2Value, L"sv_DIGITAL_VALUE_Descr", L"digital_value_help"},
};

constexpr CollectionRow collections[] = {
    {Pv, L"pv", pvMembers},
    {Sv, L"sv", svMembers},
};

constexpr IndexElement dynamicVariables[] = {
    {1, Pv, true, L"pv"},
    {2, Sv, true, L"sv"},
};

// Writing one of these to the device first shows the user the loop warning.
constexpr IndexElement loopWarningVariables[] = {
    {0, SensorUnits, false, L""},     {1, SensorDampingValue, false, L""}, {2, InputTransferFunction, false, L""},
    {3, InputUpperValue, false, L""}, {4, InputLowerValue, false, L""},    {5, Sensor2Units, false, L""},
    {6, CutoffMode, false, L""},      {7, DropoutPoint, false, L""},       {8, DisplayType, false, L""},
    {9, EuLowerValue, false, L""},    {10, EuUpperValue, false, L""},      {11, Height, false, L""},
    {12, OutLowerLimit, false, L""},  {13, OutUpperLimit, false, L""},
};

constexpr IndexArrayRow indexArrays[] = {
    {DynamicVariables, L"dynamic_variables", dynamicVariables},
    {LoopWarningVariables, L"loop_warning_variables", loopWarningVariables},
};

constexpr std::int32_t standardParameters[] = {DeviceStatus, PollingAddress, Tag};

// Applies one table to one data set; lives for one build.
class CTableBuilder
{
public:
    CTableBuilder(IVirtualMemory& memory, ICommonServices* services, IOperations* operations,
                  IFamilyUpdaterFactory* updaters)
        : m_memory(memory), m_factory(memory, services), m_operations(operations), m_updaters(updaters)
    {}

    void Build(const ParameterTable& table)
    {
        // The menu builder shows the device status as LEDs.
        BitEnum(DeviceStatus).SetAuxiliaryValue(1);
        for (const ParameterRow& row : table.rows)
            Create(row);
        for (const UnitRelation& relation : table.relations)
            Relate(relation);
        for (const CollectionRow& collection : table.collections)
        {
            CStandardCollectionParameter* created = m_factory.CreateCollectionParameter(collection.id, collection.name);
            for (const CollectionMember& member : collection.members)
                created->AddMember(member.member, member.parameter, member.description, member.help);
        }
        for (const IndexArrayRow& array : table.indexArrays)
        {
            CHARTIndexArray* created = m_factory.CreateIndexArray(array.id, array.name);
            for (const IndexElement& element : array.elements)
                if (element.isCollection)
                    created->AddElement(element.index, element.target, -1, true, element.description, L"");
                else
                    created->AddElement(element.index, element.target, element.description, L"");
        }
        m_memory.GetPrimitiveParameter(RresetChangflg).SetPreEditAction(ResetChangflgMethod, m_operations);
    }

private:
    void Create(const ParameterRow& row)
    {
        switch (row.type)
        {
        case EValueType::UInt8:
        case EValueType::UInt24:
        case EValueType::Int8:
        case EValueType::Int16:
        case EValueType::Float: CreateNumber(row); break;
        case EValueType::Enum8: CreateEnumeration(row); break;
        case EValueType::BitEnum8:
        case EValueType::BitEnum32: CreateBits(row); break;
        case EValueType::PackedAscii:
        case EValueType::Ascii:
            m_factory.CreateStringParameter(row.id, row.name, ToCode(row.type), row.length);
            Finish(row, Primitive(row.id));
            break;
        case EValueType::Date:
            m_factory.CreateDateParameter(row.id, row.name);
            Finish(row, Primitive(row.id));
            break;
        default: ThrowError(EFrameworkError::UnknownType, row.name);
        }
    }

    void CreateNumber(const ParameterRow& row)
    {
        m_factory.CreateNumericParameter(row.id, row.name, ToCode(row.type));
        auto& number = static_cast<CNumericParameter&>(Primitive(row.id));
        if (row.format)
            number.GetNumericOptions().SetEditFormat(row.format);
        number.ApplyDefaultValue();
        SetTexts(row, number);
        if (row.unit)
            number.SetUnit(row.unit);
        // The minimum creates range 0; the maximum only changes it.
        number.SetMinValue(row.minimum, 0);
        number.SetMaxValue(row.maximum, 0);
        number.SetScalingFactor(row.scaling);
        SetFlags(row, number);
    }

    void CreateEnumeration(const ParameterRow& row)
    {
        m_factory.CreateEnumParameter(row.id, row.name, ToCode(row.type));
        auto& enumeration = static_cast<CEnum8Parameter&>(Primitive(row.id));
        for (const EnumValue& entry : FindEnumeration(row.id))
            enumeration.AddPossibleValue(static_cast<std::uint8_t>(entry.value), DescriptionKeyOf(row.name, entry),
                                         HelpKeyOf(entry));
        Finish(row, enumeration);
    }

    void CreateBits(const ParameterRow& row)
    {
        m_factory.CreateBitEnumParameter(row.id, row.name, ToCode(row.type));
        CBitEnumParameter& bits = BitEnum(row.id);
        const bool statusBits = row.type == EValueType::BitEnum32;
        for (const BitValue& bit : FindBitList(row.id))
        {
            bits.AddBit(bit.mask, DescriptionKeyOf(row.name, bit), HelpKeyOf(row.name, bit));
            if (statusBits)
                bits.SetBitStatusClass(bit.mask, bit.statusClass);
        }
        // The menu builder shows the status bit enumerations as LEDs.
        if (statusBits)
            bits.SetAuxiliaryValue(1);
        Finish(row, bits);
    }

    void Finish(const ParameterRow& row, CPrimitiveParameter& parameter)
    {
        parameter.ApplyDefaultValue();
        SetTexts(row, parameter);
        SetFlags(row, parameter);
    }

    static std::wstring TextOf(const ParameterRow& row, const TextKey& key, const wchar_t* suffix)
    {
        return key.kind == ETextKey::Standard ? std::wstring(row.name) + suffix : std::wstring(key.key);
    }

    static void SetTexts(const ParameterRow& row, CPrimitiveParameter& parameter)
    {
        if (row.label.kind != ETextKey::NotSet)
            parameter.SetLabel(TextOf(row, row.label, L"_Label"));
        if (row.help.kind != ETextKey::NotSet)
            parameter.SetHelp(TextOf(row, row.help, L"_Help"));
    }

    void SetFlags(const ParameterRow& row, CPrimitiveParameter& parameter)
    {
        if (row.flags & Dynamic)
            parameter.SetDynamic(true);
        if (row.flags & Input)
            parameter.SetSignalType(1);
        parameter.SetVisible(!(row.flags & Hidden));
        parameter.SetHandling(row.handling);
        if (row.flags & NoDeviceAccess)
            parameter.SetDeviceAccess(false);
        if (row.updater != EFamilyUpdater::None && m_updaters)
        {
            const int position = row.updater == EFamilyUpdater::ZeroCorrect ? row.id - ZeroCorrect1 : -1;
            if (auto updater = m_updaters->CreateUpdater(row.updater, m_memory, m_operations, position))
                parameter.AddUpdater(std::move(updater));
        }
    }

    void Relate(const UnitRelation& relation)
    {
        CPrimitiveParameter& value = Primitive(relation.value);
        CPrimitiveParameter& unit = Primitive(relation.unit);
        if (relation.takesUnit)
            value.SetUnitParameter(&unit);
        unit.AddDependentParameter(&value);
    }

    CPrimitiveParameter& Primitive(std::int32_t id) const { return m_memory.GetPrimitiveParameter(id); }

    CBitEnumParameter& BitEnum(std::int32_t id) const
    {
        auto* bits = dynamic_cast<CBitEnumParameter*>(&Primitive(id));
        if (!bits)
            ThrowError(EFrameworkError::TypeMismatch, std::to_wstring(id));
        return *bits;
    }

    IVirtualMemory& m_memory;
    CParameterFactory m_factory;
    IOperations* m_operations;
    IFamilyUpdaterFactory* m_updaters;
};

void SwitchOnNotification(IVirtualMemory& memory, std::int32_t id)
{
    if (!memory.HasParameter(id))
        return;
    if (auto* parameter = dynamic_cast<CPrimitiveParameter*>(memory.GetParameter(id)))
        parameter->SetAttributeNotification(true);
}

} // namespace

ParameterTable FamilyParameterTable()
{
    return {rows, relations, collections, indexArrays};
}

void BuildParameterTable(const ParameterTable& table, IVirtualMemory& memory, ICommonServices* services,
                         IOperations* operations, IFamilyUpdaterFactory* updaters, const std::source_location& where)
{
    GuardedCall(
        L"", [&] { CTableBuilder(memory, services, operations, updaters).Build(table); }, where);
    // Only now: building must raise no attribute events.
    for (const std::int32_t id : standardParameters)
        SwitchOnNotification(memory, id);
    for (const ParameterRow& row : table.rows)
        SwitchOnNotification(memory, row.id);
}

} // namespace quolan

void CParameterInitializer::Initialize()
{
    quolan::BuildParameterTable(quolan::FamilyParameterTable(), *m_memory, m_services, m_operations, m_updaters);
}
