// Requests to the frame's container. Each fetches its frame interface for the calling thread,
// makes one call and lets the interface go.
#include "fdt/base/DTMBaseImpl.h"
#include "fdt/base/SystemTagBalance.h"
#include "foundation/errors/FailureHandling.h"
#include "foundation/log/Logger.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/threads/MessageDecoupler.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLNodeIterator.h"

#include <Fdt.h>

namespace
{
// Callers test just the pointer: null input gives null, and so does an object that does not offer
// the interface, because the result code of the query is dropped here.
template <class I>
Microsoft::WRL::ComPtr<I> As(const Microsoft::WRL::ComPtr<IUnknown>& unknown)
{
    Microsoft::WRL::ComPtr<I> result;
    if (unknown)
    {
        unknown.As(&result);
    }
    return result;
}

// The signed decimal form of a result code, as it appears in the log: E_FAIL (0x80004005) reads
// -2147467259, S_OK reads 0.
std::wstring Decimal(HRESULT hr)
{
    return std::to_wstring(static_cast<long>(hr));
}

// Adds to the list without clearing it, so entries the caller already had stay in front of the new
// ones.
void AppendValues(std::wstring_view xml, bool validate, INamespaceManager& manager, std::vector<std::wstring>& values)
{
    CXMLNodeIterator nodes;
    nodes.Load(xml, L"//DtmSystemTag/@systemTag", validate, manager);
    while (nodes.MoveNext())
    {
        // The temporary _bstr_t owns the text until the statement ends, by which time push_back
        // has made its own string from it.
        values.push_back(static_cast<const wchar_t*>(_bstr_t(nodes.GetValue())));
    }
}
} // namespace

// False covers every way of not getting the control: a refused state, a frame without IFdtActiveX,
// a failed call and a frame that says no. The caller cannot tell them apart.
bool CDTMBaseImpl::OpenActiveXRequest(const std::wstring& functionCall)
{
    bool accepted = false;
    LoggingFailures(GetTag(), std::source_location::current(), [&] {
        VerifyCondition(EOutgoingCall::ActiveX);
        // Marks a call into the frame as being in flight, which the DTM's end checks before it
        // waits for threads. Declared before the interface pointer, it is destroyed after it, so
        // the release of the pointer still falls inside the scope.
        const CFrameCalls::CScope call(m_frameCalls);
        const auto activeX = As<IFdtActiveX>(QueryContainer(__uuidof(IFdtActiveX)));
        if (!activeX)
        {
            return;
        }
        // Preset to true, so a frame that reports success without writing the flag counts as
        // having accepted. LockDataSet and UnlockDataSet start from false instead.
        VARIANT_BOOL answer = VARIANT_TRUE;
        const com::Variant systemTag = SystemTagArgument();
        const HRESULT hr =
            activeX->OpenActiveXControlRequest(V_BSTR(systemTag.Get()), com::Bstr(functionCall).Get(), &answer);
        accepted = SUCCEEDED(hr) && answer == VARIANT_TRUE;
    });
    return accepted;
}

// With `decoupled` set, the call is only posted: CDTMBase::OnDecoupledMessage later comes back
// here with `decoupled` false and makes the frame call. True then means that the message was
// queued, not that the frame has closed anything.
bool CDTMBaseImpl::CloseActiveXRequest(const std::wstring& invokeId, bool decoupled)
{
    bool closed = false;
    // Taken outside the lambda so that the records name this method and not the lambda's call
    // operator.
    const auto where = std::source_location::current();
    LoggingFailures(GetTag(), where, [&] {
        VerifyCondition(EOutgoingCall::ActiveX);
        if (decoupled)
        {
            if (m_decoupler == nullptr)
            {
                return;
            }
            com::Bstr copy(invokeId);
            // The BSTR travels as the message's wParam, and the receiving handler frees it.
            // Ownership is therefore given up only after a successful post; when posting fails,
            // `copy` still frees the text.
            if (m_decoupler->Post(reinterpret_cast<WPARAM>(copy.Get()), 0))
            {
                (void)copy.Detach();
                closed = true;
            }
            return;
        }
        const CFrameCalls::CScope call(m_frameCalls);
        const auto activeX = As<IFdtActiveX>(QueryContainer(__uuidof(IFdtActiveX)));
        if (!activeX)
        {
            return;
        }
        VARIANT_BOOL answer = VARIANT_TRUE;
        const HRESULT hr = activeX->CloseActiveXControlRequest(com::Bstr(invokeId).Get(), &answer);
        closed = SUCCEEDED(hr) && answer == VARIANT_TRUE;
        // Both a failed call and a refusal end here, and the number tells them apart: 0 means the
        // call itself succeeded but the frame answered false.
        if (!closed)
        {
            Record(ELogLevel::LOG_LEVEL_WARNING, L"IFdtActiveX::CloseActiveXControlRequest failed!", Decimal(hr),
                   where);
        }
    });
    return closed;
}

