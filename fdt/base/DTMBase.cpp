// The DTM base itself: its life, the entry frame and the way to the service interfaces.
// The entries live in DTMBase<Group>.cpp.
#include "fdt/base/DTMBase.h"

#include "fdt/base/DTMBaseImpl.h"
#include "foundation/errors/FailureHandling.h"
#include "foundation/log/Logger.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/XMLLoader.h"
#include "platform/threads/HandOver.h"

namespace
{
constexpr std::string_view sourceFile = "DTMBase";

std::wstring Location(std::string_view function, const std::source_location& where = std::source_location::current())
{
    return FormatSourceLocation(function, sourceFile, where.line());
}
} // namespace

CDTMBase::CDTMBase() = default;

CDTMBase::~CDTMBase()
{
    Log(5, "CDTMBase::~CDTMBase", {});
    // A DTM destroyed without the decoupled release: its window must not reach it any more.
    if (m_decoupler != nullptr)
    {
        std::exchange(m_decoupler, nullptr)->Destroy();
    }
    if (m_reporter != nullptr)
    {
        std::exchange(m_reporter, nullptr)->Destroy();
    }
    // Still held only when the object is dying already: releasing it would destroy it twice.
    static_cast<void>(m_self.Detach());
}

bool CDTMBase::Initialize(HMODULE module, IDtm* self)
{
    bool initialized = false;
    std::unique_ptr<CDTMBaseImpl> impl;
    Protect([&] {
        m_identity = self;
        m_decoupler = &CMessageDecoupler::Create(*this);
        m_reporter = &CMessageDecoupler::Create(m_reportReceiver);
        m_reportWindow = m_reporter->GetWindow();
        Callback_GetLoggerConfiguration();
        impl = std::make_unique<CDTMBaseImpl>();
        impl->Initialize(this, module, m_decoupler);
        impl->OutgoingCalls()->SetWake([window = m_reportWindow] { PostContinueEnd(window); });
        m_impl = std::move(impl);
        initialized = true;
        // A language whose texts cannot be loaded leaves the DTM working with the texts it has.
        std::wstring language = GetLanguageSupport().GetLanguage();
        if (language.empty())
        {
            language = L"1033";
        }
        Callback_SetLanguage(language);
        m_impl->SetLanguage(language);
    });
    if (!initialized)
    {
        // A failed Initialize of the implementation object leaves its first steps done (among
        // them the process-wide count); its Terminate undoes them.
        if (impl != nullptr)
        {
            Protect([&] { impl->Terminate(); });
        }
        if (m_decoupler != nullptr)
        {
            std::exchange(m_decoupler, nullptr)->Destroy();
        }
        if (m_reporter != nullptr)
        {
            std::exchange(m_reporter, nullptr)->Destroy();
        }
        m_reportWindow = nullptr;
        m_identity = nullptr;
    }
    Log(5, "CDTMBase::Initialize", {});
    return initialized;
}

void CDTMBase::Terminate()
{
    Log(5, "CDTMBase::Terminate", {});
    Protect([&] {
        if (IsLive())
        {
            m_ending = true;
            EndThreads();
            LetFrameGo();
            m_terminated = true;
            // A channel that the frame keeps must not reach the DTM any more.
            m_channels.DetachAll();
            m_impl->Terminate();
        }
    });
}

bool CDTMBase::EndOrDefer(std::function<void()> destroy)
{
    if (!InsideFrameCallOfThreads())
    {
        Terminate();
        return true;
    }
    Log(5, "CDTMBase::EndOrDefer", L"The end waits for the frame's handler of a call of the DTM's threads");
    m_ending = true;
    Protect([&] { LetThreadsFinish(); });
    m_destroy = std::move(destroy);
    return false;
}

bool CDTMBase::InsideFrameCallOfThreads() const
{
    return m_impl != nullptr && m_impl->OutgoingCalls()->InsideHandlerOfOne();
}

void CDTMBase::LetFrameGo()
{
    if (m_impl != nullptr)
    {
        Protect([&] {
            m_impl->SetContainer(nullptr);
            m_impl->SetCommunication(nullptr);
        });
    }
}

void CDTMBase::SetFdtVersion(EFdtVersion version)
{
    Impl().SetFdtVersion(version);
}

