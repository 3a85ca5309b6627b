/*
 * Checks the parameter table as it stands after a build: ids, byte offsets, start values, texts,
 * number ranges and the links between parameters. These tests use the two data sets that the
 * fixture builds, and most loop over a table of expected rows. The ParameterTableBuild tests watch
 * the build itself through a recording sink, updater factory or log. They create the memory by
 * hand and must call CreateStandardParameters first, because the standard parameters take bytes 0
 * to 7 and the table follows from byte 8.
 */
#include "FamilyTablesSupport.h"

#include "DeviceModel/parameters/NumericParameter.h"

#include <algorithm>

using namespace quolan;

namespace
{

class ParameterTableTest : public FamilyDataSets
{
protected:
    void SetUp() override { BuildBoth(); }
};

TEST_F(ParameterTableTest, BothDataSetsHoldTheFamilyIn237Bytes)
{
    for (const IVirtualMemory* memory : {static_cast<IVirtualMemory*>(&online), static_cast<IVirtualMemory*>(&offline)})
    {
        SCOPED_TRACE(testing::Message() << memory->GetName());
        EXPECT_EQ(memory->GetLayoutSize(), 237u);
        EXPECT_EQ(memory->GetDataBuffer(false).Bytes().size(), 237u);
        std::vector<int> ids;
        // The scan goes past the highest expected id, 46001, so an unexpected row below 50000
        // shows up as an extra entry. Id 3 is not used.
        for (int id = 0; id < 50000; ++id)
            if (memory->HasParameter(id))
                ids.push_back(id);
        std::vector<int> expected{0, 1, 2};
        for (int id = 4; id <= 84; ++id)
            expected.push_back(id);
        expected.insert(expected.end(), {41000, 41001, 46000, 46001});
        EXPECT_EQ(ids, expected);
    }
}

// Offset and size count bytes. Neighbouring rows join without gaps: RresetChangflg at 8 with 4
// bytes puts SensorValue at 12, and EepromSelect at 236 with 1 byte ends the layout of 237 bytes.
struct LayoutCase
{
    int id;
    std::uint32_t offset;
    // Packed ASCII stores four characters in three bytes, so the 6 bytes of Tag hold 8 characters
    // and the 24 of Message hold 32.
    std::uint32_t size;
    EValueType type;
};

// Offsets from the stored layout: standard parameters at 0 to 7, the table from 8.
constexpr LayoutCase layout[] = {
    {PollingAddress, 0, 1, EValueType::Enum8},
    {Tag, 1, 6, EValueType::PackedAscii},
    {DeviceStatus, 7, 1, EValueType::BitEnum8},
    {RresetChangflg, 8, 4, EValueType::Float},
    {SensorValue, 12, 4, EValueType::Float},
    {SensorUnits, 16, 1, EValueType::Enum8},
    {SensorSerialNumber, 52, 3, EValueType::UInt24},
    {PromId, 87, 10, EValueType::Ascii},
    {ServicePassword, 103, 2, EValueType::Int16},
    {VDeviceSpecificStatusFunctionCheck, 105, 4, EValueType::BitEnum32},
    {ZeroCorrectCount, 161, 1, EValueType::Int8},
    {CommStatus, 179, 1, EValueType::BitEnum8},
    {Message, 192, 24, EValueType::PackedAscii},
    {Descriptor, 216, 12, EValueType::PackedAscii},
    {Date, 228, 3, EValueType::Date},
    {EepromSelect, 236, 1, EValueType::Enum8},
};

TEST_F(ParameterTableTest, EachValueLiesAtItsStoredPlace)
{
    for (const IVirtualMemory* memory : {static_cast<IVirtualMemory*>(&online), static_cast<IVirtualMemory*>(&offline)})
        for (const LayoutCase& row : layout)
        {
            SCOPED_TRACE(testing::Message() << memory->GetName() << " parameter " << row.id);
            const CPrimitiveParameter& parameter = memory->GetPrimitiveParameter(row.id);
            EXPECT_EQ(parameter.GetValueWrapper().GetPosition(), row.offset);
            EXPECT_EQ(parameter.GetDataSize(), row.size);
            EXPECT_EQ(parameter.GetValueType(), row.type);
        }
}

struct StoredByteCase
{
    std::uint32_t offset;
    unsigned byte;
};

// The first listed value of each enumeration; the default date 1 January 2000 as day, month,
// year - 1900.
constexpr StoredByteCase startBytes[] = {
    {16, 0x04},  // sensor_units
    {43, 0x04},  // input_range_units
    {59, 0x20},  // sensor2_units
    {60, 0xFF},  // cutoff_mode
    {65, 0x00},  // display_type: no list, zero
    {167, 0x20}, // units_code
    {172, 0x01}, // company_identification_code
    {175, 0x01}, // flag_assignment
    {180, 0x36}, // manufacturer_id 54
    {181, 0x02}, // device_type
    {228, 0x01}, {229, 0x01}, {230, 0x64},
};

// Reads the stored bytes instead of going through the parameters, which ties offset and start
// value together: 54 for ManufacturerId is 0x36 at offset 180, and the year 2000 is stored as 100,
// 0x64, at offset 230.
TEST_F(ParameterTableTest, ValuesStartAtTheirDefaults)
{
    for (const IVirtualMemory* memory : {static_cast<IVirtualMemory*>(&online), static_cast<IVirtualMemory*>(&offline)})
        for (const StoredByteCase& row : startBytes)
            EXPECT_EQ(StoredByte(*memory, row.offset), row.byte) << memory->GetName() << " offset " << row.offset;
    EXPECT_EQ(online.GetPrimitiveParameter(SensorValue).GetValueWrapper().GetFloat(WholeValue), 0.0f);
    EXPECT_EQ(online.GetPrimitiveParameter(AnalogAlarmCode).GetValueWrapper().GetUInt8(WholeValue), 0);
}

// Label and help are text keys. They follow no single pattern: SensorValue uses sensor_value_Label
// while InputRangeUnits uses pv_range_units, so each row spells them out. An empty string means
// that the parameter has none.
struct AttributeCase
{
    int id;
    const wchar_t* label;
    const wchar_t* help;
    std::int32_t handling;
    bool visible;
    bool deviceAccess;
    bool dynamic;
    std::int32_t signalType;
    // A fixed unit text. It is empty for SensorValue, whose unit comes from the parameter
    // SensorUnits, as UnitsFollowTheirUnitParameters checks.
    const wchar_t* unit;
};

constexpr AttributeCase attributes[] = {
    {RresetChangflg, L"rreset_changflg_Label", L"", 2, true, false, false, 0, L""},
    {SensorValue, L"sensor_value_Label", L"sensor_value_Help", 0, true, true, true, 0, L""},
    {SensorMinimumSpan, L"pv_minimum_span", L"minimum_span_help", 0, true, true, false, 0, L""},
    {SensorDampingValue, L"sensor_damping_value_Label", L"sensor_damping_value_Help", 2, true, true, false, 0, L"sec"},
    {AnalogValue, L"analog_value_Label", L"analog_value_help", 2, true, true, true, 0, L"mA"},
    {InputPercentRange, L"input_percent_range_Label", L"input_percent_range_Help", 0, true, true, true, 1, L"Percent"},
    {InputRangeUnits, L"pv_range_units", L"range_units_help", 0, true, true, false, 1, L""},
    {CutoffMode, L"cutoff_mode_Label", L"cutoff_mode_Help", 0, false, true, false, 0, L""},
    {Height, L"height_Label", L"", 2, false, true, false, 1, L"meter"},
    {StatusRecordFailure, L"status_record_failure_Label", L"", 0, true, true, true, 0, L""},
    {UnitsCode, L"", L"", 3, true, false, false, 0, L""},
    {ResponseCode, L"", L"command_specific_response_code_help", 3, true, false, false, 0, L""},
    {CommStatus, L"", L"communications_error_summary_help", 2, true, true, true, 0, L""},
    {ManufacturerId, L"manufacturer_id", L"manufacturer_id_Help", 0, true, true, false, 0, L""},
    {PhysicalSignalingCode, L"physical_signalling_code", L"physical_signalling_code_help", 0, true, true, false, 0,
     L""},
    {Message, L"message_Label", L"message_Help", 2, true, true, false, 0, L""},
    {Date, L"date_Label", L"date_Help", 2, true, true, false, 0, L""},
    {EepromSelect, L"EEPROM_select", L"eeprom_select_help", 3, true, false, false, 0, L""},
};

TEST_F(ParameterTableTest, RowsCarryTheirTextsFlagsAndUnits)
{
    for (const AttributeCase& row : attributes)
    {
        SCOPED_TRACE(testing::Message() << "parameter " << row.id);
        const CPrimitiveParameter& parameter = offline.GetPrimitiveParameter(row.id);
        EXPECT_EQ(parameter.GetLabel(), row.label);
        EXPECT_EQ(parameter.GetHelp(), row.help);
        EXPECT_EQ(parameter.GetHandling(), row.handling);
        EXPECT_EQ(parameter.IsVisible(), row.visible);
        EXPECT_EQ(parameter.HasDeviceAccess(), row.deviceAccess);
        EXPECT_EQ(parameter.IsDynamic(), row.dynamic);
        EXPECT_EQ(parameter.GetSignalType(), row.signalType);
        EXPECT_EQ(parameter.GetUnitTextId(), row.unit);
    }
}

struct NumberCase
{
    int id;
    const wchar_t* format;
    double minimum;
    double maximum;
    double scaling;
};

// The largest finite float written as a double. The ranges are compared with ==, so a shortened
// constant would fail.
constexpr double M = 3.4028234663852886e38;

// Some limits are those of the stored type: 16777215 is the largest 3 byte number and
// ServicePassword spans 16 signed bits. Others are tighter, such as 5 to 20 for RequestPreambles.
constexpr NumberCase numbers[] = {
    {SensorValue, L"%.4f", -M, M, 1},
    {SensorDampingValue, L"%4.2f", 0, 128, 1},
    {SensorSerialNumber, L"%7d", 0, 16777215, 1},
    {DropoutPoint, L"%.2f", 0, 20, 1},
    {OutLowerLimit, L"%.3f", -5, 49.999, 1},
    {OutUpperLimit, L"%.3f", 50, 105, 1},
    {ServicePassword, L"%d", -32768, 32767, 1},
    {ZeroCorrect1, L"%7.4f", -M, M, 100},
    {ZeroCorrect5, L"%7.4f", -M, M, 100},
    {ZeroCorrectCurrent, L"%7.4f", -M, M, 100},
    {ZeroCorrectCount, L"%d", -128, 127, 1},
    {RequestPreambles, L"%u", 5, 20, 1},
    {HardwareRevision, L"%u", 0, 255, 1},
    {FinalAssemblyNumber, L"%u", 0, 16777215, 1},
};

TEST_F(ParameterTableTest, NumbersCarryFormatRangeAndScaling)
{
    for (const NumberCase& row : numbers)
    {
        SCOPED_TRACE(testing::Message() << "parameter " << row.id);
        // The static_cast is not checked at run time, so the table may hold only ids of numeric
        // parameters.
        const auto& number = static_cast<const CNumericParameter&>(online.GetPrimitiveParameter(row.id));
        EXPECT_EQ(number.GetNumericOptions().GetEditFormat(), row.format);
        // ASSERT stops the test before element 0 of an empty range list is read.
        ASSERT_EQ(number.GetRanges().size(), 1u);
        // The outer parentheses keep the comma inside the braces from splitting the macro
        // argument.
        EXPECT_EQ(number.GetRanges()[0], (CNumericRange{row.minimum, row.maximum}));
        EXPECT_EQ(number.GetScalingFactor(), row.scaling);
    }
}

struct EntryCase
{
    int id;
    const wchar_t* text;
    bool accepted;
};

// Both limits are inclusive: 128 is accepted and 128.5 refused. The ranges of OutLowerLimit and
// OutUpperLimit do not overlap, as one ends at 49.999 and the other starts at 50.
constexpr EntryCase entries[] = {
    {SensorDampingValue, L"128", true}, {SensorDampingValue, L"128.5", false}, {OutLowerLimit, L"49.999", true},
    {OutLowerLimit, L"50", false},      {OutUpperLimit, L"50", true},          {OutUpperLimit, L"49.9", false},
};

TEST_F(ParameterTableTest, EditedNumbersAreCheckedAgainstTheirRange)
{
    for (const EntryCase& row : entries)
    {
        std::wstring error;
        EXPECT_EQ(offline.GetPrimitiveParameter(row.id).SetFromEngineeringValue(row.text, error), row.accepted)
            << "parameter " << row.id << " text " << testing::PrintToString(std::wstring(row.text));
    }
}

TEST_F(ParameterTableTest, UnitsFollowTheirUnitParameters)
{
    // Addresses are compared, so the unit parameter must be the object in the same data set, not
    // its counterpart in the other.
    for (const int id : {SensorValue, InputLowerValue, InputUpperValue, SensorUpperLimit})
        EXPECT_EQ(online.GetPrimitiveParameter(id).GetUnitParameter(), &online.GetPrimitiveParameter(SensorUnits));
    EXPECT_EQ(online.GetPrimitiveParameter(Sensor2Value).GetUnitParameter(),
              &online.GetPrimitiveParameter(Sensor2Units));
    EXPECT_EQ(online.GetPrimitiveParameter(InputRangeUnits).GetUnitParameter(), nullptr);

    // Follows the same relation the other way, from the unit parameter to the values that use it.
    // The ids are kept in the order returned, which is not ascending: 17 comes before 16.
    const auto dependents = [&](int id) {
        std::vector<int> ids;
        for (const CPrimitiveParameter* dependent : offline.GetPrimitiveParameter(id).GetDependentParameters())
            ids.push_back(dependent->GetId());
        return ids;
    };
    EXPECT_EQ(dependents(SensorUnits), (std::vector<int>{5, 17, 16, 7, 15}));
    EXPECT_EQ(dependents(Sensor2Units), (std::vector<int>{19}));
}

TEST_F(ParameterTableTest, CollectionsAndIndexArraysReferToTheRows)
{
    auto& pv = dynamic_cast<CStandardCollectionParameter&>(*online.GetParameter(Pv));
    ASSERT_EQ(pv.GetMemberCount(), 19u);
    const Member sensorUnit = pv.GetMembers().at(2);
    EXPECT_EQ(sensorUnit.parameterId, SensorUnits);
    EXPECT_EQ(sensorUnit.firstKey, L"sensor_unit");
    EXPECT_EQ(sensorUnit.secondKey, L"digital_units_help");
    EXPECT_EQ(pv.GetMembers().at(18).parameterId, InputLowerValue);
    EXPECT_EQ(dynamic_cast<CStandardCollectionParameter&>(*online.GetParameter(Sv)).GetMemberCount(), 2u);

    auto& variables = dynamic_cast<CHARTIndexArray&>(*offline.GetParameter(DynamicVariables));
    const auto elements = variables.GetElements();
    ASSERT_EQ(elements.size(), 2u);
    // The index is a number stored with the element, not its position: the first element here has
    // index 1.
    EXPECT_EQ(elements[0].index, 1);
    EXPECT_EQ(elements[0].parameterId, Pv);
    EXPECT_EQ(elements[0].kind, EEntryKind::CollectionMember);
    EXPECT_EQ(elements[0].firstKey, L"pv");
    EXPECT_EQ(elements[1].parameterId, Sv);

    auto& warnings = dynamic_cast<CHARTIndexArray&>(*online.GetParameter(LoopWarningVariables));
    std::vector<int> warned;
    for (const ArrayElement& element : warnings.GetElements())
        warned.push_back(element.parameterId);
    EXPECT_EQ(warned, (std::vector<int>{6, 10, 14, 16, 17, 20, 21, 22, 23, 24, 25, 26, 27, 28}));
    // In this array index 7 is the eighth element: counting from 0 the list runs 6, 10, 14, 16,
    // 17, 20, 21, 22, and 22 is DropoutPoint.
    EXPECT_EQ(warnings.GetParameterIdAtIndex(7), DropoutPoint);
    EXPECT_EQ(std::ranges::count(warned, SensorLowerLimit), 0);
}

TEST_F(ParameterTableTest, OnlyTheOnlineRunNamesTheParameters)
{
    EXPECT_EQ(services.GetNameLookup().GetIDForName(L"sensor_value"), 5);
    EXPECT_EQ(services.GetNameLookup().GetIDForName(L"loop_warning_variables"), 46001);
    EXPECT_EQ(services.GetNameLookup().GetNameForID(84), L"eeprom_select");

    // The memory gets these services but the two build steps get none. The name stays unknown, so
    // names are registered through the services handed to the build, not through those of the
    // memory.
    CCommonServices untouched;
    CVirtualMemory memory{nullptr, &untouched, L"OfflineParameters", false};
    CreateStandardParameters(memory, nullptr);
    CParameterInitializer(&memory, nullptr, nullptr).Initialize();
    EXPECT_FALSE(untouched.GetNameLookup().HasName(L"sensor_value"));
}

TEST_F(ParameterTableTest, TheChangeFlagIsResetBeforeItsEdit)
{
    EXPECT_EQ(online.GetPrimitiveParameter(RresetChangflg).GetPreEditAction(), 20000);
    // A parameter without a pre-edit action reports 0.
    EXPECT_EQ(offline.GetPrimitiveParameter(SensorValue).GetPreEditAction(), 0);
}

TEST(ParameterTableBuild, RaisesNoAttributeEventWhileBuildingAndThenDoes)
{
    CCommonServices services;
    CVirtualMemory memory{nullptr, &services, L"OnlineParameters", true};
    CRecordingSink sink;
    // Sink and target are set before the build, because events raised during it would otherwise go
    // unrecorded and the check for code 110 would pass without proving anything.
    memory.SetNotificationSink(&sink);
    memory.AddNotificationTarget(L"ui");
    CreateStandardParameters(memory, &services);
    CParameterInitializer(&memory, &services, nullptr).Initialize();
    EXPECT_TRUE(std::ranges::none_of(sink.events, [](const RecordedEvent& event) { return event.code == 110; }));

    for (const int id : {0, 1, 2, 4, 50, 84})
        EXPECT_TRUE(memory.GetParameter(id)->HasAttributeNotification()) << id;
    // Clears what the build recorded, so that the one event expected next comes from SetVisible
    // alone. It carries the target, the code 110 and the parameter id as text.
    sink.events.clear();
    memory.GetPrimitiveParameter(DropoutPoint).SetVisible(false);
    EXPECT_EQ(sink.events, (std::vector<RecordedEvent>{{L"ui", 110, L"22"}}));
}

// Records each request for an updater and hands back one that does nothing, so a test sees which
// relations the build asks for without any value being changed by them. The vectors calls and
// memories grow together: entry i of both belongs to the same request.
class CRecordingUpdaters final : public IFamilyUpdaterFactory
{
public:
    struct Call
    {
        EFamilyUpdater kind;
        int position;
        bool operator==(const Call&) const = default;
    };

