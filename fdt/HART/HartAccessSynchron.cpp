/*
 * Turns the provider's request and response pairs into blocking calls. An exchange draws a fresh
 * invoke id, sends XML made by m_builder, waits for the answer to that id and loads it into
 * m_extractor, from which the results are read. Connect must come before DataExchange and
 * Disconnect, because both put the provider's communication reference into their telegrams. The
 * exchanges do not take ownership themselves; that is left to the caller. Errors leave as
 * exceptions, except in Abort, which only logs them.
 */
#include "fdt/HART/HartAccessSynchron.h"

#include "fdt/communication/CommunicationProvider.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/module/CommunicationError.h"
#include "foundation/text/Conversions.h"
#include "foundation/threads/IdGenerator.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"

#include <source_location>

namespace
{
// The default argument is evaluated where Where is called, so file and line are the caller's
// without being passed.
std::wstring Where(std::string_view operation, const std::source_location& where = std::source_location::current())
{
    return FormatSourceLocation(operation, where.file_name(), where.line());
}

void Trace(const wchar_t* message, const std::wstring& document)
{
    GetLogger().Log(ELogLevel::LOG_LEVEL_TRACE, L"", [&] {
        return CLogRecord{Where("CHartAccessSynchron::DataExchange"), message, document};
    });
}
} // namespace

// Only stores the values; m_builder gets the version when Connect runs.
void CHartAccessSynchron::SetConnectionSettings(const std::wstring& tag, std::uint8_t shortAddress,
                                                const std::wstring& systemTag, const SchemaVersion& version)
{
    m_tag = tag;
    m_shortAddress = shortAddress;
    m_systemTag = systemTag;
    m_version = version;
}

bool CHartAccessSynchron::ObtainOwnership(DWORD milliseconds)
{
    return Provider().ObtainOwnership(milliseconds);
}

void CHartAccessSynchron::ReleaseOwnership()
{
    Provider().ReleaseOwnership();
}

// Without a provider this throws NotInitialized instead of answering false.
bool CHartAccessSynchron::IsConnected()
{
    return Provider().IsConnected();
}

// The schema version can only go down. If 1.2.1 is asked for, the own schemas give 1.2 and the
// parent reports 1.1, the connect request is built with 1.2 and later telegrams with 1.1.
void CHartAccessSynchron::Connect(const std::wstring& tag, std::uint8_t shortAddress, const std::wstring& systemTag,
                                  const SchemaVersion& version)
{
    try
    {
        // Stored before anything is sent, so Reconnect can repeat an attempt that failed.
        SetConnectionSettings(tag, shortAddress, systemTag, version);
        auto& provider = Provider();
        provider.ClearAll();

        const SchemaVersion own = GetSchemaVersion();
        if (own.Compare(m_version) < 0)
            m_version = own;
        m_builder.SetSchemaVersion(m_version);

        const std::wstring invokeId = CIdGenerator::GetGuid();
        provider.ConnectRequest(invokeId, hartProtocolId, m_builder.BuildConnectRequest(tag, shortAddress, systemTag));
        ValidateResponseXML(AwaitResponse(invokeId, m_connectTimeout));

        // An answer without a communication error is not enough: later telegrams need the
        // reference text, and the provider must also have reached the connected state.
        if (provider.GetCommunicationReferenceText().empty() ||
            provider.GetConnectionState() != EConnectionState::Connected)
            ThrowError(EFrameworkError::NoConnection);

        // Read only after the connection stands, so the parent's limit affects the telegrams that
        // follow, not the connect request.
        const SchemaVersion parent = provider.GetParentSchemaVersion();
        if (parent.Compare(m_version) < 0)
        {
            m_version = parent;
            m_builder.SetSchemaVersion(m_version);
        }
    }
    catch (...)
    {
        RethrowCurrent(Where("CHartAccessSynchron::Connect"));
    }
}

void CHartAccessSynchron::Reconnect()
{
    // The arguments are the members themselves, so storing them again changes nothing. A version
    // lowered by an earlier Connect stays lowered and is the starting point here.
    Connect(m_tag, m_shortAddress, m_systemTag, m_version);
}

void CHartAccessSynchron::Disconnect()
{
    try
    {
        auto& provider = Provider();
        const std::wstring invokeId = CIdGenerator::GetGuid();
        provider.DisconnectRequest(invokeId,
                                   m_builder.BuildDisconnectRequest(provider.GetCommunicationReferenceText()));
        ValidateResponseXML(AwaitResponse(invokeId, m_disconnectTimeout));
    }
    catch (...)
    {
        RethrowCurrent(Where("CHartAccessSynchron::Disconnect"));
    }
}

