// The DTM's events towards the frame. IDtmEvents and IDtmAuditTrailEvents are called by name
// through the FDT library's type information: the frame's own declaration decides the slot. No
// signal takes a lock or asks the state machine, and none throws.
#include "fdt/base/DTMBaseImpl.h"
#include "fdt/documents/FdtEnumerations.h"
#include "foundation/errors/FailureHandling.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "platform/com/NamedCaller.h"
#include "platform/idl/NotificationIds.h"

#include <Fdt.h>

namespace
{
constexpr std::wstring_view ExplorerViewProgId = L"Sarnex.ExplorerView";

// A well-formed topology scan that contains no entries, used as the answer when the real response
// can't be delivered to the frame.
std::wstring EmptyScanDocument()
{
    const std::wstring tabs(8, L'\t');
    return L"<?xml version='1.0'?>" + tabs +
           L"<TopologyScan xmlns='x-schema:DTMTopologyScanSchema.xml' "
           L"xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' >" +
           tabs + L"</TopologyScan>";
}

com::Variant Text(const std::wstring& text)
{
    return com::Variant(std::wstring_view{text});
}
} // namespace

// The result tells whether there was a target, not whether the call succeeded: a failed HRESULT
// still returns true and is at most recorded. `logFailure` is false for events whose failure is to
// pass silently.
bool CDTMBaseImpl::RaiseEvent(IUnknown* target, REFIID iid, std::wstring_view method,
                              std::initializer_list<com::Variant> arguments, const std::source_location& where,
                              bool logFailure)
{
    if (target == nullptr)
    {
        return false;
    }
    const HRESULT hr = com::NamedCaller(target, iid).Call(method, arguments);
    if (FAILED(hr) && logFailure)
    {
        // The code is written in signed decimal, so E_FAIL appears in the log as -2147467259.
        Record(ELogLevel::LOG_LEVEL_ERROR, std::wstring(method) + L" failed!", std::to_wstring(static_cast<long>(hr)),
               where);
    }
    return true;
}

// The common path of the plain signals. A frame without IDtmEvents gives a null target, and the
// event is dropped without a record.
void CDTMBaseImpl::RaiseDtmEvent(std::wstring_view method, std::initializer_list<com::Variant> arguments,
                                 const std::source_location& where)
{
    LoggingFailures(GetTag(), where, [&] {
        // Opened before the interface is fetched and closed at the end of the lambda, so the scope
        // spans both the lookup and the call to the frame.
        const CFrameCalls::CScope call(m_frameCalls);
        const auto events = GetDtmEvents();
        RaiseEvent(events.Get(), __uuidof(IDtmEvents), method, arguments, where);
    });
}

void CDTMBaseImpl::SignalParameterChanged()
{
    RaiseDtmEvent(L"OnParameterChanged", {SystemTagArgument(), Text({})});
}

bool CDTMBaseImpl::SignalSaveRequest()
{
    // Declared outside the lambda, so that it stays false if anything in there throws.
    bool accepted = false;
    const auto where = std::source_location::current();
    LoggingFailures(GetTag(), where, [&] {
        const CFrameCalls::CScope call(m_frameCalls);
        const auto container = GetContainer();
        if (!container)
        {
            return;
        }
        VARIANT_BOOL answer = VARIANT_FALSE;
        // The variant owns the string whose bare pointer is passed to SaveRequest, so it must live
        // until that call returns.
        const com::Variant systemTag = SystemTagArgument();
        const HRESULT hr = container->SaveRequest(V_BSTR(systemTag.Get()), &answer);
        if (FAILED(hr))
        {
            Record(ELogLevel::LOG_LEVEL_ERROR, L"SaveRequest failed!", std::to_wstring(static_cast<long>(hr)), where);
        }
        else if (answer == VARIANT_TRUE)
        {
            accepted = true;
        }
        else
        {
            Record(ELogLevel::LOG_LEVEL_ERROR, L"SaveRequest was not accepted!", {}, where);
        }
    });
    return accepted;
}

void CDTMBaseImpl::SignalFunctionChanged()
{
    RaiseDtmEvent(L"OnFunctionChanged", {SystemTagArgument()});
}

void CDTMBaseImpl::SignalFunctionFinished(const std::wstring& invokeId, bool success)
{
    RaiseDtmEvent(L"OnInvokedFunctionFinished", {Text(invokeId), com::Variant(success)});
}

