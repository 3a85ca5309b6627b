/*
 * Plays the parent communication channel of a DTM, answering its requests from simulated
 * transmitters. Connect, disconnect and transaction requests go through Accept, which records the
 * request, builds the answer document at once and passes it to Answer. There m_timing decides
 * whether the sink is called immediately, after a posted window message, or when ReleaseHeld is
 * called. Deliver is where those answers reach the sink that the latest ConnectRequest supplied.
 * Refusals, errors and replacement documents can be set up in advance, and each is used once.
 */
#include "harness/channel/ParentChannel.h"

#include "foundation/module/CommunicationError.h"
#include "foundation/text/Conversions.h"
#include "foundation/threads/IdGenerator.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr wchar_t windowClass[] = L"QuolanTestParentChannel";
constexpr UINT deliverMessage = WM_APP + 1;
constexpr wchar_t hartNamespaces[] =
    L"xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";

std::wstring Attribute(const std::wstring& name, const std::wstring& value)
{
    return L" " + name + L"='" + value + L"'";
}

XmlDocumentPtr LoadRequest(const std::wstring& document)
{
    return GetXMLLoader().LoadFromString(document, false, g_NullNamespaceManager);
}

// The first value the query selects in the request, empty when none.
std::wstring Read(IXMLDOMDocument2& document, const wchar_t* query)
{
    const auto node = SelectNode(document, query);
    return node ? XmlDom::NodeValue(*node.Get()) : std::wstring();
}

int CommunicationErrorKind(std::wstring_view text)
{
    // Finds the number by comparing the text with that of each kind from 1 to 11; a text that
    // matches none counts as kind 10.
    for (int kind = 1; kind <= 11; ++kind)
    {
        if (CommunicationErrorText(kind) == text)
            return kind;
    }
    return 10; // unknownError
}
} // namespace

com::Ptr<CParentChannel> CParentChannel::Create(CSimulatedTransmitter& transmitter)
{
    return com::Make<CParentChannel>(transmitter);
}

CParentChannel::CParentChannel(CSimulatedTransmitter& transmitter)
    : m_devices{&transmitter}, m_connected(&transmitter), m_arrived(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    WNDCLASSW windowClassInfo{};
    windowClassInfo.lpfnWndProc = &WindowProc;
    windowClassInfo.hInstance = GetModuleHandleW(nullptr);
    windowClassInfo.lpszClassName = windowClass;
    RegisterClassW(&windowClassInfo); // fails harmlessly when a channel registered it before
    // A message-only window is never shown; it exists so that answers can be posted to the thread
    // that created the channel.
    m_window =
        CreateWindowExW(0, windowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    // WindowProc finds its channel through this pointer.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CParentChannel::~CParentChannel()
{
    // Messages still queued for the window go with it, so no late delivery reaches a destroyed
    // channel. A window can be destroyed only by the thread that created it.
    DestroyWindow(m_window);
    CloseHandle(m_arrived);
}

void CParentChannel::SetParentInformation(std::optional<std::wstring> parentInformation)
{
    // Decides the form of the connect answer when it is delivered: with a value the sink's second
    // interface is preferred, without one the plain call is used.
    m_parentInformation = std::move(parentInformation);
}

void CParentChannel::ReleaseHeld()
{
    while (!m_held.empty())
    {
        // The answer leaves the queue before the sink is called, because the sink may send new
        // requests from inside the call. Answers held meanwhile are delivered by this same loop.
        const ChannelAnswer answer = std::move(m_held.front());
        m_held.pop_front();
        Deliver(answer);
    }
}

HRESULT CParentChannel::AbortConnection()
{
    // The reference and the waiting answers are dropped before the sink is told, so a request made
    // from inside OnAbort finds the connection already closed. Without a sink the result is
    // S_FALSE.
    const std::wstring reference = std::exchange(m_reference, {});
    m_held.clear();
    m_later.clear();
    return m_sink ? m_sink->OnAbort(com::Bstr(reference).Get()) : S_FALSE;
}

std::size_t CParentChannel::CountRequests(std::wstring_view kind) const
{
    // Counts requests whose text contains the given piece; one request counts once, however often
    // the piece occurs in it.
    return static_cast<std::size_t>(std::ranges::count_if(
        m_requests, [&](const std::wstring& request) { return request.find(kind) != std::wstring::npos; }));
}

void CParentChannel::SendTransactionResponse(const std::wstring& invokeId, const std::wstring& document)
{
    SendAnswer({ChannelAnswer::EKind::Transaction, invokeId, document});
}

STDMETHODIMP CParentChannel::Abort(BSTR communicationReference)
{
    // Here the other side ends the connection, so the sink gets no callback, and answers still
    // waiting are never delivered.
    m_aborts.push_back(XmlDom::ToText(communicationReference));
    m_reference.clear();
    m_held.clear();
    m_later.clear();
    SetEvent(m_arrived);
    return S_OK;
}

STDMETHODIMP CParentChannel::ConnectRequest(IFdtCommunicationEvents* sink, BSTR invokeId, BSTR, BSTR request,
                                            VARIANT_BOOL* accepted)
{
    // The sink is replaced before the request is judged, so even a refused connect redirects later
    // answers to the new sink.
    m_sink = sink;
    return Accept(invokeId, request, accepted, ChannelAnswer::EKind::Connect);
}

STDMETHODIMP CParentChannel::DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted)
{
    return Accept(invokeId, request, accepted, ChannelAnswer::EKind::Disconnect);
}

STDMETHODIMP CParentChannel::TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted)
{
    // Kept even when the request is then refused.
    m_lastInvokeId = XmlDom::ToText(invokeId);
    return Accept(invokeId, request, accepted, ChannelAnswer::EKind::Transaction);
}

