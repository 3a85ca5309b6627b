/*
 * Sends requests to the parent over COM and matches the answers, which come in on the events
 * thread, with records kept in m_pending by invoke id. A request registers its record under
 * m_mainLock and calls the parent with that lock released. The event handler takes the record out,
 * updates the state and hands it to m_mailbox, where WaitForResponse picks it up. Whoever takes a
 * record out settles it, so an answer and a time-out cannot both handle one request. Where both
 * locks are held, m_mainLock is taken before m_pendingLock. Initialize starts the events thread,
 * which runs on until the destructor.
 */
#include "fdt/communication/CommunicationProvider.h"

#include "fdt/communication/CommunicationDocuments.h"
#include "fdt/communication/CommunicationEventsProxy.h"

#include "foundation/errors/BaseException.h"
#include "foundation/module/CommunicationError.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/threads/FrameCalls.h"
#include "foundation/threads/GIT.h"
#include "foundation/threads/MessagePump.h"
#include "foundation/xml/XmlDom.h"
#include "platform/com/Owners.h"

#include <Fdt.h>

#include <source_location>

namespace
{
// The trace line of an operation, named as its callers know it.
std::wstring Where(std::string_view operation, const std::source_location& where = std::source_location::current())
{
    return FormatSourceLocation(operation, where.file_name(), where.line());
}

std::wstring Key(const std::wstring& invokeId)
{
    // Lower case makes the lookup independent of the parent's spelling: an answer for "AB-1" finds
    // the request sent as "ab-1". CEventsLink folds its keys in the same way.
    return CStringUtilities::ToLower(invokeId);
}

bool Accepted(HRESULT result, VARIANT_BOOL accepted)
{
    // A call can succeed and still carry a refusal in its out argument, so both values count.
    return SUCCEEDED(result) && accepted == VARIANT_TRUE;
}

// 549 with the HRESULT as signed decimal for a failed call, 567 for a refusal.
[[noreturn]] void ThrowRefused(HRESULT result, std::string_view operation)
{
    // E_FAIL (0x80004005), for example, appears in the error as -2147467259.
    if (FAILED(result))
        throw CBaseException(Where(operation), EFrameworkError::ComWrapperException,
                             CConversions::to_string(static_cast<long>(result)));
    throw CBaseException(Where(operation), EFrameworkError::RequestDenied);
}

constexpr DWORD eventsThreadReadyWait = 10000;
constexpr int communicationErrorAbort = 1;
} // namespace

// The link exists from construction on, so the destructor can detach it even when Initialize was
// never called or failed.
CCommunicationProvider::CCommunicationProvider() : m_link(std::make_shared<CEventsLink>()) {}

CCommunicationProvider::~CCommunicationProvider()
{
    StopEventsThread();
}

void CCommunicationProvider::Initialize(IDTMStatus* status, IFdtInterfaceAccess* access)
{
    try
    {
        if (!status)
            ThrowError(EFrameworkError::InvalidArgument, L"poDTMStatus == NULL");
        // Without a separate access object the status object is asked whether it offers that
        // interface as well.
        if (!access)
            access = dynamic_cast<IFdtInterfaceAccess*>(status);
        if (!access)
            ThrowError(EFrameworkError::InvalidArgument);
        // Runs before the lock is taken and before any member is set: the wait inside dispatches
        // messages, and a failed start leaves the provider uninitialized. A later Initialize finds
        // the thread running and returns from here at once.
        StartEventsThread();
        CAutoLock lock(m_mainLock);
        m_status = status;
        m_access = access;
        m_mailbox.SetReleasing(false);
        m_mailbox.SetEnabled(true);
        m_initialized = true;
    }
    catch (...)
    {
        RethrowCurrent(Where("CCommunicationProvider::Initialize"));
    }
}