bool CDTMBaseImpl::LockDataSet()
{
    bool locked = false;
    const auto where = std::source_location::current();
    LoggingFailures(GetTag(), where, [&] {
        VerifyCondition(EOutgoingCall::LockDataSet);
        const CFrameCalls::CScope call(m_frameCalls);
        if (const auto container = GetContainer())
        {
            VARIANT_BOOL answer = VARIANT_FALSE;
            const com::Variant systemTag = SystemTagArgument();
            // Needs a success code and exactly VARIANT_TRUE, which is -1. A frame that answers 1,
            // or leaves the flag alone, has not locked the data set for this code.
            locked = SUCCEEDED(container->LockDataSet(V_BSTR(systemTag.Get()), &answer)) && answer == VARIANT_TRUE;
        }
    });
    // Judged after LoggingFailures has returned, so a refused state or a missing container also
    // produces the warning, in addition to any record of the exception itself.
    if (locked)
    {
        Record(ELogLevel::LOG_LEVEL_LIBRARY_TRACE, L"DataSet was successfully locked", LogExcerpt(GetSystemTag()),
               where);
    }
    else
    {
        Record(ELogLevel::LOG_LEVEL_WARNING, L"Cannot lock DTM dataset", {}, where);
    }
    return locked;
}

bool CDTMBaseImpl::UnlockDataSet()
{
    bool unlocked = false;
    const auto where = std::source_location::current();
    LoggingFailures(GetTag(), where, [&] {
        VerifyCondition(EOutgoingCall::UnlockDataSet);
        const CFrameCalls::CScope call(m_frameCalls);
        if (const auto container = GetContainer())
        {
            VARIANT_BOOL answer = VARIANT_FALSE;
            const com::Variant systemTag = SystemTagArgument();
            unlocked = SUCCEEDED(container->UnlockDataSet(V_BSTR(systemTag.Get()), &answer)) && answer == VARIANT_TRUE;
        }
    });
    // As with the lock, the warning stands for all causes: no container, a refused state, a failed
    // call or a negative answer.
    if (unlocked)
    {
        Record(ELogLevel::LOG_LEVEL_LIBRARY_TRACE, L"DataSet was successfully unlocked", LogExcerpt(GetSystemTag()),
               where);
    }
    else
    {
        Record(ELogLevel::LOG_LEVEL_WARNING, L"UnlockDataSet failed!", {}, where);
    }
    return unlocked;
}

// Hands the caller a reference to another DTM, or null. A DTM obtained here is to be given back
// with ReleaseDTMForSystemTag under the same system tag, as IsProtocolRequired does.
Microsoft::WRL::ComPtr<IUnknown> CDTMBaseImpl::GetDTMForSystemTag(const std::wstring& systemTag)
{
    const auto where = std::source_location::current();
    Record(ELogLevel::LOG_LEVEL_LIBRARY_TRACE, {}, {}, where);
    ++dtm_base::SystemTagBalance();
    Microsoft::WRL::ComPtr<IUnknown> result;
    try
    {
        VerifyCondition(EOutgoingCall::Topology);
        const CFrameCalls::CScope call(m_frameCalls);
        if (const auto topology = As<IFdtTopology>(QueryContainer(__uuidof(IFdtTopology))))
        {
            if (FAILED(topology->GetDTMForSystemTag(com::Bstr(systemTag).Get(), &result)))
            {
                // Keeps the promise of null on failure even if the frame wrote a pointer along
                // with the error code.
                result.Reset();
                Record(ELogLevel::LOG_LEVEL_WARNING, L"SystemTag not found!", {}, where);
            }
        }
    }
    catch (...)
    {
        // The caller treats every failure as a DTM that cannot be had.
        result.Reset();
    }
    return result;
}

