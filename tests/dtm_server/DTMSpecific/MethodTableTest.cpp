/*
 * Checks the table of device methods, from the registered objects to the language texts they use.
 * The fixture tests compare each registered method with an expected row and look up its text keys,
 * while the failure tests build or initialize by hand to see what remains and what is logged when
 * creation fails. The last group reads the language texts themselves and checks their length,
 * their value references and their number of options against what the methods expect.
 */
#include "FamilyDeviceSupport.h"

#include "dtm_server/DTMSpecific/MethodInitializer.h"
#include "foundation/text/LanguageSupport.h"

#include <objbase.h>

#include <algorithm>
#include <map>

#include "FamilyTablesSupport.h"

using namespace quolan;

namespace
{
// What the table must leave on each method: label, help, button text and page title (the text
// of the page's caption key).
struct MethodCase
{
    int id;
    const wchar_t* name;
    const wchar_t* label;
    const wchar_t* help;
    const wchar_t* buttonText;
    const wchar_t* title;
};
// The ids run without a gap from 20000, so a row's index is its id minus 20000; the failure test
// below relies on the same order in the real table. Where a row has a button text key, that key is
// also the page title, while 20014 and 20016 use their label key as title.
constexpr MethodCase methods[] = {
    {20000, L"reset_changflg", L"reset_changflg_Label", L"", L"reset_changflg_ButtonText",
     L"reset_changflg_ButtonText"},
    {20001, L"correct_inp_lrv_method", L"correct_inp_lrv_method_Label", L"correct_inp_lrv_method_Help",
     L"correct_inp_lrv_method_ButtonText", L"correct_inp_lrv_method_ButtonText"},
    {20002, L"correct_inp_urv_method", L"correct_inp_urv_method_Label", L"correct_inp_urv_method_Help",
     L"correct_inp_urv_method_ButtonText", L"correct_inp_urv_method_ButtonText"},
    {20003, L"reset_correct_method", L"reset_correct_method_Label", L"reset_correct_method_Help",
     L"reset_correct_method_ButtonText", L"reset_correct_method_ButtonText"},
    {20004, L"display_type_method", L"display_type_method_Label", L"display_type_method_Help",
     L"display_type_method_ButtonText", L"display_type_method_ButtonText"},
    {20005, L"cutoff_mode_method", L"cutoff_mode_method_Label", L"cutoff_mode_method_Help",
     L"cutoff_mode_method_ButtonText", L"cutoff_mode_method_ButtonText"},
    {20006, L"applied_zero_method", L"applied_zero_method_Label", L"applied_zero_method_Help",
     L"applied_zero_method_ButtonText", L"applied_zero_method_ButtonText"},
    {20007, L"applied_span_method", L"applied_span_method_Label", L"applied_span_method_Help",
     L"applied_span_method_ButtonText", L"applied_span_method_ButtonText"},
    {20008, L"restore_factory_setting_method", L"restore_factory_setting_method_Label",
     L"restore_factory_setting_method_Help", L"restore_factory_setting_method_ButtonText",
     L"restore_factory_setting_method_ButtonText"},
    {20009, L"clear_status_record_method", L"clear_status_record_method_Label", L"clear_status_record_method_Help",
     L"clear_status_record_method_ButtonText", L"clear_status_record_method_ButtonText"},
    {20010, L"set_lrv_actual_method", L"set_lrv_actual_method_Label", L"set_lrv_actual_method_Help",
     L"set_lrv_actual_method_ButtonText", L"set_lrv_actual_method_ButtonText"},
    {20011, L"loop_test", L"loop_test_Label", L"loop_test_Help", L"", L""},
    {20012, L"dac_trim", L"dac_trim_Label", L"digital_to_analog_trim_help", L"", L""},
    {20013, L"scaled_dac_trim", L"scaled_dac_trim_Label", L"digital_to_analog_scaled_trim_help", L"", L""},
    {20014, L"leave_fixed_current_mode", L"leaving_fixed_current_mode", L"leaving_fixed_current_mode_help_2", L"",
     L"leaving_fixed_current_mode"},
    {20015, L"zero_trim", L"zero_trim_Label", L"zero_trim_help", L"", L""},
    {20016, L"return_to_normal", L"aborting_return_to_normal", L"", L"", L"aborting_return_to_normal"},
};

// Adds nothing to the base, but gives these tests a suite name of their own.
class MethodTableTest : public FamilyDevice
{};
} // namespace

