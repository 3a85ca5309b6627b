/*
 * Plays the frame towards one DTM, a call at a time, and turns a refused or failed step into a
 * CFrameStepError that names the step. The single steps at the end of the chain are strung
 * together by the Run methods in the order a DTM's life needs: data set, environment,
 * configuration, communication, release. Steps that finish with an event compare the shared log
 * before and after the call. The container that the DTM is given lives either on the creating
 * thread or on a thread of its own, and both record into the same log.
 */
#include "harness/frame/TestFrame.h"

#include "foundation/errors/NarrowText.h"
#include "foundation/threads/Handle.h"
#include "foundation/threads/MessagePump.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <utility>

std::string Utf8(std::wstring_view text)
{
    return ToNarrowText(text);
}

namespace
{
std::wstring Hex(HRESULT result)
{
    // Two characters of prefix, eight digits and the terminator fit the 16: E_NOINTERFACE gives
    // "0x80004002".
    wchar_t text[16];
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(result));
    return text;
}
} // namespace

CFrameStepError::CFrameStepError(std::wstring_view step, std::wstring_view problem)
    : std::runtime_error(Utf8(std::wstring(step) + L": " + std::wstring(problem)))
{}

std::vector<std::wstring> DeviceTypesOf(std::wstring_view information)
{
    const auto document = GetXMLLoader().LoadFromString(information, false, g_NullNamespaceManager);
    const auto nodes = SelectNodes(*document.Get(), L"//fdt:DtmDeviceType");
    std::vector<std::wstring> deviceTypes;
    for (long index = 0; index < XmlDom::Length(*nodes.Get()); ++index)
    {
        const auto node = XmlDom::Item(*nodes.Get(), index);
        // Each element becomes a document of its own. The new root declares the fdt prefix with
        // the namespace the node really has, since the declaration on the old root is left behind.
        deviceTypes.push_back(L"<FDT xmlns:fdt=\"" + XmlDom::NamespaceUri(*node.Get()) + L"\">" +
                              XmlDom::Xml(*node.Get()) + L"</FDT>");
    }
    return deviceTypes;
}

std::wstring PlanningEngineerInformation()
{
    return L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'>"
           L"<UserInformation userLevel='planningEngineer' administrator='0' oemService='0'/></FDT>";
}

std::wstring FunctionCallDocument(std::wstring_view functionId)
{
    // The id is inserted as it stands, so it must already be valid inside a single-quoted
    // attribute; "7" gives func:functionId='7'.
    return L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
           L"<FDTFunctionCall func:functionId='" +
           std::wstring(functionId) + L"'/></FDT>";
}

// Keeps a container on a second thread, so that the DTM's calls to it cross apartments. The
// constructor returns once the container is marshalled, Take fetches the proxy for the caller's
// apartment, and the destructor ends the thread. The two threads meet through the ready and stop
// events.
class CTestFrame::CContainerThread
{
public:
    explicit CContainerThread(CFrameLog& log) : m_log(log)
    {
        m_thread = Threading::BeginThread(&CContainerThread::Run, this);
        if (!m_thread)
        {
            throw CFrameStepError(L"the container's thread", L"could not be started");
        }
        // The thread's handle is waited on as well, so that a thread which ends early does not
        // leave this waiting forever. Ready alone is not success: it is also set when marshalling
        // failed, and then m_container is null.
        const HANDLE waits[] = {m_ready.get(), m_thread.get()};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 || !m_container)
        {
            // The destructor does not run for a constructor that throws, and the thread still uses
            // this object's members, so it has to be ended here.
            SetEvent(m_stop.get());
            WaitForSingleObject(m_thread.get(), INFINITE);
            throw CFrameStepError(L"the container's thread", L"could not serve the container");
        }
    }
    CContainerThread(const CContainerThread&) = delete;
    CContainerThread& operator=(const CContainerThread&) = delete;
    // The calls that the thread's last releases make reach this thread's apartment too.
    ~CContainerThread()
    {
        SetEvent(m_stop.get());
        const HANDLE thread = m_thread.get();
        WaitWithMessagePump(1, &thread, false, INFINITE);
    }

    CFrameContainer& Served() const { return *m_container; }
    // The container's interface in the calling thread's apartment.
    com::Ptr<IFdtContainer> Take()
    {
        // The stream can be used once. Unmarshalling releases it, and the exchange leaves null
        // behind so that Serve does not release it a second time.
        com::Ptr<IFdtContainer> proxy;
        const HRESULT result = CoGetInterfaceAndReleaseStream(std::exchange(m_marshalled, nullptr), IID_IFdtContainer,
                                                              reinterpret_cast<void**>(proxy.Out()));
        if (FAILED(result))
        {
            throw CFrameStepError(L"the container's thread", L"its container did not unmarshal, " + Hex(result));
        }
        return proxy;
    }

