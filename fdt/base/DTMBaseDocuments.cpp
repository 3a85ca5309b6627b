// The document entries: information, parameters, channels, functions, the ActiveX names of
// functions and the identification of a device type. None changes the DTM state.
#include "fdt/base/DTMBase.h"

#include "fdt/base/DTMBaseImpl.h"
#include "fdt/documents/DTMInformationDocument.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/module/Paths.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XmlDom.h"

#include <optional>

namespace
{
constexpr wchar_t ParameterNamespace[] = L"x-schema:DTMParameterSchema.xml";

std::wstring Location(std::string_view function)
{
    // The line is fixed at 0, so a location built here tells the function and the module but no
    // position.
    return FormatSourceLocation(function, "DTMBase", 0);
}
} // namespace

CXMLLoader& CDTMBase::Loader() const
{
    // A loader set on this object wins over the shared one. All validation in the document entries
    // goes through here, so replacing m_loader redirects it as a whole.
    return m_loader != nullptr ? *m_loader : GetXMLLoader();
}

// Validates the document as it stands and returns at once when it passes. Otherwise it lets the
// version extender's filter rewrite the text in place and validates again, so the caller's string
// may differ afterwards from what the hooks produced.
void CDTMBase::CheckOutgoingDocument(EOutgoingDocument kind, std::wstring& document, std::string_view function)
{
    try
    {
        // The location is left empty because a failure here is swallowed and leads to the filter.
        // Only CBaseException is taken that way; another exception type leaves the method without
        // filtering.
        Loader().Validate({}, document, true);
        return;
    }
    catch (const CBaseException&)
    {
        // A frame of an older FDT version lacks the schemas of the newer content: filter it out.
    }
    CFdtVersionExtenderBase* extender = Impl().GetVersionExtender();
    if (extender == nullptr)
    {
        ThrowError(EFrameworkError::NotInitialized, L"CFdtVersionExtenderBase");
    }
    CXMLTagFilterBase& filter = extender->GetXMLTagFilter();
    switch (kind)
    {
    case EOutgoingDocument::Information: filter.FilterInformationDocument(document); break;
    case EOutgoingDocument::Parameter: filter.FilterParameterDocument(document); break;
    case EOutgoingDocument::Functions: filter.FilterFunctionsDocument(document); break;
    }
    // Nothing catches this second failure here. It reaches the Protect call of TextEntry, and the
    // filtered text, already in the caller's string, is still handed out.
    Loader().Validate(Location(function), document, true);
}

// Shared frame of the entries that answer a text. The body runs only after the condition has been
// verified and writes into a local string, which becomes the BSTR at the end. A refused condition
// or a failing body still gives S_OK, with an empty or partly written text; only a null out
// pointer gives an error code.
HRESULT CDTMBase::TextEntry(EDTMCondition condition, std::string_view function, BSTR* out,
                            const std::function<void(std::wstring&)>& body, std::wstring_view answerRecord)
{
    LogEntry(function);
    if (out == nullptr)
    {
        return E_POINTER;
    }
    *out = nullptr;
    // Declared outside the protected block so that what the body wrote before an exception
    // survives for the log and the answer.
    std::wstring text;
    Protect([&] {
        Impl().VerifyCondition(condition);
        body(text);
    });
    if (!answerRecord.empty())
    {
        // Also after a failure, with whatever the text holds.
        Log(5, function, answerRecord, text);
    }
    *out = com::Bstr(text).Detach();
    return S_OK;
}

std::wstring CDTMBase::GetInformationXml()
{
    // A ready text from the device family wins. The base hook answers empty, so a family that
    // overrides only Callback_FillInformationDocument gets its document built and serialised
    // below.
    std::wstring information = Callback_GetInformation();
    if (information.empty())
    {
        CDTMInformationDocumentImpl document;
        // Set before the hook runs, so the family fills a document that already has its status.
        document.SetStatus(&Status());
        Callback_FillInformationDocument(document);
        information = document.GetXML();
    }
    return information;
}

HRESULT CDTMBase::_GetInformation(BSTR* information)
{
    constexpr std::string_view function = "CDTMBase::_GetInformation";
    return TextEntry(
        EDTMCondition::DtmInformation, function, information,
        [&](std::wstring& document) {
            // Assigned before the check, because the check works on the same string and may filter
            // it.
            document = GetInformationXml();
            CheckOutgoingDocument(EOutgoingDocument::Information, document, function);
        },
        L"Returned information XML");
}