TEST_F(MethodTableTest, RegistersEveryMethodWithItsTextKeys)
{
    INameLookup& names = services.GetNameLookup();
    for (const MethodCase& expected : methods)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(expected.name)));
        // The cast gives null both when no method has this id and when the registered one is of
        // another type, so the check below covers both cases.
        auto* method = dynamic_cast<CHARTMethodBase*>(operations.GetMethod(expected.id));
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(method->GetName(), expected.name);
        // The name has to lead back to the same id, so registration must fill the name lookup as
        // well as the operations.
        EXPECT_EQ(names.GetIDForName(expected.name), expected.id);
        EXPECT_EQ(method->GetLabel(), expected.label);
        EXPECT_EQ(method->GetHelp(), expected.help);
        EXPECT_EQ(method->GetButtonText(), expected.buttonText);
        EXPECT_EQ(method->BuiltIns().GetPageTitle(), expected.title);
        EXPECT_TRUE(method->GetShowHelpAtStart());
        EXPECT_TRUE(method->IsEnabled());
        EXPECT_FALSE(method->HasIcon());
    }
    // The loop visits only the expected rows. Without this comparison a method added to the table
    // but not to this list would go unnoticed.
    EXPECT_EQ(FamilyMethodTable().size(), std::size(methods));
}

TEST_F(MethodTableTest, EveryTextKeyOfTheTableHasAnEnglishText)
{
    for (const MethodRow& row : FamilyMethodTable())
        for (const wchar_t* key : {row.label, row.help, row.buttonText})
        {
            // A row may leave out a key by holding a null pointer. There is no text to look for
            // then, and a std::wstring must not be made from null.
            if (key)
            {
                EXPECT_TRUE(GetLanguageSupport().HasText(key)) << testing::PrintToString(std::wstring(key));
            }
        }
}

TEST(MethodTableFailure, KeepsTheMethodsRegisteredBeforeAFailure)
{
    // The order of these objects matters: the environment refers to the services and parameters,
    // and the operations are built on the environment. They are destroyed in reverse, so the
    // operations go first.
    CCommonServices services;
    CParameters parameters;
    CHARTMethodEnvironment environment{nullptr, parameters, nullptr, services};
    COperations operations{environment};
    // A table whose dac_trim row cannot be created.
    std::vector<MethodRow> rows(FamilyMethodTable().begin(), FamilyMethodTable().end());
    // Index 12 is id 20012. Only the copy in `rows` is changed, so the shared table stays intact
    // for other tests. The return type is written out because a lambda that only throws would
    // otherwise be deduced to return void.
    rows[12].create = [](CMethodEnvironment*, int, const wchar_t*) -> std::unique_ptr<CQuolanMethod> {
        throw std::runtime_error("no memory for dac_trim");
    };
    try
    {
        BuildMethodTable(rows, environment);
        // Reached only if no exception came out of BuildMethodTable, which has to pass the failure
        // on instead of swallowing it.
        ADD_FAILURE() << "the failure did not reach the caller";
    }
    catch (const std::runtime_error&)
    {}
    // Rows are handled in table order, so the twelve methods before the failing one were
    // registered already and must stay.
    for (int id = 20000; id <= 20011; ++id)
        EXPECT_NE(operations.GetMethod(id), nullptr) << id;
    // The failing row and the four after it must be absent, which shows that building stops at the
    // first failure.
    for (int id = 20012; id <= 20016; ++id)
        EXPECT_EQ(operations.GetMethod(id), nullptr) << id;
}

TEST(MethodTableFailure, InitializerLogsAFailureAtLevelOneAndReturns)
{
    CRecordingLog log;
    CMethodInitializer(nullptr).Initialize();
    // The records are indexed below, so the test has to stop here if none was made.
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].context, L"");
    EXPECT_NE(log.records[0].source.find(L"Initialize"), std::wstring::npos)
        << testing::PrintToString(log.records[0].source);
}

namespace
{
std::size_t Count(const std::wstring& text, wchar_t c)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

// The language files are read through the XML DOM.
class MethodTexts : public testing::Test
{
protected:
    // COM is set up before the test body and released after it. Texts therefore have to be loaded
    // inside a test, and XML objects must not outlive it.
    MethodTexts() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    ~MethodTexts() override { CoUninitialize(); }
};
} // namespace

