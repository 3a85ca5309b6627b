/*
 * Holds the value lists and bit lists of the family's parameters as compile-time tables and turns
 * their entries into keys for the language texts. A caller looks up a list by parameter id, gets a
 * view of a static table and then asks for the description key and help key of an entry. An entry
 * without a description of its own gets a key built from the parameter's name and the number, so
 * the name passed in must belong to the parameter that was looked up. Nothing here changes at run
 * time, so the views stay valid for the whole program.
 */
#include "dtm_server/DTMSpecific/ParameterEnumerations.h"

#include "dtm_server/DTMSpecific/FamilyIds.h"

#include <algorithm>
#include <array>

namespace quolan
{
namespace
{

// The twelve pressure units the family measures in.
constexpr EnumValue pressureUnits[] = {{4}, {1}, {12}, {237}, {11}, {7}, {8}, {5}, {2}, {9}, {10}, {6}};
// A bare number has neither a description key nor a help key: DescriptionKeyOf() then builds the
// key from the parameter's name, and HelpKeyOf() returns an empty text.
constexpr EnumValue analogAlarmCode[] = {{0}, {1}, {251}, {252}};
constexpr EnumValue inputTransferFunction[] = {{0}, {1}};
// The same codes stand in unitsCode as degC, degF, degR and Kelvin; here they take their texts
// from the parameter's own pattern instead.
constexpr EnumValue temperatureUnits[] = {{32}, {33}, {34}, {35}};
// 255 stands before 0, so the lists are not sorted by value: a search for a value has to scan, not
// bisect.
constexpr EnumValue cutoffMode[] = {{255}, {0}, {1}, {2}, {3}};
// Six runs of three, starting at 0, 16, 32, 128, 144 and 160. The numbers between the runs, such
// as 3 or 19, have no entry.
constexpr EnumValue typeCode[] = {{0},   {1},   {2},   {16},  {17},  {18},  {32},  {33},  {34},
                                  {128}, {129}, {130}, {144}, {145}, {146}, {160}, {161}, {162}};
constexpr EnumValue confDeType[] = {{0}, {1}};
// The values are not positions in the list: 192 is the third entry. Search by value and never
// index with it.
constexpr EnumValue confBoType[] = {{0}, {64}, {192}};
// Also entered for PrivateLabelDistributor below, so a second code added here would appear for
// both parameters.
constexpr EnumValue manufacturerId[] = {{ManufacturerCode}};
constexpr EnumValue deviceType[] = {{DeviceTypeCode}};

// These entries name their own description key, so their texts do not depend on the parameter's
// name.
constexpr EnumValue uniqueDeviceTypeCode[] = {{0, L"ascii_term"}, {253, L"special"}, {254, L"expansion"}};

// A model code is unique only within its own list: 21 occurs here and in two of the next three
// tables, with a different model each time. It can be read only together with the parameter it
// came from.
constexpr EnumValue rosemountModelCode[] = {
    {1, L"pressure_3051"},      {2, L"temperature_3044"},  {3, L"pressure_1151s"},    {4, L"mag_flow_8712"},
    {5, L"pressure_2001"},      {6, L"pressure_3051c"},    {11, L"pressure_3001l"},   {12, L"mag_flow_8712H"},
    {13, L"temperature_3044C"}, {14, L"pressure_3001c"},   {15, L"pressure_3051clp"}, {16, L"vortex_flow_8800"},
    {17, L"htg_3201"},          {18, L"pressure_1152s"},   {19, L"htg_3202"},         {20, L"pressure_3001s"},
    {21, L"multi_3095FT"},      {22, L"mv_3095"},          {23, L"temperature_544"},  {24, L"temperature_644"},
    {25, L"temperature_3144"},  {26, L"temperature_3244"},
};

constexpr EnumValue rosemountAnalyticalModelCode[] = {
    {6, L"ph_1181"},  {7, L"conductivity_1181"}, {10, L"ph_1054"},   {11, L"conductivity_1054"},
    {20, L"ph_3081"}, {21, L"c_3081"},           {80, L"ph_orp_54"}, {81, L"c_54"},
};

constexpr EnumValue kayrayModelCode[] = {{8, L"level_4050"}, {9, L"density_3680"}, {15, L"steam_quality_3280"}};
constexpr EnumValue microMotionModelCode[] = {{7, L"mass_flow_9712"}, {21, L"mass_flow_9739"}};

// The HART engineering unit codes, grouped by quantity as the standard table lists them.
constexpr EnumValue unitsCode[] = {
    {32, L"degC", L"degrees_celsius_help"},
    {33, L"degF", L"degrees_fahrenheit_help"},
    {34, L"degR", L"degrees_rankine_help"},
    {35, L"Kelvin", L"kelvin_help"},
    {1, L"InH2O", L"inches_of_water_68_degrees_F_help"},
    {2, L"InHg", L"inches_of_mercury_0_degrees_C_help"},
    {3, L"FtH2O", L"feet_of_water_68_degrees_F_help"},
    {4, L"mmH2O", L"millimeters_of_water_68_degrees_F_help"},
    {5, L"mmHg", L"millimeters_of_mercury_0_degrees_C_help"},
    {6, L"psi", L"pounds_per_square_inch_help"},
    {7, L"bar", L"bars_help"},
    {8, L"mbar", L"millibars_help"},
    {9, L"g_SqCm", L"grams_per_square_centimeter_help"},
    {10, L"kg_SqCm", L"kilograms_per_square_centimeter_help"},
    {11, L"PA", L"pascals_help"},
    {12, L"kPA", L"kilopascals_help"},
    {13, L"torr", L"torr_help"},
    {14, L"ATM", L"atmospheres_help"},
    {237, L"mega_pascals", L"megapascals_help"},
    {238, L"in_H2O_4_degrees_C", L"inches_of_water_4_degrees_C_help"},
    {239, L"mm_H2O_4_degrees_C", L"millimeters_of_water_4_degrees_C_help"},
    {15, L"CuFt_min", L"cubic_feet_per_minute_help"},
    {16, L"gal_min", L"gallons_per_minute_help"},
    {17, L"l_min", L"liters_per_minute_help"},
    {18, L"ImpGal_min", L"imperial_gallons_per_minute_help"},
    {19, L"CuMtr_hr", L"cubic_meters_per_hour_help"},
    {22, L"gal_s", L"gallons_per_second_help"},
    {23, L"MillionGal_day", L"million_gallons_per_day_help"},
    {24, L"l_s", L"liters_per_second_help"},
    {25, L"MilL_day", L"million_liters_per_day_help"},
    {26, L"CuFt_s", L"cubic_feet_per_second_help"},
    {27, L"CuFt_day", L"cubic_feet_per_day_help"},
    {28, L"CuMtr_s", L"cubic_meters_per_second_help"},
    {29, L"CuMtr_day", L"cubic_meters_per_day_help"},
    {30, L"ImpGal_hr", L"imperial_gallons_per_hour_help"},
    {31, L"ImpGal_day", L"imperial_gallons_per_day_help"},
    {121, L"normal_cubic_meter_per_hour", L"normal_cubic_meters_per_hour_help"},
    {122, L"normal_liter_per_hour", L"normal_liters_per_hour_help"},
    {123, L"standard_cubic_feet_per_minute", L"standard_cubic_feet_per_minute_help"},
    {130, L"CuFt_hr", L"cubic_feet_per_hour_help"},
    {131, L"CuMtr_min", L"cubic_meters_per_minute_help"},
    {132, L"bbl_s", L"barrels_per_second_help"},
    {133, L"bbl_min", L"barrels_per_minute_help"},
    {134, L"bbl_hr", L"barrels_per_hour_help"},
    {135, L"bbl_day", L"barrels_per_day_help"},
    {136, L"gal_hr", L"gallons_per_hour_help"},
    {137, L"ImpGal_s", L"imperial_gallons_per_second_help"},
    {138, L"l_hr", L"liters_per_hour_help"},
    {235, L"gallons_per_day", L"gallons_per_day_help"},
    {20, L"ft_s", L"feet_per_second_help"},
    {21, L"mtr_s", L"meters_per_second_help"},
    {120, L"mtr_hr", L"meters_per_hour_help"},
    {40, L"gal", L"gallons_help"},
    {41, L"liter", L"liters_help"},
    {42, L"ImpGal", L"imperial_gallons_help"},
    {43, L"CuMtr", L"cubic_meters_help"},
    {46, L"bbl", L"barrels_help"},
    {110, L"bush", L"bushels_help"},
    {111, L"CuYd", L"cubic_yards_help"},
    {112, L"CuFt", L"cubic_feet_help"},
    {113, L"CuIn", L"cubic_inches_help"},
    {124, L"bbl_liq", L"liquid_barrels_help"},
    {166, L"normal_cubic_meter", L"normal_cubic_meters_help"},
    {167, L"normal_liter", L"normal_liters_help"},
    {168, L"standard_cubic_feet", L"standard_cubic_feet_help"},
    {236, L"hecto_liter", L"hectoliters_help"},
    {44, L"ft", L"feet_help"},
    {45, L"meter", L"meters_help"},
    {47, L"in", L"inches_help"},
    {48, L"cm", L"centimeters_help"},
    {49, L"mm", L"millimeters_help"},
    {50, L"min", L"minutes_help"},
    {51, L"sec", L"seconds_help"},
    {52, L"hr", L"hours_help"},
    {53, L"day", L"days_help"},
    {60, L"gram", L"grams_help"},
    {61, L"kg", L"kilograms_help"},
    {62, L"MetTon", L"metric_tons_help"},
    {63, L"lb", L"pounds_help"},
    {64, L"ShTon", L"short_tons_help"},
    {65, L"LTon", L"long_tons_help"},
    {125, L"ounce", L"ounces_help"},
    {70, L"g_s", L"grams_per_second_help"},
    {71, L"g_min", L"grams_per_minute_help"},
    {72, L"g_hr", L"grams_per_hour_help"},
    {73, L"kg_s", L"kilograms_per_second_help"},
    {74, L"kg_min", L"kilograms_per_minute_help"},
    {75, L"kg_hr", L"kilograms_per_hour_help"},
    {76, L"kg_day", L"kilograms_per_day_help"},
    {77, L"MetTon_min", L"metric_tons_per_minute_help"},
    {78, L"MetTon_hr", L"metric_tons_per_hour_help"},
    {79, L"MetTon_day", L"metric_tons_per_day_help"},
    {80, L"lb_s", L"pounds_per_second_help"},
    {81, L"lb_min", L"pounds_per_minute_help"},
    {82, L"lb_hr", L"pounds_per_hour_help"},
    {83, L"lb_day", L"pounds_per_day_help"},
    {84, L"ShTon_min", L"short_tons_per_minute_help"},
    {85, L"ShTon_hr", L"short_tons_per_hour_help"},
    {86, L"ShTon_day", L"short_tons_per_day_help"},
    {87, L"LTon_hr", L"long_tons_per_hour_help"},
    {88, L"LTon_day", L"long_tons_per_day_help"},
    {90, L"SGU", L"specific_gravity_units_help"},
    {91, L"g_CuCm", L"grams_per_cubic_centimeter_help"},
    {92, L"kg_CuMtr", L"kilograms_per_cubic_meter_help"},
    {93, L"lb_gal", L"pounds_per_gallon_help"},
    {94, L"lb_CuFt", L"pounds_per_cubic_foot_help"},
    {95, L"g_ml", L"grams_per_milliliter_help"},
    {96, L"kg_l", L"kilograms_per_liter_help"},
    {97, L"g_l", L"grams_per_liter_help"},
    {98, L"lb_CuIn", L"pounds_per_cubic_inch_help"},
    {99, L"ShTon_CuYd", L"short_tons_per_cubic_yard_help"},
    {100, L"degTwad", L"degrees_twaddell_help"},
    {102, L"degBaum_hv", L"degrees_baume_heavy_help"},
    {103, L"degBaum_lt", L"degrees_baume_light_help"},
    {104, L"degAPI", L"degrees_api_help"},
    {54, L"centi_stokes", L"centistokes_help"},
    {55, L"cpoise", L"centipoise_help"},
    {36, L"mV", L"millivolts_help"},
    {58, L"v", L"volts_help"},
    {39, L"mA", L"milliamperes_help"},
    {37, L"Ohm", L"ohms_help"},
    {163, L"kOhm", L"kiloohms_help"},
    {89, L"deka_therm", L"dekatherms_help"},
    {126, L"foot_pound_force", L"foot_pounds_force_help"},
    {128, L"kilo_watt_hour", L"kilowatt_hours_help"},
    {164, L"mega_joule", L"megajoules_help"},
    {165, L"british_thermal_unit", L"british_thermal_units_help"},
    {162, L"mega_calorie", L"megacalories_help"},
    {127, L"kilo_watt", L"kilowatts_help"},
    {129, L"horsepower", L"horsepower_help"},
    {140, L"mega_calorie_per_hour", L"megacalories_per_hour_help"},
    {141, L"mega_joule_per_hour", L"megajoules_per_hour_help"},
    {142, L"british_thermal_unit_per_hour", L"british_thermal_units_per_hour_help"},
    {38, L"Hz", L"hertz_help"},
    {56, L"uMho", L"micromhos_help"},
    {57, L"Percent", L"percent_help"},
    {59, L"pH", L"ph_help"},
    {66, L"mSiemen_cm", L"millisiemens_per_centimeter_help"},
    {67, L"uSiemen_cm", L"microsiemens_per_centimeter_help"},
    {101, L"degBrix", L"degrees_brix_help"},
    {105, L"Percent_sol_wt", L"percent_solids_per_weight_help"},
    {106, L"Percent_sol_vol", L"percent_solids_per_volume_help"},
    {107, L"degBall", L"degrees_balling_help"},
    {108, L"proof_vol", L"proof_per_volume_help"},
    {109, L"proof_mass", L"proof_per_mass_help"},
    {139, L"parts_per_million", L"parts_per_million_help"},
    {150, L"percent_StmQual", L"percent_steam_quality_help"},
    {151, L"Ftin16"},
    {152, L"CuFt_lb", L"cubic_feet_per_pound_help"},
    {153, L"pico_farads", L"picofarads_help"},
    {160, L"Percent_plato", L"percent_plato_help"},
    {250, L"not_used"},
    {251, L"none"},
    {252, L"unknown"},
    {253, L"special"},
};

// inputTransferFunction offers just 0 and 1 of these codes and words them through its own pattern,
// so a changed key here does not change the text there. 231 to 233 are the curves of codes 1 to 3
// with the special curve added.
constexpr EnumValue transferFunctionCode[] = {
    {0, L"linear", L"linear_help"},
    {1, L"square_root", L"square_root_help"},
    {2, L"square_root_to_the_third_power_sup", L"square_root_third_power_help"},
    {3, L"square_root_to_the_fifth_power_sup", L"square_root_fifth_power_help"},
    {4, L"special_curve", L"special_curve_help"},
    {231, L"square_root_plus_special_curve", L"square_root_plus_special_curve_help"},
    {232, L"square_root_to_the_third_power_plus_special_curve", L"square_root_third_power_plus_special_curve_help"},
    {233, L"square_root_to_the_fifth_power_plus_special_curve", L"square_root_fifth_power_plus_special_curve_help"},
    {250, L"not_used"},
    {251, L"none"},
    {252, L"unknown"},
    {253, L"special"},
};

// The codes have gaps, for example 29 and everything from 38 to 238, so the position of an entry
// says nothing about its code.
constexpr EnumValue materialCode[] = {
    {0, L"carbon_steel", L"carbon_steel_help"},
    {1, L"stainless_steel_304", L"stainless_steel_304_help"},
    {2, L"stainless_steel_316", L"stainless_steel_316_help"},
    {3, L"hastelloy_c", L"hastelloy_c_help"},
    {4, L"monel", L"monel_help"},
    {5, L"tantalum", L"tantalum_help"},
    {6, L"titanium", L"titanium_help"},
    {7, L"pt_ir", L"platinum_iridium_help"},
    {8, L"alloy_20", L"alloy_20_help"},
    {9, L"co_cr_ni", L"cobalt_chromium_nickel_help"},
    {10, L"ptfe", L"ptfe_teflon_help"},
    {11, L"vito", L"viton_help"},
    {12, L"buna_n", L"buna_n_help"},
    {13, L"ethyl_prop", L"ethyl_prop_help"},
    {14, L"urethane", L"urethane_help"},
    {15, L"gold_monel", L"gold_monel_help"},
    {16, L"tefzel", L"tefzel_help"},
    {17, L"ryton", L"ryton_help"},
    {18, L"ceramic", L"ceramic_help"},
    {19, L"stainless_steel_316l_sup", L"stainless_steel_316l_help"},
    {20, L"pvc", L"pvc_help"},
    {21, L"nitrile_rubber", L"nitrile_rubber_help"},
    {22, L"kalrez", L"kalrez_help"},
    {23, L"inconel", L"inconel_help"},
    {24, L"kynar", L"kynar_help"},
    {25, L"aluminium", L"aluminum_help"},
    {26, L"nickel", L"nickel_help"},
    {27, L"fep", L"fep_help"},
    {28, L"stainless_steel_316_ti", L"stainless_steel_316_ti_help"},
    {30, L"hastelloy_c276", L"hastelloy_c_276_help"},
    {31, L"klinger_c4401", L"klinger_c4401_help"},
    {32, L"thermotork", L"thermotork_help"},
    {33, L"grafoil", L"grafoil_help"},
    {34, L"ptfe_coated_316l_sst", L"ptfe_coated_316l_sst_help"},
    {35, L"gold_plated_hastelloy_c276", L"gold_plated_hastelloy_c276_help"},
    {36, L"ptfe_glass", L"ptfe_glass_help"},
    {37, L"ptfe_graphite", L"ptfe_graphite_help"},
    {239, L"monel_400", L"monel_400_help"},
    {250, L"not_used"},
    {251, L"none"},
    {252, L"unknown"},
    {253, L"special"},
};

// analogAlarmCode has 0, 1, 251 and 252 in common with this table but is a separate list with
// patterned texts; an entry added to one does not reach the other.
constexpr EnumValue alarmSelectionCode[] = {
    {0, L"high", L"high_help"},
    {1, L"low", L"low_help"},
    {239, L"hold_last_output_value", L"hold_last_output_value_help"},
    {250, L"not_used"},
    {251, L"none"},
    {252, L"unknown"},
    {253, L"special"},
};

// Same values and descriptions as writeProtect further down, but 0 and 1 have help keys here. The
// two tables serve different parameters and have to be kept in step by hand.
constexpr EnumValue writeProtectCode[] = {
    {0, L"no", L"not_write_protected"},
    {1, L"yes", L"write_protected"},
    {250, L"not_used"},
    {251, L"none"},
    {252, L"unknown"},
    {253, L"special"},
};

// The manufacturer identification codes 1 to 78, 80 to 89 and 100, named by the family's
// numbered pattern, then the four reserved codes.
constexpr auto companyIdentificationCode = [] {
    // 93 is 88 codes from the loop (1 to 89 without 79), plus code 100, plus the four reserved
    // ones. The size must follow any change to the list: with too few places the compile-time
    // evaluation fails, with too many the spare entries stay at value 0 and look like real codes.
    std::array<EnumValue, 93> values{};
    std::size_t next = 0;
    // Sets the number alone and leaves the description null, which is what makes
    // DescriptionKeyOf() fall back on the pattern; code 5 gets the parameter's name followed by
    // "_5_EnumDescr". Since 79 is skipped, entries from 80 on sit two places below their code: 80
    // is at index 78.
    for (std::uint32_t code = 1; code <= 89; ++code)
        if (code != 79)
            values[next++] = {code};
    values[next++] = {100};
    values[next++] = {250, L"not_used"};
    values[next++] = {251, L"none"};
    values[next++] = {252, L"unknown"};
    values[next++] = {253, L"special"};
    // The lambda runs while compiling, so the finished array is a constant that the constexpr
    // table of enumerations can refer to.
    return values;
}();

// The entries 250 to 253 have a description key but no help key, so HelpKeyOf() returns an empty
// text for them. The same four keys close several tables, so rewording one of these texts changes
// it for all of them.
constexpr EnumValue burstModeControlCode[] = {{0, L"off"},    {1, L"on"},        {250, L"not_used"},
                                              {251, L"none"}, {252, L"unknown"}, {253, L"special"}};
// 4 and 5 have no entry. physicalSignalingCode below is a shorter list for another parameter, with
// codes 0 to 2 only.
constexpr EnumValue physicalSignalingCodes[] = {{0, L"bell_202_current"},
                                                {1, L"bell_202_voltage"},
                                                {2, L"rs_485"},
                                                {3, L"rs_232", L"rs_232_help"},
                                                {6, L"special"}};
// The flags as single values: a combination such as 3, which is 1 and 2 together, matches no
// entry. deviceFlags describes the same masks as bits, where 3 matches two of them.
constexpr EnumValue flagAssignment[] = {
    {1, L"Multisens_Dev", L"multi_sensor_fld_dev"}, {2, L"EEPROM_Ctrl"}, {4, L"protocol_bridge_device"}};
constexpr EnumValue operatingModeCode[] = {
    {0, L"normal"}, {250, L"not_used"}, {251, L"none"}, {252, L"unknown"}, {253, L"special"}};
// Counted from 1: there is no entry for 0, and a zero-based output index needs one added before
// the lookup.
constexpr EnumValue analogOutputNumbersCode[] = {{1, L"analog_output_1", L"analog_output_1_help"},
                                                 {2, L"analog_output_2", L"analog_output_2_help"},
                                                 {3, L"analog_output_3", L"analog_output_3_help"},
                                                 {4, L"analog_output_4", L"analog_output_4_help"}};
// Success alone is listed, so a search for another response code finds no entry.
constexpr EnumValue responseCode[] = {{0, L"success"}};
constexpr EnumValue physicalSignalingCode[] = {{0, L"bell_202_current"}, {1, L"bell_202_voltage"}, {2, L"rs_485"}};
constexpr EnumValue writeProtect[] = {{0, L"no"},     {1, L"yes"},       {250, L"not_used"},
                                      {251, L"none"}, {252, L"unknown"}, {253, L"special"}};
// The two directions of the copy: 0 stores the working memory in the EEPROM, 1 loads it back from
// there.
constexpr EnumValue eepromSelect[] = {{0, L"burn_eeprom"}, {1, L"restore_shadow_ram"}};

// Ties parameter ids to their value lists. A table may serve several parameters: pressureUnits
// stands for both SensorUnits and InputRangeUnits, yet each gets its own texts, because the keys
// are built from the parameter's name at the call. An id should occur once, since
// FindEnumeration() stops at the first match. A new table has no effect until it is entered here.
constexpr EnumerationList enumerations[] = {
    {SensorUnits, pressureUnits},
    {AnalogAlarmCode, analogAlarmCode},
    {InputTransferFunction, inputTransferFunction},
    {InputRangeUnits, pressureUnits},
    {Sensor2Units, temperatureUnits},
    {CutoffMode, cutoffMode},
    {TypeCode, typeCode},
    {ConfDeType, confDeType},
    {ConfBoType, confBoType},
    {UniqueDeviceTypeCode, uniqueDeviceTypeCode},
    {RosemountModelCode, rosemountModelCode},
    {RosemountAnalyticalModelCode, rosemountAnalyticalModelCode},
    {KayrayModelCode, kayrayModelCode},
    {MicroMotionModelCode, microMotionModelCode},
    {UnitsCode, unitsCode},
    {TransferFunctionCode, transferFunctionCode},
    {MaterialCode, materialCode},
    {AlarmSelectionCode, alarmSelectionCode},
    {WriteProtectCode, writeProtectCode},
    {CompanyIdentificationCode, companyIdentificationCode},
    {BurstModeControlCode, burstModeControlCode},
    {PhysicalSignalingCodes, physicalSignalingCodes},
    {FlagAssignment, flagAssignment},
    {OperatingModeCode, operatingModeCode},
    {AnalogOutputNumbersCode, analogOutputNumbersCode},
    {ResponseCode, responseCode},
    {ManufacturerId, manufacturerId},
    {DeviceType, deviceType},
    {PhysicalSignalingCode, physicalSignalingCode},
    {WriteProtect, writeProtect},
    {PrivateLabelDistributor, manufacturerId},
    {EepromSelect, eepromSelect},
};

// The bits of the device-specific status (command 48) and of the status record (command 190),
// after the command layer has shifted each group down to its lowest bit.
constexpr BitValue functionCheck[] = {{0x1, 6}};
// The masks apply to the shifted group, not to the raw bytes. A group value of 0x21 has the first
// and the last of these bits set, with the numbers 1 and 32 in their text keys.
constexpr BitValue maintenanceRequest[] = {{0x1, 4}, {0x2, 4}, {0x20, 4}};
constexpr BitValue outOfSpecification[] = {{0x1, 5}, {0x10, 5}};
// Neither sorted nor without gaps: the high bits come first, then 0x1 and 0x100. The keys hold the
// mask in decimal, so 0x100 becomes "_256_" and 0x2000000 becomes "_33554432_".
constexpr BitValue failure[] = {{0x2000000, 7},  {0x4000000, 7}, {0x10000000, 7}, {0x20000000, 7},
                                {0x40000000, 7}, {0x1, 7},       {0x100, 7}};
// These bits name their own description keys, and for that reason HelpKeyOf() gives no help for
// them. The masks 0x01, 0x04 and 0x80 have no entry.
constexpr BitValue commStatus[] = {{0x02, 0, L"buffer_overflow"},
                                   {0x08, 0, L"longitudinal_parity_error"},
                                   {0x10, 0, L"framing_error"},
                                   {0x20, 0, L"overrun_error"},
                                   {0x40, 0, L"vertical_parity_error"}};
// Uses the same description keys as flagAssignment, so both views of the flags show the same
// words.
constexpr BitValue deviceFlags[] = {
    {0x01, 0, L"Multisens_Dev"}, {0x02, 0, L"EEPROM_Ctrl"}, {0x04, 0, L"protocol_bridge_device"}};

// Each of the four status tables is entered twice, for the live status and for the status record,
// so a bit added to one table appears in both. Their texts still differ by parameter name, and
// both sets of keys are needed in the language texts.
constexpr BitList bitLists[] = {
    {VDeviceSpecificStatusFunctionCheck, functionCheck},
    {VDeviceSpecificStatusMaintenanceRequest, maintenanceRequest},
    {VDeviceSpecificStatusOutOfSpec, outOfSpecification},
    {VDeviceSpecificStatusFailure, failure},
    {StatusRecordFunctionCheck, functionCheck},
    {StatusRecordMaintenanceRequest, maintenanceRequest},
    {StatusRecordOutOfSpecification, outOfSpecification},
    {StatusRecordFailure, failure},
    {CommStatus, commStatus},
    {DeviceFlags, deviceFlags},
};

// Joins name, "_", number and suffix. The suffix brings its own leading underscore, so callers
// must not add one.
std::wstring PatternKey(std::wstring_view name, std::uint32_t number, std::wstring_view suffix)
{
    std::wstring key(name);
    key += L'_';
    // Decimal without padding, also for bit masks that the tables write in hexadecimal; language
    // keys have to be written the same way.
    key += std::to_wstring(number);
    key += suffix;
    return key;
}

} // namespace

// The whole table, for callers that go through all parameters; the view refers to static data and
// owns nothing.
std::span<const EnumerationList> FamilyEnumerations()
{
    return enumerations;
}

std::span<const BitList> FamilyBitLists()
{
    return bitLists;
}

// Returns the value list of a parameter, or an empty span if it has none. The empty result is no
// error, so callers can loop over it without a check, but must not take its first element unasked.
std::span<const EnumValue> FindEnumeration(std::int32_t parameter)
{
    // A linear scan comparing the id of each row. The table is short and in no particular order of
    // ids, so rows can be added anywhere.
    const auto found = std::ranges::find(enumerations, parameter, &EnumerationList::parameter);
    // The end test has to come first: without it an unknown id would read past the last row.
    return found == std::end(enumerations) ? std::span<const EnumValue>{} : found->values;
}

// The counterpart of FindEnumeration() for bit lists, with the same empty span for an unknown
// parameter. The two tables are separate: an id that is entered only as an enumeration finds
// nothing here.
std::span<const BitValue> FindBitList(std::int32_t parameter)
{
    const auto found = std::ranges::find(bitLists, parameter, &BitList::parameter);
    return found == std::end(bitLists) ? std::span<const BitValue>{} : found->bits;
}

// For the name "cutoff_mode" and the value 255 the key is "cutoff_mode_255_EnumDescr". It does not
// check that the value is in a list, so a key may come back for which no text exists.
std::wstring EnumDescriptionKey(std::wstring_view parameterName, std::uint32_t value)
{
    return PatternKey(parameterName, value, L"_EnumDescr");
}

// Takes the mask, not the bit's position: for mask 0x20 the number in the key is 32, not 5.
std::wstring BitDescriptionKey(std::wstring_view parameterName, std::uint32_t mask)
{
    return PatternKey(parameterName, mask, L"_BitEnumDescr");
}

// Differs from the description key in the suffix alone, so both texts of a bit share name and
// number.
std::wstring BitHelpKey(std::wstring_view parameterName, std::uint32_t mask)
{
    return PatternKey(parameterName, mask, L"_BitEnumHelp");
}

// The entry's own key wins over the pattern. In unitsCode, 32 gives "degC" whatever the
// parameter's name; in temperatureUnits the same 32 gives the name followed by "_32_EnumDescr".
std::wstring DescriptionKeyOf(std::wstring_view parameterName, const EnumValue& entry)
{
    // Only a null pointer selects the pattern; an empty string would count as a key and be
    // returned as it is.
    return entry.description ? std::wstring(entry.description) : EnumDescriptionKey(parameterName, entry.value);
}

// There is no patterned help for enumeration values, which is why no parameter name is needed. An
// empty result means that the entry has no help.
std::wstring HelpKeyOf(const EnumValue& entry)
{
    // The test is required: building a std::wstring from a null pointer is undefined behaviour.
    return entry.help ? std::wstring(entry.help) : std::wstring();
}

// Same rule as for enumeration values, with the bit suffix: mask 0x10 of outOfSpecification gives
// the name followed by "_16_BitEnumDescr", while 0x10 of commStatus gives "framing_error".
std::wstring DescriptionKeyOf(std::wstring_view parameterName, const BitValue& bit)
{
    return bit.description ? std::wstring(bit.description) : BitDescriptionKey(parameterName, bit.mask);
}

// Unlike the enumeration version, this one builds help keys by pattern, but only for bits whose
// description is patterned too.
std::wstring HelpKeyOf(std::wstring_view parameterName, const BitValue& bit)
{
    // A description of its own marks a bit without help, so giving a status bit such a key also
    // takes its help text away.
    return bit.description ? std::wstring() : BitHelpKey(parameterName, bit.mask);
}

} // namespace quolan
