/*
 * Plays the frame application towards a DTM: it records the calls the DTM makes and answers them
 * from a script the test can change at any time. The interface methods only turn their arguments
 * into texts and name the script field that holds the answer. Handle does the rest in a fixed
 * order: log the call, run the test's reaction, look for a scripted failure, then answer. Methods
 * without an out value go through Notify, which leads to the same place. The script and the set of
 * offered interfaces share one lock, which is never held while a reaction runs.
 */
#include "harness/frame/FrameContainer.h"

#include "platform/com/Guard.h"

#include <type_traits>
#include <utility>

namespace
{
// The set a new container starts with; Offer adds to it or takes away from it.
constexpr EFrameInterface fdt12Interfaces[] = {EFrameInterface::DtmEvents, EFrameInterface::ActiveX,
                                               EFrameInterface::Dialog, EFrameInterface::Topology,
                                               EFrameInterface::AuditTrailEvents};

using ::ArgumentText;

// Joins the overloads brought in by the using declaration, so that Texts can also take the
// percentage of OnProgress.
std::wstring ArgumentText(long value)
{
    return std::to_wstring(value);
}

// Keeps the order of the arguments, which is the order they have in the log: for OnProgress with
// 40 percent the third text is "40".
template <class... Arguments>
std::vector<std::wstring> Texts(Arguments... arguments)
{
    return {ArgumentText(arguments)...};
}

// VARIANT_TRUE is -1, not 1, so a bool cannot simply be converted.
VARIANT_BOOL Answer(bool yes)
{
    return yes ? VARIANT_TRUE : VARIANT_FALSE;
}

// The answer of a frame method from one field of the script; E_POINTER for a missing out
// value, as a frame's own would answer.
template <class Out, class Field>
auto Put(Out* out, Field FrameScript::*field)
{
    // Captures by value because the lambda outlives this call: Handle runs it later, with the
    // script that is valid then.
    return [=](const FrameScript& script) -> HRESULT {
        if (out == nullptr)
        {
            return E_POINTER;
        }
        // A bool field becomes a VARIANT_BOOL. Any other field must be something a com::Bstr can
        // be built from; Detach passes the string to the caller, who frees it.
        if constexpr (std::is_same_v<Field, bool>)
        {
            *out = Answer(script.*field);
        }
        else
        {
            *out = com::Bstr(script.*field).Detach();
        }
        return S_OK;
    };
}
} // namespace

com::Ptr<CFrameContainer> CFrameContainer::Create(CFrameLog& log)
{
    return com::Make<CFrameContainer>(log);
}

CFrameContainer::CFrameContainer(CFrameLog& log)
    : m_log(log), m_offered(std::begin(fdt12Interfaces), std::end(fdt12Interfaces))
{}

void CFrameContainer::SetScript(FrameScript script)
{
    std::lock_guard lock(m_lock);
    m_script = std::move(script);
}

FrameScript CFrameContainer::Script() const
{
    // Answers a copy, so the caller works on a stable state without keeping the lock.
    std::lock_guard lock(m_lock);
    return m_script;
}

void CFrameContainer::Offer(EFrameInterface which, bool offered)
{
    // The set is guarded by the same lock as the script, so a change made on one thread can be
    // read by Offers on another.
    std::lock_guard lock(m_lock);
    if (offered)
    {
        m_offered.insert(which);
    }
    else
    {
        m_offered.erase(which);
    }
}

bool CFrameContainer::Offers(EFrameInterface which) const
{
    std::lock_guard lock(m_lock);
    return m_offered.contains(which);
}

