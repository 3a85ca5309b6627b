/*
 * Holds the working parts of a DTM together: channel dictionary, persistence, functions, user
 * interface, version extender and the references to the frame. Initialize must come first; it
 * creates the dictionary, registering the satellite library if needed, and connects the managers
 * to this object. Terminate undoes this, and the last object to leave also clears the shared
 * schema and language caches. Frame interfaces are stored as cookies of the global interface table
 * and fetched anew for each use, so a thread gets a reference for its own apartment. Two locks
 * guard shared state, one for texts and one for cookies, and neither is held while calling the
 * frame.
 */
#include "fdt/base/DTMBaseImpl.h"

#include "fdt/base/SystemTagBalance.h"
#include "fdt/channels/ChannelView.h"
#include "fdt/documents/FdtEnumerations.h"
#include "foundation/errors/FailureHandling.h"
#include "foundation/module/Paths.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/XMLLoader.h"

#include <Fdt.h>
#include <HalvoxSatellite.h>

#include <array>

namespace
{
constexpr wchar_t SatelliteFileName[] = L"HalvoxSatellite_01.dll";

// Counts the objects between Initialize and Terminate. The step from 1 to 0 releases the caches
// they share.
std::atomic<std::uint32_t> g_initializedCount{0};

// The satellite's dictionary, running; null when any step fails.
Microsoft::WRL::ComPtr<IChannelDictionary> CreateChannelDictionary()
{
    // Created as plain IUnknown because OleRun has to bring the object into the running state
    // before its real interface is asked for.
    Microsoft::WRL::ComPtr<IUnknown> unknown;
    if (FAILED(
            CoCreateInstance(CLSID_ChannelDictionary, nullptr,
                             CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                             IID_PPV_ARGS(&unknown))) ||
        FAILED(OleRun(unknown.Get())))
    {
        return nullptr;
    }
    Microsoft::WRL::ComPtr<IChannelDictionary> dictionary;
    // The result is not tested: a failed query leaves the pointer null, which is the answer for
    // failure anyway.
    unknown.As(&dictionary);
    return dictionary;
}

using RegisterServerFunction = HRESULT(__stdcall*)();

// E_FAIL when the library cannot be loaded or has no registration entry.
HRESULT RegisterLibrary(HMODULE library)
{
    HRESULT result = E_FAIL;
    if (library == nullptr)
    {
        return result;
    }
    if (const auto entry = reinterpret_cast<RegisterServerFunction>(
            reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer"))))
    {
        result = entry();
    }
    // Takes over the caller's library handle. It is freed only after the entry has returned, since
    // the entry's code lies in that library.
    FreeLibrary(library);
    return result;
}
} // namespace

std::atomic<std::int32_t>& dtm_base::SystemTagBalance()
{
    // Built on first use, so the order of static initialisation does not matter. The one balance
    // is shared by the DTMs, not kept for each.
    static std::atomic<std::int32_t> balance{0};
    return balance;
}

CDTMBaseImpl::CDTMBaseImpl() = default;

CDTMBaseImpl::~CDTMBaseImpl()
{
    Record(ELogLevel::LOG_LEVEL_LIBRARY_TRACE, {}, {}, std::source_location::current());
    // The extender was given a pointer to this object, so it goes first, while the other members
    // still exist.
    m_versionExtender.reset();
}

std::uint32_t CDTMBaseImpl::GetInitializedCount()
{
    return g_initializedCount.load();
}

void CDTMBaseImpl::Record(ELogLevel level, std::wstring_view message, std::wstring_view details,
                          const std::source_location& where) const
{
    // The record's strings are built inside the lambda, so nothing is formatted before the logger
    // calls it. The lambda holds references and must not outlive this call.
    GetLogger().Log(level, GetTag(), [&] {
        return CLogRecord{FormatSourceLocation(where), std::wstring(message), std::wstring(details)};
    });
}

// Connects the parts in order: count, dictionary, managers, observer, extender. The callback must
// not be null, since it is dereferenced below. An exception may leave the object half built;
// Terminate is still needed then.
void CDTMBaseImpl::Initialize(IDTMBaseCallback* callback, HMODULE module, CMessageDecoupler* decoupler)
{
    ++g_initializedCount;
    // Set right after the count is raised and before any step that can throw, so that Terminate
    // after a failed Initialize lowers the count correctly.
    m_counted = true;
    m_decoupler = decoupler;
    m_callback = callback;
    m_linkedDTMs.SetContainerServices(this);

    SelfRegistration(module);
    // The view is built on the dictionary, so both are dropped before a new dictionary is created.
    m_channelView.Reset();
    m_channelDictionary.Reset();
    m_channelDictionary = CreateChannelDictionary();
    // With a null module SelfRegistration returns without trying anything, so a dictionary that
    // cannot be created is first noticed here.
    if (!m_channelDictionary)
    {
        ThrowError(EFrameworkError::CreateComObjectFailed, L"CChannelDictionary");
    }

    m_persistence.Initialize(*this, *this, *this, *callback, m_deviceType);
    m_parameterDocument.Initialize(this, {});
    m_functionManager.Initialize(this, this, &m_uiManager, callback);
    m_uiManager.Initialize(*this, *this, &m_frameCalls);
    // The lambda captures this object and uses m_uiManager. The observer must therefore be
    // detached before either goes away, which Terminate does as its first step.
    m_onlineStateObserver.Initialize(m_stateMachine.GetStateTracker(), *this, *this, m_frameCalls,
                                     [this](int code, const std::wstring& text) { m_uiManager.NotifyAll(code, text); });
    // Version 1.2 applies until SetFdtVersion selects another, so a version extender exists from
    // here on.
    m_versionExtender = std::make_unique<CFdtVersionExtender_1_2>(this);
}

void CDTMBaseImpl::SelfRegistration(HMODULE module)
{
    // Creating a dictionary is the test for a working registration; the trial object is released
    // at once. Only when it fails is the satellite library registered.
    if (module == nullptr || CreateChannelDictionary())
    {
        return;
    }
    // Starts as a failure, so that leaving the block below before registration has finished still
    // ends in the throw.
    HRESULT result = E_FAIL;
    LoggingFailures(GetTag(), std::source_location::current(), [&] {
        std::array<wchar_t, MAX_PATH> systemFolder{};
        const UINT length = GetSystemDirectoryW(systemFolder.data(), static_cast<UINT>(systemFolder.size()));
        HMODULE library = nullptr;
        // GetSystemDirectoryW returns 0 on failure and the needed size when the buffer is too
        // small. With 260 characters, C:\Windows\System32 returns 19 and is used; 0 or anything
        // from 260 up skips to the module folder.
        if (length > 0 && length < systemFolder.size())
        {
            library = LoadLibraryW(CombinePath(systemFolder.data(), SatelliteFileName).c_str());
        }
        if (library == nullptr)
        {
            // Second choice: the folder of the given module. It is tried when the system folder is
            // unknown or its copy does not load.
            library = LoadLibraryW(CombinePath(GetModuleDirectory(module), SatelliteFileName).c_str());
        }
        result = RegisterLibrary(library);
    });
    if (FAILED(result))
    {
        ThrowError(EFrameworkError::CreateComObjectFailed);
    }
}

void CDTMBaseImpl::Terminate()
{
    Record(ELogLevel::LOG_LEVEL_LIBRARY_TRACE, {}, {}, std::source_location::current());
    // Comes first because the observer reports through the user interface manager and the frame
    // calls, and the frame references are withdrawn next.
    m_onlineStateObserver.Detach();
    SetContainer(nullptr);
    // The DTM's threads may still hold this object as their access to the frame's interfaces:
    // once terminated it answers none.
    SetCommunication(nullptr);
    m_stateMachine.GetStateTracker().Clear();

    // Only the object that raised the count lowers it: a second Terminate, or one without
    // Initialize, is the imbalance.
    if (std::exchange(m_counted, false))
    {
        // fetch_sub answers the value before the subtraction. With two objects, the first
        // Terminate sees 2 and keeps the caches, the second sees 1 and clears them.
        if (g_initializedCount.fetch_sub(1) == 1)
        {
            GetXMLLoader().ReleaseSchemaCache();
            GetLanguageSupport().Clear();
        }
    }
    else
    {
        Record(ELogLevel::LOG_LEVEL_WARNING, L"Imbalance between Initialize and Terminate detected!", {},
               std::source_location::current());
    }
    if (dtm_base::SystemTagBalance().load() != 0)
    {
        Record(ELogLevel::LOG_LEVEL_WARNING,
               L"Imbalance between GetDTMForSystemTag and ReleaseDTMForSystemTag detected!", {},
               std::source_location::current());
    }
    // Moved into locals, so the members give up their references here and the releases follow when
    // the function ends.
    auto view = std::move(m_channelView);
    auto dictionary = std::move(m_channelDictionary);
}

void CDTMBaseImpl::SetDeviceType(const CDeviceType& source)
{
    Record(ELogLevel::LOG_LEVEL_LIBRARY_TRACE, {}, {}, std::source_location::current());
    // Copies into the existing member, so later changes to the source object do not reach this DTM
    // through it.
    source.CopyTo(m_deviceType);
}

void CDTMBaseImpl::SetFdtVersion(EFdtVersion version)
{
    // The same version keeps the present extender. A real change destroys it, so callers should
    // fetch the extender for each use and not store the reference.
    if (m_versionExtender && m_versionExtender->GetFdtVersion() == version)
    {
        return;
    }
    // Dropped before its successor is built. Should building fail, no extender is left, and
    // CheckOutgoingDocument then answers a document needing the filter with NotInitialized.
    m_versionExtender.reset();
    switch (version)
    {
    case EFdtVersion::Fdt12: m_versionExtender = std::make_unique<CFdtVersionExtender_1_2>(this); break;
    case EFdtVersion::Fdt121: m_versionExtender = std::make_unique<CFdtVersionExtender_1_2_1>(this); break;
    default:
        Record(ELogLevel::LOG_LEVEL_WARNING, L"Unknown Fdt Version, fall back to 1.2", {},
               std::source_location::current());
        m_versionExtender = std::make_unique<CFdtVersionExtender_1_2>(this);
        break;
    }
    Record(ELogLevel::LOG_LEVEL_LIBRARY_TRACE, L"Running in " + FdtVersionToString(m_versionExtender->GetFdtVersion()),
           {}, std::source_location::current());
}

void CDTMBaseImpl::SetUserInfo(const std::wstring& userInformation)
{
    RethrowingFrom(std::source_location::current(), [&] { m_userInfo.LoadFromXML(userInformation); });
}

void CDTMBaseImpl::SetSystemTag(const std::wstring& systemTag)
{
    CAutoLock lock(m_textLock);
    m_systemTag = systemTag;
}

std::wstring CDTMBaseImpl::GetXMLSchemaPath() const
{
    // The return value is copied while the lock is held, so a concurrent SetContainer cannot
    // change the text halfway.
    CAutoLock lock(m_textLock);
    return m_xmlSchemaPath;
}

void CDTMBaseImpl::SetLanguage(const std::wstring& language)
{
    CAutoLock lock(m_textLock);
    m_language = language;
}

IDTMBaseCallback& CDTMBaseImpl::GetParameterDocumentCallback()
{
    // Callers get a reference and cannot test it, so a missing callback, as before Initialize, has
    // to be an exception.
    if (m_callback == nullptr)
    {
        ThrowError(EFrameworkError::NotInitialized);
    }
    return *m_callback;
}

Microsoft::WRL::ComPtr<IChannelDictionary> CDTMBaseImpl::GetChannelDictionary() const
{
    return m_channelDictionary;
}

com::Ptr<IChannelDictionary> CDTMBaseImpl::GetChannelView()
{
    // Built at the first request and reused until Initialize or Terminate drops it. Without a
    // dictionary the answer is null, which _GetChannels turns into NotInitialized.
    if (!m_channelView && m_channelDictionary)
    {
        m_channelView = com::Make<CChannelView>(com::Ptr<IChannelDictionary>(m_channelDictionary.Get()));
    }
    return m_channelView;
}

void CDTMBaseImpl::AddChannel(const std::wstring& name, IUnknown* channel)
{
    Microsoft::WRL::ComPtr<IChannelRegistry> registry;
    // Without a dictionary, or with one that offers no registry interface, the channel is dropped
    // silently.
    if (!m_channelDictionary || FAILED(m_channelDictionary.As(&registry)))
    {
        return;
    }
    Microsoft::WRL::ComPtr<IChannelConfiguration> configuration;
    // The channel learns its name before it is registered, so whoever finds it there sees the id
    // set. One without a configuration interface is registered all the same, just without being
    // told its id.
    if (channel != nullptr && SUCCEEDED(channel->QueryInterface(IID_PPV_ARGS(&configuration))))
    {
        configuration->SetChannelId(com::Bstr(name).Get());
    }
    const com::Bstr channelName(name);
    registry->AddChannel(channelName.Get(), channel);
}

void CDTMBaseImpl::RemoveAllChannels()
{
    Microsoft::WRL::ComPtr<IChannelRegistry> registry;
    if (m_channelDictionary && SUCCEEDED(m_channelDictionary.As(&registry)))
    {
        registry->RemoveAllChannels();
    }
}

Microsoft::WRL::ComPtr<IFdtChannel> CDTMBaseImpl::FindChannelByName(const std::wstring& name) const
{
    if (!m_channelDictionary)
    {
        // A missing dictionary is reported as E_POINTER, distinct from ChannelNotFound below,
        // which covers a failed search, an empty result and an object without IFdtChannel.
        _com_issue_error(E_POINTER);
    }
    com::Variant key(std::wstring_view{name});
    Microsoft::WRL::ComPtr<IUnknown> found;
    Microsoft::WRL::ComPtr<IFdtChannel> channel;
    // A channel's IUnknown is its configuration interface, not IFdtChannel: ask for it.
    if (FAILED(m_channelDictionary->FindChannel(*key.Get(), &found)) || !found || FAILED(found.As(&channel)))
    {
        ThrowError(EFrameworkError::ChannelNotFound);
    }
    return channel;
}

// Frame interfaces: cookies of the global interface table only, so that every thread fetches a
// reference valid in its own apartment.

// The DTM's threads read a cookie once, under the cookie lock, and fetch outside it: a fetch may
// call into the frame's apartment, which must never wait for a lock held across such a call. A
// fetch that meets a cookie revoked meanwhile answers null; a reference fetched before stays the
// thread's until it lets it go.

void CDTMBaseImpl::ReplaceCookie(DWORD& cookie, IUnknown* object, REFIID iid)
{
    // The old one goes first: a registration that fails leaves none.
    DWORD old = 0;
    {
        CAutoLock lock(m_cookieLock);
        old = std::exchange(cookie, 0);
    }
    // Revoking and registering both run outside the lock. In between, the cookie reads 0 and other
    // threads get null for this interface, not the outgoing object.
    GetGIT().RevokeInterface(old);
    if (object == nullptr)
    {
        return;
    }
    const DWORD registered = GetGIT().RegisterInterface(object, iid);
    CAutoLock lock(m_cookieLock);
    cookie = registered;
}

DWORD CDTMBaseImpl::ReadCookie(const DWORD& cookie) const
{
    CAutoLock lock(m_cookieLock);
    // Returns a copy, so the caller can go on to the interface table after the lock has been
    // released.
    return cookie;
}

void CDTMBaseImpl::SetContainer(Microsoft::WRL::ComPtr<IFdtContainer> container)
{
    ReplaceCookie(m_containerCookie, container.Get(), __uuidof(IFdtContainer));
    if (!container)
    {
        // A null container withdraws only the cookie; the schema path read from the last container
        // stays available.
        return;
    }
    com::Bstr path;
    // The frame is asked before the text lock is taken, so threads reading the texts never wait
    // for this call.
    container->GetXMLSchemaPath(path.Out());
    CAutoLock lock(m_textLock);
    m_xmlSchemaPath = path.Text();
}

void CDTMBaseImpl::SetCommunication(Microsoft::WRL::ComPtr<IFdtCommunication> communication)
{
    ReplaceCookie(m_communicationCookie, communication.Get(), __uuidof(IFdtCommunication));
}

namespace
{
template <class I>
Microsoft::WRL::ComPtr<I> QueryOffered(IUnknown* object)
{
    Microsoft::WRL::ComPtr<I> result;
    if (object == nullptr)
    {
        return result;
    }
    const HRESULT hr = object->QueryInterface(IID_PPV_ARGS(&result));
    // E_NOINTERFACE is an ordinary answer, meaning the object does not offer the interface, and
    // gives null. Other failures, such as RPC_E_DISCONNECTED, are thrown so that a broken
    // connection is not mistaken for a missing feature.
    if (FAILED(hr) && hr != E_NOINTERFACE)
    {
        _com_issue_error(hr);
    }
    return result;
}
} // namespace

Microsoft::WRL::ComPtr<IFdtContainer> CDTMBaseImpl::GetContainer()
{
    const DWORD cookie = ReadCookie(m_containerCookie);
    // Zero marks an interface that is not set, before SetContainer or after Terminate, and needs
    // no visit to the interface table.
    if (cookie == 0)
    {
        return nullptr;
    }
    return QueryOffered<IFdtContainer>(GetGIT().GetInterface<IUnknown>(cookie, __uuidof(IFdtContainer)).Get());
}

Microsoft::WRL::ComPtr<IFdtCommunication> CDTMBaseImpl::GetCommunication()
{
    const DWORD cookie = ReadCookie(m_communicationCookie);
    if (cookie == 0)
    {
        return nullptr;
    }
    return QueryOffered<IFdtCommunication>(GetGIT().GetInterface<IUnknown>(cookie, __uuidof(IFdtCommunication)).Get());
}

// The same rule as QueryOffered for an interface known only at run time. The pointer returned is
// the one for iid, although its type says IUnknown.
Microsoft::WRL::ComPtr<IUnknown> CDTMBaseImpl::QueryContainer(REFIID iid)
{
    const auto container = GetContainer();
    Microsoft::WRL::ComPtr<IUnknown> result;
    if (!container)
    {
        return result;
    }
    const HRESULT hr = container->QueryInterface(iid, reinterpret_cast<void**>(result.GetAddressOf()));
    if (FAILED(hr) && hr != E_NOINTERFACE)
    {
        _com_issue_error(hr);
    }
    return result;
}

Microsoft::WRL::ComPtr<IDtmEvents> CDTMBaseImpl::GetDtmEvents()
{
    // The temporary container lives until the full expression ends, which keeps the raw pointer
    // valid during the query. No container gives null, as does a frame without these events; the
    // three getters below follow the same pattern.
    return QueryOffered<IDtmEvents>(GetContainer().Get());
}

Microsoft::WRL::ComPtr<IDtmEvents2> CDTMBaseImpl::GetDtmEvents2()
{
    return QueryOffered<IDtmEvents2>(GetContainer().Get());
}

Microsoft::WRL::ComPtr<IDtmScanEvents> CDTMBaseImpl::GetScanEvents()
{
    return QueryOffered<IDtmScanEvents>(GetContainer().Get());
}

Microsoft::WRL::ComPtr<IDtmAuditTrailEvents> CDTMBaseImpl::GetAuditTrailEvents()
{
    return QueryOffered<IDtmAuditTrailEvents>(GetContainer().Get());
}
