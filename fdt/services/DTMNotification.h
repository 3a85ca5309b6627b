#pragma once
// The DTM's events towards the frame. No signal throws and none asks the state machine: each
// fetches the frame interface on the calling thread, calls it and logs a failing answer at
// level 1. Without the interface a signal does nothing, and a bool signal answers false. Any
// thread may raise a signal; none takes a lock.
#include <cstdint>
#include <string>

class IDTMNotification
{
public:
    virtual ~IDTMNotification() = default;

    virtual void SignalParameterChanged() = 0;
    // True when the frame accepted the save request.
    virtual bool SignalSaveRequest() = 0;
    virtual void SignalFunctionChanged() = 0;
    virtual void SignalFunctionFinished(const std::wstring& invokeId, bool success) = 0;
    // The misspelt name is the interface's own.
    virtual void SingalApplicationClosed(const std::wstring& invokeId) = 0;
    virtual void SignalPreparedToRelease() = 0;
    // A topology-scan document goes to IDtmEvents, any other response to the scan events of an
    // FDT 1.2.1 frame; an FDT 1.2 frame without those receives the empty scan document.
    virtual void SignalScanResponse(const std::wstring& invokeId, const std::wstring& response) = 0;
    virtual void SignalError(const std::wstring& message) = 0;
    virtual void SignalOnlineStateChanged(bool online) = 0;
    virtual void SignalPreparedToReleaseCommunication() = 0;
    virtual void SignalProgress(const std::wstring& title, std::int32_t percentage, bool show) = 0;
    // Success first clears the modified-in-device flag and sets "allDataLoaded", also when the
    // frame has no event interface.
    virtual void SignalUploadFinished(const std::wstring& invokeId, bool success) = 0;
    virtual void SignalDownloadFinished(const std::wstring& invokeId, bool success) = 0;
    // With the check, a function that is unknown or not printable is logged (530) and not sent.
    virtual void SignalPrint(std::int32_t functionId, bool checkAvailability) = 0;
    // Start (true) or end (false) of an audit-trail transaction; true when the frame accepted.
    virtual bool SignalAuditTrailTransaction(bool start) = 0;
    // An invalid document is logged (526) and not sent.
    virtual void SignalAuditTrailEvent(const std::wstring& document) = 0;
    virtual void SignalItemListResponse(const std::wstring& invokeId, const std::wstring& response) = 0;
    virtual void SignalWriteResponse(const std::wstring& invokeId, const std::wstring& response) = 0;
    virtual void SignalReadResponse(const std::wstring& invokeId, const std::wstring& response) = 0;
};
