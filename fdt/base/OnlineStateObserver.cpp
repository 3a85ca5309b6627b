/*
 * Carries a state change from the tracker to the frame and then to the user interfaces. Initialize
 * stores its collaborators and registers for the observed states, after which OnStateChanged picks
 * one of two frame paths by the FDT version. Both paths end in CallOnOnlineStateChanged, which
 * differs only in the event interface and in the value passed: a Boolean looked up in a table, or
 * an XML text from MakeTransitionDocument. Failures on the way to the frame are logged there, so
 * the notification that follows still goes out.
 */
#include "fdt/base/OnlineStateObserver.h"

#include "fdt/base/DTMStateMachine.h"
#include "fdt/services/ContainerServices.h"
#include "fdt/services/DTMInfo.h"
#include "fdt/services/DTMStatus.h"
#include "foundation/errors/FailureHandling.h"
#include "foundation/log/Logger.h"
#include "foundation/threads/FrameCalls.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"
#include "platform/com/NamedCaller.h"
#include "platform/com/Owners.h"
#include "platform/idl/NotificationIds.h"

#include <Fdt.h>

#include <algorithm>
#include <initializer_list>

namespace
{

// Paired by index with m_cookies, whose size drives the registration loop: a state added here
// needs a larger array in the header, or it is never registered.
constexpr EDTMState ObservedStates[] = {EDTMState::Online, EDTMState::CommunicationSet, EDTMState::GoingOffline,
                                        EDTMState::GoingOnline, EDTMState::Configured};

// Both state attributes start empty. MakeTransitionDocument finds them and the DtmStateTransition
// element by path, so a renamed element or attribute must be changed there too.
constexpr std::wstring_view TransitionTemplate =
    L"<FDT xmlns='x-schema:DTMStateSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' >"
    L"\t<DtmStateTransition>\t\t<PreviousState fdt:dtmStateMachine=''/>\t\t<CurrentState "
    L"fdt:dtmStateMachine=''/></DtmStateTransition></FDT>";

// One row of the FDT 1.2 table: the pair of states is the key, online the value handed to the
// frame.
struct Report
{
    EDTMState previous;
    EDTMState current;
    bool online;
};
// The only transitions an FDT 1.2 frame hears of.
constexpr Report Fdt12Reports[] = {
    {EDTMState::GoingOnline, EDTMState::Online, true},
    {EDTMState::GoingOffline, EDTMState::CommunicationSet, false},
    {EDTMState::Online, EDTMState::CommunicationSet, false},
};
} // namespace

void COnlineStateObserver::Initialize(CStateTracker& tracker, IContainerServices& container, IDTMStatus& status,
                                      CFrameCalls& calls, NotifyAll notifyAll)
{
    m_tracker = &tracker;
    m_container = &container;
    m_calls = &calls;
    m_status = &status;
    m_notifyAll = std::move(notifyAll);
    // Registration comes last because a state change may arrive on another thread as soon as the
    // first state is registered, and OnStateChanged uses the pointers stored above.
    for (std::size_t index = 0; index < m_cookies.size(); ++index)
    {
        m_cookies[index] = tracker.RegisterStateObserver(ObservedStates[index], *this);
    }
    m_registered = true;
}

void COnlineStateObserver::Detach()
{
    // The flag is cleared as it is read, so a repeated call, or one without a prior Initialize,
    // returns before the cookies are touched.
    if (!std::exchange(m_registered, false) || m_tracker == nullptr)
    {
        return;
    }
    for (const CStateTracker::Cookie cookie : m_cookies)
    {
        m_tracker->UnregisterObserver(cookie);
    }
}

// Empty until Initialize has supplied a status, which lets MakeTransitionDocument log without one.
std::wstring COnlineStateObserver::Tag() const
{
    return m_status != nullptr ? m_status->GetTag() : std::wstring();
}

void COnlineStateObserver::OnStateChanged(EDTMState previous, EDTMState current, const std::wstring& argument)
{
    // Going from CommunicationSet to Configured, for example, tells the frame nothing, yet the
    // user interfaces still get the fragment built below.
    if (previous != EDTMState::Configured && current != EDTMState::Configured)
    {
        if (m_status->GetFdtVersion() == EFdtVersion::Fdt12)
        {
            UseIDtmEvents(previous, current);
        }
        else
        {
            UseIDtmEvents2(previous, current, argument);
        }
    }
    // Text in the argument on entering CommunicationSet means an abort, whether or not it parses
    // as XML. Online to CommunicationSet with an empty argument sends the plain state fragment
    // instead.
    const std::wstring fragment = current == EDTMState::CommunicationSet && !argument.empty()
                                      ? std::wstring(DTMInfo::Aborted)
                                      : DTMInfo::Fragment(L"state", CDTMStateMachine::GetStateName(current));
    // Calling an empty std::function would throw, so an observer given no callback skips the
    // notification.
    if (m_notifyAll)
    {
        m_notifyAll(ENotifyDTMInfo, fragment);
    }
}

