#pragma once
// The DTM's client of its parent communication DTM. Requests go out to the parent's
// IFdtCommunication on the requesting thread; the answers come back through the DTM's sink on
// the communication-events thread, are matched to their request by invoke id and dropped into
// the response mailbox, where the requesting thread waits for them. The provider keeps the
// connection state and the communication reference, and moves the DTM's FDT state along with
// the connection.
//
// Threads: requests on the thread of the blocking HART access (the worker), events on the events
// thread, Uninitialize on the shutdown thread, the rest on the frame's thread.
// Locks, in this order: the main lock, the pending-request lock, the mailbox's lock. The main lock
// is never held while the parent is called.
#include "fdt/communication/CommunicationEvents.h"
#include "fdt/communication/PendingRequest.h"
#include "fdt/communication/ResponseMailbox.h"
#include "fdt/communication/SchemaVersion.h"

#include "fdt/services/DTMStatus.h"
#include "fdt/services/FdtInterfaceAccess.h"
#include "foundation/threads/AutoLock.h"
#include "foundation/threads/Handle.h"

#include <windows.h>

#include <wrl/client.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

class CEventsLink;

enum class EConnectionState : int
{
    ConnectionLost = 0,
    Connected = 1,
    Disconnected = 2,
    Connecting = 3,
    Disconnecting = 4,
};

// Users of the parent's interface that make many calls in a row on one thread.
class IOptimizable
{
public:
    virtual void BeginOptimization() = 0;
    virtual void EndOptimization() = 0;

protected:
    ~IOptimizable() = default;
};

class CCommunicationProvider : public _IFdtCommunicationEvents, public _IFdtCommunicationEvents2, public IOptimizable
{
public:
    // The connection error that the DTM core's protocol reserves for "already connected"; it has
    // no framework text.
    static constexpr std::uint16_t alreadyConnectedError = 2402;

    CCommunicationProvider();
    CCommunicationProvider(const CCommunicationProvider&) = delete;
    CCommunicationProvider& operator=(const CCommunicationProvider&) = delete;
    ~CCommunicationProvider() override;

    // Without an interface access the status object serves as one (the DTM base is both). Starts
    // the events thread at the first call and fails with 544 when its sink cannot be registered.
    void Initialize(IDTMStatus* status, IFdtInterfaceAccess* access = nullptr);
    // Aborts a connection that is still open, releases a waiter and forgets every request. The
    // events thread keeps running for a later Initialize. A second call does nothing.
    void Uninitialize();
    // The release of the DTM has begun: from now on no wait for an answer lasts longer than the
    // mailbox's release limit (10 s), so a silent parent cannot hold the release for ever.
    void BeginRelease();

    CResponseMailbox& GetResponseMailbox() { return m_mailbox; }

    bool IsInitialized();
    // Initialized and the DTM Online.
    bool IsConnected();
    EConnectionState GetConnectionState();
    std::wstring GetCommunicationReferenceText();
    SchemaVersion GetParentSchemaVersion();
    // The HART access lock; true also when the previous owner ended without releasing it.
    bool ObtainOwnership(DWORD milliseconds);
    void ReleaseOwnership();

    void ConnectRequest(const std::wstring& invokeId, const std::wstring& protocolId, const std::wstring& request);
    void DisconnectRequest(const std::wstring& invokeId, const std::wstring& request);
    void TransactionRequest(const std::wstring& invokeId, const std::wstring& request);
    // Completes every pending request as aborted, tells the parent and leaves the connection.
    void Abort(const std::wstring& document);
    std::wstring GetSupportedProtocols();
    // Not supported: 531 after the state check.
    void SequenceBegin();
    void SequenceStart();
    void SequenceEnd();

    EWaitResult WaitForResponse(const std::wstring& invokeId, CPendingRequest& record, DWORD milliseconds);

