/*
 * Keeps visibility, selectable choices and method availability in step with the parameters they
 * depend on. The factory makes the updater for a rule; Update takes the parameter set's lock and
 * calls that updater's Apply, which reads codes and changes dependents in its own data set. The
 * transfer function's rule also calls the cutoff rule, because dropout_point depends on both
 * parameters.
 */
#include "dtm_server/DTMSpecific/RelationUpdaters.h"

#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "DeviceModel/parameters/ValueWrapper.h"
#include "dtm_server/DTMSpecific/FamilyIds.h"

#include <array>
#include <bit>

using namespace quolan;

namespace
{
constexpr std::int32_t CutoffModeMethod = 20005;
constexpr std::int32_t SetLrvActualMethod = 20010;
constexpr std::uint32_t SquareRoot = 1; // input_transfer_function
constexpr std::uint32_t DisplayTypeFallback = 255;

struct DisplayChoice
{
    std::uint8_t value;
    const wchar_t* linear;
    const wchar_t* other;
};

constexpr std::array<DisplayChoice, 4> displayChoices{{
    {27, L"display_type_27_enumDescr", L"display_type_Sqroot_27_enumDescr"},
    {29, L"display_type_29_enumDescr", L"display_type_Sqroot_29_enumDescr"},
    {253, L"display_type_253_enumDescr", L"display_type_Sqroot_253_enumDescr"},
    {255, L"display_type_255_enumDescr", L"display_type_Sqroot_255_enumDescr"},
}};

// Does nothing when operations is null or has no method interface, or when no method is found for
// the id, so the parameter rules also work without methods.
void EnableMethod(IOperations* operations, std::int32_t id, bool enabled)
{
    auto* methods = dynamic_cast<IMethodOperations*>(operations);
    if (IMethod* method = methods ? methods->GetMethod(id) : nullptr)
        method->SetEnabled(enabled);
}
} // namespace

// The lock lasts until Apply returns or throws. Update is final, so a new rule overrides Apply
// alone and needs no locking of its own.
void CFamilyUpdater::Update()
{
    CParameterLockHold hold(GetVirtualMemory()->GetLock());
    Apply();
}

std::uint32_t CFamilyUpdater::Code(std::int32_t id) const
{
    return GetVirtualMemory()->GetPrimitiveParameter(id).GetValueWrapper().GetUInt32();
}

void CFamilyUpdater::SetVisible(std::int32_t id, bool visible) const
{
    GetVirtualMemory()->GetPrimitiveParameter(id).SetVisible(visible);
}

void CUpdater_analog_alarm_code::Apply()
{
    // Codes 0 and 1 show both limits; 2 and above hide both.
    const std::uint32_t alarm = Code(AnalogAlarmCode);
    SetVisible(OutLowerLimit, alarm <= 1);
    SetVisible(OutUpperLimit, alarm <= 1);
}

// Needs transfer function 1 exactly and a cutoff mode of 0 to 3: mode 3 shows the point, mode 255
// hides it. With transfer function 2 the mode is not read and the point is hidden, although
// cutoff_mode itself stays visible.
void CUpdater_cutoff_mode::ShowDropoutPoint(const CFamilyUpdater& updater)
{
    const bool squareRoot = updater.Code(InputTransferFunction) == SquareRoot;
    updater.SetVisible(DropoutPoint, squareRoot && updater.Code(CutoffMode) <= 3);
}

void CUpdater_cutoff_mode::Apply()
{
    ShowDropoutPoint(*this);
}

void CUpdater_display_type::Apply()
{
    const std::uint32_t display = Code(DisplayType);
    const bool engineeringUnits = display == 27 || display == 253;
    SetVisible(EuUpperValue, engineeringUnits);
    SetVisible(EuLowerValue, engineeringUnits);
}

void CUpdater_type_code::Apply()
{
    // The two bits are tested together: 0xA5 gives 0x20 and shows the height, 0x35 gives 0x30 and
    // hides it.
    SetVisible(Height, (Code(TypeCode) & 0x30) == 0x20);
}

void CUpdater_zero_correct::Apply()
{
    // Relies on consecutive ids for the zero corrections.
    CPrimitiveParameter& correction = GetVirtualMemory()->GetPrimitiveParameter(ZeroCorrect1 + m_index);
    const auto pattern = std::bit_cast<std::uint32_t>(correction.GetValueWrapper().GetFloat());
    // Compared as bits, so a value that is merely close stays visible.
    correction.SetVisible(pattern != UnusedPattern);
}

void CUpdater_input_transfer_function::Apply()
{
    SetVisible(CutoffMode, Code(InputTransferFunction) != 0);
    CUpdater_cutoff_mode::ShowDropoutPoint(*this);

    auto& display = dynamic_cast<CEnum8Parameter&>(GetVirtualMemory()->GetPrimitiveParameter(DisplayType));
    const bool linear = Code(InputTransferFunction) == 0;
    display.ClearPossibleValues();
    for (const DisplayChoice& choice : displayChoices)
        display.AddPossibleValue(choice.value, linear ? choice.linear : choice.other, L"");
    // Both lists carry the same four codes, so switching the transfer function keeps a valid
    // choice; a code such as 28 becomes 255.
    if (!display.IsPossibleValue(Code(DisplayType)))
        display.GetValueWrapper().SetUInt8(DisplayTypeFallback);

    const bool transferLinear = Code(InputTransferFunction) == 0;
    EnableMethod(GetOperations(), CutoffModeMethod, !transferLinear);
    EnableMethod(GetOperations(), SetLrvActualMethod, transferLinear);
}

std::unique_ptr<CUpdaterBase> CFamilyUpdaterFactory::CreateUpdater(EFamilyUpdater kind, IVirtualMemory& memory,
                                                                   IOperations* operations, int position)
{
    switch (kind)
    {
    case EFamilyUpdater::AnalogAlarmCode: return std::make_unique<CUpdater_analog_alarm_code>(&memory, operations);
    case EFamilyUpdater::InputTransferFunction:
        return std::make_unique<CUpdater_input_transfer_function>(&memory, operations);
    case EFamilyUpdater::CutoffMode: return std::make_unique<CUpdater_cutoff_mode>(&memory, operations);
    case EFamilyUpdater::DisplayType: return std::make_unique<CUpdater_display_type>(&memory, operations);
    case EFamilyUpdater::TypeCode: return std::make_unique<CUpdater_type_code>(&memory, operations);
    case EFamilyUpdater::ZeroCorrect: return std::make_unique<CUpdater_zero_correct>(&memory, operations, position);
    case EFamilyUpdater::None: break;
    }
    // None and values without a case give null, which the caller must expect.
    return nullptr;
}
