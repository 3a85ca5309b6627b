#include "DeviceModel/model/Initializers.h"

#include "DeviceModel/parameters/ParameterFactory.h"
#include "foundation/errors/BaseException.h"

#include <array>
#include <string>

namespace
{
// A generated body that throws leaves what it made before; the start-up goes on with it.
void RunGuarded(IInitializer* body, const wchar_t* source)
{
    if (!body)
        return;
    try
    {
        body->Initialize();
    }
    catch (...)
    {
        LogCurrent(L"", source);
    }
}

struct StatusBit
{
    std::uint32_t mask;
    const wchar_t* description;
    std::int32_t statusClass;
};

// The HART field-device status byte, which every exchange stores in parameter 0.
constexpr std::array<StatusBit, 8> deviceStatusBits{{
    {0x01, L"PV_out_of_limits", 1},
    {0x02, L"Non_PV_out_of_limits", 1},
    {0x04, L"PV_analog_output_saturated", 1},
    {0x08, L"PV_analog_output_fixed", 1},
    {0x10, L"more_status_available", 0},
    {0x20, L"cold_start", 0},
    {0x40, L"configuration_changed", 0},
    {0x80, L"device_malfunction", 2},
}};

constexpr int DeviceStatusId = 0;
constexpr int PollingAddressId = 1;
constexpr int TagId = 2;
} // namespace

CParameterInitializerCustom::CParameterInitializerCustom(std::unique_ptr<IInitializer> catalogue)
    : m_catalogue(std::move(catalogue))
{}
CParameterInitializerCustom::~CParameterInitializerCustom() = default;

void CParameterInitializerCustom::Initialize()
{
    RunGuarded(m_catalogue.get(), L"CParameterInitializerCustom::Initialize");
}

CCommandInitializerCustom::CCommandInitializerCustom(std::unique_ptr<IInitializer> table) : m_table(std::move(table)) {}
CCommandInitializerCustom::~CCommandInitializerCustom() = default;

void CCommandInitializerCustom::Initialize()
{
    RunGuarded(m_table.get(), L"CCommandInitializerCustom::Initialize");
}

void CStandardHartParameterInitializer::Initialize()
{
    CParameterFactory factory(*m_memory, m_services);

    factory.CreateEnumParameter(PollingAddressId, L"polling_address", static_cast<int>(EValueType::Enum8));
    auto& address = dynamic_cast<CEnum8Parameter&>(m_memory->GetPrimitiveParameter(PollingAddressId));
    address.SetLabel(L"STANDARD_HART_ADDRESS_LABEL");
    address.SetHelp(L"STANDARD_HART_ADDRESS_HELP");
    address.SetVisible(true);
    address.SetHandling(HandlingReadWrite);
    for (std::uint8_t value = 0; value <= 15; ++value)
        address.AddPossibleValue(value, L"DIGIT_" + std::to_wstring(value), L"");

    factory.CreateStringParameter(TagId, L"tag", static_cast<int>(EValueType::PackedAscii), 8);
    CPrimitiveParameter& tag = m_memory->GetPrimitiveParameter(TagId);
    tag.SetLabel(L"STANDARD_HART_TAG_LABEL");
    tag.SetHelp(L"STANDARD_HART_TAG_HELP");
    tag.SetVisible(true);
    tag.SetHandling(HandlingReadWrite);

    factory.CreateBitEnumParameter(DeviceStatusId, L"device_status", static_cast<int>(EValueType::BitEnum8));
    auto& status = dynamic_cast<CBitEnumParameter&>(m_memory->GetPrimitiveParameter(DeviceStatusId));
    status.SetAuxiliaryValue(2);
    for (const StatusBit& bit : deviceStatusBits)
    {
        status.AddBit(bit.mask, bit.description, L"");
        status.SetBitStatusClass(bit.mask, bit.statusClass);
    }
    status.SetHelp(L"FIELD_DEVICE_STATUS_HELP");
    status.SetVisible(true);
    status.SetHandling(HandlingRead);
    status.SetLabel(L"STANDARD_HART_DEVICE_STATUS_LABEL");
    status.SetDynamic(true);
}

CHARTParameterInitializer::CHARTParameterInitializer(IVirtualMemory* memory, ICommonServices* services,
                                                     IOperations* operations, std::unique_ptr<IInitializer> catalogue)
    : CParameterInitializerBase(memory, services, operations), m_catalogue(std::move(catalogue))
{}
CHARTParameterInitializer::~CHARTParameterInitializer() = default;

void CHARTParameterInitializer::Initialize()
{
    CStandardHartParameterInitializer(m_memory, m_services, m_operations).Initialize();
    CParameterInitializerCustom(std::move(m_catalogue)).Initialize();
}

CDummyUpdater::CDummyUpdater(IVirtualMemory* memory, ICommonServices* services) : CUpdaterBase(memory, services) {}