private:
    static unsigned __stdcall Run(void* self)
    {
        static_cast<CContainerThread*>(self)->Serve();
        return 0;
    }
    void Serve()
    {
        // Declared outside the inner block, so that the apartment outlasts both the container and
        // the clean-up of the stream.
        const Threading::CApartmentScope apartment(true);
        {
            const com::Ptr<CFrameContainer> container = CFrameContainer::Create(m_log);
            const HRESULT result = CoMarshalInterThreadInterfaceInStream(
                IID_IFdtContainer, static_cast<IFdtContainer*>(container.Get()), &m_marshalled);
            // A plain pointer without a reference of its own: the local Ptr keeps the container
            // alive until stop is set. It is written before the ready event, which is what lets
            // the constructor read it.
            m_container = SUCCEEDED(result) ? container.Get() : nullptr;
            SetEvent(m_ready.get());
            const HANDLE stop = m_stop.get();
            // Calls from other apartments are served by this wait, so it has to pump.
            WaitWithMessagePump(1, &stop, false, INFINITE);
        }
        // Still set only if Take was not called. The marshalled data holds a reference to the
        // container, which has to be given back along with the stream.
        if (m_marshalled != nullptr)
        {
            CoReleaseMarshalData(m_marshalled);
            m_marshalled->Release();
        }
    }

    CFrameLog& m_log;
    Threading::CUniqueHandle m_ready = Threading::CreateManualResetEvent();
    Threading::CUniqueHandle m_stop = Threading::CreateManualResetEvent();
    CFrameContainer* m_container = nullptr; // lives as long as the thread serves it
    IStream* m_marshalled = nullptr;
    Threading::CUniqueHandle m_thread;
};

// m_given is what the DTM receives and m_served is the object that answers behind it. At first
// both are the container of this thread.
CTestFrame::CTestFrame(std::wstring systemTag)
    : m_systemTag(std::move(systemTag)), m_thread(GetCurrentThreadId()), m_container(CFrameContainer::Create(m_log)),
      m_given(m_container.Get()), m_served(m_container.Get())
{}

CTestFrame::~CTestFrame()
{
    // The DTM goes before the container that it was given.
    m_dtm.Reset();
    // Released in the body, before the members are destroyed, so that a proxy goes while the
    // container's thread is still there to answer.
    m_given.Reset();
}

void CTestFrame::ServeContainerFromOwnThread()
{
    // Call this before Environment, which hands m_given to the DTM. Afterwards m_given is a proxy,
    // while m_served points straight at the object on the other thread.
    m_containerThread = std::make_unique<CContainerThread>(m_log);
    m_given = m_containerThread->Take();
    m_served = &m_containerThread->Served();
}

void CTestFrame::Create(std::wstring_view progId)
{
    CLSID classId{};
    const HRESULT found = CLSIDFromProgID(std::wstring(progId).c_str(), &classId);
    if (FAILED(found))
    {
        throw CFrameStepError(L"create " + std::wstring(progId), L"the ProgID is not registered, " + Hex(found));
    }
    Create(classId);
}

void CTestFrame::Create(REFCLSID classId)
{
    com::Ptr<IUnknown> dtm;
    const HRESULT created =
        CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(dtm.Out()));
    if (FAILED(created))
    {
        throw CFrameStepError(L"CoCreateInstance", Hex(created));
    }
    // Reached only on success, so a failed creation leaves the DTM held so far in place.
    m_dtm = std::move(dtm);
}

