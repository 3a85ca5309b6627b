#pragma once
// The family's identification: opens the device connection when it is not open, then identifies
// the connected device by command 0; a connection failure is reported in its own words.
//
// Threads: the DTM core's identity check. The device access is taken for at most 10 s to test
// and reopen the connection, released, and taken again by the identification itself.
#include "DeviceModel/commands/IdentificationService.h"

class CQuolanIdentificationService final : public CHARTIdentificationService
{
public:
    static constexpr DWORD AccessTimeout = 10000;

    // Borrowed.
    explicit CQuolanIdentificationService(IHartTransport& access) : CHARTIdentificationService(access) {}

    // Never throws: false with the text of "CANNOT_CONNECT_TO_DEVICE" and one error record on
    // any failure; false with the base's mismatch text for another device type.
    bool IsExpectedDeviceTypeConnected() override;
    // Opens the connection when it is not open, holding the device access meanwhile; throws
    // when the access cannot be had in time or the connection cannot be opened.
    void EnsureConnected();
};
