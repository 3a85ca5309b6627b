/*
 * Holds the family's parameter lists and hands them to the generic services while the device model
 * starts. One initializer fills the upload and download services and registers the copies made
 * before a download; the other sets the expected device and the process channels. Both run their
 * work through RunLogged, and a service that is absent or of another type is skipped.
 */
#include "dtm_server/DTMSpecific/ServiceSettings.h"

#include "DeviceModel/commands/IdentificationService.h"
#include "DeviceModel/model/HARTDeviceModel.h"
#include "DeviceModel/services/DownloadService.h"
#include "DeviceModel/services/HARTExportService.h"
#include "DeviceModel/services/UploadService.h"
#include "dtm_server/DTMSpecific/FamilyIds.h"
#include "foundation/errors/BaseException.h"

#include <array>

namespace quolan
{
namespace
{
// Read commands, by position: 15, 176, 180, 134, 1, 1, 2, 178, 182, 184, 186, 48, 190, 194, 0,
// 13, 12, 16, and 3 for sensor2_units, which the download writes: without it an upload followed
// by a download would reset the second unit.
constexpr std::array<std::int32_t, 19> uploadList{
    InputTransferFunction,
    CutoffMode,
    DisplayType,
    TypeCode,
    SensorValue,
    SensorUnits,
    InputPercentRange,
    Height,
    OutLowerLimit,
    ConfDeType,
    ConfBoType,
    VDeviceSpecificStatusFunctionCheck,
    StatusRecordFunctionCheck,
    ZeroCorrect1,
    ManufacturerId,
    Tag,
    Message,
    FinalAssemblyNumber,
    Sensor2Units,
};

// Write commands, by position: 44, 34, 47, 35, 35, 53, 177, 181, 179, 183, 185, 187, 6, 18, 17, 19.
constexpr std::array<std::int32_t, 16> downloadList{
    SensorUnits,
    SensorDampingValue,
    InputTransferFunction,
    InputUpperValue,
    InputLowerValue,
    Sensor2Units,
    CutoffMode,
    DisplayType,
    Height,
    OutLowerLimit,
    ConfDeType,
    ConfBoType,
    PollingAddress,
    Tag,
    Message,
    FinalAssemblyNumber,
};

constexpr std::array<std::int32_t, 6> channelParameters{
    SensorValue, InputPercentRange, AnalogValue, Sensor2Value, InputLowerValue, InputUpperValue,
};

// Runs the body at once, so a lambda may capture locals by reference. An exception ends the body
// at the failing step and is logged under the given source; the caller carries on as after a
// success.
template <typename Body>
void RunLogged(const wchar_t* source, Body&& body)
{
    try
    {
        body();
    }
    catch (...)
    {
        LogCurrent(L"", source);
    }
}
} // namespace

// The span views a constant array that lives as long as the program, so a caller may keep it; the
// same holds for the other two lists.
std::span<const std::int32_t> UploadList()
{
    return uploadList;
}

std::span<const std::int32_t> DownloadList()
{
    return downloadList;
}

std::span<const std::int32_t> ChannelParameters()
{
    return channelParameters;
}
} // namespace quolan

void CCommunicationServiceInitializer::Initialize()
{
    quolan::RunLogged(
        L"CCommunicationServiceInitializer::Initialize (.\\DTMSpecific\\CommunicationServiceInitializer)", [&] {
            // Upload and download are tested separately, so either one can be set up without the
            // other.
            if (m_upload)
                for (const std::int32_t id : quolan::UploadList())
                    m_upload->AddParameter(id);
            if (m_download)
            {
                // Registration follows the array, so moving an entry there moves its write:
                // SensorUnits comes before InputUpperValue and InputLowerValue.
                for (const std::int32_t id : quolan::DownloadList())
                    m_download->AddParameter(id);
                // The copies need the concrete service; any other implementation still gets the
                // list above.
                if (auto* download = dynamic_cast<CDownloadService*>(m_download))
                {
                    // Nothing sets the offline address: the device keeps the one it answers at.
                    download->AddCopyBeforeDownload(OnlineDataSet, quolan::PollingAddress, quolan::PollingAddress);
                    // The range unit follows the sensor unit in the device; the download's final
                    // refresh used to bring it.
                    download->AddCopyBeforeDownload(OfflineDataSet, quolan::SensorUnits, quolan::InputRangeUnits);
                }
            }
        });
}

// Both settings share one guarded body, so an exception while setting the identification also
// leaves the process channels unset. The device model must not be null.
void CDeviceModelServicesInitializer::Initialize()
{
    quolan::RunLogged(L"CDeviceModelServicesInitializer::Initialize (.\\DTMSpecific\\DeviceModelServicesInitializer)",
                      [&] {
                          if (auto* identification =
                                  dynamic_cast<CHARTIdentificationService*>(m_deviceModel->GetIdentificationService()))
                              identification->SetExpectedIdentification(
                                  quolan::ManufacturerCode, quolan::DeviceTypeCode, quolan::ExpectedDeviceRevision);
                          if (auto* exports = dynamic_cast<CHARTExportService*>(m_deviceModel->GetExportService()))
                          {
                              for (const std::int32_t id : quolan::ChannelParameters())
                                  exports->AddChannelParameter(static_cast<std::uint32_t>(id));
                              // Comes after the last channel is added; a new channel belongs in
                              // the array, not after this call.
                              exports->FinishChannelParameters();
                          }
                      });
}