// The method text is the key for the log, the reactions and the failures alike, so a test must
// spell it exactly as the callers below do, interface name included. Within this template Answer
// names the type of the callable and hides the helper function of that name.
template <class Answer>
HRESULT CFrameContainer::Handle(std::wstring method, std::vector<std::wstring> arguments, Answer&& answer) noexcept
{
    return com::Guard([&]() -> HRESULT {
        // This copy must live until the reaction has returned: the iterator points into it, and
        // the reaction may replace the script through SetScript while it runs.
        const FrameScript reacting = Script();
        const auto reaction = reacting.reactions.find(method);
        // Recorded before the reaction, so that a reaction finds its own call in the log, and
        // calls that it sets off come after it. The method is copied, not moved, because it is
        // looked up again below.
        m_log.Record(method, std::move(arguments));
        if (reaction != reacting.reactions.end())
        {
            reaction->second();
        }
        // Answered as the script stands once the handler has run: a handler may decide the
        // answer of its own call, as a frame decides after what it did there.
        const FrameScript script = Script();
        // A scripted failure goes before the normal answer, and so also before its check for a
        // missing out value.
        const auto failure = script.failures.find(method);
        if (failure != script.failures.end())
        {
            return failure->second;
        }
        return answer(script);
    });
}

// For events that carry nothing back: S_OK, unless a failure is scripted for the method.
HRESULT CFrameContainer::Notify(std::wstring method, std::vector<std::wstring> arguments) noexcept
{
    return Handle(std::move(method), std::move(arguments), [](const FrameScript&) { return S_OK; });
}

STDMETHODIMP CFrameContainer::SaveRequest(BSTR systemTag, VARIANT_BOOL* accepted)
{
    // To refuse, the script sets acceptSave to false, and the call still succeeds with
    // VARIANT_FALSE. An entry in failures makes the call itself fail instead.
    return Handle(L"IFdtContainer::SaveRequest", Texts(systemTag), Put(accepted, &FrameScript::acceptSave));
}

STDMETHODIMP CFrameContainer::LockDataSet(BSTR systemTag, VARIANT_BOOL* locked)
{
    // Locking and unlocking have separate fields, so a script can grant the lock and refuse its
    // release. No lock state is kept here: a second lock is answered just like the first.
    return Handle(L"IFdtContainer::LockDataSet", Texts(systemTag), Put(locked, &FrameScript::grantLock));
}

STDMETHODIMP CFrameContainer::UnlockDataSet(BSTR systemTag, VARIANT_BOOL* unlocked)
{
    return Handle(L"IFdtContainer::UnlockDataSet", Texts(systemTag), Put(unlocked, &FrameScript::grantUnlock));
}

STDMETHODIMP CFrameContainer::GetXMLSchemaPath(BSTR* path)
{
    return Handle(L"IFdtContainer::GetXMLSchemaPath", {}, Put(path, &FrameScript::schemaPath));
}

STDMETHODIMP CFrameContainer::OnParameterChanged(BSTR systemTag, BSTR parameterPath)
{
    return Notify(L"IDtmEvents::OnParameterChanged", Texts(systemTag, parameterPath));
}

STDMETHODIMP CFrameContainer::OnFunctionChanged(BSTR systemTag)
{
    return Notify(L"IDtmEvents::OnFunctionChanged", Texts(systemTag));
}

STDMETHODIMP CFrameContainer::OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success)
{
    return Notify(L"IDtmEvents::OnInvokedFunctionFinished", Texts(invokeId, success));
}

STDMETHODIMP CFrameContainer::OnApplicationClosed(BSTR invokeId)
{
    return Notify(L"IDtmEvents::OnApplicationClosed", Texts(invokeId));
}

STDMETHODIMP CFrameContainer::OnPreparedToRelease(BSTR systemTag)
{
    return Notify(L"IDtmEvents::OnPreparedToRelease", Texts(systemTag));
}

// Shared by scan answers that differ only in their name. The caller passes the full method text,
// which becomes the key in the script and the log.
HRESULT CFrameContainer::ScanResponse(const wchar_t* method, BSTR invokeId, BSTR response) noexcept
{
    return Notify(method, Texts(invokeId, response));
}