TEST_F(MethodTexts, DictionaryStringsFitTheBufferTheMethodsReadThemInto)
{
    constexpr const wchar_t* dictionary[] = {
        L"remove_loop_from_auto",
        L"loop_may_be_returned_to_auto",
        L"return_fld_dev_to_orig_otpt",
        L"choose_analog_output_level",
        L"choices_4_20_other_end",
        L"loop_output",
        L"fld_dev_otpt_fixed",
        L"abort_last_error",
        L"connect_reference_meter",
        L"setting_fld_dev_4_ma",
        L"setting_fld_dev_20_ma",
        L"enter_meter_value",
        L"fld_dev_otpt_equal_ref_meter",
        L"yes_no",
        L"trim_scaled_from_low_to_high",
        L"proceed_change",
        L"set_scale_lo_output_value",
        L"set_scale_hi_output_value",
        L"high_low_0_invalid",
        L"scaled_otpt_low_eq_dev",
        L"scaled_otpt_high_eq_dev",
        L"this_will_affect_snsr_cal",
        L"apply_0_input_to_snsr",
        L"snsr_input_stabilizing",
        L"snsr_zero_succeeded",
        L"zero_the_input_and_try_again",
        L"press_ok_when_pressure_stable",
        L"remove_pressure",
    };
    // Loads the texts explicitly, because nothing in this fixture does so.
    LoadFamilyTexts();
    for (const wchar_t* key : dictionary)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(key)));
        // A missing text has to stop the test, otherwise the length of whatever is returned in its
        // place would be measured.
        ASSERT_TRUE(GetLanguageSupport().HasText(key));
        // size() counts characters without a terminator; "4 mA;20 mA;Other;End", for example, has
        // 20. Option lists are included since they are read into the same buffer.
        EXPECT_LE(GetLanguageText(key).size(), 59u);
    }
}

TEST_F(MethodTexts, ValueReferencesStandOnlyWhereTheStepSuppliesTheValues)
{
    // The pages that pass values, and how many.
    const std::map<std::wstring, std::size_t> supplied = {
        {L"fld_dev_otpt_fixed", 1},    {L"fld_dev_otpt_equal_ref_meter", 1}, {L"applied_zero_method_3", 2},
        {L"applied_span_method_3", 2}, {L"set_lrv_actual_method_8", 2},
    };
    // The file is read directly, so texts that no list here names are checked too.
    for (const auto& [key, text] : FamilyTexts("Methods.en.xml"))
    {
        // The search resumes one character after each hit, so a text with several references has
        // each of them checked.
        for (std::size_t at = text.find(L"%{"); at != std::wstring::npos; at = text.find(L"%{", at + 1))
        {
            const auto found = supplied.find(key);
            // A reference in a page that passes no values ends the test, since found->second is
            // read next.
            ASSERT_NE(found, supplied.end()) << testing::PrintToString(key);
            // References count from zero, so a page that supplies two values may use 0 and 1,
            // while 2 fails. std::stoul stops at the first character that is not a digit, so what
            // follows the number does no harm.
            EXPECT_LT(std::stoul(text.substr(at + 2)), found->second) << testing::PrintToString(key);
        }
    }
}

TEST_F(MethodTexts, OptionListsHaveOneEntryPerValueTheMethodMapsThemTo)
{
    struct Options
    {
        const wchar_t* key;
        std::size_t entries;
    };
    constexpr Options lists[] = {
        {L"choices_4_20_other_end", 4}, {L"yes_no", 2},
        {L"proceed_change", 2},         {L"applied_zero_method_4", 3},
        {L"applied_span_method_4", 3},  {L"set_lrv_actual_method_9", 3},
        {L"cutoff_mode_method_5", 5},   {L"display_type_method_4", 4},
        {L"display_type_method_6", 4},  {L"display_type_method_8", 4},
        {L"display_type_method_10", 4}, {L"display_type_method_12", 4},
        {L"display_type_method_14", 2}, {L"display_type_method_16", 2},
        {L"display_type_method_18", 2}, {L"display_type_method_20", 2},
        {L"display_type_method_22", 2},
    };
    LoadFamilyTexts();
    // Entries are separated by semicolons, so there is one more entry than separators: "Yes;No"
    // has one semicolon and two entries. A trailing semicolon would count as a further entry.
    for (const Options& list : lists)
        EXPECT_EQ(Count(GetLanguageText(list.key), L';') + 1, list.entries)
            << testing::PrintToString(std::wstring(list.key));
    // A count would not notice swapped entries, so these three lists are also compared word for
    // word and in order.
    EXPECT_EQ(GetLanguageText(L"choices_4_20_other_end"), L"4 mA;20 mA;Other;End");
    EXPECT_EQ(GetLanguageText(L"yes_no"), L"Yes;No");
    EXPECT_EQ(GetLanguageText(L"set_lrv_actual_method_9"), L"Set;Read again;Leave");
}
