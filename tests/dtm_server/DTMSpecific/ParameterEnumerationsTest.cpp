/*
 * Compares the enumerations and bit lists of the built parameters with hand-written tables of
 * expected counts, values and text keys. A table row names a parameter by id; a loop fetches that
 * parameter from a built data set and checks it, with SCOPED_TRACE naming the row in a failure.
 * The list and key tables are read against the offline data set and the bit tables against the
 * online one. The last test needs no data set and calls the key and lookup functions directly.
 */
#include "FamilyTablesSupport.h"

#include "dtm_server/DTMSpecific/ParameterEnumerations.h"

using namespace quolan;

namespace
{

// SetUp builds both data sets before each test, so the start values checked in one test do not
// depend on values another test writes.
class ParameterEnumerationsTest : public FamilyDataSets
{
protected:
    void SetUp() override { BuildBoth(); }
    // The cast to a reference throws std::bad_cast when the id belongs to a parameter of another
    // class, so a wrong id ends the test instead of giving a null pointer.
    const CEnum8Parameter& Enumeration(int id) const
    {
        return dynamic_cast<const CEnum8Parameter&>(offline.GetPrimitiveParameter(id));
    }
    const CBitEnumParameter& BitEnumeration(int id) const
    {
        return dynamic_cast<const CBitEnumParameter&>(online.GetPrimitiveParameter(id));
    }
};

// A count of 0 stands for a parameter without a list; first and firstKey are then not read, which
// is why firstKey may be null.
struct ListCase
{
    int id;
    std::size_t count;
    std::uint8_t first;
    const wchar_t* firstKey;
};

// Lists keep their own order, not a numeric one: UnitsCode starts with 32 although 1 is also in
// its list, and CutoffMode starts with 255 although it also holds 3.
constexpr ListCase lists[] = {
    {SensorUnits, 12, 4, L"sensor_units_4_EnumDescr"},
    {AnalogAlarmCode, 4, 0, L"analog_alarm_code_0_EnumDescr"},
    {InputRangeUnits, 12, 4, L"input_range_units_4_EnumDescr"},
    {Sensor2Units, 4, 32, L"sensor2_units_32_EnumDescr"},
    {CutoffMode, 5, 255, L"cutoff_mode_255_EnumDescr"},
    {DisplayType, 0, 0, nullptr},
    {TypeCode, 18, 0, L"type_code_0_EnumDescr"},
    {ConfBoType, 3, 0, L"conf_bo_type_0_EnumDescr"},
    {UniqueDeviceTypeCode, 3, 0, L"ascii_term"},
    {RosemountModelCode, 22, 1, L"pressure_3051"},
    {UnitsCode, 155, 32, L"degC"},
    {TransferFunctionCode, 12, 0, L"linear"},
    {MaterialCode, 42, 0, L"carbon_steel"},
    {CompanyIdentificationCode, 93, 1, L"company_identification_code_1_EnumDescr"},
    {PhysicalSignalingCodes, 5, 0, L"bell_202_current"},
    {FlagAssignment, 3, 1, L"Multisens_Dev"},
    {ResponseCode, 1, 0, L"success"},
    {ManufacturerId, 1, 54, L"manufacturer_id_54_EnumDescr"},
    {DeviceType, 1, 2, L"device_type_2_EnumDescr"},
    {PhysicalSignalingCode, 3, 0, L"bell_202_current"},
    {WriteProtect, 6, 0, L"no"},
    {PrivateLabelDistributor, 1, 54, L"private_label_distributor_54_EnumDescr"},
    {EepromSelect, 2, 0, L"burn_eeprom"},
};

TEST_F(ParameterEnumerationsTest, ListsStartWithTheirFirstValue)
{
    for (const ListCase& row : lists)
    {
        SCOPED_TRACE(testing::Message() << "parameter " << row.id);
        const CEnum8Parameter& enumeration = Enumeration(row.id);
        EXPECT_EQ(enumeration.GetPossibleValueCount(), row.count);
        if (row.count == 0)
            continue;
        // No row expects 0xEE (238) first, so a call that returned true without writing its output
        // would be noticed.
        std::uint8_t first = 0xEE;
        ASSERT_TRUE(enumeration.GetPossibleValueAt(0, first));
        EXPECT_EQ(first, row.first);
        // Nothing has been written yet, so the parameter still holds its start value, which is the
        // first entry of the list.
        EXPECT_EQ(enumeration.GetValue(), row.first);
        EXPECT_EQ(enumeration.GetValueText(), row.firstKey);
    }
}

struct KeyCase
{
    int id;
    std::uint8_t value;
    const wchar_t* description;
    const wchar_t* help;
};

// A value's text depends on the parameter: 237 is mega_pascals in UnitsCode but
// sensor_units_237_EnumDescr in SensorUnits.
constexpr KeyCase keys[] = {
    {UnitsCode, 32, L"degC", L"degrees_celsius_help"},
    {UnitsCode, 1, L"InH2O", L"inches_of_water_68_degrees_F_help"},
    {UnitsCode, 12, L"kPA", L"kilopascals_help"},
    {UnitsCode, 237, L"mega_pascals", L"megapascals_help"},
    {UnitsCode, 57, L"Percent", L"percent_help"},
    {UnitsCode, 151, L"Ftin16", L""},
    {UnitsCode, 253, L"special", L""},
    {TransferFunctionCode, 233, L"square_root_to_the_fifth_power_plus_special_curve",
     L"square_root_fifth_power_plus_special_curve_help"},
    {MaterialCode, 0, L"carbon_steel", L"carbon_steel_help"},
    {MaterialCode, 7, L"pt_ir", L"platinum_iridium_help"},
    {MaterialCode, 11, L"vito", L"viton_help"},
    {MaterialCode, 25, L"aluminium", L"aluminum_help"},
    {MaterialCode, 30, L"hastelloy_c276", L"hastelloy_c_276_help"},
    {MaterialCode, 250, L"not_used", L""},
    {WriteProtectCode, 1, L"yes", L"write_protected"},
    {CompanyIdentificationCode, 17, L"company_identification_code_17_EnumDescr", L""},
    {CompanyIdentificationCode, 100, L"company_identification_code_100_EnumDescr", L""},
    {CompanyIdentificationCode, 253, L"special", L""},
    {PhysicalSignalingCodes, 3, L"rs_232", L"rs_232_help"},
    {FlagAssignment, 1, L"Multisens_Dev", L"multi_sensor_fld_dev"},
    {SensorUnits, 237, L"sensor_units_237_EnumDescr", L""},
    {CutoffMode, 3, L"cutoff_mode_3_EnumDescr", L""},
};

TEST_F(ParameterEnumerationsTest, ValuesCarryTheirKeys)
{
    for (const KeyCase& row : keys)
    {
        // Without int{} the std::uint8_t would be streamed as a character, so value 32 would show
        // up as a blank.
        SCOPED_TRACE(testing::Message() << "parameter " << row.id << " value " << int{row.value});
        EXPECT_EQ(Enumeration(row.id).GetTextForValue(row.value), row.description);
        EXPECT_EQ(Enumeration(row.id).GetHelpForValue(row.value), row.help);
    }
}

TEST_F(ParameterEnumerationsTest, CompanyCodesSkip79AndRunTo100)
{
    const CEnum8Parameter& companies = Enumeration(CompanyIdentificationCode);
    EXPECT_TRUE(companies.IsPossibleValue(78));
    EXPECT_FALSE(companies.IsPossibleValue(79));
    EXPECT_TRUE(companies.IsPossibleValue(89));
    EXPECT_FALSE(companies.IsPossibleValue(90));
    std::uint8_t code = 0;
    // The codes 1 to 89 without 79 are 88 entries and fill indexes 0 to 87, so index 88 holds the
    // next code, 100.
    ASSERT_TRUE(companies.GetPossibleValueAt(88, code));
    EXPECT_EQ(code, 100);
}

TEST_F(ParameterEnumerationsTest, AValueOutsideTheListIsUnknownAndHarmless)
{
    CPrimitiveParameter& function = offline.GetPrimitiveParameter(InputTransferFunction);
    // The write goes directly to the value wrapper, so the list does not stop 3 from being stored.
    function.GetValueWrapper().SetUInt8(3, WholeValue);
    const auto& enumeration = dynamic_cast<const CEnumParameter&>(function);
    EXPECT_FALSE(enumeration.IsPossibleValue(3));
    EXPECT_EQ(enumeration.GetValueText(), L"UNKNOWN_VALUE");
    // Index 0 also belongs to the first listed value, so the index alone cannot show an unknown
    // value; IsPossibleValue can.
    EXPECT_EQ(enumeration.GetSelectedIndex(), 0u);

    // DisplayType has an empty list, so 27, like any other number, has no text of its own.
    CPrimitiveParameter& display = online.GetPrimitiveParameter(DisplayType);
    display.GetValueWrapper().SetUInt8(27, WholeValue);
    EXPECT_EQ(dynamic_cast<const CEnumParameter&>(display).GetValueText(), L"UNKNOWN_VALUE");
}

struct BitCase
{
    int id;
    std::uint32_t mask;
    std::int32_t statusClass;
    const wchar_t* description;
    const wchar_t* help;
};

// The number in a generated key is the mask in decimal: 0x2000000 becomes 33554432 and 0x20
// becomes 32. The status class belongs to the bit within its parameter, so mask 0x1 has class 7 in
// one row and 6 in another.
constexpr BitCase bits[] = {
    {VDeviceSpecificStatusFailure, 0x2000000, 7, L"v_device_specific_status_failure_33554432_BitEnumDescr",
     L"v_device_specific_status_failure_33554432_BitEnumHelp"},
    {VDeviceSpecificStatusFailure, 0x1, 7, L"v_device_specific_status_failure_1_BitEnumDescr",
     L"v_device_specific_status_failure_1_BitEnumHelp"},
    {VDeviceSpecificStatusFunctionCheck, 0x1, 6, L"v_device_specific_status_function_check_1_BitEnumDescr",
     L"v_device_specific_status_function_check_1_BitEnumHelp"},
    {StatusRecordMaintenanceRequest, 0x20, 4, L"status_record_maintenance_request_32_BitEnumDescr",
     L"status_record_maintenance_request_32_BitEnumHelp"},
    {StatusRecordOutOfSpecification, 0x10, 5, L"status_record_out_of_specification_16_BitEnumDescr",
     L"status_record_out_of_specification_16_BitEnumHelp"},
    {CommStatus, 0x08, 0, L"longitudinal_parity_error", L""},
    {DeviceFlags, 0x04, 0, L"protocol_bridge_device", L""},
};

TEST_F(ParameterEnumerationsTest, BitsCarryKeysAndStatusClasses)
{
    for (const BitCase& row : bits)
    {
        SCOPED_TRACE(testing::Message() << "parameter " << row.id << " mask " << row.mask);
        const CBitEnumParameter& bitEnum = BitEnumeration(row.id);
        EXPECT_EQ(bitEnum.GetBitText(row.mask), row.description);
        EXPECT_EQ(bitEnum.GetBitHelp(row.mask), row.help);
        EXPECT_EQ(bitEnum.GetBitStatusClass(row.mask), row.statusClass);
    }
}

struct BitOrderCase
{
    int id;
    std::vector<std::uint32_t> masks;
    std::int32_t auxiliary;
};

TEST_F(ParameterEnumerationsTest, BitListsKeepTheirOrder)
{
    // The cases are built inside the test because a std::vector that holds elements on the heap
    // cannot be a constexpr variable. StatusRecordFailure lists 0x1 after 0x40000000, so the masks
    // must be compared unsorted.
    const BitOrderCase cases[] = {
        {VDeviceSpecificStatusFunctionCheck, {0x1}, 1},
        {StatusRecordMaintenanceRequest, {0x1, 0x2, 0x20}, 1},
        {VDeviceSpecificStatusOutOfSpec, {0x1, 0x10}, 1},
        {StatusRecordFailure, {0x2000000, 0x4000000, 0x10000000, 0x20000000, 0x40000000, 0x1, 0x100}, 1},
        {CommStatus, {0x02, 0x08, 0x10, 0x20, 0x40}, 0},
        {DeviceFlags, {0x01, 0x02, 0x04}, 0},
        {DeviceStatus, {}, 1},
    };
    for (const BitOrderCase& row : cases)
    {
        SCOPED_TRACE(testing::Message() << "parameter " << row.id);
        const CBitEnumParameter& bitEnum = BitEnumeration(row.id);
        std::vector<std::uint32_t> masks;
        for (std::size_t i = 0; i < bitEnum.GetBitCount(); ++i)
            masks.push_back(bitEnum.GetBitMaskAt(i));
        EXPECT_EQ(masks, row.masks);
        EXPECT_EQ(bitEnum.GetAuxiliaryValue(), row.auxiliary);
        EXPECT_EQ(bitEnum.GetCode(), 0u);
    }
}

TEST(ParameterEnumerationKeys, FollowTheFamilyPatterns)
{
    EXPECT_EQ(EnumDescriptionKey(L"sensor_units", 4), L"sensor_units_4_EnumDescr");
    EXPECT_EQ(BitDescriptionKey(L"v_device_specific_status_failure", 0x2000000),
              L"v_device_specific_status_failure_33554432_BitEnumDescr");
    EXPECT_EQ(BitHelpKey(L"status_record_failure", 0x100), L"status_record_failure_256_BitEnumHelp");
    // A parameter without a list gives an empty result, not an error, which fits its count of 0 in
    // the list table.
    EXPECT_TRUE(FindEnumeration(DisplayType).empty());
    EXPECT_EQ(FindBitList(CommStatus).size(), 5u);
}

} // namespace