    class CUpdater final : public CUpdaterBase
    {
    public:
        using CUpdaterBase::CUpdaterBase;
        void Update() override {}
    };

    // The caller owns the returned updater; the recorded memory pointer owns nothing and serves
    // only for comparison.
    std::unique_ptr<CUpdaterBase> CreateUpdater(EFamilyUpdater kind, IVirtualMemory& memory, IOperations*,
                                                int position) override
    {
        calls.push_back({kind, position});
        memories.push_back(&memory);
        return std::make_unique<CUpdater>(&memory, nullptr);
    }
    std::vector<Call> calls;
    std::vector<IVirtualMemory*> memories;
};

TEST(ParameterTableBuild, AttachesTheRelationUpdatersInRowOrder)
{
    CVirtualMemory memory{nullptr, nullptr, L"OfflineParameters", false};
    CreateStandardParameters(memory, nullptr);
    CRecordingUpdaters updaters;
    CParameterInitializer(&memory, nullptr, nullptr, &updaters).Initialize();

    using K = EFamilyUpdater;
    // Position is -1 for a relation that is not one of a series; the five ZeroCorrect updaters are
    // numbered 0 to 4.
    const std::vector<CRecordingUpdaters::Call> expected{{K::AnalogAlarmCode, -1}, {K::InputTransferFunction, -1},
                                                         {K::CutoffMode, -1},      {K::DisplayType, -1},
                                                         {K::TypeCode, -1},        {K::ZeroCorrect, 0},
                                                         {K::ZeroCorrect, 1},      {K::ZeroCorrect, 2},
                                                         {K::ZeroCorrect, 3},      {K::ZeroCorrect, 4}};
    EXPECT_EQ(updaters.calls, expected);
    EXPECT_TRUE(std::ranges::all_of(updaters.memories, [&](IVirtualMemory* m) { return m == &memory; }));
    EXPECT_EQ(memory.GetParametersWithUpdaters(), (std::vector<int>{12, 14, 21, 23, 29, 43, 44, 45, 46, 47}));
}

TEST(ParameterTableBuild, AFailureStopsTheBuildLogsOnceAndKeepsWhatExists)
{
    // The family's table, with a member number of pv used twice.
    const ParameterTable family = FamilyParameterTable();
    std::vector<CollectionMember> members(family.collections[0].members.begin(), family.collections[0].members.end());
    // The second member takes the number of the first, so the build meets the clash while it fills
    // pv, the first collection.
    members[1].member = members[0].member;
    const CollectionRow collections[] = {{Pv, L"pv", members}, family.collections[1]};
    ParameterTable broken = family;
    broken.collections = collections;

    CRecordingLog log;
    CVirtualMemory memory{nullptr, nullptr, L"OfflineParameters", false};
    CreateStandardParameters(memory, nullptr);
    // BuildParameterTable is called directly because it takes the table as an argument. The
    // failure does not leave the call as an exception; it ends up in the log.
    BuildParameterTable(broken, memory, nullptr, nullptr, nullptr);

    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].context, L"");
    EXPECT_NE(log.records[0].details.find(L"COLLECTION_DUPLICATE_PARAMETER"), std::wstring::npos);
    // The collection pv was added before its members were found to clash, so it stays; the
    // collection and the arrays that come after it are not built.
    EXPECT_TRUE(memory.HasParameter(Pv));
    for (const int id : {Sv, DynamicVariables, LoopWarningVariables})
        EXPECT_FALSE(memory.HasParameter(id)) << id;
    // Setting the pre-edit action comes after the collections, so the stopped build leaves it at 0
    // instead of 20000.
    EXPECT_EQ(memory.GetPrimitiveParameter(RresetChangflg).GetPreEditAction(), 0);
    // Attribute notification is switched on even after a failure. Without that, later changes to
    // the parameters that do exist would raise no event.
    for (int id = 0; id <= 84; ++id)
    {
        if (id == 3)
            continue;
        EXPECT_TRUE(memory.GetParameter(id)->HasAttributeNotification()) << id;
    }
}

} // namespace