// Tells the frame by system tag that the DTM is no longer needed. It does not touch the interface
// pointer the caller holds, which is dropped separately.
bool CDTMBaseImpl::ReleaseDTMForSystemTag(const std::wstring& systemTag)
{
    const auto where = std::source_location::current();
    Record(ELogLevel::LOG_LEVEL_LIBRARY_TRACE, {}, {}, where);
    --dtm_base::SystemTagBalance();
    bool released = false;
    try
    {
        VerifyCondition(EOutgoingCall::Topology);
        const CFrameCalls::CScope call(m_frameCalls);
        if (const auto topology = As<IFdtTopology>(QueryContainer(__uuidof(IFdtTopology))))
        {
            VARIANT_BOOL answer = VARIANT_FALSE;
            released = SUCCEEDED(topology->ReleaseDTMForSystemTag(com::Bstr(systemTag).Get(), &answer)) &&
                       answer == VARIANT_TRUE;
        }
    }
    catch (...)
    {
        released = false;
    }
    if (!released)
    {
        Record(ELogLevel::LOG_LEVEL_WARNING, L"ReleaseDTMForSystemTag failed!", {}, where);
    }
    return released;
}

// Borrows the child from the frame, reads its parameter document and looks for the protocol among
// the bus categories it requires. False also means that the question could not be answered, for
// example because the child is unavailable or has no IDtmParameter.
bool CDTMBaseImpl::IsProtocolRequired(const std::wstring& childSystemTag, const std::wstring& protocolId)
{
    const auto where = std::source_location::current();
    const auto child = GetDTMForSystemTag(childSystemTag);
    bool required = false;
    if (const auto parameter = As<IDtmParameter>(child))
    {
        // Failures while reading the child's document must stop here: an exception passing further
        // would skip the release of the child below.
        LoggingFailures(GetTag(), where, [&] {
            com::Bstr description;
            if (FAILED(parameter->GetParameters(com::Bstr(L"FDT").Get(), description.Out())))
            {
                return;
            }
            CDeviceType deviceType(description.Text(), this);
            const std::wstring protocols = deviceType.ExtractRequiredProtocols();
            CXMLNodeIterator categories;
            categories.Load(protocols, L"//fdt:BusCategory/@busCategory", true, g_NullNamespaceManager);
            Record(ELogLevel::LOG_LEVEL_LIBRARY_TRACE, L"Required protocols of the child DTM", LogExcerpt(protocols),
                   where);
            // `required` is tested first, so the iterator is not moved again after a match: if the
            // first of three categories fits, the other two are not read.
            while (!required && categories.MoveNext())
            {
                required = CStringUtilities::Equals(static_cast<const wchar_t*>(_bstr_t(categories.GetValue())),
                                                    protocolId, true);
            }
        });
    }
    // Depends on the child and not on its parameter interface, since a child without IDtmParameter
    // was obtained from the frame all the same.
    if (child)
    {
        ReleaseDTMForSystemTag(childSystemTag);
    }
    return required;
}

// Takes the system tag and the channel path as given, so it can ask about a DTM other than this
// one. Failures are logged and not thrown; an unchanged list may therefore mean no children or a
// failed request. GetChildren is the throwing counterpart for this DTM's own channels.
void CDTMBaseImpl::GetLinkedDTMs(const std::wstring& systemTag, const std::wstring& channelPath,
                                 std::vector<std::wstring>& systemTags)
{
    const auto where = std::source_location::current();
    LoggingFailures(GetTag(), where, [&] {
        const CFrameCalls::CScope call(m_frameCalls);
        const auto topology = As<IFdtTopology>(QueryContainer(__uuidof(IFdtTopology)));
        VerifyCondition(EOutgoingCall::Topology);
        if (!topology)
        {
            Record(ELogLevel::LOG_LEVEL_WARNING, L"Container application does not suppoert IFdtTopology", {}, where);
            return;
        }
        com::Bstr children;
        const HRESULT hr =
            topology->GetChildren(com::Bstr(systemTag).Get(), com::Bstr(channelPath).Get(), children.Out());
        if (FAILED(hr))
        {
            Record(ELogLevel::LOG_LEVEL_WARNING, L"IFdtContainer::GetChildNodes failed!", Decimal(hr), where);
            return;
        }
        AppendValues(children.View(), true, g_FdtNamespaceManager, systemTags);
    });
}