void CCommunicationProvider::Uninitialize()
{
    {
        CAutoLock lock(m_mainLock);
        if (!m_initialized)
            return;
        // From here on no event touches the status object, which goes below.
        m_initialized = false;
    }
    // Must come before m_status and m_access are cleared, since it fetches the parent through the
    // one and signals the state through the other. It does not ask for m_initialized, which is
    // false by now.
    SendAbortIfConnected();
    CAutoLock lock(m_mainLock);
    // The mailbox is disabled before it is cleared, while the main lock keeps event handlers out.
    m_mailbox.SetEnabled(false);
    ClearAll();
    m_status = nullptr;
    m_access = nullptr;
    // EndOptimization releases a COM pointer, which may call into another apartment, so the lock
    // is given up first.
    lock.Unlock();
    EndOptimization();
}

void CCommunicationProvider::BeginRelease()
{
    m_mailbox.SetReleasing(true);
}

bool CCommunicationProvider::IsInitialized()
{
    CAutoLock lock(m_mainLock);
    return m_initialized;
}

bool CCommunicationProvider::IsConnected()
{
    CAutoLock lock(m_mainLock);
    // m_initialized is tested first because m_status is null before Initialize and after
    // Uninitialize.
    return m_initialized && m_status->GetState() == EDTMState::Online;
}

EConnectionState CCommunicationProvider::GetConnectionState()
{
    CAutoLock lock(m_mainLock);
    return m_connectionState;
}

std::wstring CCommunicationProvider::GetCommunicationReferenceText()
{
    CAutoLock lock(m_mainLock);
    return m_reference;
}

SchemaVersion CCommunicationProvider::GetParentSchemaVersion()
{
    CAutoLock lock(m_mainLock);
    return m_parentVersion;
}

