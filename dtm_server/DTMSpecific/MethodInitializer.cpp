/*
 * Creates the family's methods from a constant table and registers them in the environment's
 * method store. Each row carries a pointer to an instance of the Create template, so one loop can
 * build objects of different classes. For each row BuildMethodTable calls that factory, lets
 * ApplyTexts set the texts in the order the row asks for, and then gives the object to the store.
 * CMethodInitializer::Initialize starts this for the family's table and needs an environment that
 * already has its store.
 */
#include "dtm_server/DTMSpecific/MethodInitializer.h"

#include "DeviceModel/methods/MethodEnvironment.h"
#include "dtm_server/DTMSpecific/Methods.h"
#include "foundation/errors/BaseException.h"

namespace quolan
{
namespace
{
// Each instance has the signature of MethodFactory, which lets the table hold it as a plain
// function pointer. The label starts empty because ApplyTexts sets it later, when the row's order
// of title and label is known.
template <class Method>
std::unique_ptr<CQuolanMethod> Create(CMethodEnvironment* environment, int id, const wchar_t* name)
{
    return std::make_unique<Method>(environment, id, name, L"");
}

using enum EMethodTexts;

// The labels of 20014 and 20016 and some help keys do not follow the name: they are the keys as
// the language file stores them.
constexpr MethodRow methods[] = {
    {method::ResetChangflg, L"reset_changflg", LabelHelpButton, L"reset_changflg_Label", nullptr,
     L"reset_changflg_ButtonText", &Create<CMethod_reset_changflg>},
    {method::CorrectInpLrv, L"correct_inp_lrv_method", LabelHelpButton, L"correct_inp_lrv_method_Label",
     L"correct_inp_lrv_method_Help", L"correct_inp_lrv_method_ButtonText", &Create<CMethod_correct_inp_lrv_method>},
    {method::CorrectInpUrv, L"correct_inp_urv_method", LabelHelpButton, L"correct_inp_urv_method_Label",
     L"correct_inp_urv_method_Help", L"correct_inp_urv_method_ButtonText", &Create<CMethod_correct_inp_urv_method>},
    {method::ResetCorrect, L"reset_correct_method", LabelHelpButton, L"reset_correct_method_Label",
     L"reset_correct_method_Help", L"reset_correct_method_ButtonText", &Create<CMethod_reset_correct_method>},
    {method::DisplayType, L"display_type_method", LabelHelpButton, L"display_type_method_Label",
     L"display_type_method_Help", L"display_type_method_ButtonText", &Create<CMethod_display_type_method>},
    {method::CutoffMode, L"cutoff_mode_method", LabelHelpButton, L"cutoff_mode_method_Label",
     L"cutoff_mode_method_Help", L"cutoff_mode_method_ButtonText", &Create<CMethod_cutoff_mode_method>},
    {method::AppliedZero, L"applied_zero_method", LabelHelpButton, L"applied_zero_method_Label",
     L"applied_zero_method_Help", L"applied_zero_method_ButtonText", &Create<CMethod_applied_zero_method>},
    {method::AppliedSpan, L"applied_span_method", LabelHelpButton, L"applied_span_method_Label",
     L"applied_span_method_Help", L"applied_span_method_ButtonText", &Create<CMethod_applied_span_method>},
    {method::RestoreFactorySetting, L"restore_factory_setting_method", LabelHelpButton,
     L"restore_factory_setting_method_Label", L"restore_factory_setting_method_Help",
     L"restore_factory_setting_method_ButtonText", &Create<CMethod_restore_factory_setting_method>},
    {method::ClearStatusRecord, L"clear_status_record_method", LabelHelpButton, L"clear_status_record_method_Label",
     L"clear_status_record_method_Help", L"clear_status_record_method_ButtonText",
     &Create<CMethod_clear_status_record_method>},
    {method::SetLrvActual, L"set_lrv_actual_method", LabelHelpButton, L"set_lrv_actual_method_Label",
     L"set_lrv_actual_method_Help", L"set_lrv_actual_method_ButtonText", &Create<CMethod_set_lrv_actual_method>},
    {method::LoopTest, L"loop_test", TitleLabelHelp, L"loop_test_Label", L"loop_test_Help", nullptr,
     &Create<CMethod_loop_test>},
    {method::DacTrim, L"dac_trim", TitleLabelHelp, L"dac_trim_Label", L"digital_to_analog_trim_help", nullptr,
     &Create<CMethod_dac_trim>},
    {method::ScaledDacTrim, L"scaled_dac_trim", TitleLabelHelp, L"scaled_dac_trim_Label",
     L"digital_to_analog_scaled_trim_help", nullptr, &Create<CMethod_scaled_dac_trim>},
    {method::LeaveFixedCurrentMode, L"leave_fixed_current_mode", LabelHelp, L"leaving_fixed_current_mode",
     L"leaving_fixed_current_mode_help_2", nullptr, &Create<CMethod_leave_fixed_current_mode>},
    {method::ZeroTrim, L"zero_trim", TitleLabelHelp, L"zero_trim_Label", L"zero_trim_help", nullptr,
     &Create<CMethod_zero_trim>},
    {method::ReturnToNormal, L"return_to_normal", LabelHelp, L"aborting_return_to_normal", nullptr, nullptr,
     &Create<CMethod_return_to_normal>},
};

// Applies the same label and help steps for every kind of row; the kinds differ in whether the
// title is switched to the button text, and whether that happens before or after the label is set.
void ApplyTexts(const MethodRow& row, CQuolanMethod& method)
{
    const auto labelAndHelp = [&] {
        method.SetLabel(row.label);
        // reset_changflg and return_to_normal have no help key. SetHelp is skipped for them, but
        // the flag below is still set.
        if (row.help)
            method.SetHelp(row.help);
        method.SetShowHelpAtStart(true);
    };
    switch (row.texts)
    {
    case LabelHelpButton:
        labelAndHelp();
        // A row may have no button text, and an empty string is then passed instead of a null
        // pointer.
        method.SetButtonText(row.buttonText ? row.buttonText : L"");
        method.SetTitleFromButtonText(true);
        break;
    case TitleLabelHelp:
        // Must come before the label: the title no longer follows the label at that point, so
        // setting the label does not change the page title.
        method.SetTitleFromButtonText(true);
        labelAndHelp();
        break;
    case LabelHelp: labelAndHelp(); break;
    }
}
} // namespace

std::span<const MethodRow> FamilyMethodTable()
{
    return methods;
}

// Row order does not matter for the abort methods: return_to_normal is the last row, yet loop_test
// can use it, because abort methods are looked up in the store during a run and not at creation.
void BuildMethodTable(std::span<const MethodRow> rows, CMethodEnvironment& environment)
{
    for (const MethodRow& row : rows)
    {
        std::unique_ptr<CQuolanMethod> method = row.create(&environment, row.id, row.name);
        // The texts are set while the object is still owned here. If this throws, the object is
        // destroyed and the store never receives it; after the move below the pointer is empty.
        ApplyTexts(row, *method);
        environment.GetMethodStore().AddMethod(row.id, std::move(method));
    }
}

} // namespace quolan

void CMethodInitializer::Initialize()
{
    GuardedCall(L"", [&] {
        // Checked before the dereference below, and inside the guarded call so that it ends like
        // any other failed registration.
        if (!m_environment)
            ThrowError(EFrameworkError::NotInitialized, L"no method environment");
        quolan::BuildMethodTable(quolan::FamilyMethodTable(), *m_environment);
    });
}