void CDTMBase::LoadFrameSchemas()
{
    const std::wstring folder = Impl().GetXMLSchemaPath();
    if (!folder.empty())
    {
        GetXMLLoader().AddSchemasFromFolder(folder, true);
    }
}

CDTMBaseImpl& CDTMBase::Impl() const
{
    if (m_terminated)
    {
        ThrowError(EFrameworkError::NotInitialized, L"CDTMBaseImpl");
    }
    return Created();
}

CDTMBaseImpl& CDTMBase::Created() const
{
    if (m_impl == nullptr)
    {
        ThrowError(EFrameworkError::NotInitialized, L"CDTMBaseImpl");
    }
    return *m_impl;
}

IDTMStatus& CDTMBase::Status() const
{
    return Impl();
}

// No Impl() here: a terminated DTM's implementation object has let the frame go, so that its
// events, container requests and frame interfaces reach nothing, and the DTM's own threads may
// still be ending their work.
IDTMNotification& CDTMBase::Notification() const
{
    return Created();
}
IContainerServices& CDTMBase::ContainerServices() const
{
    return Created();
}
IFdtInterfaceAccess& CDTMBase::FrameInterfaces() const
{
    return Created();
}

std::wstring CDTMBase::GetTag() const
{
    // The hook must not throw: the tag is the context of every record.
    return const_cast<CDTMBase*>(this)->Callback_GetTag();
}

CUIManager& CDTMBase::GetUIManager()
{
    return Impl().GetUIManager();
}
CFunctionManager& CDTMBase::GetFunctionManager()
{
    return Impl().GetFunctionManager();
}
CPersistenceManager& CDTMBase::GetPersistenceManager()
{
    return Impl().GetPersistenceManager();
}
CDTMStateMachine& CDTMBase::GetStateMachine()
{
    return Impl().GetStateMachine();
}
CDeviceType& CDTMBase::GetDeviceType()
{
    return Impl().GetDeviceType();
}
CUserInfo& CDTMBase::GetUserInfo()
{
    return Impl().GetUserInfo();
}

void CDTMBase::Log(int level, std::string_view function, std::wstring_view message, std::wstring_view details) const
{
    GetLogger().Log(static_cast<ELogLevel>(level), GetTag(), FormatSourceLocation(function, sourceFile, 0), message,
                    details);
}

void CDTMBase::LogEntry(std::string_view function, std::wstring_view message) const
{
    GetLogger().Log(ELogLevel::LOG_LEVEL_LIBRARY_TRACE, GetTag(), [&] {
        return CLogRecord{FormatSourceLocation(function, sourceFile, 0), std::wstring(message), {}};
    });
}

bool CDTMBase::Protect(const std::function<void()>& body) const
{
    return LoggingFailures([this] { return GetTag(); }, [] { return Location({}); }, body);
}

HRESULT CDTMBase::FlagEntry(EDTMCondition condition, std::string_view function, VARIANT_BOOL* result,
                            const std::function<bool()>& body)
{
    LogEntry(function);
    if (result == nullptr)
    {
        return E_POINTER;
    }
    *result = VARIANT_FALSE;
    Protect([&] {
        Impl().VerifyCondition(condition);
        if (body())
        {
            *result = VARIANT_TRUE;
        }
    });
    KeepSelfOnceReleasable();
    return S_OK;
}

void CDTMBase::KeepSelfOnceReleasable()
{
    // Only the IDtm entries move the DTM into the states that allow the release, and each
    // passes here on the frame's thread; after Terminate nothing is taken again.
    if (!m_self && m_identity != nullptr && IsLive() &&
        m_impl->GetStateMachine().IsConditionAllowed(EDTMCondition::PrepareToRelease))
    {
        m_self = m_identity;
    }
}

HRESULT CDTMBase::PersistEntry(const EDTMCondition* condition, std::string_view function,
                               const std::function<void()>& body)
{
    LogEntry(function);
    const bool done = Protect([&] {
        if (condition != nullptr)
        {
            Impl().VerifyCondition(*condition);
        }
        body();
    });
    return done ? S_OK : E_FAIL;
}

// IDecoupledMessages