STDMETHODIMP CFrameContainer::OnErrorMessage(BSTR systemTag, BSTR message)
{
    return Notify(L"IDtmEvents::OnErrorMessage", Texts(systemTag, message));
}

STDMETHODIMP CFrameContainer::OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online)
{
    return Notify(L"IDtmEvents::OnOnlineStateChanged", Texts(systemTag, online));
}

STDMETHODIMP CFrameContainer::OnPreparedToReleaseCommunication(BSTR systemTag)
{
    return Notify(L"IDtmEvents::OnPreparedToReleaseCommunication", Texts(systemTag));
}

STDMETHODIMP CFrameContainer::OnProgress(BSTR systemTag, BSTR title, long percentage, VARIANT_BOOL show)
{
    return Notify(L"IDtmEvents::OnProgress", Texts(systemTag, title, percentage, show));
}

STDMETHODIMP CFrameContainer::OnUploadFinished(BSTR invokeId, VARIANT_BOOL success)
{
    return Notify(L"IDtmEvents::OnUploadFinished", Texts(invokeId, success));
}

STDMETHODIMP CFrameContainer::OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success)
{
    return Notify(L"IDtmEvents::OnDownloadFinished", Texts(invokeId, success));
}

STDMETHODIMP CFrameContainer::OnPrint(BSTR systemTag, BSTR functionCall)
{
    return Notify(L"IDtmEvents::OnPrint", Texts(systemTag, functionCall));
}

// The overload with a transition text belongs to IDtmEvents2. It is logged under that interface's
// name, so a test can tell it from the VARIANT_BOOL overload of IDtmEvents.
STDMETHODIMP CFrameContainer::OnOnlineStateChanged(BSTR systemTag, BSTR stateTransition)
{
    return Notify(L"IDtmEvents2::OnOnlineStateChanged", Texts(systemTag, stateTransition));
}

STDMETHODIMP CFrameContainer::OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* accepted)
{
    // Accepting opens nothing by itself. A test that wants the control opened does so in a
    // reaction or after looking at the log.
    return Handle(L"IFdtActiveX::OpenActiveXControlRequest", Texts(systemTag, functionCall),
                  Put(accepted, &FrameScript::acceptOpenActiveX));
}

STDMETHODIMP CFrameContainer::CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* accepted)
{
    return Handle(L"IFdtActiveX::CloseActiveXControlRequest", Texts(invokeId),
                  Put(accepted, &FrameScript::acceptCloseActiveX));
}

STDMETHODIMP CFrameContainer::UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer)
{
    // The answer is ready at once, with no window shown; a reaction can choose it by the message
    // before it is read from the script.
    return Handle(L"IFdtDialog::UserDialog", Texts(systemTag, userMessage), Put(answer, &FrameScript::dialogAnswer));
}

STDMETHODIMP CFrameContainer::GetParentNodes(BSTR systemTag, BSTR* parents)
{
    return Handle(L"IFdtTopology::GetParentNodes", Texts(systemTag), Put(parents, &FrameScript::parentNodes));
}

STDMETHODIMP CFrameContainer::GetChildren(BSTR systemTag, BSTR channelPath, BSTR* children)
{
    return Handle(L"IFdtTopology::GetChildren", Texts(systemTag, channelPath), Put(children, &FrameScript::children));
}

STDMETHODIMP CFrameContainer::CreateChild(BSTR childDescription, BSTR channelPath, BSTR* child)
{
    // The answer is the scripted text whatever description came in; no child is added to the
    // script's topology.
    return Handle(L"IFdtTopology::CreateChild", Texts(childDescription, channelPath),
                  Put(child, &FrameScript::createdChild));
}

STDMETHODIMP CFrameContainer::DeleteChild(BSTR child, BSTR channelPath, VARIANT_BOOL* deleted)
{
    return Handle(L"IFdtTopology::DeleteChild", Texts(child, channelPath), Put(deleted, &FrameScript::acceptDelete));
}

