#pragma once
// The codes of IUpdateUI::UpdateUI: the protocol from the DTM to its online user interfaces.
// Both DLLs include this table; a code travels as the interface's 32-bit `notificationId`, and
// each comment names the text that goes with it; a code without one carries the empty text.

#include <cstdint>

enum ENotificationId : std::int32_t
{
    ENotifyDTMInfo = 1,                        // one DTMInfo fragment
    ENotifySingleDeviceDataAccessResponse = 3, // the response document, to the explorer view only
    ENotifyParameterInvalidated = 100,         // parameter id in decimal
    ENotifyParameterAttributeChanged = 110,    // parameter id in decimal
    ENotifyParameterValueChanged = 130,        // parameter id in decimal
    ENotifyConsistencyProgress = 140,          // percent in decimal
    ENotifyConsistencyStarted = 141,
    ENotifyConsistencyResult = 142, // "success", "canceled" or "error"
    ENotifyIdentityCheck = 150,
    ENotifyIdentityCheckResult = 151, // "1" confirmed, "2" not confirmed
    ENotifyDownloadStarted = 500,
    ENotifyUploadStarted = 501,
    ENotifyDownloadFinished = 502,    // "Success", "Canceled" or "Error"
    ENotifyUploadFinished = 503,      // "Success", "Canceled" or "Error"
    ENotifyCommunicationStatus = 550, // the HART communication status byte in decimal
    ENotifyResponseCodeInfo = 551,    // a ResponseCodeInfo element
    ENotifyEditSession = 1600,        // a MethodPage document
    ENotifyEditAction = 1601,
    ENotifyObserveParameters = 1700,
    ENotifyMethodPage = 5000, // a MethodPage document
    ENotifyMethodFinished = 5001,
    ENotifyParameterChanged = 0x20000000, // the device tag
};