bool CCommunicationProvider::ObtainOwnership(DWORD milliseconds)
{
    const DWORD result = WaitForSingleObject(m_ownership.get(), milliseconds);
    // WAIT_ABANDONED also grants the mutex: its former owner ended without releasing it. On true
    // the caller must call ReleaseOwnership from the same thread, as a mutex belongs to the thread
    // that waited for it.
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void CCommunicationProvider::ReleaseOwnership()
{
    ReleaseMutex(m_ownership.get());
}

void CCommunicationProvider::ConnectRequest(const std::wstring& invokeId, const std::wstring& protocolId,
                                            const std::wstring& request)
{
    constexpr std::string_view operation = "CCommunicationProvider::ConnectRequest";
    try
    {
        CAutoLock lock(m_mainLock);
        RequireInitialized();
        m_status->VerifyCondition(EDTMCondition::CommunicationConnectRequest);
        // A reference that is set means an open connection; it is filled by the connect answer and
        // cleared by SignalDisconnected and SignalConnectionLost.
        if (!m_reference.empty())
            throw CBaseException(Where(operation), alreadyConnectedError, L"");
        const CFrameCalls::CScope call(OutgoingCalls());
        const auto parent = GetParent();
        if (!parent)
            ThrowError(EFrameworkError::InvalidCommunicationPointer);
        // Signalled before the call: an answer may set Online while the call is still running, and
        // a later GoingOnline would overwrite it.
        SignalGoingOnline();
        RegisterPendingRequest(EPendingRequestKind::Connect, invokeId, request);
        // Events need the main lock on the events thread, so holding it across the call could
        // block a parent that answers before it returns.
        lock.Unlock();

        // The parent may answer before the call returns: the request is registered already.
        const auto sink = GetGIT().GetInterface<IFdtCommunicationEvents>(m_link->GetCookie());
        VARIANT_BOOL accepted = VARIANT_FALSE;
        const HRESULT result = parent->ConnectRequest(sink.Get(), com::Bstr(invokeId).Get(),
                                                      com::Bstr(protocolId).Get(), com::Bstr(request).Get(), &accepted);

        CAutoLock again(m_mainLock);
        if (Accepted(result, accepted))
            return;
        // Takes the record out, unless an answer has done so already, and moves the state back
        // from GoingOnline.
        UnregisterPendingRequest(invokeId);
        // Also clears a reference that an early answer may have stored although the request was
        // then refused.
        SignalDisconnected();
        ThrowRefused(result, operation);
    }
    catch (...)
    {
        RethrowCurrent(Where(operation));
    }
}

void CCommunicationProvider::DisconnectRequest(const std::wstring& invokeId, const std::wstring& request)
{
    constexpr std::string_view operation = "CCommunicationProvider::DisconnectRequest";
    try
    {
        CAutoLock lock(m_mainLock);
        RequireInitialized();
        m_status->VerifyCondition(EDTMCondition::CommunicationDisconnectRequest);
        // Only an open connection can be closed, and its reference is the sign of one.
        if (m_reference.empty())
            ThrowError(EFrameworkError::InvalidCommunicationReference);
        const CFrameCalls::CScope call(OutgoingCalls());
        const auto parent = GetParent();
        if (!parent)
            ThrowError(EFrameworkError::InvalidCommunicationPointer);
        // As for a connect, the state changes before the call so that an answer during the call
        // has the last word.
        SignalGoingOffline();
        RegisterPendingRequest(EPendingRequestKind::Disconnect, invokeId, request);
        lock.Unlock();

        VARIANT_BOOL accepted = VARIANT_FALSE;
        const HRESULT result =
            parent->DisconnectRequest(com::Bstr(invokeId).Get(), com::Bstr(request).Get(), &accepted);

        CAutoLock again(m_mainLock);
        if (Accepted(result, accepted))
            return;
        UnregisterPendingRequest(invokeId);
        // PutStateBack has normally restored Online by now. The test keeps an abort that came in
        // during the call from being overwritten: ConnectionLost must not turn back into
        // Connected.
        if (m_connectionState == EConnectionState::Disconnecting)
            SignalOnline();
        ThrowRefused(result, operation);
    }
    catch (...)
    {
        RethrowCurrent(Where(operation));
    }
}

void CCommunicationProvider::TransactionRequest(const std::wstring& invokeId, const std::wstring& request)
{
    constexpr std::string_view operation = "CCommunicationProvider::TransactionRequest";
    try
    {
        CAutoLock lock(m_mainLock);
        RequireInitialized();
        m_status->VerifyCondition(EDTMCondition::CommunicationTransactionRequest);
        if (m_reference.empty())
            ThrowError(EFrameworkError::InvalidCommunicationReference);
        const CFrameCalls::CScope call(OutgoingCalls());
        const auto parent = GetParent();
        if (!parent)
            ThrowError(EFrameworkError::InvalidCommunicationPointer);
        // A transaction leaves the connection state alone, so a refusal below has only the record
        // to remove.
        RegisterPendingRequest(EPendingRequestKind::Transaction, invokeId, request);
        lock.Unlock();

        VARIANT_BOOL accepted = VARIANT_FALSE;
        const HRESULT result =
            parent->TransactionRequest(com::Bstr(invokeId).Get(), com::Bstr(request).Get(), &accepted);
        if (Accepted(result, accepted))
            return;
        UnregisterPendingRequest(invokeId);
        ThrowRefused(result, operation);
    }
    catch (...)
    {
        RethrowCurrent(Where(operation));
    }
}

void CCommunicationProvider::Abort(const std::wstring& document)
{
    try
    {
        CAutoLock lock(m_mainLock);
        RequireInitialized();
        m_status->VerifyCondition(EDTMCondition::CommunicationAbort);
        const CFrameCalls::CScope call(OutgoingCalls());
        const auto parent = GetParent();
        if (!parent)
            ThrowError(EFrameworkError::InvalidCommunicationPointer);
        // The waiters are released before the parent is called; an answer that arrives during the
        // abort then finds no record and changes nothing for them.
        AbortPendingRequests();
        lock.Unlock();

        parent->Abort(com::Bstr(document).Get()); // the parent's answer changes nothing here

        CAutoLock again(m_mainLock);
        SignalDisconnected();
    }
    catch (...)
    {
        RethrowCurrent(Where("CCommunicationProvider::Abort"));
    }
}

std::wstring CCommunicationProvider::GetSupportedProtocols()
{
    try
    {
        CAutoLock lock(m_mainLock);
        RequireInitialized();
        m_status->VerifyCondition(EDTMCondition::CommunicationGetSupportedProtocols);
        const CFrameCalls::CScope call(OutgoingCalls());
        const auto parent = GetParent();
        if (!parent)
            ThrowError(EFrameworkError::InvalidCommunicationPointer);
        // The parent pointer is a counted reference of its own, so it stays valid after the lock
        // is released.
        lock.Unlock();

        com::Bstr protocols;
        const HRESULT result = parent->GetSupportedProtocols(protocols.Out());
        if (FAILED(result))
            ThrowError(EFrameworkError::ComWrapperException, CConversions::to_string(static_cast<long>(result)));
        return protocols.Text();
    }
    catch (...)
    {
        RethrowCurrent(Where("CCommunicationProvider::GetSupportedProtocols"));
    }
}

void CCommunicationProvider::RefuseSequence(EDTMCondition condition, std::string_view operation)
{
    try
    {
        CAutoLock lock(m_mainLock);
        RequireInitialized();
        // The state check comes before the refusal, so a sequence call in the wrong state can
        // report that error and not NotSupported.
        m_status->VerifyCondition(condition);
        ThrowError(EFrameworkError::NotSupported);
    }
    catch (...)
    {
        RethrowCurrent(Where(operation));
    }
}

void CCommunicationProvider::SequenceBegin()
{
    RefuseSequence(EDTMCondition::CommunicationSequenceBegin, "CCommunicationProvider::SequenceBegin");
}

void CCommunicationProvider::SequenceStart()
{
    RefuseSequence(EDTMCondition::CommunicationSequenceStart, "CCommunicationProvider::SequenceStart");
}

void CCommunicationProvider::SequenceEnd()
{
    RefuseSequence(EDTMCondition::CommunicationSequenceEnd, "CCommunicationProvider::SequenceEnd");
}

EWaitResult CCommunicationProvider::WaitForResponse(const std::wstring& invokeId, CPendingRequest& record,
                                                    DWORD milliseconds)
{
    // The record serves as the search pattern on the way in and takes the result on the way out.
    record.SetInvokeId(invokeId);
    record.SetKind(EPendingRequestKind::Wanted);
    const EWaitResult result = m_mailbox.Wait(record, milliseconds);
    // Without an invoke id there is no particular request to clean up, so the result goes back as
    // it is.
    if (invokeId.empty())
        return result;
    if (result == EWaitResult::Timeout)
    {
        // An answer that came in just now is dropped with its request.
        m_mailbox.RemoveResponse(invokeId);
        GiveUpPendingRequest(invokeId);
    }
    else if (result == EWaitResult::Aborted && IsPendingConnect(invokeId))
    {
        // The DTM's end: a connect that the parent has not answered yet is given up as well.
        GiveUpPendingRequest(invokeId);
    }
    // On an abort only a connect still in m_pending is given up; records that AbortPendingRequests
    // delivered have already left the table.
    return result;
}

void CCommunicationProvider::GiveUpPendingRequest(const std::wstring& invokeId)
{
    // The parent's interface is registered for the events thread outside the locks: that may
    // call into the parent's apartment. The waiter's own thread is the one that sent the request.
    DWORD parentCookie = 0;
    // This first look only decides whether registering the parent is worthwhile. The connect may
    // be answered before the locks are taken below, so TakePendingRequest has the final say.
    if (IsPendingConnect(invokeId))
    {
        try
        {
            CAutoLock lock(m_mainLock);
            const auto parent = GetParent();
            lock.Unlock();
            if (parent)
                parentCookie = GetGIT().RegisterInterface(parent.Get(), IID_IFdtCommunication);
        }
        catch (...)
        {
            LogCurrent(Tag(), Where("CCommunicationProvider::GiveUpPendingRequest"));
        }
    }
    {
        // Both locks are held from taking the record until the link knows of it. A connect answer
        // is processed under the main lock, so it finds either the record or the abandoned entry,
        // never a gap between them.
        CAutoLock main(m_mainLock);
        CAutoLock lock(m_pendingLock);
        if (const auto record = TakePendingRequest(invokeId))
        {
            // Nobody waits for the connect's answer any more, but the parent may still open the
            // connection: whenever its answer comes, the events thread ends it.
            if (record->GetKind() == EPendingRequestKind::Connect && parentCookie != 0 &&
                m_link->AbandonConnect(invokeId, parentCookie, m_mailbox.GetReleaseWaitLimit()))
                parentCookie = 0;
            // Runs for each kind of record: a connect that timed out in GoingOnline goes back to
            // CommunicationSet, a disconnect in GoingOffline goes back to Online.
            PutStateBack(*record);
        }
    }
    GetGIT().RevokeInterface(parentCookie); // none left when handed over; else answered meanwhile
}

bool CCommunicationProvider::IsPendingConnect(const std::wstring& invokeId)
{
    CAutoLock lock(m_pendingLock);
    const auto found = m_pending.find(Key(invokeId));
    return found != m_pending.end() && found->second->GetKind() == EPendingRequestKind::Connect;
}

bool CCommunicationProvider::HasCommunicationError(const std::wstring& document)
{
    try
    {
        return !ReadFirstValue(document, L"//@communicationError").empty();
    }
    catch (...)
    {
        LogCurrent(Tag(), Where("CCommunicationProvider::HasCommunicationError"));
        // An unreadable answer counts as an error, so ProcessDisconnectResponse treats the device
        // as still connected.
        return true;
    }
}

bool CCommunicationProvider::GetCommunicationReference(const std::wstring& document, std::wstring& reference)
{
    reference.clear();
    try
    {
        reference = ReadCommunicationReference(document);
        // True means that no reference was found; ProcessConnectResponse2 takes it as "missing". A
        // document that cannot be read gives the same result with an empty reference.
        return reference.empty();
    }
    catch (...)
    {
        LogCurrent(Tag(), Where("CCommunicationProvider::GetCommunicationReference"));
        return true;
    }
}

void CCommunicationProvider::RegisterPendingRequest(EPendingRequestKind kind, const std::wstring& invokeId,
                                                    const std::wstring& request)
{
    CAutoLock lock(m_pendingLock);
    // An invoke id that is still pending, in whatever case, has its record replaced by the new
    // one.
    m_pending[Key(invokeId)] = std::make_unique<CPendingRequest>(kind, invokeId, request);
}

std::unique_ptr<CPendingRequest> CCommunicationProvider::TakePendingRequest(const std::wstring& invokeId)
{
    CAutoLock lock(m_pendingLock);
    // Extracting under the lock gives the record to one caller only. The others, such as a
    // time-out racing an answer, get null and leave the request alone.
    auto found = m_pending.extract(Key(invokeId));
    return found ? std::move(found.mapped()) : nullptr;
}

void CCommunicationProvider::UnregisterPendingRequest(const std::wstring& invokeId)
{
    CAutoLock main(m_mainLock); // the state signals below need it, and it comes first
    CAutoLock lock(m_pendingLock);
    if (const auto record = TakePendingRequest(invokeId))
        PutStateBack(*record);
}

void CCommunicationProvider::PutStateBack(const CPendingRequest& record)
{
    // After Uninitialize there is no status object left to signal to.
    if (!m_status)
        return;
    // Only the passing state that the request itself caused is undone. If an abort has already led
    // to CommunicationSet, nothing happens here.
    const EDTMState state = m_status->GetState();
    if (record.GetKind() == EPendingRequestKind::Connect && state == EDTMState::GoingOnline)
        SignalDisconnected();
    else if (record.GetKind() == EPendingRequestKind::Disconnect && state == EDTMState::GoingOffline)
        SignalOnline();
}

void CCommunicationProvider::AbortPendingRequests()
{
    CAutoLock lock(m_pendingLock);
    for (auto& [key, record] : m_pending)
    {
        // Marked before it is moved into the mailbox, so that its waiter can tell the abort from
        // an answer.
        record->SetAborted();
        m_mailbox.Deliver(std::move(record));
    }
    // The loop leaves null pointers behind; they are removed before the lock opens, because
    // IsPendingConnect dereferences what it finds.
    m_pending.clear();
}

void CCommunicationProvider::ClearPendingRequests()
{
    CAutoLock lock(m_pendingLock);
    // Drops the records without delivering them, unlike AbortPendingRequests.
    m_pending.clear();
}

void CCommunicationProvider::ClearAll()
{
    ClearPendingRequests();
    m_mailbox.Clear();
}

// Every event runs under the main lock and only while initialized, so the status object that it
// uses cannot be dropped by a concurrent Uninitialize.
template <class Body>
void CCommunicationProvider::HandleEvent(Body&& body)
{
    CAutoLock lock(m_mainLock);
    if (!m_initialized)
        return;
    try
    {
        body();
    }
    catch (...)
    {
        // An exception ends here with a log entry, so a faulty answer cannot disturb the events
        // thread.
        LogCurrent(Tag(), FormatSourceLocation());
    }
}

void CCommunicationProvider::OnAbort(BSTR communicationReference)
{
    HandleEvent([&] { ProcessAbort(XmlDom::ToText(communicationReference)); });
}

void CCommunicationProvider::OnConnectResponse(BSTR invokeId, BSTR response)
{
    HandleEvent([&] {
        ProcessConnectResponse2(XmlDom::ToText(invokeId), BuildConnectResponseWrapper(), XmlDom::ToText(response));
    });
}

void CCommunicationProvider::OnDisconnectResponse(BSTR invokeId, BSTR response)
{
    HandleEvent([&] { ProcessDisconnectResponse(XmlDom::ToText(invokeId), XmlDom::ToText(response)); });
}

void CCommunicationProvider::OnTransactionResponse(BSTR invokeId, BSTR response)
{
    HandleEvent([&] { ProcessTransactionResponse(XmlDom::ToText(invokeId), XmlDom::ToText(response)); });
}

void CCommunicationProvider::OnConnectResponse2(BSTR invokeId, BSTR parentInformation, BSTR response)
{
    HandleEvent([&] {
        ProcessConnectResponse2(XmlDom::ToText(invokeId), XmlDom::ToText(parentInformation), XmlDom::ToText(response));
    });
}

void CCommunicationProvider::ProcessAbort(const std::wstring& reference)
{
    // HandleEvent already holds this lock on the same thread, so m_mainLock has to be re-entrant.
    CAutoLock lock(m_mainLock);
    // An abort for another connection, such as one already replaced, must not end the current one.
    if (reference != m_reference)
        return;
    // The state is settled before the waiters are released, so they wake to ConnectionLost.
    SignalConnectionLost();
    AbortPendingRequests();
}

void CCommunicationProvider::ProcessConnectResponse2(const std::wstring& invokeId,
                                                     const std::wstring& parentInformation,
                                                     const std::wstring& response)
{
    // Parent information that cannot be read must not cost the answer: its waiter would wait for
    // ever. The parent then counts as version 0.0.0.0.
    SchemaVersion parentVersion;
    try
    {
        parentVersion = ReadParentVersion(parentInformation);
    }
    catch (...)
    {
        LogCurrent(Tag(), Where("CCommunicationProvider::ProcessConnectResponse2"));
    }
    CAutoLock lock(m_mainLock);
    // Stored even when no request matches the answer below.
    m_parentVersion = parentVersion;

    // No record means that the request was given up, aborted or refused.
    // CEventsLink::EndIfAbandoned runs after this handler and closes a connection that was opened
    // for a connect given up.
    auto record = TakePendingRequest(invokeId);
    if (!record)
        return;
    try
    {
        std::wstring reference;
        const bool missing = GetCommunicationReference(response, reference);
        // Set before the signals: SignalOnline leaves it in place, while SignalDisconnected clears
        // it.
        m_reference = reference;
        if (missing)
            SignalDisconnected();
        else
            SignalOnline();
    }
    catch (...)
    {
        LogCurrent(Tag(), Where("CCommunicationProvider::ProcessConnectResponse2"));
    }
    // Outside the try block, so the waiter gets its answer even when signalling the state failed.
    // It comes last, so the new state is in place when the waiter goes on.
    record->SetResponse(response);
    m_mailbox.Deliver(std::move(record));
}

bool CCommunicationProvider::ProcessDisconnectResponse(const std::wstring& invokeId, const std::wstring& response)
{
    auto record = TakePendingRequest(invokeId);
    if (!record)
        return false;
    try
    {
        CAutoLock lock(m_mainLock);
        if (HasCommunicationError(response))
        {
            // Only an unfinished disconnect goes back to online; after a lost connection the state
            // stays as it is.
            if (m_connectionState == EConnectionState::Disconnecting)
                SignalOnline(); // the device stays online
        }
        else
        {
            SignalDisconnected();
        }
    }
    catch (...)
    {
        LogCurrent(Tag(), Where("CCommunicationProvider::ProcessDisconnectResponse"));
    }
    record->SetResponse(response);
    return m_mailbox.Deliver(std::move(record));
}

bool CCommunicationProvider::ProcessTransactionResponse(const std::wstring& invokeId, const std::wstring& response)
{
    auto record = TakePendingRequest(invokeId);
    if (!record)
        return false;
    // The content is not examined here: a communication error inside the answer reaches the waiter
    // as part of the response.
    record->SetResponse(response);
    return m_mailbox.Deliver(std::move(record));
}

void CCommunicationProvider::SendAbortIfConnected()
{
    try
    {
        CAutoLock lock(m_mainLock);
        // A connect still waiting for its answer has no reference yet, so there is nothing that an
        // abort could name.
        if (m_reference.empty())
            return;
        // The text is built under the lock, while the reference cannot change.
        const std::wstring document = BuildPlainAbort(m_reference);
        AbortPendingRequests();
        const CFrameCalls::CScope call(OutgoingCalls());
        const auto parent = GetParent();
        lock.Unlock();
        if (parent)
            parent->Abort(com::Bstr(document).Get());
        CAutoLock again(m_mainLock);
        // Reached without a parent as well, so the state does not stay online after the shutdown.
        SignalDisconnected();
    }
    catch (...)
    {
        // Logged and not passed on, so that Uninitialize can go on to clear the provider.
        LogCurrent(Tag(), Where("CCommunicationProvider::SendAbortIfConnected"));
    }
}

void CCommunicationProvider::BeginOptimization()
{
    IFdtInterfaceAccess* access = nullptr;
    {
        CAutoLock lock(m_mainLock);
        access = m_access;
    }
    // The parent is fetched without the lock, since that goes through the access object and may
    // leave this apartment.
    auto parent = access ? access->GetCommunication() : nullptr;
    CAutoLock lock(m_mainLock);
    m_optimization = std::move(parent);
    // Remembered because GetParent hands out the kept pointer on this thread alone; other threads
    // fetch their own.
    m_optimizationThread = GetCurrentThreadId();
}

void CCommunicationProvider::EndOptimization()
{
    Microsoft::WRL::ComPtr<IFdtCommunication> held;
    {
        CAutoLock lock(m_mainLock);
        // The pointer is moved out under the lock and released after it, so that a slow or failing
        // release cannot block the events.
        held = std::move(m_optimization);
        m_optimizationThread = 0;
    }
    GuardedCall(L"", [&] { held.Reset(); });
}

void CCommunicationProvider::StartEventsThread()
{
    if (m_thread)
        return;
    auto start = std::make_unique<CEventsThreadStart>(
        CEventsThreadStart{m_link, static_cast<_IFdtCommunicationEvents*>(this), this});
    unsigned threadId = 0;
    // The unique_ptr keeps ownership until the thread is known to run and frees the data if it
    // could not be created.
    m_thread = Threading::BeginThread(&EventsThreadProc, start.get(), &threadId);
    if (!m_thread)
        throw CBaseException(Where("CCommunicationProvider::Initialize"), EFrameworkError::CreateThreadFailed);
    // release() only lets go of the pointer and does not touch the object, which the new thread
    // may have freed by now.
    start.release(); // the thread owns it now
    m_threadId = threadId;

    const HANDLE ready = m_link->ReadyEvent();
    // Ready with cookie 0 means that the sink could not be registered; both that and the time-out
    // after 10000 ms count as a failed start.
    const bool isReady = WaitWithMessagePump(1, &ready, false, eventsThreadReadyWait) == WAIT_OBJECT_0;
    if (!isReady || m_link->GetCookie() == 0)
    {
        // A thread without a registered sink could not hear any answer: a connect would go
        // online with nobody listening. It ends by itself.
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.reset();
        m_threadId = 0;
        // A fresh link has a ready event that is not yet set and cookie 0. With the old one a new
        // attempt could see the failed thread's report.
        m_link = std::make_shared<CEventsLink>();
        throw CBaseException(Where("CCommunicationProvider::Initialize"), EFrameworkError::CreateThreadFailed);
    }
}

// The thread is not joined: it holds its own cookie, the shared link and a reference on the
// module, and it revokes the sink by itself once it leaves its loop. Detaching the link first
// makes sure that no event reaches this provider once it is freed.
void CCommunicationProvider::StopEventsThread()
{
    m_link->Detach();
    if (m_thread && m_threadId)
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    m_thread.reset();
    m_threadId = 0;
}

void CCommunicationProvider::RequireInitialized() const
{
    // The callers hold m_mainLock, and go on holding it while they use m_status.
    if (!m_initialized)
        ThrowError(EFrameworkError::NotInitialized);
}

CFrameCalls* CCommunicationProvider::OutgoingCalls() const
{
    return m_access != nullptr ? m_access->OutgoingCalls() : nullptr;
}

Microsoft::WRL::ComPtr<IFdtCommunication> CCommunicationProvider::GetParent()
{
    // A COM pointer is bound to the apartment that fetched it, so the kept one serves only the
    // thread that called BeginOptimization.
    if (m_optimization && m_optimizationThread == GetCurrentThreadId())
        return m_optimization;
    return m_access ? m_access->GetCommunication() : nullptr;
}

void CCommunicationProvider::SignalGoingOnline()
{
    // Like the other signals, this needs m_mainLock and a status object. The status goes first, so
    // if it throws, m_connectionState keeps its old value.
    m_status->SetState(EDTMState::GoingOnline, false, L"");
    m_connectionState = EConnectionState::Connecting;
}

void CCommunicationProvider::SignalOnline()
{
    m_status->SetState(EDTMState::Online, false, L"");
    m_connectionState = EConnectionState::Connected;
}

void CCommunicationProvider::SignalGoingOffline()
{
    m_status->SetState(EDTMState::GoingOffline, false, L"");
    m_connectionState = EConnectionState::Disconnecting;
}

void CCommunicationProvider::SignalDisconnected()
{
    ReturnToCommunicationSet(L"");
    m_connectionState = EConnectionState::Disconnected;
    // With the reference gone, ConnectRequest is possible again and transactions are refused.
    m_reference.clear();
}

void CCommunicationProvider::SignalConnectionLost()
{
    // Unlike an orderly disconnect, a lost connection hands the status object an error document
    // with the device's tag.
    ReturnToCommunicationSet(BuildCommunicationErrorXml(communicationErrorAbort, m_status->GetTag(), L"", L"", L""));
    m_connectionState = EConnectionState::ConnectionLost;
    m_reference.clear();
}

void CCommunicationProvider::ReturnToCommunicationSet(const std::wstring& argument)
{
    // Only a connection's end comes back to the communication: once the frame has released it, a
    // late disconnect or abort must not set it again, or the DTM could never be released.
    const EDTMState state = m_status->GetState();
    // A second end of the same connection finds CommunicationSet and does not signal it again.
    if (state == EDTMState::Online || state == EDTMState::GoingOnline || state == EDTMState::GoingOffline)
        m_status->SetState(EDTMState::CommunicationSet, false, argument);
}

std::wstring CCommunicationProvider::Tag()
{
    // Also called from catch blocks that run under this lock, which again relies on it being
    // re-entrant. Without a status object the log entry has an empty tag.
    CAutoLock lock(m_mainLock);
    return m_status ? m_status->GetTag() : std::wstring();
}
