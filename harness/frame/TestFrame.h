#pragma once
// The stand-in for the frame application: it creates a DTM through COM and drives it in the order
// of a frame, each step checking the HRESULT and the answer, while its container records what the
// DTM tells the frame and answers as scripted.
//
//   create; IPersistStreamInit::InitNew (a stored device: Load); IDtm::Environment;
//   IDtmInformation::GetInformation; IDtm::InitNew with one of its device types (a new device
//   only); IDtm::Config; IDtm::SetCommunication; ... IDtm::PrepareToReleaseCommunication, pump
//   until its event; IDtm::ReleaseCommunication; IDtm::PrepareToRelease, pump until its event;
//   the last release.
//
// A failed step throws CFrameStepError naming the step and what went wrong. All steps run on the
// thread that made the frame, which must be in a single-threaded apartment: the DTM's windows and
// the container live there, and the waits pump its messages.
#include "harness/frame/FrameContainer.h"
#include "harness/frame/FrameLog.h"

#include "platform/com/Owners.h"

#include <Fdt.h>

#include <objidl.h>
#include <ocidl.h>
#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class CFrameStepError : public std::runtime_error
{
public:
    CFrameStepError(std::wstring_view step, std::wstring_view problem);
};

std::string Utf8(std::wstring_view text);

// The `fdt:DtmDeviceType` elements of a DTM information document, in document order, each in the
// document a frame hands to IDtm::InitNew: an FDT root that declares the prefix, the element's
// text as the XML engine writes it inside.
std::vector<std::wstring> DeviceTypesOf(std::wstring_view information);

// A user information document of a planning engineer without administrator or service rights.
std::wstring PlanningEngineerInformation();
// The frame's call of a DTM function: 3 is the online user interface (fdtOnlineParameterize).
std::wstring FunctionCallDocument(std::wstring_view functionId);

class CTestFrame
{
public:
    explicit CTestFrame(std::wstring systemTag = L"Plant/Loop-7/PT-101");
    CTestFrame(const CTestFrame&) = delete;
    CTestFrame& operator=(const CTestFrame&) = delete;
    ~CTestFrame();

    CFrameLog& Log() { return m_log; }
    CFrameContainer& Container() { return *m_served; }
    const std::wstring& SystemTag() const { return m_systemTag; }
    DWORD FrameThread() const { return m_thread; }
    // How long a step waits for its event, in ms (5000 unless set).
    void SetDeadline(DWORD deadline) { m_deadline = deadline; }

    // From now on the container is served by a thread of its own, a single-threaded apartment
    // that pumps until the frame goes, as in a frame whose project objects live in another
    // apartment: the DTM reaches it through COM from each of its threads, the frame's thread
    // included, and a handler that waits there holds only the thread that called it. The log and
    // the script stay the frame's. Call before Environment.
    void ServeContainerFromOwnThread();

    // CoCreateInstance of the registered class, in process.
    void Create(std::wstring_view progId);
    void Create(REFCLSID classId);
    // A DTM made otherwise; the frame takes a reference.
    void Attach(IUnknown* dtm);
    IUnknown* Dtm() const { return m_dtm.Get(); }
    // The DTM's interface; throws when it does not answer it.
    template <class I>
    com::Ptr<I> Interface(std::wstring_view step) const
    {
        com::Ptr<I> found;
        Query(__uuidof(I), reinterpret_cast<void**>(found.Out()), step);
        return found;
    }

    void InitNewDataSet();
    void Load(IStream& stored);
    void Save(IStream& target);
    void Environment();
    std::wstring GetInformation();
    void InitNew(std::wstring_view deviceType);
    void Config(std::wstring_view userInformation = PlanningEngineerInformation());
    void SetCommunication(IFdtCommunication* parent);
    // Requires true, then pumps until IDtmEvents::OnPreparedToReleaseCommunication with the
    // frame's system tag (which may already have come inside the call).
    void PrepareToReleaseCommunication();
    void ReleaseCommunication();
    // Requires true, that IDtmEvents::OnPreparedToRelease did not come inside the call, and then
    // pumps until it comes with the frame's system tag.
    void PrepareToRelease();
    // The frame's last reference; answers the count that IUnknown::Release reported.
    ULONG Release();

    // A new device as a frame keeps it in its project, configured but not connected: InitNew of
    // the data set, Environment, GetInformation, InitNew with the first device type it lists,
    // Config. Throws when the information lists no device type.
    void ConfigureNewDevice();
    // The whole order for a new device, with the first device type of the DTM's information:
    // create (already done), InitNew of the data set, Environment, GetInformation, InitNew, Config,
    // SetCommunication, PrepareToReleaseCommunication, ReleaseCommunication, PrepareToRelease,
    // Release.
    void RunLifecycle(IFdtCommunication* parent);
    // The same for a stored device: Load in place of the two InitNew calls.
    void RunStoredLifecycle(IStream& stored, IFdtCommunication* parent);

private:
    void Query(REFIID iid, void** out, std::wstring_view step) const;
    void RequireTrue(std::wstring_view step, HRESULT result, VARIANT_BOOL answer) const;
    void AwaitEvent(std::wstring_view step, std::wstring_view event, std::size_t before);
    void RunCommunication(IFdtCommunication* parent);

    class CContainerThread;

    std::wstring m_systemTag;
    DWORD m_thread;
    DWORD m_deadline = 5000;
    CFrameLog m_log;
    com::Ptr<CFrameContainer> m_container;
    std::unique_ptr<CContainerThread> m_containerThread;
    // The container that the DTM is given, and the object behind it.
    com::Ptr<IFdtContainer> m_given;
    CFrameContainer* m_served;
    com::Ptr<IUnknown> m_dtm;
};