void CDTMBaseImpl::SingalApplicationClosed(const std::wstring& invokeId)
{
    RaiseDtmEvent(L"OnApplicationClosed", {Text(invokeId)});
}

void CDTMBaseImpl::SignalPreparedToRelease()
{
    RaiseDtmEvent(L"OnPreparedToRelease", {SystemTagArgument()});
}

void CDTMBaseImpl::SignalScanResponse(const std::wstring& invokeId, const std::wstring& response)
{
    const auto where = std::source_location::current();
    LoggingFailures(GetTag(), where, [&] {
        const CFrameCalls::CScope call(m_frameCalls);
        bool isTopology = false;
        try
        {
            const auto document = GetXMLLoader().LoadFromString(response, false, g_NullNamespaceManager);
            GetXMLLoader().CheckNamespace(*document.Get(), L"x-schema:DTMTopologyScanSchema.xml");
            // Set last, so it is true only if the text loaded and its namespace matched. An
            // exception from either step is the expected way to learn that this is another
            // document, and is not logged.
            isTopology = true;
        }
        catch (...)
        {
            // Not a topology scan: one of the other scan documents.
        }
        if (isTopology)
        {
            const auto events = GetDtmEvents();
            RaiseEvent(events.Get(), __uuidof(IDtmEvents), L"OnScanResponse", {Text(invokeId), Text(response)}, where);
            return;
        }
        if (const auto scanEvents = GetScanEvents())
        {
            // Named objects keep both strings allocated until the call below has returned.
            const com::Bstr id(invokeId);
            const com::Bstr text(response);
            const HRESULT hr = scanEvents->OnScanResponse(id.Get(), text.Get());
            if (FAILED(hr))
            {
                Record(ELogLevel::LOG_LEVEL_ERROR, L"OnScanResponse failed!", std::to_wstring(static_cast<long>(hr)),
                       where);
            }
            return;
        }
        // The frame still gets an answer under its own `invokeId`, though without the content of
        // the response. A failure of this substitute is not recorded, hence the final `false`.
        if (GetFdtVersion() == EFdtVersion::Fdt12)
        {
            const auto events = GetDtmEvents();
            RaiseEvent(events.Get(), __uuidof(IDtmEvents), L"OnScanResponse",
                       {Text(invokeId), Text(EmptyScanDocument())}, where, false);
        }
    });
}

void CDTMBaseImpl::SignalError(const std::wstring& message)
{
    RaiseDtmEvent(L"OnErrorMessage", {SystemTagArgument(), Text(message)});
}

void CDTMBaseImpl::SignalOnlineStateChanged(bool online)
{
    RaiseDtmEvent(L"OnOnlineStateChanged", {SystemTagArgument(), com::Variant(online)});
}

void CDTMBaseImpl::SignalPreparedToReleaseCommunication()
{
    RaiseDtmEvent(L"OnPreparedToReleaseCommunication", {SystemTagArgument()});
}

void CDTMBaseImpl::SignalProgress(const std::wstring& title, std::int32_t percentage, bool show)
{
    // The percentage is passed on as given, without a range check. The cast selects the variant's
    // `long` form, which COM transports as a 32-bit integer.
    RaiseDtmEvent(L"OnProgress",
                  {SystemTagArgument(), Text(title), com::Variant(static_cast<long>(percentage)), com::Variant(show)});
}

void CDTMBaseImpl::SignalUploadFinished(const std::wstring& invokeId, bool success)
{
    RaiseTransferFinished(L"OnUploadFinished", invokeId, success);
}

void CDTMBaseImpl::SignalDownloadFinished(const std::wstring& invokeId, bool success)
{
    RaiseTransferFinished(L"OnDownloadFinished", invokeId, success);
}

// A transfer that succeeded leaves the data set and the device alike.
void CDTMBaseImpl::RaiseTransferFinished(std::wstring_view method, const std::wstring& invokeId, bool success,
                                         const std::source_location& where)
{
    LoggingFailures(GetTag(), where, [&] {
        // Done before the event, so a frame that queries the DTM from its handler already sees the
        // new values. Both setters notify the controls if the value changed. A failed transfer
        // leaves flag and state alone.
        if (success)
        {
            SetIsModifiedInDevice(false);
            SetDataSetState(EDataSetState::AllDataLoaded);
        }
        const CFrameCalls::CScope call(m_frameCalls);
        const auto events = GetDtmEvents();
        RaiseEvent(events.Get(), __uuidof(IDtmEvents), method, {Text(invokeId), com::Variant(success)}, where);
    });
}

