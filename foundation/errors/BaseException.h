#pragma once
// The one exception type of the DTM server, and the one place that classifies whatever is in
// flight. Every catch chain of the server is a thin wrapper over ClassifyCurrentException.
#include <windows.h>

#include <comdef.h>

#include <cstdint>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

// Framework error codes; each has an English default text (GetErrorTexts).
enum class EFrameworkError : std::uint16_t
{
    NotSpecified = 512,
    InvalidIndex = 513,
    InvalidConversion = 514,
    OutOfMemory = 515,
    UnknownError = 516,
    InternalError = 517,
    InvalidStateTransition = 518,
    MissingResource = 519,
    LanguageNotSupported = 520,
    MissingRegistryEntry = 521,
    StreamError = 522,
    InvalidKey = 523,
    ItemNotFound = 524,
    RejectedByStateMachine = 525,
    InvalidXmlFormat = 526,
    SchemaPathNotAvailable = 527,
    NotInitialized = 528,
    DataSetLocked = 529,
    FunctionNotFound = 530,
    NotSupported = 531,
    FunctionHasNoActiveX = 532,
    FunctionHasNoDocumentation = 533,
    CreateComObjectFailed = 534,
    InvalidProgId = 535,
    NoProtocols = 536,
    OpenViews = 537,
    DtmBusy = 538,
    NotInTopology = 539,
    InterfaceNotSupported = 540,
    ParameterDocumentRejected = 541,
    InvalidCommunicationPointer = 542,
    CannotCreateObject = 543,
    CreateThreadFailed = 544,
    MissingXmlAttribute = 545,
    InvalidCommunicationReference = 546,
    InvokeIdModified = 547,
    GitRegistrationFailed = 548,
    ComWrapperException = 549,
    StandardException = 550,
    InvalidArgument = 551,
    XmlElementNotFound = 552,
    TypeMismatch = 553,
    UnknownType = 554,
    InvalidCommunicationData = 555,
    InformationNotAvailable = 556,
    ProtocolNotSupported = 557,
    InvalidXPath = 558,
    InvalidTagCharacter = 559,
    UnknownParameter = 560,
    DataSetCannotBeLocked = 561,
    DataSetCannotBeUnlocked = 562,
    FdtCommunicationError = 563,
    Dpv1Error = 564,
    Timeout = 565,
    ConnectionAborted = 566,
    RequestDenied = 567,
    NoResponse = 568,
    ChannelParametersRejected = 569,
    NoJobForRequest = 570,
    UnsupportedFdtVersion = 571,
    MissingFile = 572,
    SchemaVersionError = 573,
    ProtocolSchemaNotFound = 574,
    DeviceTypeNotSupported = 575,
    ChannelScanFailed = 576,
    ChannelProtected = 577,
    NoConnection = 578,
    UnexpectedResponse = 579,
    InsufficientMarshaling = 580,
    UnexpectedFileContent = 581,
    ChannelNotFound = 582,
    FrameCallFailed = 583,
    UnknownExportedVariable = 584,
    PermissionNotGranted = 585,
};

// Exported for modules built against the server; nothing here derives from it, but every
// catch chain still catches it.
class __declspec(dllexport) IBaseExceptionAdapter
{
public:
    IBaseExceptionAdapter() = default;
    IBaseExceptionAdapter(const IBaseExceptionAdapter&) = default;
    IBaseExceptionAdapter& operator=(const IBaseExceptionAdapter&) = default;
    virtual ~IBaseExceptionAdapter();
    virtual std::uint16_t GetErrorCode() const = 0;
    virtual std::wstring GetSource() const = 0;
    virtual std::wstring GetDetails() const = 0;
};

// "Function (file:line)": the first argument of every throw and the source of every record.
std::wstring FormatSourceLocation(std::string_view function, std::string_view file, unsigned line);
std::wstring FormatSourceLocation(const std::source_location& where = std::source_location::current());
// "Report:\nDescription: ...\nError Message: ...\nSource: ...\n"
std::wstring FormatComError(const _com_error& error);

class CBaseException
{
public:
    CBaseException() = default;
    CBaseException(std::wstring source, std::uint16_t code, std::wstring details);
    CBaseException(std::wstring source, EFrameworkError code, std::wstring details = {})
        : CBaseException(std::move(source), static_cast<std::uint16_t>(code), std::move(details))
    {}
    CBaseException(std::wstring source, std::wstring message, std::wstring details); // code 512
    CBaseException(std::wstring source, const _com_error& error);                    // code 549
    CBaseException(std::wstring source, const std::exception& error);                // code 550
    CBaseException(std::wstring source, const CBaseException& inner);                // inner + a trace line
    CBaseException(std::wstring source, const IBaseExceptionAdapter& adapter);
    virtual ~CBaseException() = default;

    bool IsSet() const { return m_set; }
    std::uint16_t GetErrorCode() const { return m_code; }
    std::wstring GetSource() const { return m_source; }
    std::wstring GetDetails() const { return m_details; }
    void SetDetails(std::wstring details) { m_details = std::move(details); }
    std::wstring GetErrorTextKey() const;
    virtual std::wstring GetMessage() const;
    [[noreturn]] virtual void Rethrow(const std::wstring& source) const;
    void AddSource(const std::wstring& source);
    std::wstring Format(std::wstring pattern) const;
    // 0x80040000 | code, with the thread's COM error information set where it can be made.
    HRESULT ReportComError(REFCLSID classId, REFIID interfaceId) const;
    HRESULT ToHResult() const { return static_cast<HRESULT>(0x80040000u | m_code); }

private:
    std::wstring m_source;
    std::wstring m_details;
    std::wstring m_message;
    std::uint16_t m_code = 512;
    bool m_set = false;
};

// Throws CBaseException(FormatSourceLocation(where), code, details).
[[noreturn]] void ThrowError(EFrameworkError code, std::wstring details = {},
                             const std::source_location& where = std::source_location::current());

// What is in flight, in the one order of every catch chain: CBaseException, _com_error, a
// thrown _bstr_t text, std::exception, IBaseExceptionAdapter, anything else.
enum class ECaughtKind
{
    Base,
    Com,
    Text,
    Standard,
    Adapter,
    Unknown
};

struct CaughtException
{
    ECaughtKind kind = ECaughtKind::Unknown;
    // Converted as the rethrow pattern does, with `source` as the new trace line: the inner
    // trace gains one line, the others become 549, 512 (text as message), 550, the adapter's
    // code, or 516.
    CBaseException error;
    // The record that the log pattern writes: its source, message and details.
    std::wstring logSource;
    std::wstring logMessage;
    std::wstring logDetails;
};

// Must be called inside a catch block. `source` is the handling method's location.
CaughtException ClassifyCurrentException(const std::wstring& source);

// The wrappers. Each must be called inside a catch block.
[[noreturn]] void RethrowCurrent(const std::wstring& source);             // pattern 1
CBaseException CollectCurrent(const std::wstring& source);                // pattern 2
void LogCurrent(const std::wstring& context, const std::wstring& source); // pattern 3, level 1

// Runs body; whatever escapes it is logged at level 1 under `context` and turned into an
// HRESULT (0x80040000 | code). For COM entry points and thread functions: nothing escapes.
HRESULT GuardedCall(const std::wstring& context, const std::function<void()>& body,
                    const std::source_location& where = std::source_location::current());