void CTestFrame::Attach(IUnknown* dtm)
{
    m_dtm = dtm;
}

void CTestFrame::Query(REFIID iid, void** out, std::wstring_view step) const
{
    if (!m_dtm)
    {
        throw CFrameStepError(step, L"no DTM has been created");
    }
    const HRESULT result = m_dtm->QueryInterface(iid, out);
    if (FAILED(result))
    {
        throw CFrameStepError(step, L"the DTM does not answer the interface, " + Hex(result));
    }
}

// The result is judged first, because the answer means something only after a successful call.
// Only VARIANT_TRUE (-1) passes: a DTM that answers 1 fails with "answered 1". Callers start the
// answer at VARIANT_FALSE, so one that is never written counts as a refusal.
void CTestFrame::RequireTrue(std::wstring_view step, HRESULT result, VARIANT_BOOL answer) const
{
    if (FAILED(result))
    {
        throw CFrameStepError(step, L"failed with " + Hex(result));
    }
    if (answer != VARIANT_TRUE)
    {
        throw CFrameStepError(step, L"answered " + ArgumentText(answer));
    }
}

// `before` is the event's count taken ahead of the call that provokes it, so that older events do
// not satisfy the wait. With a count of 1 before, a second event is needed, and the latest one
// must carry this frame's system tag as its first argument. The log must not be cleared in
// between.
void CTestFrame::AwaitEvent(std::wstring_view step, std::wstring_view event, std::size_t before)
{
    const bool arrived = m_log.WaitUntil(
        [&] {
            const auto calls = m_log.CallsOf(event);
            return calls.size() > before && !calls.back().arguments.empty() && calls.back().arguments[0] == m_systemTag;
        },
        m_deadline);
    if (!arrived)
    {
        throw CFrameStepError(step, std::wstring(event) + L" with the frame's system tag did not come within " +
                                        std::to_wstring(m_deadline) + L" ms");
    }
}

void CTestFrame::InitNewDataSet()
{
    constexpr std::wstring_view step = L"IPersistStreamInit::InitNew";
    const HRESULT result = Interface<IPersistStreamInit>(step)->InitNew();
    // Stricter than FAILED: S_FALSE is a success code but is refused here, as in Load and Save.
    if (result != S_OK)
    {
        throw CFrameStepError(step, L"answered " + Hex(result));
    }
}

void CTestFrame::Load(IStream& stored)
{
    constexpr std::wstring_view step = L"IPersistStreamInit::Load";
    // The DTM reads from the stream's current position, so a stream that was just written has to
    // be rewound by the caller.
    const HRESULT result = Interface<IPersistStreamInit>(step)->Load(&stored);
    if (result != S_OK)
    {
        throw CFrameStepError(step, L"answered " + Hex(result));
    }
}

void CTestFrame::Save(IStream& target)
{
    constexpr std::wstring_view step = L"IPersistStreamInit::Save";
    // TRUE asks the DTM to clear its dirty flag after saving.
    const HRESULT result = Interface<IPersistStreamInit>(step)->Save(&target, TRUE);
    if (result != S_OK)
    {
        throw CFrameStepError(step, L"answered " + Hex(result));
    }
}

void CTestFrame::Environment()
{
    constexpr std::wstring_view step = L"IDtm::Environment";
    VARIANT_BOOL answer = VARIANT_FALSE;
    const com::Bstr systemTag(m_systemTag);
    const HRESULT result = Interface<IDtm>(step)->Environment(systemTag.Get(), m_given.Get(), &answer);
    RequireTrue(step, result, answer);
}

std::wstring CTestFrame::GetInformation()
{
    constexpr std::wstring_view step = L"IDtmInformation::GetInformation";
    com::Bstr information;
    const HRESULT result = Interface<IDtmInformation>(step)->GetInformation(information.Out());
    if (FAILED(result))
    {
        throw CFrameStepError(step, L"failed with " + Hex(result));
    }
    // A call can succeed and still leave the text null or empty, which counts as a failed step.
    if (information.View().empty())
    {
        throw CFrameStepError(step, L"answered no document");
    }
    return information.Text();
}