    // A communicationError attribute anywhere in the document, which is how a parent marks a
    // refused disconnect; a document that cannot be read counts as an error (and is logged). Not
    // the element test of HasCommunicationError in CommunicationError.h, which the blocking
    // HART access applies to the answers it reads, and which lets a broken text throw.
    bool HasCommunicationError(const std::wstring& document);
    // True when the document has no usable reference (none, or the all-zero GUID); `reference`
    // is empty then.
    bool GetCommunicationReference(const std::wstring& document, std::wstring& reference);

    // The pending-request registry; keys are the invoke ids in lower case.
    void RegisterPendingRequest(EPendingRequestKind kind, const std::wstring& invokeId, const std::wstring& request);
    // Removes the entry and hands its record over; null when there is none.
    std::unique_ptr<CPendingRequest> TakePendingRequest(const std::wstring& invokeId);
    // Removes the entry; a connect still going online, or a disconnect still going offline, puts
    // the state back first.
    void UnregisterPendingRequest(const std::wstring& invokeId);
    // The same for a request whose waiter gave up (time-out, the DTM's end). A connect among them
    // is handed to the events thread, which ends the connection that a late answer opens.
    void GiveUpPendingRequest(const std::wstring& invokeId);
    void AbortPendingRequests();
    void ClearPendingRequests();
    void ClearAll();

    // The parent's events, called on the events thread. None of them fails towards the parent,
    // and none does anything while the provider is not initialized.
    void OnAbort(BSTR communicationReference) override;
    void OnConnectResponse(BSTR invokeId, BSTR response) override;
    void OnDisconnectResponse(BSTR invokeId, BSTR response) override;
    void OnTransactionResponse(BSTR invokeId, BSTR response) override;
    void OnConnectResponse2(BSTR invokeId, BSTR parentInformation, BSTR response) override;

    // Keeps the parent's interface for the calling thread until EndOptimization, so that the
    // thread's requests need not fetch it from the global interface table each time.
    void BeginOptimization() override;
    void EndOptimization() override;

private:
    void ProcessAbort(const std::wstring& reference);
    void ProcessConnectResponse2(const std::wstring& invokeId, const std::wstring& parentInformation,
                                 const std::wstring& response);
    bool ProcessDisconnectResponse(const std::wstring& invokeId, const std::wstring& response);
    bool ProcessTransactionResponse(const std::wstring& invokeId, const std::wstring& response);
    template <class Body>
    void HandleEvent(Body&& body);

    bool IsPendingConnect(const std::wstring& invokeId);
    // Under the main lock and the pending-request lock.
    void PutStateBack(const CPendingRequest& record);

    void RefuseSequence(EDTMCondition condition, std::string_view operation);
    void StartEventsThread();
    void StopEventsThread();
    void SendAbortIfConnected();

    // Under the main lock.
    void RequireInitialized() const;
    Microsoft::WRL::ComPtr<IFdtCommunication> GetParent();
    // What counts the calls to the parent; each is made inside a scope of it.
    CFrameCalls* OutgoingCalls() const;
    void SignalGoingOnline();
    void SignalOnline();
    void SignalGoingOffline();
    void SignalDisconnected();
    void SignalConnectionLost();
    void ReturnToCommunicationSet(const std::wstring& argument);
    std::wstring Tag();

    CCriticalSection m_mainLock;
    bool m_initialized = false;
    EConnectionState m_connectionState = EConnectionState::Disconnected;
    std::wstring m_reference;
    SchemaVersion m_parentVersion;
    IDTMStatus* m_status = nullptr;
    IFdtInterfaceAccess* m_access = nullptr;
    Microsoft::WRL::ComPtr<IFdtCommunication> m_optimization;
    DWORD m_optimizationThread = 0;

    Threading::CUniqueHandle m_ownership{CreateMutexW(nullptr, FALSE, nullptr)};

    CCriticalSection m_pendingLock;
    std::map<std::wstring, std::unique_ptr<CPendingRequest>> m_pending;

    CResponseMailbox m_mailbox;

    std::shared_ptr<CEventsLink> m_link;
    Threading::CUniqueHandle m_thread;
    DWORD m_threadId = 0;
};