std::wstring CHartAccessSynchron::DataExchange(std::uint8_t commandNumber, const std::wstring& requestData,
                                               CHARTDataExchangeResult& result)
{
    try
    {
        auto& provider = Provider();
        const std::wstring request =
            m_builder.BuildDataExchangeRequest(commandNumber, provider.GetCommunicationReferenceText(), requestData);
        const std::wstring invokeId = CIdGenerator::GetGuid();
        Trace(L"XML sent to communication DTM", request);
        provider.TransactionRequest(invokeId, request);

        const std::wstring response = AwaitResponse(invokeId, m_dataExchangeTimeout);
        Trace(L"XML received from communication DTM", response);
        ValidateResponseXML(response);
        // The extractor now holds this answer. If command 3 was sent and the answer names 48, its
        // data is refused and does not reach the caller.
        if (m_extractor.GetCommandNumber() != commandNumber)
            ThrowError(EFrameworkError::InvalidCommunicationData, L"Mismatch of request and response command number.");
        // Both parts are extracted before result is assigned, so an answer that fails here leaves
        // the caller's result as it was.
        const CHARTDataExchangeResult status = m_extractor.GetDataExchangeResult();
        std::wstring reply = m_extractor.GetByteArray();
        result = status;
        return reply;
    }
    catch (...)
    {
        RethrowCurrent(Where("CHartAccessSynchron::DataExchange"));
    }
}

// Does not wait for an answer and lets no exception of its try block out. AwaitResponse depends on
// this: a failing abort must not replace the NoResponse error it is about to throw.
void CHartAccessSynchron::Abort()
{
    try
    {
        auto& provider = Provider();
        provider.Abort(m_builder.BuildAbort(provider.GetCommunicationReferenceText()));
    }
    catch (...)
    {
        LogCurrent(L"", Where("CHartAccessSynchron::Abort"));
    }
}

// Leaves the answer loaded in m_extractor, which DataExchange reads afterwards; it must therefore
// run before any of the extractor's getters.
void CHartAccessSynchron::ValidateResponseXML(const std::wstring& response)
{
    try
    {
        // Parsed once: the extractor's document answers both questions.
        m_extractor.LoadXML(response);
        if (HasCommunicationError(m_extractor.Document()))
            ThrowError(EFrameworkError::FdtCommunicationError, LogExcerpt(response));
    }
    catch (...)
    {
        RethrowCurrent(Where("CHartAccessSynchron::ValidateResponseXML"));
    }
}

// Finds the own version by validating a sample connect request. The sample comes from a separate
// builder, so the version set on m_builder has no influence. On failure the caller gets the
// version as far as it was read, not an exception.
SchemaVersion CHartAccessSynchron::GetSchemaVersion() const
{
    SchemaVersion version;
    try
    {
        // Validation adds the schema's default attributes, schemaVersion among them. Without the
        // frame's schemas there is none, and an empty text is no version to parse.
        const auto sample = GetXMLLoader().LoadFromString(CHartXMLBuilder().BuildConnectRequest(L"tag", 1, L"systag"),
                                                          true, g_NullNamespaceManager);
        const std::wstring text = CXMLUtilities::GetAttributeValue(sample.Get(), L"//FDT", L"schemaVersion", false);
        if (!text.empty())
            version.Parse(text);
    }
    catch (...)
    {
        // The version read so far is the answer.
    }
    return version;
}

CCommunicationProvider& CHartAccessSynchron::Provider() const
{
    if (!m_provider)
        ThrowError(EFrameworkError::NotInitialized);
    return *m_provider;
}

// Returns only an answer that arrived and was not aborted. A timeout also sends an abort to the
// parent before throwing; the other failures just throw. The error text is the number of the wait
// result, so for an aborted record it is the number of Response.
std::wstring CHartAccessSynchron::AwaitResponse(const std::wstring& invokeId, DWORD milliseconds)
{
    CPendingRequest record;
    const EWaitResult result = Provider().WaitForResponse(invokeId, record, milliseconds);
    if (result == EWaitResult::Response && !record.IsAborted())
        return record.GetResponse();
    if (result == EWaitResult::Timeout)
        Abort();
    ThrowError(EFrameworkError::NoResponse, CConversions::to_string(static_cast<int>(result)));
}