STDMETHODIMP CFrameContainer::GetDTMForSystemTag(BSTR systemTag, IUnknown** dtm)
{
    // Written out because the answer depends on the argument, which Put cannot express. Capturing
    // by reference is enough here, since Handle runs the lambda before it returns.
    return Handle(L"IFdtTopology::GetDTMForSystemTag", Texts(systemTag), [&](const FrameScript& script) -> HRESULT {
        if (dtm == nullptr)
        {
            return E_POINTER;
        }
        *dtm = nullptr;
        // The tag is looked up in the same text form in which it is logged. An unknown tag gives
        // E_INVALIDARG with the out pointer already null.
        const auto found = script.dtms.find(ArgumentText(systemTag));
        return found == script.dtms.end() ? E_INVALIDARG : found->second.CopyTo(dtm);
    });
}

STDMETHODIMP CFrameContainer::MoveChild(BSTR child, BSTR fromChannelPath, BSTR toChannelPath, VARIANT_BOOL* moved)
{
    return Handle(L"IFdtTopology::MoveChild", Texts(child, fromChannelPath, toChannelPath),
                  Put(moved, &FrameScript::acceptMove));
}

STDMETHODIMP CFrameContainer::GetDtmInfoList(BSTR* dtmInfoList)
{
    return Handle(L"IFdtTopology::GetDtmInfoList", {}, Put(dtmInfoList, &FrameScript::dtmInfoList));
}

STDMETHODIMP CFrameContainer::ReleaseDTMForSystemTag(BSTR systemTag, VARIANT_BOOL* released)
{
    return Handle(L"IFdtTopology::ReleaseDTMForSystemTag", Texts(systemTag),
                  Put(released, &FrameScript::acceptReleaseDtm));
}

STDMETHODIMP CFrameContainer::OnStartTransaction(BSTR systemTag, VARIANT_BOOL* accepted)
{
    // Start and end of a transaction read the same field. To accept the start and refuse the end,
    // a reaction to OnEndTransaction can change the script, which is read again before the answer.
    return Handle(L"IDtmAuditTrailEvents::OnStartTransaction", Texts(systemTag),
                  Put(accepted, &FrameScript::acceptTransaction));
}

STDMETHODIMP CFrameContainer::OnAuditTrailEvent(BSTR systemTag, BSTR auditTrailEvent)
{
    return Notify(L"IDtmAuditTrailEvents::OnAuditTrailEvent", Texts(systemTag, auditTrailEvent));
}

STDMETHODIMP CFrameContainer::OnEndTransaction(BSTR systemTag, VARIANT_BOOL* accepted)
{
    return Handle(L"IDtmAuditTrailEvents::OnEndTransaction", Texts(systemTag),
                  Put(accepted, &FrameScript::acceptTransaction));
}

// The responses of single device data access are only logged, with their invoke id first, by which
// a test can match them to its requests.
STDMETHODIMP CFrameContainer::OnItemListResponse(BSTR invokeId, BSTR response)
{
    return Notify(L"IDtmSingleDeviceDataAccessEvents::OnItemListResponse", Texts(invokeId, response));
}

STDMETHODIMP CFrameContainer::OnDeviceItemListChanged(BSTR systemTag)
{
    return Notify(L"IDtmSingleDeviceDataAccessEvents::OnDeviceItemListChanged", Texts(systemTag));
}

STDMETHODIMP CFrameContainer::OnReadResponse(BSTR invokeId, BSTR response)
{
    return Notify(L"IDtmSingleDeviceDataAccessEvents::OnReadResponse", Texts(invokeId, response));
}

STDMETHODIMP CFrameContainer::OnWriteResponse(BSTR invokeId, BSTR response)
{
    return Notify(L"IDtmSingleDeviceDataAccessEvents::OnWriteResponse", Texts(invokeId, response));
}