void CDTMBase::OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_DECOUPLED_MESSAGE || wParam == 0)
    {
        return;
    }
    // The sender allocated the invoke id as a BSTR; it is ours to free whatever happens next.
    com::Bstr invokeId;
    *invokeId.Out() = reinterpret_cast<BSTR>(wParam);
    Protect([&] { Impl().CloseActiveXRequest(invokeId.Text(), false); });
}

namespace
{
// The messages of the reports' window: lParam of WM_DECOUPLED_MESSAGE.
constexpr LPARAM preparedToReleaseCommunication = 1;
constexpr LPARAM continueEnd = 2;
} // namespace

void CDTMBase::PostContinueEnd(HWND window)
{
    PostMessageW(window, WM_DECOUPLED_MESSAGE, 0, continueEnd);
}

bool CDTMBase::PostPreparedToReleaseCommunication() const
{
    return m_reportWindow != nullptr &&
           PostMessageW(m_reportWindow, WM_DECOUPLED_MESSAGE, 0, preparedToReleaseCommunication) != FALSE;
}

void CDTMBase::CReportReceiver::OnDecoupledMessage(UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_DECOUPLED_MESSAGE && lParam == preparedToReleaseCommunication)
    {
        handover::At(handover::EPoint::ReportDispatch);
        m_dtm.ReportPreparedToReleaseCommunication();
    }
    else if (message == WM_DECOUPLED_MESSAGE && lParam == continueEnd)
    {
        m_dtm.ContinueEnd();
    }
}

com::Ptr<IUnknown> CDTMBase::HoldDuringHandler() const
{
    return com::Ptr<IUnknown>(m_own != nullptr ? m_own : static_cast<IUnknown*>(m_identity));
}

void CDTMBase::ReportPreparedToReleaseCommunication()
{
    // A report that arrives while the DTM ends (its end may wait for threads while the frame's
    // calls come in) or after it has ended reaches nobody, and does not hold the DTM.
    if (m_ending || !IsLive())
    {
        return;
    }
    // The frame may release the DTM in its handler: its decoupled release, while the handler
    // pumps, drops the DTM's own reference. The DTM must outlive the handler, which returns into
    // this code; it may go when the handler has returned. Nothing of the object is touched after.
    // A DTM that is a part of an outer object is held by its own count: the frame's last release
    // of the outer object there destroys the outer object, and the DTM once the handler returns.
    const com::Ptr<IUnknown> keep = HoldDuringHandler();
    Protect([&] { Notification().SignalPreparedToReleaseCommunication(); });
}

void CDTMBase::AsynchronousReleaseDTM()
{
    // The decoupler deletes itself once this returns.
    m_decoupler = nullptr;
    m_releaseDue = true;
    ContinueEnd();
}

void CDTMBase::ContinueEnd()
{
    // A message of an earlier wake may be dispatched while the frame's handler of the decoupled
    // release's report pumps: the release that runs below goes on by itself.
    if (m_inDecoupledRelease || InsideFrameCallOfThreads())
    {
        return;
    }
    if (m_destroy != nullptr)
    {
        // The count reached 0 already: nothing else can end the object, and nothing may hold it.
        // Taken first: a wake dispatched while the end below pumps finds nothing left to do.
        const std::function<void()> destroy = std::exchange(m_destroy, nullptr);
        if (std::exchange(m_releaseDue, false))
        {
            ReleaseDecoupled();
        }
        Terminate();
        destroy();
        return;
    }
    // The frame may release the DTM in a handler that runs in here: of a call of the DTM's threads
    // that the end serves, or of OnPreparedToRelease. An aggregate that could not name its
    // identity holds no reference on itself; this holder then ends it once nothing here runs.
    const com::Ptr<IUnknown> holder = HoldDuringHandler();
    if (std::exchange(m_releaseDue, false))
    {
        ReleaseDecoupled();
    }
}

void CDTMBase::ReleaseDecoupled()
{
    m_inDecoupledRelease = true;
    Log(5, "CDTMBase::AsynchronousReleaseDTM", {});
    // The request that was running when the frame prepared the release has ended by now.
    Protect([&] {
        if (IsLive())
        {
            EndThreads();
        }
    });
    Notification().SignalPreparedToRelease();
    Terminate();
    m_inDecoupledRelease = false;
    // The last thing here: when the frame holds no reference any more, this (or ContinueEnd's
    // holder after it) destroys the object.
    com::Ptr<IDtm> self = std::move(m_self);
}
