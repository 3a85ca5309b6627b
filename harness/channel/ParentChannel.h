#pragma once
// The parent communication DTM of the tests: a real COM object (IFdtCommunication) in the
// apartment of the thread that creates it, carrying HART data-exchange documents to a
// CSimulatedTransmitter. It answers inside the request call or later (through that thread's
// message loop), can hold its answers back until told, abort the connection, and answer with an
// FDT communication error.
//
// All its methods, and the calls the DTM makes on it, run on the creating thread; that thread
// must pump messages for answers that come later and for calls from other apartments.
#include "harness/transmitter/SimulatedTransmitter.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"

#include <Fdt.h>

#include <windows.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class EAnswerTiming
{
    Inline, // before the request call returns
    Later,  // from the channel thread's message loop, after the call has returned
    Held,   // only when the test calls ReleaseHeld
};

struct ChannelAnswer
{
    enum class EKind
    {
        Connect,
        Disconnect,
        Transaction,
    };
    EKind kind = EKind::Transaction;
    std::wstring invokeId;
    std::wstring document;
};

class CParentChannel final
    : public com::Object<CParentChannel, com::Dual<IFdtCommunication, com::RegisteredTypeLib<&LIBID_Fdt100, 1, 20100>>>
{
public:
    static com::Ptr<CParentChannel> Create(CSimulatedTransmitter& transmitter);

    void SetTiming(EAnswerTiming timing) { m_timing = timing; }
    // Another device on the same loop (multidrop), not owned: a connect reaches the device whose
    // polling address it names, and the transactions go to that device until the next connect.
    void AddDevice(CSimulatedTransmitter& device) { m_devices.push_back(&device); }
    // An FDT 1.2.1 parent answers a connect through IFdtCommunicationEvents2 with this parent
    // information; without one it uses the FDT 1.2 event.
    void SetParentInformation(std::optional<std::wstring> parentInformation);
    // The next request of any kind is refused (answered false).
    void RefuseNext() { m_refuseNext = true; }
    // The next transaction is answered with an FDT communication error of this kind ("busy", ...).
    void FailNextTransaction(std::wstring communicationError) { m_nextError = std::move(communicationError); }
    // The next transaction is answered with this text in place of its document.
    void ReplaceNextResponse(std::wstring document) { m_nextReplacement = std::move(document); }

    void ReleaseHeld();
    std::size_t HeldCount() const { return m_held.size(); }
    // The parent's abort of the current connection (IFdtCommunicationEvents::OnAbort). The call
    // into the DTM's events apartment returns once the DTM has handled it; answers its HRESULT,
    // S_FALSE when no connection was ever asked for.
    HRESULT AbortConnection();
    // Any answer, unasked, to the current sink.
    void SendTransactionResponse(const std::wstring& invokeId, const std::wstring& document);
    void SendAnswer(const ChannelAnswer& answer) { Deliver(answer); }
    // The answers held back, oldest first.
    const std::deque<ChannelAnswer>& Held() const { return m_held; }

    // Signalled (auto-reset) whenever a request arrives.
    HANDLE RequestArrived() const { return m_arrived; }
    const std::vector<std::wstring>& Requests() const { return m_requests; }
    // The number of requests of this kind ("<ConnectRequest") so far.
    std::size_t CountRequests(std::wstring_view kind) const;
    const std::vector<std::wstring>& Aborts() const { return m_aborts; }
    const std::wstring& Reference() const { return m_reference; }
    bool IsConnected() const { return !m_reference.empty(); }
    // The last transaction's invoke id as the DTM sent it.
    const std::wstring& LastInvokeId() const { return m_lastInvokeId; }

    STDMETHODIMP Abort(BSTR communicationReference) override;
    STDMETHODIMP ConnectRequest(IFdtCommunicationEvents* sink, BSTR invokeId, BSTR protocolId, BSTR request,
                                VARIANT_BOOL* accepted) override;
    STDMETHODIMP DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override;
    STDMETHODIMP TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override;
    STDMETHODIMP GetSupportedProtocols(BSTR* protocols) override;
    STDMETHODIMP SequenceBegin(BSTR sequence, VARIANT_BOOL* accepted) override;
    STDMETHODIMP SequenceStart(BSTR sequence, VARIANT_BOOL* accepted) override;
    STDMETHODIMP SequenceEnd(BSTR sequence, VARIANT_BOOL* accepted) override;

    explicit CParentChannel(CSimulatedTransmitter& transmitter);
    ~CParentChannel();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HRESULT Accept(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted, ChannelAnswer::EKind kind);
    std::wstring AnswerConnect(const std::wstring& request);
    std::wstring AnswerTransaction(const std::wstring& request);
    void Answer(ChannelAnswer answer);
    void Deliver(const ChannelAnswer& answer);
    void DeliverLater();

    std::vector<CSimulatedTransmitter*> m_devices; // the first is the one the channel was made with
    CSimulatedTransmitter* m_connected;
    EAnswerTiming m_timing = EAnswerTiming::Inline;
    std::optional<std::wstring> m_parentInformation;
    bool m_refuseNext = false;
    std::optional<std::wstring> m_nextError;
    std::optional<std::wstring> m_nextReplacement;
    com::Ptr<IFdtCommunicationEvents> m_sink;
    std::wstring m_reference;
    std::wstring m_lastInvokeId;
    std::deque<ChannelAnswer> m_later;
    std::deque<ChannelAnswer> m_held;
    std::vector<std::wstring> m_requests;
    std::vector<std::wstring> m_aborts;
    HWND m_window = nullptr;
    HANDLE m_arrived = nullptr;
};