void CTestFrame::InitNew(std::wstring_view deviceType)
{
    constexpr std::wstring_view step = L"IDtm::InitNew";
    VARIANT_BOOL answer = VARIANT_FALSE;
    const com::Bstr text(deviceType);
    const HRESULT result = Interface<IDtm>(step)->InitNew(text.Get(), &answer);
    RequireTrue(step, result, answer);
}

void CTestFrame::Config(std::wstring_view userInformation)
{
    constexpr std::wstring_view step = L"IDtm::Config";
    VARIANT_BOOL answer = VARIANT_FALSE;
    const com::Bstr text(userInformation);
    const HRESULT result = Interface<IDtm>(step)->Config(text.Get(), &answer);
    RequireTrue(step, result, answer);
}

void CTestFrame::SetCommunication(IFdtCommunication* parent)
{
    constexpr std::wstring_view step = L"IDtm::SetCommunication";
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT result = Interface<IDtm>(step)->SetCommunication(parent, &answer);
    RequireTrue(step, result, answer);
}

void CTestFrame::PrepareToReleaseCommunication()
{
    constexpr std::wstring_view step = L"IDtm::PrepareToReleaseCommunication";
    constexpr std::wstring_view event = L"IDtmEvents::OnPreparedToReleaseCommunication";
    // Counted before the call, so that an event the DTM sends while still inside it is accepted
    // too. PrepareToRelease is stricter about this.
    const std::size_t before = m_log.Count(event);
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT result = Interface<IDtm>(step)->PrepareToReleaseCommunication(&answer);
    RequireTrue(step, result, answer);
    AwaitEvent(step, event, before);
}

void CTestFrame::ReleaseCommunication()
{
    constexpr std::wstring_view step = L"IDtm::ReleaseCommunication";
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT result = Interface<IDtm>(step)->ReleaseCommunication(&answer);
    RequireTrue(step, result, answer);
}

void CTestFrame::PrepareToRelease()
{
    constexpr std::wstring_view step = L"IDtm::PrepareToRelease";
    constexpr std::wstring_view event = L"IDtmEvents::OnPreparedToRelease";
    const std::size_t before = m_log.Count(event);
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT result = Interface<IDtm>(step)->PrepareToRelease(&answer);
    RequireTrue(step, result, answer);
    // A frame counts on the call returning before the event: it may release the DTM in its
    // handler.
    if (m_log.Count(event) != before)
    {
        throw CFrameStepError(step, std::wstring(event) + L" came before the call returned");
    }
    AwaitEvent(step, event, before);
}

ULONG CTestFrame::Release()
{
    if (!m_dtm)
    {
        throw CFrameStepError(L"Release", L"no DTM has been created");
    }
    // Detach empties m_dtm first, so the reference is given up once and later steps report that
    // there is no DTM. The result is the count from the DTM's own Release, 0 if this was the last
    // reference.
    return m_dtm.Detach()->Release();
}

void CTestFrame::RunCommunication(IFdtCommunication* parent)
{
    // Each step relies on the one before. A step that throws skips the rest, and the DTM is then
    // let go by a later Release or by the destructor.
    SetCommunication(parent);
    PrepareToReleaseCommunication();
    ReleaseCommunication();
    PrepareToRelease();
    Release();
}

void CTestFrame::RunLifecycle(IFdtCommunication* parent)
{
    ConfigureNewDevice();
    RunCommunication(parent);
}

void CTestFrame::ConfigureNewDevice()
{
    InitNewDataSet();
    Environment();
    const auto deviceTypes = DeviceTypesOf(GetInformation());
    if (deviceTypes.empty())
    {
        throw CFrameStepError(L"IDtmInformation::GetInformation", L"the document lists no fdt:DtmDeviceType");
    }
    // Where the document lists several device types, the first is the one configured.
    InitNew(deviceTypes.front());
    Config();
}

void CTestFrame::RunStoredLifecycle(IStream& stored, IFdtCommunication* parent)
{
    Load(stored);
    Environment();
    // The document is not used, since the loaded data set takes the place of choosing a device
    // type, but a failing or empty answer still ends the run.
    GetInformation();
    Config();
    RunCommunication(parent);
}
