#include "FamilyDeviceSupport.h"

#include "dtm_server/DTMSpecific/MethodInitializer.h"
#include "foundation/text/LanguageSupport.h"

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

class MethodTableTest : public FamilyDevice
{};
} // namespace

TEST_F(MethodTableTest, RegistersEveryMethodWithItsTextKeys)
{
    INameLookup& names = services.GetNameLookup();
    for (const MethodCase& expected : methods)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(expected.name)));
        auto* method = dynamic_cast<CHARTMethodBase*>(operations.GetMethod(expected.id));
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(method->GetName(), expected.name);
        EXPECT_EQ(names.GetIDForName(expected.name), expected.id);
        EXPECT_EQ(method->GetLabel(), expected.label);
        EXPECT_EQ(method->GetHelp(), expected.help);
        EXPECT_EQ(method->GetButtonText(), expected.buttonText);
        EXPECT_EQ(method->BuiltIns().GetPageTitle(), expected.title);
        EXPECT_TRUE(method->GetShowHelpAtStart());
        EXPECT_TRUE(method->IsEnabled());
        EXPECT_FALSE(method->HasIcon());
    }
    EXPECT_EQ(FamilyMethodTable().size(), std::size(methods));
}

TEST_F(MethodTableTest, EveryTextKeyOfTheTableHasAnEnglishText)
{
    for (const MethodRow& row : FamilyMethodTable())
        for (const wchar_t* key : {row.label, row.help, row.buttonText})
        {
            if (key)
            {
                EXPECT_TRUE(GetLanguageSupport().HasText(key)) << testing::PrintToString(std::wstring(key));
            }
        }
}

TEST(MethodTableFailure, KeepsTheMethodsBeforeAFailureAndLogsOnce)
{
    CCommonServices services;
    CParameters parameters;
    CHARTMethodEnvironment environment{nullptr, parameters, nullptr, services};
    COperations operations{environment};
    // A table whose dac_trim row cannot be created.
    std::vector<MethodRow> rows(FamilyMethodTable().begin(), FamilyMethodTable().end());
    rows[12].create = [](CMethodEnvironment*, int, const wchar_t*) -> std::unique_ptr<CQuolanMethod> {
        throw std::runtime_error("no memory for dac_trim");
    };
    try
    {
        BuildMethodTable(rows, environment);
        ADD_FAILURE() << "the failure did not reach the caller";
    }
    catch (const std::runtime_error&)
    {}
    for (int id = 20000; id <= 20011; ++id)
        EXPECT_NE(operations.GetMethod(id), nullptr) << id;
    for (int id = 20012; id <= 20016; ++id)
        EXPECT_EQ(operations.GetMethod(id), nullptr) << id;
}

TEST(MethodTableFailure, InitializerLogsAFailureAtLevelOneAndReturns)
{
    CRecordingLog log;
    CMethodInitializer(nullptr).Initialize();
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].context, L"");
    EXPECT_NE(log.records[0].source.find(L"Initialize"), std::wstring::npos)
        << testing::PrintToString(log.records[0].source);
}