// The first argument is not used: the whole parameter document is answered whatever path the frame
// passes.
HRESULT CDTMBase::_GetParameters(BSTR, BSTR* parameters)
{
    constexpr std::string_view function = "CDTMBase::_GetParameters";
    return TextEntry(
        EDTMCondition::DtmParameter, function, parameters,
        [&](std::wstring& document) {
            document = Impl().GetParameterDocument().GetParameters();
            CheckOutgoingDocument(EOutgoingDocument::Parameter, document, function);
        },
        L"Returned parameter document");
}

// Runs the checks from cheap to costly: state, user level, parsing, then lock, validation and the
// hook. Failures are collected, reported to the frame and logged, yet the result stays S_OK; the
// frame learns the outcome from the accepted flag.
HRESULT CDTMBase::_SetParameters(BSTR, BSTR parameters, VARIANT_BOOL* accepted)
{
    constexpr std::string_view function = "CDTMBase::_SetParameters";
    const std::wstring location = Location(function);
    // Converted before the null check on accepted, so that even a call refused with E_POINTER
    // leaves an excerpt in the log.
    const std::wstring incomingText = XmlDom::ToText(parameters);
    LogEntry(function, LogExcerpt(incomingText));
    if (accepted == nullptr)
    {
        return E_POINTER;
    }
    *accepted = VARIANT_FALSE;
    bool locked = false;
    std::optional<CBaseException> failure;
    try
    {
        Impl().VerifyCondition(EDTMCondition::DtmParameter);
        // An observer is refused before the text is parsed and before the lock is requested.
        if (Impl().GetUserInfo().GetUserLevel() == EUserLevel::Observer)
        {
            throw CBaseException(location, EFrameworkError::PermissionNotGranted);
        }
        // A text that does not parse at all fails here, before the frame is asked for its lock.
        CDTMParameterDocumentImpl incoming;
        incoming.Initialize(nullptr, incomingText);
        // A refused lock throws nothing: accepted stays VARIANT_FALSE and no message is sent from
        // here.
        if (Impl().GetPersistenceManager().LockDataSet())
        {
            locked = true;
            // This second load validates against the schemas and serves only the namespace check.
            // The hook receives the incoming document parsed earlier, so both must come from the
            // same text.
            const XmlDocumentPtr validated = Loader().LoadFromString(incomingText, true, g_FdtNamespaceManager);
            Loader().CheckNamespace(*validated.Get(), ParameterNamespace);
            const bool changed = Callback_SetParameters(incoming);
            *accepted = VARIANT_TRUE;
            // Accepted and changed are separate answers. With the base hook, which returns false,
            // valid parameters are accepted while the data set state stays as it was and no save
            // is requested.
            if (changed)
            {
                Impl().SetDataSetState(EDataSetState::ValidModified);
                Impl().GetPersistenceManager().RequestSaveIfDirty();
            }
        }
    }
    catch (...)
    {
        // Only collected here. Reporting happens after the handler, and the unlock follows on both
        // the good and the failed path.
        failure = CollectCurrent(location);
    }
    if (failure)
    {
        // A DTM that is not initialised or is terminated tells the frame nothing.
        if (IsLive())
        {
            // The frame gets two messages in this order: the particular cause, then the general
            // one that the parameter document was rejected.
            Impl().SignalError(failure->GetMessage());
            Impl().SignalError(CBaseException({}, EFrameworkError::ParameterDocumentRejected).GetMessage());
        }
        GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, GetTag(), failure->GetSource(), failure->GetMessage(),
                        failure->GetDetails());
    }
    if (locked)
    {
        // The last release of the lock first asks the frame to save a dirty data set.
        Protect([&] { Impl().GetPersistenceManager().UnlockDataSet(); });
    }
    return S_OK;
}

HRESULT CDTMBase::_GetChannels(IDispatch** channels)
{
    LogEntry("CDTMBase::_GetChannels");
    if (channels == nullptr)
    {
        return E_POINTER;
    }
    *channels = nullptr;
    // A refused call says so: a null collection with S_OK would read as an empty one.
    const bool handed = Protect([&] {
        Impl().VerifyCondition(EDTMCondition::DtmChannel);
        // The frame gets the view and not the dictionary itself. Detach passes the reference to
        // the caller, who has to release it.
        com::Ptr<IChannelDictionary> view = Impl().GetChannelView();
        if (!view)
        {
            ThrowError(EFrameworkError::NotInitialized, L"CChannelDictionary");
        }
        *channels = view.Detach();
    });
    return handed ? S_OK : E_FAIL;
}