// An empty result is ambiguous: the dialog failed, or the frame replied with an empty text. Only
// the failure leaves a warning.
std::wstring CDTMBaseImpl::UserDialog(const std::wstring& userMessage)
{
    std::wstring answer;
    const auto where = std::source_location::current();
    LoggingFailures(GetTag(), where, [&] {
        VerifyCondition(EOutgoingCall::Dialog);
        const CFrameCalls::CScope call(m_frameCalls);
        const auto dialog = As<IFdtDialog>(QueryContainer(__uuidof(IFdtDialog)));
        com::Bstr reply;
        const com::Variant systemTag = SystemTagArgument();
        if (dialog && SUCCEEDED(dialog->UserDialog(V_BSTR(systemTag.Get()), com::Bstr(userMessage).Get(), reply.Out())))
        {
            answer = reply.Text();
            // Leaves only the lambda, skipping the warning below; the method still returns
            // `answer`.
            return;
        }
        Record(ELogLevel::LOG_LEVEL_WARNING, L"UserDialog failed!", {}, where);
    });
    return answer;
}

// For the methods that throw: the result is never null. The state is checked before the frame is
// asked for anything. It opens no call scope of its own, so the caller must already hold one, as
// the three methods below do.
Microsoft::WRL::ComPtr<IFdtTopology> CDTMBaseImpl::RequireTopology()
{
    VerifyCondition(EOutgoingCall::Topology);
    auto topology = As<IFdtTopology>(QueryContainer(__uuidof(IFdtTopology)));
    if (!topology)
    {
        ThrowError(EFrameworkError::InterfaceNotSupported, L"IFdtTopology");
    }
    return topology;
}

// The topology calls address a channel by path while their callers know its name; the channel
// itself supplies the path.
std::wstring CDTMBaseImpl::GetChannelPath(const std::wstring& channelName) const
{
    com::Bstr path;
    FindChannelByName(channelName)->GetChannelPath(path.Out());
    return path.Text();
}

// Lists the children below one of this DTM's own channels. The list is touched only after the
// frame call has succeeded, so a failed call leaves it as it was.
void CDTMBaseImpl::GetChildren(const std::wstring& channelName, std::vector<std::wstring>& systemTags)
{
    // Unlike LoggingFailures, this lets the failure reach the caller, who must be ready for an
    // exception.
    RethrowingFrom(std::source_location::current(), [&] {
        const CFrameCalls::CScope call(m_frameCalls);
        const auto topology = RequireTopology();
        const std::wstring path = GetChannelPath(channelName);
        com::Bstr children;
        const com::Variant systemTag = SystemTagArgument();
        const HRESULT hr = topology->GetChildren(V_BSTR(systemTag.Get()), com::Bstr(path).Get(), children.Out());
        if (FAILED(hr))
        {
            ThrowError(EFrameworkError::FrameCallFailed, L"IFdtTopology::GetChildren hr=" + Decimal(hr));
        }
        // Read without validation and with the null namespace manager, whereas GetLinkedDTMs
        // validates the frame's answer with the FDT one.
        AppendValues(children.View(), false, g_NullNamespaceManager, systemTags);
    });
}

void CDTMBaseImpl::DeleteChild(const std::wstring& channelName, const std::wstring& child)
{
    RethrowingFrom(std::source_location::current(), [&] {
        const CFrameCalls::CScope call(m_frameCalls);
        const auto topology = RequireTopology();
        const std::wstring path = GetChannelPath(channelName);
        // The preset makes silence a failure: a frame that succeeds without writing the flag has
        // not deleted the child.
        VARIANT_BOOL answer = VARIANT_FALSE;
        const HRESULT hr = topology->DeleteChild(com::Bstr(child).Get(), com::Bstr(path).Get(), &answer);
        // Any answer but VARIANT_FALSE counts as done here.
        if (FAILED(hr) || answer == VARIANT_FALSE)
        {
            // The text ends in hr=0 when the call went through but the frame declined to delete.
            ThrowError(EFrameworkError::FrameCallFailed, L"IFdtTopology::DeleteChild hr=" + Decimal(hr));
        }
    });
}

std::wstring CDTMBaseImpl::CreateChild(const std::wstring& channelName, const std::wstring& childDescription)
{
    return RethrowingFrom(std::source_location::current(), [&] {
        const CFrameCalls::CScope call(m_frameCalls);
        const auto topology = RequireTopology();
        const std::wstring path = GetChannelPath(channelName);
        com::Bstr answer;
        const HRESULT hr =
            topology->CreateChild(com::Bstr(childDescription).Get(), com::Bstr(path).Get(), answer.Out());
        // This call has no flag, so an empty answer under a success code is treated as a refusal.
        // The caller therefore gets a non-empty text or an exception.
        if (FAILED(hr) || answer.View().empty())
        {
            ThrowError(EFrameworkError::FrameCallFailed, L"IFdtTopology::CreateChild hr=" + Decimal(hr));
        }
        return answer.Text();
    });
}
