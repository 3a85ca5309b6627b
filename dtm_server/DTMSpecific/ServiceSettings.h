#pragma once
// The family's settings of the device model's generic services: which parameters an upload reads
// and a download writes, in which order; which device the identification accepts; which
// parameters the DTM offers as process channels. Both initializers run once while the device
// model starts, after the parameter and command tables, and never let an exception out: a
// failure is logged at level 1 and the settings made before it stay.
#include "DeviceModel/model/Initializers.h"

#include <cstdint>
#include <span>

class CHARTDeviceModel;

namespace quolan
{
// In list order. The upload reads each listed parameter with its first read command, whose reply
// sets every parameter it carries; the download writes each with its first write command.
std::span<const std::int32_t> UploadList();
std::span<const std::int32_t> DownloadList();
// The process channels, in order.
std::span<const std::int32_t> ChannelParameters();

inline constexpr std::uint8_t ExpectedDeviceRevision = 2;
} // namespace quolan

class CCommunicationServiceInitializer final : public CCommunicationServiceInitializerBase
{
public:
    using CCommunicationServiceInitializerBase::CCommunicationServiceInitializerBase;
    void Initialize() override;
};

class CDeviceModelServicesInitializer final : public IInitializer
{
public:
    // Borrowed.
    explicit CDeviceModelServicesInitializer(CHARTDeviceModel* deviceModel) : m_deviceModel(deviceModel) {}
    void Initialize() override;

private:
    CHARTDeviceModel* m_deviceModel;
};