void CDTMBaseImpl::SignalPrint(std::int32_t functionId, bool checkAvailability)
{
    const auto where = std::source_location::current();
    LoggingFailures(GetTag(), where, [&] {
        // The document is built before the frame call scope opens; if building it throws, no event
        // is raised.
        const std::wstring document = m_functionManager.CreatePrintFunctionCall(
            functionId, checkAvailability, EOperationPhase::NotSupported, EStandardFunction{});
        const CFrameCalls::CScope call(m_frameCalls);
        const auto events = GetDtmEvents();
        RaiseEvent(events.Get(), __uuidof(IDtmEvents), L"OnPrint", {SystemTagArgument(), Text(document)}, where);
    });
}

bool CDTMBaseImpl::SignalAuditTrailTransaction(bool start)
{
    bool accepted = false;
    const auto where = std::source_location::current();
    LoggingFailures(GetTag(), where, [&] {
        const CFrameCalls::CScope call(m_frameCalls);
        const auto trail = GetAuditTrailEvents();
        // A frame without audit trail events is a normal case: the answer is false and nothing is
        // recorded.
        if (!trail)
        {
            return;
        }
        const wchar_t* method = start ? L"OnStartTransaction" : L"OnEndTransaction";
        com::Variant answer;
        const HRESULT hr = com::NamedCaller(trail.Get(), __uuidof(IDtmAuditTrailEvents))
                               .Call(method, {SystemTagArgument()}, answer.Get());
        // The type is tested before V_BOOL reads the value. A call that succeeds but returns no
        // boolean counts as refused and is recorded with the code 0. Only VARIANT_TRUE, which is
        // -1, is a yes; a boolean holding 1 is not.
        accepted = SUCCEEDED(hr) && answer.Type() == VT_BOOL && V_BOOL(answer.Get()) == VARIANT_TRUE;
        if (!accepted)
        {
            Record(ELogLevel::LOG_LEVEL_ERROR, std::wstring(method) + L" failed!",
                   std::to_wstring(static_cast<long>(hr)), where);
        }
    });
    return accepted;
}

void CDTMBaseImpl::SignalAuditTrailEvent(const std::wstring& document)
{
    const auto where = std::source_location::current();
    LoggingFailures(GetTag(), where, [&] {
        // Validation comes first, so a document that makes it throw never reaches the frame.
        GetXMLLoader().Validate(L"CDTMBaseImpl::SignalAuditTrailEvent", document, true);
        const CFrameCalls::CScope call(m_frameCalls);
        const auto trail = GetAuditTrailEvents();
        RaiseEvent(trail.Get(), __uuidof(IDtmAuditTrailEvents), L"OnAuditTrailEvent",
                   {SystemTagArgument(), Text(document)}, where, false);
    });
}

void CDTMBaseImpl::RaiseDataAccessEvent(std::wstring_view method, const std::wstring& invokeId,
                                        const std::wstring& response, const std::source_location& where)
{
    LoggingFailures(GetTag(), where, [&] {
        const CFrameCalls::CScope call(m_frameCalls);
        const auto events = QueryContainer(__uuidof(IDtmSingleDeviceDataAccessEvents));
        // Without this interface the explorer view is not notified either, since the function
        // returns before both steps.
        if (!events)
        {
            return;
        }
        RaiseEvent(events.Get(), __uuidof(IDtmSingleDeviceDataAccessEvents), method, {Text(invokeId), Text(response)},
                   where, false);
        // Follows the event whether or not the frame's handler succeeded, as the result of
        // RaiseEvent is not looked at. The control gets the response alone, without `invokeId` or
        // the kind of access.
        m_uiManager.NotifyControl(std::wstring(ExplorerViewProgId), ENotifySingleDeviceDataAccessResponse, response);
    });
}

void CDTMBaseImpl::SignalItemListResponse(const std::wstring& invokeId, const std::wstring& response)
{
    // The location is taken here, so a record names this signal and not the shared helper.
    RaiseDataAccessEvent(L"OnItemListResponse", invokeId, response, std::source_location::current());
}

void CDTMBaseImpl::SignalWriteResponse(const std::wstring& invokeId, const std::wstring& response)
{
    RaiseDataAccessEvent(L"OnWriteResponse", invokeId, response, std::source_location::current());
}

void CDTMBaseImpl::SignalReadResponse(const std::wstring& invokeId, const std::wstring& response)
{
    RaiseDataAccessEvent(L"OnReadResponse", invokeId, response, std::source_location::current());
}