// The empty text for other states ends up as the attribute value in the transition document.
std::wstring COnlineStateObserver::GetOnlineStateName(EDTMState state)
{
    switch (state)
    {
    case EDTMState::GoingOffline: return L"goingOffline";
    case EDTMState::Online: return L"online";
    case EDTMState::GoingOnline: return L"goingOnline";
    case EDTMState::CommunicationSet: return L"communicationSet";
    default: return {};
    }
}

// The state comes as a function so that it is evaluated only once the frame's interface has been
// obtained, and inside LoggingFailures, where an exception from building it is handled like one
// from the call.
template <class Events>
void COnlineStateObserver::CallOnOnlineStateChanged(std::string_view function,
                                                    const std::function<com::Variant()>& state)
{
    const std::wstring source = FormatSourceLocation(function, "OnlineStateObserver", 0);
    const auto tag = [this] { return Tag(); };
    LoggingFailures(tag, source, [&] {
        // Declared first and so destroyed last: the scope still stands when the event pointer
        // below is released.
        const CFrameCalls::CScope call(*m_calls);
        const auto container = m_container->GetContainer();
        Microsoft::WRL::ComPtr<Events> events;
        // A frame without the interface counts as a failed call.
        HRESULT result = container && SUCCEEDED(container.As(&events)) ? S_OK : E_FAIL;
        if (SUCCEEDED(result))
        {
            // By name: frames disagree on the slot order of IDtmEvents.
            const std::wstring systemTag = m_status->GetSystemTag();
            const std::initializer_list<com::Variant> arguments = {com::Variant(std::wstring_view{systemTag}), state()};
            result = com::NamedCaller(events.Get(), __uuidof(Events)).Call(L"OnOnlineStateChanged", arguments);
        }
        // A failed HRESULT raises no exception, so LoggingFailures would not see it. It is logged
        // as a signed decimal: E_FAIL appears as -2147467259.
        if (FAILED(result))
        {
            GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, tag(), source, L"Failed!",
                            std::to_wstring(static_cast<long>(result)));
        }
    });
}

void COnlineStateObserver::UseIDtmEvents(EDTMState previous, EDTMState current)
{
    const auto report = std::ranges::find_if(
        Fdt12Reports, [&](const Report& row) { return row.previous == previous && row.current == current; });
    // A pair without a row sends nothing. Online to GoingOffline is silent; the following
    // GoingOffline to CommunicationSet reports false.
    if (report != std::end(Fdt12Reports))
    {
        CallOnOnlineStateChanged<IDtmEvents>("COnlineStateObserver::UseIDtmEvents",
                                             [&] { return com::Variant(report->online); });
    }
}

// No table filters here: each transition that OnStateChanged lets through is reported,
// intermediate ones such as Online to GoingOffline included.
void COnlineStateObserver::UseIDtmEvents2(EDTMState previous, EDTMState current, const std::wstring& error)
{
    CallOnOnlineStateChanged<IDtmEvents2>("COnlineStateObserver::UseIDtmEvents2", [&] {
        return com::Variant(std::wstring_view{MakeTransitionDocument(previous, current, error)});
    });
}

std::wstring COnlineStateObserver::MakeTransitionDocument(EDTMState previous, EDTMState current,
                                                          const std::wstring& error) const
{
    const std::wstring source =
        FormatSourceLocation("COnlineStateObserver::MakeTransitionDocument", "OnlineStateObserver", 0);
    // Stays null when there is no error text or it cannot be loaded; the document is then built
    // without the error element.
    XmlNodePtr communicationError;
    if (!error.empty())
    {
        const auto tag = [this] { return Tag(); };
        LoggingFailures(tag, source, [&] {
            const XmlDocumentPtr errorDocument = GetXMLLoader().LoadFromString(error, false, g_NullNamespaceManager);
            communicationError = SelectNode(*errorDocument.Get(), L"//fdt:CommunicationError");
        });
    }
    // Outside the LoggingFailures block above, so a failure from here on reaches the caller. On
    // the event path, the block in CallOnOnlineStateChanged takes it.
    const XmlDocumentPtr document = GetXMLLoader().LoadFromString(TransitionTemplate, false, g_NullNamespaceManager);
    if (communicationError)
    {
        const XmlNodePtr transition = SelectNode(*document.Get(), L"//DtmStateTransition");
        CXMLUtilities::InsertChild(transition.Get(), communicationError.Get(), true, false);
    }
    // For GoingOnline to Online the two attributes become goingOnline and online.
    CXMLUtilities::SetNodeValue(document.Get(), L"//PreviousState/@fdt:dtmStateMachine", GetOnlineStateName(previous));
    CXMLUtilities::SetNodeValue(document.Get(), L"//CurrentState/@fdt:dtmStateMachine", GetOnlineStateName(current));
    const std::wstring text = XmlDom::Xml(*document.Get());
    GetLogger().Log(ELogLevel::LOG_LEVEL_LIBRARY_TRACE, Tag(), [&] { return CLogRecord{source, text, {}}; });
    return text;
}