STDMETHODIMP CParentChannel::GetSupportedProtocols(BSTR* protocols)
{
    if (!protocols)
        return E_POINTER;
    *protocols = com::Bstr(L"<FDT><SupportedProtocols><Protocol id='036D1498-387B-11D4-86E1-00E0987270B9'/>"
                           L"</SupportedProtocols></FDT>")
                     .Detach();
    return S_OK;
}

// The sequence calls are turned down through the flag while the call itself succeeds, so
// transactions have to be sent one by one.
STDMETHODIMP CParentChannel::SequenceBegin(BSTR, VARIANT_BOOL* accepted)
{
    *accepted = VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CParentChannel::SequenceStart(BSTR, VARIANT_BOOL* accepted)
{
    *accepted = VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CParentChannel::SequenceEnd(BSTR, VARIANT_BOOL* accepted)
{
    *accepted = VARIANT_FALSE;
    return S_OK;
}

HRESULT CParentChannel::Accept(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted, ChannelAnswer::EKind kind)
{
    return com::Guard([&] {
        if (!accepted)
            return E_POINTER;
        const std::wstring document = XmlDom::ToText(request);
        // Recorded before the refusal is considered, so refused requests also show up in
        // CountRequests and wake a waiter.
        m_requests.push_back(document);
        SetEvent(m_arrived);
        // The exchange clears the flag, so exactly one request is refused and the next is accepted
        // again.
        if (std::exchange(m_refuseNext, false))
        {
            *accepted = VARIANT_FALSE;
            return S_OK;
        }
        *accepted = VARIANT_TRUE;
        std::wstring answer;
        // The content is fixed now, whatever the timing: a held answer carries the transmitter's
        // state at the time of the request, not of the delivery.
        switch (kind)
        {
        case ChannelAnswer::EKind::Connect: answer = AnswerConnect(document); break;
        case ChannelAnswer::EKind::Disconnect:
            // The reference is taken and cleared as the response is built, so the connection
            // counts as closed before the sink hears of it.
            answer = L"<FDT " + std::wstring(hartNamespaces) + L"><DisconnectResponse" +
                     Attribute(L"communicationReference", std::exchange(m_reference, {})) + L"/></FDT>";
            break;
        case ChannelAnswer::EKind::Transaction: answer = AnswerTransaction(document); break;
        }
        Answer({kind, XmlDom::ToText(invokeId), std::move(answer)});
        return S_OK;
    });
}

std::wstring CParentChannel::AnswerConnect(const std::wstring& request)
{
    const auto document = LoadRequest(request);
    const auto address = CConversions::to_unsigned_char(Read(*document.Get(), L"//ShortAddress/@shortAddress"));
    const auto device = std::ranges::find_if(
        m_devices, [&](const CSimulatedTransmitter* candidate) { return candidate->PollingAddress() == address; });
    // No transmitter has the requested polling address. The answer is an error, and the previous
    // connection and its reference stay as they are.
    if (device == m_devices.end())
        return BuildCommunicationErrorXml(2, Read(*document.Get(), L"//@fdt:tag"), L"", L"", L"");
    m_connected = *device;
    // Each successful connect makes a new reference, which later transaction answers repeat until
    // a disconnect or an abort clears it.
    m_reference = CIdGenerator::GetGuid();
    return L"<FDT " + std::wstring(hartNamespaces) + L"><ConnectResponse" +
           Attribute(L"communicationReference", m_reference) + L"><ShortAddress" +
           Attribute(L"shortAddress", CConversions::to_string(address)) + L"/></ConnectResponse></FDT>";
}

// The transmitter's answer as the HART communication schema carries it. A transmitter that keeps
// silent is the channel's time-out.
std::wstring CParentChannel::AnswerTransaction(const std::wstring& request)
{
    // A prepared replacement comes before a prepared error. If both are set, this transaction uses
    // the replacement and the next one the error; in neither case is the transmitter asked.
    if (auto replacement = std::exchange(m_nextReplacement, std::nullopt))
        return *replacement;
    if (auto error = std::exchange(m_nextError, std::nullopt))
        return BuildCommunicationErrorXml(CommunicationErrorKind(*error), L"", L"", L"", L"");

    // Parsed once, as a parent that answers at once would.
    const auto document = LoadRequest(request);
    const auto command = CConversions::to_unsigned_char(Read(*document.Get(), L"//DataExchangeRequest/@commandNumber"));
    const auto data = CConversions::to_byte_array(Read(*document.Get(), L"//@byteArray"), false);
    const auto reply = m_connected->Exchange(command, data);
    if (!reply)
        return BuildCommunicationErrorXml(7, L"", L"", L"", L"");

    std::wstring answer = L"<FDT " + std::wstring(hartNamespaces) + L"><DataExchangeResponse" +
                          Attribute(L"commandNumber", CConversions::to_string(reply->command)) +
                          Attribute(L"communicationReference", m_reference) + L">";
    // A reply without data leaves the element out entirely; it does not send an empty byteArray.
    if (!reply->data.empty())
        answer += L"<fdt:CommunicationData" + Attribute(L"byteArray", CConversions::to_hex_string(reply->data)) + L"/>";
    answer += L"<Status" + Attribute(L"deviceStatus", CConversions::to_string(reply->deviceStatus)) + L">";
    // The same status value goes into one of two elements, depending on whether the reply reports
    // a communication error or a command response.
    answer += reply->IsCommunicationError() ? L"<CommunicationStatus" : L"<CommandResponse";
    answer += Attribute(L"value", CConversions::to_string(reply->status)) + L"/></Status></DataExchangeResponse></FDT>";
    return answer;
}

void CParentChannel::Answer(ChannelAnswer answer)
{
    // Inline calls the sink before the request method has returned, so the caller must cope with
    // re-entry. Held answers wait without limit for ReleaseHeld.
    switch (m_timing)
    {
    case EAnswerTiming::Inline: Deliver(answer); break;
    case EAnswerTiming::Later:
        m_later.push_back(std::move(answer));
        // One message is posted per answer, but the first to arrive empties the whole queue; those
        // that follow find nothing left and do nothing.
        PostMessageW(m_window, deliverMessage, 0, 0);
        break;
    case EAnswerTiming::Held: m_held.push_back(std::move(answer)); break;
    }
}

void CParentChannel::Deliver(const ChannelAnswer& answer)
{
    // Until the first ConnectRequest there is nobody to tell, and the answer is dropped.
    if (!m_sink)
        return;
    const com::Bstr invokeId(answer.invokeId);
    const com::Bstr document(answer.document);
    switch (answer.kind)
    {
    case ChannelAnswer::EKind::Connect:
        if (m_parentInformation)
        {
            com::Ptr<IFdtCommunicationEvents2> sink2;
            // A sink without the second interface falls through to the plain connect response, and
            // the parent information is then not passed on.
            if (SUCCEEDED(m_sink.As(&sink2)))
            {
                sink2->OnConnectResponse2(invokeId.Get(), com::Bstr(*m_parentInformation).Get(), document.Get());
                return;
            }
        }
        m_sink->OnConnectResponse(invokeId.Get(), document.Get());
        break;
    case ChannelAnswer::EKind::Disconnect: m_sink->OnDisconnectResponse(invokeId.Get(), document.Get()); break;
    case ChannelAnswer::EKind::Transaction: m_sink->OnTransactionResponse(invokeId.Get(), document.Get()); break;
    }
}

void CParentChannel::DeliverLater()
{
    while (!m_later.empty())
    {
        // Taken out before the call for the same reason as in ReleaseHeld: the sink may add to the
        // queue while it runs.
        const ChannelAnswer answer = std::move(m_later.front());
        m_later.pop_front();
        Deliver(answer);
    }
}

LRESULT CALLBACK CParentChannel::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == deliverMessage)
    {
        if (auto* channel = reinterpret_cast<CParentChannel*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            com::Guard([&] { channel->DeliverLater(); });
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
