/*
 * Keeps the family's menus as constant tables and replays them into a menu builder. A page is an
 * array of records, a menu row adds the id, texts and parent, and a tree groups the rows of one
 * user-interface control. Initialize passes the trees to BuildMenuTrees, which turns the flat rows
 * into nested BeginMenu and EndMenu calls by means of a stack of open menu ids, while AddRecord
 * turns each record into one builder call. Row order matters: a row whose parent is no longer open
 * stops the build with an error.
 */
#include "dtm_server/DTMSpecific/MenuInitializer.h"

#include "DeviceModel/description/MenuBuilder.h"
#include "foundation/errors/BaseException.h"

#include <string>
#include <vector>

namespace quolan
{
namespace
{
// Leaves the parameter open for input on this page, because AddRecord then passes false as the
// builder's read-only argument.
constexpr MenuRecord Edit(ParameterId id)
{
    return {EMenuRecord::Parameter, id};
}
constexpr MenuRecord Show(ParameterId id)
{
    return {EMenuRecord::ReadOnlyParameter, id};
}
// The 0 only fills the parameter field so that the name lands in the method field. It equals the
// id of DeviceStatus, but AddRecord does not read the parameter of a method record.
constexpr MenuRecord Run(const wchar_t* method)
{
    return {EMenuRecord::Method, 0, method};
}
constexpr MenuRecord Gap{EMenuRecord::Separator};

// Pages that hold only their caption show the large device picture below it.
constexpr std::span<const MenuRecord> captionOnly{};

// Read-only is a property of the record, not of the parameter: the two range values are locked
// here and editable in basicSetup.
constexpr MenuRecord processVariables[] = {
    Edit(SensorValue),  Edit(InputPercentRange), Show(AnalogValue),
    Edit(Sensor2Value), Show(InputLowerValue),   Show(InputUpperValue),
};

constexpr MenuRecord basicSetup[] = {
    Edit(InputLowerValue),    Edit(InputUpperValue),       Edit(SensorUpperLimit),
    Edit(SensorDampingValue), Edit(InputTransferFunction),
};

constexpr MenuRecord pressTempSensors[] = {
    Edit(SensorValue), Edit(SensorUnits), Edit(SensorUpperLimit), Edit(Sensor2Value), Edit(Sensor2Units),
};

// The first five records repeat basicSetup in the same order, so a change to one list usually
// concerns the other. Method names are plain strings that must equal the names in the method
// table; the compiler does not check them.
constexpr MenuRecord signalConditioning[] = {
    Edit(InputLowerValue),
    Edit(InputUpperValue),
    Edit(SensorUpperLimit),
    Edit(SensorDampingValue),
    Edit(InputTransferFunction),
    Edit(CutoffMode),
    Edit(DropoutPoint),
    Run(L"cutoff_mode_method"),
    Edit(Height),
    Edit(InputPercentRange),
    Run(L"applied_zero_method"),
    Run(L"applied_span_method"),
    Run(L"set_lrv_actual_method"),
};

constexpr MenuRecord outputConditioning[] = {
    Show(AnalogValue), Edit(OutLowerLimit), Edit(OutUpperLimit), Run(L"loop_test"), Edit(AnalogAlarmCode),
};

constexpr MenuRecord display[] = {
    Show(DisplayType), Show(InputTransferFunction), Edit(EuLowerValue), Edit(EuUpperValue), Run(L"display_type_method"),
};

// Only methods stand here. The two abort methods and reset_changflg have no record on any page,
// since the user does not start them from a menu.
constexpr MenuRecord calibration[] = {
    Run(L"zero_trim"),
    Run(L"correct_inp_lrv_method"),
    Run(L"correct_inp_urv_method"),
    Run(L"restore_factory_setting_method"),
    Run(L"reset_correct_method"),
    Run(L"dac_trim"),
    Run(L"scaled_dac_trim"),
};

constexpr MenuRecord deviceInfo[] = {
    Edit(ManufacturerId),
    Edit(DeviceType),
    Edit(TypeCode),
    Edit(DeviceId),
    Edit(Tag),
    Edit(Date),
    Edit(Descriptor),
    Edit(Message),
    Edit(SensorSerialNumber),
    Edit(PromId),
    Edit(FinalAssemblyNumber),
    Edit(SoftwareRevision),
    Edit(RequestPreambles),
};

// Shared by the online review page and the print page.
constexpr MenuRecord review[] = {
    Show(Tag),
    Show(DeviceType),
    Show(TypeCode),
    Show(InputTransferFunction),
    Show(CutoffMode),
    Show(DropoutPoint),
    Show(Height),
    Show(PromId),
    Show(SoftwareRevision),
    Show(SensorDampingValue),
    Show(InputLowerValue),
    Show(InputUpperValue),
    Show(SensorUpperLimit),
    Show(AnalogAlarmCode),
    Show(DisplayType),
    Show(EuLowerValue),
    Show(EuUpperValue),
    Show(OutLowerLimit),
    Show(OutUpperLimit),
    Show(InputPercentRange),
    Show(SensorValue),
    Show(Sensor2Value),
    Gap,
    Edit(VDeviceSpecificStatusFailure),
    Gap,
    Edit(VDeviceSpecificStatusFunctionCheck),
    Gap,
    Edit(VDeviceSpecificStatusOutOfSpec),
    Gap,
    Edit(VDeviceSpecificStatusMaintenanceRequest),
    Gap,
    Edit(StatusRecordFailure),
    Gap,
    Edit(StatusRecordOutOfSpecification),
    Gap,
    Edit(StatusRecordMaintenanceRequest),
    Gap,
    Edit(ZeroCorrect1),
    Edit(ZeroCorrect2),
    Edit(ZeroCorrect3),
    Edit(ZeroCorrect4),
    Edit(ZeroCorrect5),
};

constexpr MenuRecord diagnosticStatus[] = {
    Edit(VDeviceSpecificStatusFailure),   Gap, Edit(VDeviceSpecificStatusFunctionCheck),      Gap,
    Edit(VDeviceSpecificStatusOutOfSpec), Gap, Edit(VDeviceSpecificStatusMaintenanceRequest),
};

// The last separator sets the clearing method apart from the three records above it.
constexpr MenuRecord statusRecord[] = {
    Edit(StatusRecordFailure),
    Gap,
    Edit(StatusRecordOutOfSpecification),
    Gap,
    Edit(StatusRecordMaintenanceRequest),
    Gap,
    Run(L"clear_status_record_method"),
};

constexpr MenuRecord zeroCalibrationLog[] = {
    Edit(ZeroCorrect1), Edit(ZeroCorrect2), Edit(ZeroCorrect3), Edit(ZeroCorrect4), Edit(ZeroCorrect5),
};

// "diaplay_page" is the key as the language file stores it.
constexpr MenuRow onlineMenus[] = {
    {OnlineRootMenu, L"Online menu: online_root_menu", L"{online_root_menu_Label}", TreeRoot, captionOnly},
    {ProcessVariablesMenu, L"Online menu: process_variables_root_menu", L"{process_variables_root_menu_Label}",
     OnlineRootMenu, processVariables},
    {DeviceRootMenu, L"Online menu: device_root_menu", L"{device_root_menu_Label}", OnlineRootMenu, captionOnly},
    {BasicSetupMenu, L"Online menu: basic_setup", L"{basic_setup_Label}", DeviceRootMenu, basicSetup},
    {PressTempSensorsMenu, L"Online menu: press_temp_sensors_page", L"{press_temp_sensors_page_Label}", DeviceRootMenu,
     pressTempSensors},
    {SignalConditioningMenu, L"Online menu: signal_conditioning", L"{signal_conditioning_Label}", DeviceRootMenu,
     signalConditioning},
    {OutputConditioningMenu, L"Online menu: output_conditioning", L"{output_conditioning_Label}", DeviceRootMenu,
     outputConditioning},
    {DisplayMenu, L"Online menu: diaplay_page", L"{diaplay_page_Label}", DeviceRootMenu, display},
    {CalibrationMenu, L"Online menu: calibration", L"{calibration_Label}", DeviceRootMenu, calibration},
    {DeviceInfoMenu, L"Online menu: device_info", L"{device_info_Label}", DeviceRootMenu, deviceInfo},
    {ReviewMenu, L"Online menu: review", L"{review_Label}", DeviceRootMenu, review},
    {DiagnosticMenu, L"Online menu: diagnostic_menu", L"{diagnostic_menu_Label}", OnlineRootMenu, captionOnly},
    {DiagnosticStatusMenu, L"Online menu: diagnostic_status_page", L"{diagnostic_status_page_Label}", DiagnosticMenu,
     diagnosticStatus},
    {StatusRecordMenu, L"Online menu: status_record_page", L"{status_record_page_Label}", DiagnosticMenu, statusRecord},
    {ZeroCalibrationLogMenu, L"Online menu: zero_calibr_log_page", L"{zero_calibr_log_page_Label}", DiagnosticMenu,
     zeroCalibrationLog},
};

// Reuses the records and the label key of the online review, so an edit to that array changes the
// printout too. The row still has its own id and is top-level, because this tree contains no other
// menu.
constexpr MenuRow printMenus[] = {
    {PrintReviewMenu, L"Print menu: review", L"{review_Label}", TreeRoot, review},
};

constexpr MenuTree trees[] = {
    {OnlineUIProgId, onlineMenus},
    {PrintUIProgId, printMenus},
};

// These names stand for bare positional arguments of the builder calls below.
constexpr bool Visible = true;
constexpr bool NoAutoSize = false;
constexpr long NoHelpContext = -1;

void AddRecord(IMenuBuilder& builder, const MenuRecord& record)
{
    switch (record.kind)
    {
    case EMenuRecord::Parameter:
    case EMenuRecord::ReadOnlyParameter:
        // Both parameter kinds share this call and differ only in the third argument, which is
        // true for ReadOnlyParameter and false for Parameter.
        builder.AddParameter(record.parameter, Visible, record.kind == EMenuRecord::ReadOnlyParameter, NoAutoSize,
                             NoHelpContext);
        break;
    case EMenuRecord::Method: builder.AddMethod(record.method, Visible); break;
    case EMenuRecord::Separator: builder.AddCaption(L"", Visible); break;
    }
}
} // namespace

// The span refers to constants with static storage, so it stays valid for the whole run of the
// program.
std::span<const MenuTree> FamilyMenuTrees()
{
    return trees;
}

// Walks each tree once. A menu is left open after its records are added so that the following rows
// can nest inside it, and it is closed only when a later row has another parent or the tree ends.
void BuildMenuTrees(std::span<const MenuTree> menuTrees, IMenuBuilder& builder)
{
    for (const MenuTree& tree : menuTrees)
    {
        builder.AddUIControl(tree.progId, false);
        // The menus still open, innermost last.
        std::vector<std::int32_t> open;
        for (const MenuRow& menu : tree.menus)
        {
            // Closes menus until the parent is innermost. For DiagnosticMenu the stack holds
            // OnlineRootMenu, DeviceRootMenu and ReviewMenu; the last two are ended and the new
            // menu opens inside OnlineRootMenu. For a top-level row the stack is emptied, since no
            // menu has the id 0.
            while (!open.empty() && open.back() != menu.parent)
            {
                builder.EndMenu();
                open.pop_back();
            }
            // An empty stack is right only for a top-level menu. Otherwise the parent is unknown,
            // comes later or was already closed, and the row would silently become a top-level
            // menu.
            if (open.empty() && menu.parent != TreeRoot)
                ThrowError(EFrameworkError::InvalidArgument,
                           L"The parent of menu " + std::to_wstring(menu.id) + L" is not open.");
            builder.BeginMenu(menu.id, menu.name, menu.label, Visible, NoHelpContext);
            builder.AddCaption(menu.label, Visible);
            for (const MenuRecord& record : menu.records)
                AddRecord(builder, record);
            // Pushed after the builder has accepted the menu, so the stack matches the BeginMenu
            // calls that still need an EndMenu.
            open.push_back(menu.id);
        }
        // The last row leaves its whole chain of ancestors open. Each one needs its own EndMenu
        // before the next control is added.
        for (; !open.empty(); open.pop_back())
            builder.EndMenu();
    }
}

} // namespace quolan

void CMenuInitializer::Initialize()
{
    // The null check sits inside the guarded call so that a missing builder is handled like a
    // failed build.
    GuardedCall(L"", [&] {
        if (!m_builder)
            ThrowError(EFrameworkError::NotInitialized, L"no menu builder");
        quolan::BuildMenuTrees(quolan::FamilyMenuTrees(), *m_builder);
    });
}