// Passes no answer record, so TextEntry logs the call but not the class id found. The ProgId entry
// below works the same way.
HRESULT CDTMBase::_GetActiveXGuid(BSTR functionCall, BSTR* classId)
{
    return TextEntry(EDTMCondition::DtmActiveXInformation, "CDTMBase::_GetActiveXGuid", classId,
                     [&](std::wstring& text) {
                         text = Impl().GetFunctionManager().FindActiveXClassId(XmlDom::ToText(functionCall));
                     });
}

HRESULT CDTMBase::_GetActiveXProgId(BSTR functionCall, BSTR* progId)
{
    return TextEntry(EDTMCondition::DtmActiveXInformation, "CDTMBase::_GetActiveXProgId", progId,
                     [&](std::wstring& text) {
                         text = Impl().GetFunctionManager().FindActiveXProgId(XmlDom::ToText(functionCall));
                     });
}

HRESULT CDTMBase::_GetFunctions(BSTR operationPhase, BSTR* functions)
{
    constexpr std::string_view function = "CDTMBase::_GetFunctions";
    return TextEntry(EDTMCondition::GetFunctions, function, functions, [&](std::wstring& document) {
        document = Impl().GetFunctionManager().GetXML(XmlDom::ToText(operationPhase));
        // The functions document goes through the same validate and filter steps as information
        // and parameters, with its own filter.
        CheckOutgoingDocument(EOutgoingDocument::Functions, document, function);
    });
}

HRESULT CDTMBase::_InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* accepted)
{
    return FlagEntry(EDTMCondition::InvokeFunctionRequest, "CDTMBase::_InvokeFunctionRequest", accepted, [&] {
        // The body answers true as soon as ExecuteFunction returns, so a refusal can only show
        // itself as an exception.
        Impl().GetFunctionManager().ExecuteFunction(XmlDom::ToText(invokeId), XmlDom::ToText(functionCall));
        return true;
    });
}

HRESULT CDTMBase::_PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* accepted)
{
    return FlagEntry(EDTMCondition::PrivateDialogEnabled, "CDTMBase::_PrivateDialogEnabled", accepted, [&] {
        // VARIANT_TRUE is -1, so the comparison turns the COM flag into a plain bool: -1 gives
        // true and 0 gives false.
        Impl().CanOpenPrivateDialog(enabled == VARIANT_TRUE);
        return true;
    });
}

// Tests the protocol first, then the device type, and asks the identification hook only when both
// pass. A refusal leaves the result empty and still ends in S_OK, with the reason sent to the
// frame as a message.
HRESULT CDTMBase::_GetDeviceIdentificationInformation(BSTR deviceType, BSTR protocolId, BSTR* identification)
{
    constexpr std::string_view function = "CDTMBase::_GetDeviceIdentificationInformation";
    return TextEntry(EDTMCondition::DtmInformation2, function, identification, [&](std::wstring& result) {
        const std::wstring protocol = XmlDom::ToText(protocolId);
        // A local device type read from the caller's XML; the DTM's own device type is not
        // touched.
        CDeviceType described(XmlDom::ToText(deviceType), &Status());
        // Refusals and the missing schema are only told to the frame: the exceptions are built
        // for their display texts and never thrown.
        const auto tell = [&](EFrameworkError code) {
            Impl().SignalError(CBaseException(Location(function), code).GetMessage());
        };
        if (!described.HasProtocol(protocol))
        {
            tell(EFrameworkError::ProtocolNotSupported);
            return;
        }
        // The base hook answers false, so a family that does not override it refuses every device
        // type here.
        if (!Callback_IsDeviceTypeSupported(described))
        {
            tell(EFrameworkError::DeviceTypeNotSupported);
            return;
        }
        result = Callback_GetDeviceIdentificationInformation(described, protocol);
        const std::wstring schema = CombinePath(Impl().GetXMLSchemaPath(), protocol);
        // Checked after the result is set: a missing schema produces a message, but the
        // identification is still returned. The test asks only whether something exists under that
        // path.
        if (GetFileAttributesW(schema.c_str()) == INVALID_FILE_ATTRIBUTES)
        {
            tell(EFrameworkError::ProtocolSchemaNotFound);
        }
    });
}
