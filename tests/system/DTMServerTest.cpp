// The registered DTM server in process: creation by ProgID, its interface map, the first steps
// of the frame's life cycle, unloading, and registration that round-trips.
#include "harness/frame/FdtLibrary.h"
#include "harness/frame/TestFrame.h"
#include "platform/com/Object.h"
#include "platform/com/Owners.h"
#include "support/MemoryStreams.h"
#include "system/AggregatingOuter.h"
#include "system/ServerModule.h"

#include <Fdt.h>
#include <HalvoxSatellite.h>
#include <MireloObserveSatellite.h>
#include <MireloSatellite.h>
#include <ocidl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr CLSID classId = {0x3286F37E, 0xDACA, 0x4F6B, {0x84, 0x50, 0x4B, 0xD7, 0x87, 0x8F, 0x69, 0x43}};
constexpr IID dtmCoreId = {0x389D7E36, 0xD22C, 0x4614, {0x82, 0x11, 0xFA, 0xB2, 0x19, 0xC1, 0x9F, 0x5B}};
constexpr wchar_t progId[] = L"TolvanetQuolan.DTMCore";

class DTMServerTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterFdtLibrary(); }

    // A DTM that can prepare its release holds itself until it has, so every test ends it that
    // way; otherwise its module would never unload.
    void TearDown() override
    {
        if (m_frame.Dtm() != nullptr)
        {
            m_frame.InitNewDataSet();
            m_frame.Environment();
            m_frame.PrepareToRelease();
            EXPECT_EQ(m_frame.Release(), 0u);
        }
    }

    com::Ptr<IUnknown> CreateDtm()
    {
        CLSID found{};
        EXPECT_HRESULT_SUCCEEDED(CLSIDFromProgID(progId, &found));
        EXPECT_EQ(found, classId);
        m_frame.Create(progId);
        return m_frame.Dtm();
    }

    template <class I>
    static com::Ptr<I> Query(IUnknown& object, REFIID iid)
    {
        com::Ptr<I> found;
        EXPECT_HRESULT_SUCCEEDED(object.QueryInterface(iid, reinterpret_cast<void**>(found.Out())));
        return found;
    }

    CTestFrame m_frame;
};

TEST_F(DTMServerTest, AnswersItsInterfacesAndNoOthers)
{
    const com::Ptr<IUnknown> dtm = CreateDtm();
    ASSERT_TRUE(dtm);
    const com::Ptr<IDtm> fdt = Query<IDtm>(*dtm.Get(), IID_IDtm);
    const com::Ptr<IDispatch> dispatch = Query<IDispatch>(*dtm.Get(), IID_IDispatch);
    EXPECT_EQ(static_cast<IUnknown*>(dispatch.Get()), static_cast<IUnknown*>(fdt.Get()));
    struct Row
    {
        const IID* iid;
        HRESULT expected;
    };
    for (const Row& row : {Row{&dtmCoreId, S_OK},
                           Row{&IID_IDtm, S_OK},
                           Row{&IID_IDtmActiveXInformation, S_OK},
                           Row{&IID_IDTMBaseServices, S_OK},
                           Row{&IID_IDtmInformation, S_OK},
                           Row{&IID_IDtmParameter, S_OK},
                           Row{&IID_IFdtEvents, S_OK},
                           Row{&IID_IPersistStreamInit, S_OK},
                           Row{&IID_IDtmChannel, S_OK},
                           Row{&IID_IDtmDocumentation, S_OK},
                           Row{&IID_IFdtCommunicationEvents, S_OK},
                           Row{&IID_IParameterAccess, S_OK},
                           Row{&IID_IUserInteraction, S_OK},
                           Row{&IID_IMethodInteraction, S_OK},
                           Row{&IID_IDtmInformation2, S_OK},
                           Row{&IID_IObserveUIAccess, S_OK},
                           Row{&IID_IPersistStream, E_NOINTERFACE},
                           Row{&IID_IClassFactory, E_NOINTERFACE},
                           Row{&IID_IFdtCommunication, E_NOINTERFACE},
                           Row{&IID_IFdtChannel, E_NOINTERFACE}})
    {
        com::Ptr<IUnknown> found;
        EXPECT_EQ(dtm->QueryInterface(*row.iid, reinterpret_cast<void**>(found.Out())), row.expected);
        EXPECT_EQ(found.Get() != nullptr, row.expected == S_OK);
        if (found)
        {
            // Every interface leads back to the one identity.
            EXPECT_EQ(Query<IUnknown>(*found.Get(), IID_IUnknown).Get(), dtm.Get());
        }
    }
    EXPECT_EQ(dtm->QueryInterface(IID_IDtm, nullptr), E_POINTER);

    CLSID persisted{};
    EXPECT_EQ(Query<IPersistStreamInit>(*dtm.Get(), IID_IPersistStreamInit)->GetClassID(&persisted), S_OK);
    EXPECT_EQ(persisted, classId);
}

TEST_F(DTMServerTest, CommunicationEventsDoNothingInEveryState)
{
    const com::Ptr<IUnknown> dtm = CreateDtm();
    ASSERT_TRUE(dtm);
    const com::Ptr<IFdtCommunicationEvents> events =
        Query<IFdtCommunicationEvents>(*dtm.Get(), IID_IFdtCommunicationEvents);
    const com::Bstr text(L"<FDT/>");
    const auto callAll = [&] {
        EXPECT_EQ(S_OK, events->OnAbort(text.Get()));
        EXPECT_EQ(S_OK, events->OnConnectResponse(text.Get(), text.Get()));
        EXPECT_EQ(S_OK, events->OnDisconnectResponse(nullptr, nullptr));
        EXPECT_EQ(S_OK, events->OnTransactionResponse(text.Get(), nullptr));
    };
    callAll();
    m_frame.InitNewDataSet();
    m_frame.Environment();
    m_frame.Log().Clear();
    callAll();
    EXPECT_TRUE(m_frame.Log().Calls().empty());
    m_frame.PrepareToRelease();
    callAll();
    EXPECT_EQ(m_frame.Release(), 2u); // the test still holds the object and its events interface
}

TEST_F(DTMServerTest, BeforeTheDeviceTypeTheOnlineInterfacesAnswerWithoutEffect)
{
    const com::Ptr<IUnknown> dtm = CreateDtm();
    ASSERT_TRUE(dtm);
    com::Bstr text(L"x");
    // The device model has no UI service before it knows its device type.
    EXPECT_EQ(E_FAIL,
              Query<IParameterAccess>(*dtm.Get(), IID_IParameterAccess)->GetLayoutDescription(nullptr, 2, text.Out()));
    EXPECT_TRUE(text.View().empty());
    long answer = 9;
    EXPECT_EQ(
        S_OK,
        Query<IUserInteraction>(*dtm.Get(), IID_IUserInteraction)->ShowDialog(0, nullptr, nullptr, 1, 3, &answer));
    EXPECT_EQ(0, answer);
    // No worker runs yet: the method is refused.
    VARIANT_BOOL accepted = VARIANT_TRUE;
    EXPECT_EQ(
        S_OK,
        Query<IMethodInteraction>(*dtm.Get(), IID_IMethodInteraction)->ExecuteMethod(nullptr, nullptr, &accepted));
    EXPECT_EQ(VARIANT_FALSE, accepted);
    EXPECT_EQ(E_POINTER, Query<IObserveUIAccess>(*dtm.Get(), IID_IObserveUIAccess)->GetObserveUIParameters(nullptr));
    EXPECT_EQ(S_OK, Query<IDtmDocumentation>(*dtm.Get(), IID_IDtmDocumentation)->GetDocumentation(nullptr, text.Out()));
    EXPECT_TRUE(text.View().empty());
}

TEST_F(DTMServerTest, AnotherDeviceTypeIsRefusedAndTheReleaseStillEndsTheDtm)
{
    m_frame.Create(progId);
    m_frame.InitNewDataSet();
    m_frame.Environment();
    {
        const com::Ptr<IDtm> dtm = m_frame.Interface<IDtm>(L"defaults");
        // The family's information lists its own device type only.
        com::Bstr information;
        EXPECT_EQ(S_OK, m_frame.Interface<IDtmInformation>(L"defaults")->GetInformation(information.Out()));
        EXPECT_EQ(DeviceTypesOf(information.View()).size(), 1u);
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_EQ(S_OK,
                  dtm->InitNew(com::Bstr(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'/>").Get(),
                               &answer));
        EXPECT_EQ(VARIANT_FALSE, answer);
        const auto errors = m_frame.Log().CallsOf(L"IDtmEvents::OnErrorMessage");
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ(L"Device type not supported", errors[0].arguments.at(1));

        m_frame.PrepareToRelease();
        EXPECT_EQ(1u, m_frame.Log().Count(L"IDtmEvents::OnPreparedToRelease"));
        const std::size_t calls = m_frame.Log().Calls().size();
        EXPECT_EQ(S_OK, dtm->SetLanguage(1031, &answer));
        EXPECT_EQ(VARIANT_FALSE, answer);
        EXPECT_EQ(S_OK, dtm->PrepareToRelease(&answer));
        EXPECT_EQ(VARIANT_FALSE, answer);
        EXPECT_EQ(E_FAIL, m_frame.Interface<IPersistStreamInit>(L"after")->InitNew());
        com::Bstr version;
        EXPECT_EQ(E_FAIL, m_frame.Interface<IDTMBaseServices>(L"after")->GetVersionInfo(version.Out()));
        EXPECT_EQ(calls, m_frame.Log().Calls().size());
    }
    ASSERT_EQ(m_frame.Release(), 0u);
    // The DTM's own threads end with it; each kept the module loaded while it ran.
    EXPECT_TRUE(DtmServerCanUnload(5000));
}

// A DTM made by the class, or built into a CAggregatingOuter; the identity of either, null on failure.
com::Ptr<IUnknown> CreatePlainOrAggregated(bool aggregated)
{
    com::Ptr<IUnknown> identity;
    if (aggregated)
    {
        const com::Ptr<CAggregatingOuter> outer = com::Make<CAggregatingOuter>();
        EXPECT_EQ(outer->Aggregate(progId), S_OK);
        EXPECT_EQ(outer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.Out())), S_OK);
    }
    else
    {
        EXPECT_EQ(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(identity.Out())),
                  S_OK);
    }
    return identity;
}

ULONG References(IUnknown& object)
{
    object.AddRef();
    return object.Release();
}

// A plain DTM holds itself from the moment its release can be prepared until it is; an aggregated
// one, whose outer object could not answer for IDtm while it was built, never holds its outer
// object. Either goes with the frame's last reference, leaving nothing that keeps its module
// loaded.
TEST_F(DTMServerTest, PlainOrAggregatedTheDtmGoesWithTheFramesLastReferenceAndThenUnloads)
{
    for (const bool aggregated : {false, true})
    {
        SCOPED_TRACE(aggregated ? "aggregated" : "plain");
        com::Ptr<IUnknown> identity = CreatePlainOrAggregated(aggregated);
        ASSERT_TRUE(identity);
        // The DTM's interfaces answer for the identity.
        com::Ptr<IDtm> dtm = Query<IDtm>(*identity.Get(), IID_IDtm);
        EXPECT_EQ(Query<IUnknown>(*dtm.Get(), IID_IUnknown), identity);
        m_frame.Attach(identity.Get());
        identity.Reset();
        // The frame's and the local IDtm's: the DTM holds itself only once its release can be
        // prepared.
        EXPECT_EQ(References(*m_frame.Dtm()), 2u);
        m_frame.InitNewDataSet();
        m_frame.Environment();
        // And now, when plain, the DTM's own.
        EXPECT_EQ(References(*m_frame.Dtm()), aggregated ? 2u : 3u);
        m_frame.PrepareToRelease();
        EXPECT_EQ(References(*m_frame.Dtm()), 2u);
        dtm.Reset();
        EXPECT_EQ(m_frame.Release(), 0u);
        EXPECT_TRUE(DtmServerCanUnload(5000));
    }
}

// A frame may release the DTM from its handler of OnPreparedToRelease, as soon as it hears that it
// may. A plain DTM holds itself until its decoupled release has ended; an aggregated one without
// that reference is then destroyed inside the event, and its release must not go on in it.
TEST_F(DTMServerTest, AFrameMayReleasePlainOrAggregatedDtmFromItsHandlerOfOnPreparedToRelease)
{
    for (const bool aggregated : {false, true})
    {
        SCOPED_TRACE(aggregated ? "aggregated" : "plain");
        com::Ptr<IUnknown> identity = CreatePlainOrAggregated(aggregated);
        ASSERT_TRUE(identity);
        m_frame.Attach(identity.Get());
        identity.Reset();
        m_frame.InitNewDataSet();
        m_frame.Environment();
        bool releasedInHandler = false;
        FrameScript script;
        script.reactions[L"IDtmEvents::OnPreparedToRelease"] = [&] {
            m_frame.Release();
            releasedInHandler = true;
        };
        m_frame.Container().SetScript(script);
        m_frame.PrepareToRelease();
        m_frame.Container().SetScript({});
        EXPECT_TRUE(releasedInHandler);
        EXPECT_EQ(m_frame.Dtm(), nullptr);
        EXPECT_TRUE(DtmServerCanUnload(5000));
    }
}

// An outer object built as some frames build theirs: it creates the DTM into itself while its own
// count may still be 0 (from its constructor, say), answers its identity itself and hands every
// other id on to the DTM once it holds it; before that it answers them with `refusal`. It counts
// the times its count fell to 0, when it drops the DTM as its destruction would.
class CBuildingOuter final : public IUnknown
{
public:
    CBuildingOuter(ULONG count, HRESULT refusal) : m_count(count), m_refusal(refusal) {}

    HRESULT Aggregate()
    {
        return CoCreateInstance(classId, this, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(m_inner.Out()));
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        if (iid == IID_IUnknown)
        {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_inner ? m_inner->QueryInterface(iid, out) : m_refusal;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_count; }
    STDMETHODIMP_(ULONG) Release() override
    {
        if (--m_count == 0)
        {
            ++m_ends;
            m_inner.Reset();
        }
        return m_count;
    }

    ULONG Count() const { return m_count; }
    int Ends() const { return m_ends; }
    bool HoldsTheDtm() const { return static_cast<bool>(m_inner); }

private:
    ULONG m_count;
    HRESULT m_refusal;
    int m_ends = 0;
    com::Ptr<IUnknown> m_inner;
};

// The DTM asks its controlling unknown for its IDtm while it is being built. An outer object that
// cannot answer yet leaves the DTM without a reference on it, whatever its count, and the DTM goes
// with the aggregate; an outer object that fails the question otherwise fails the creation.
TEST_F(DTMServerTest, AnAggregateBuiltFromAnOuterObjectThatCannotAnswerYetLivesAsLongAsItsOuterObject)
{
    const struct
    {
        const char* name;
        ULONG count; // the outer object's count while it creates the DTM
        HRESULT refusal;
        HRESULT created;
    } cases[] = {
        {"an outer object whose count is 0", 0, E_NOINTERFACE, S_OK},
        {"an outer object that holds itself", 1, E_NOINTERFACE, S_OK},
        {"an outer object that fails the question", 0, E_UNEXPECTED, E_UNEXPECTED},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        CBuildingOuter outer(row.count, row.refusal);
        EXPECT_EQ(outer.Aggregate(), row.created);
        EXPECT_EQ(outer.Ends(), 0) << "released to 0 while it was building";
        EXPECT_EQ(outer.Count(), row.count);
        if (FAILED(row.created))
        {
            EXPECT_FALSE(outer.HoldsTheDtm());
            EXPECT_TRUE(DtmServerCanUnload(5000));
            continue;
        }
        outer.AddRef();
        m_frame.Attach(&outer);
        outer.Release();
        m_frame.InitNewDataSet();
        m_frame.Environment();
        // The frame's reference only: the DTM holds none on an outer object that could not name it.
        EXPECT_EQ(outer.Count(), row.count + 1);
        m_frame.PrepareToRelease();
        EXPECT_EQ(m_frame.Release(), row.count);
        if (row.count > 0)
            outer.Release();
        EXPECT_EQ(outer.Ends(), 1);
        EXPECT_FALSE(outer.HoldsTheDtm());
        EXPECT_TRUE(DtmServerCanUnload(5000));
    }
}

// The frame's channel collection is one object for the DTM's life, handed out with a reference
// for each call, and reads the DTM's channels without offering a way to change them.
TEST_F(DTMServerTest, GetChannelsHandsOutTheSameReadOnlyCollectionEachTime)
{
    m_frame.Create(progId);
    m_frame.InitNewDataSet();
    m_frame.Environment();
    m_frame.InitNew(DeviceTypesOf(m_frame.GetInformation()).front());
    com::Ptr<IDtmChannel> dtm = m_frame.Interface<IDtmChannel>(L"IDtmChannel");
    com::Ptr<IDispatch> first;
    ASSERT_EQ(dtm->GetChannels(first.Out()), S_OK);
    ASSERT_TRUE(first);
    const ULONG once = References(*first.Get());
    com::Ptr<IDispatch> second;
    ASSERT_EQ(dtm->GetChannels(second.Out()), S_OK);
    EXPECT_EQ(Query<IUnknown>(*second.Get(), IID_IUnknown), Query<IUnknown>(*first.Get(), IID_IUnknown));
    EXPECT_EQ(References(*first.Get()), once + 1);
    first.Reset();
    LONG count = -1;
    EXPECT_EQ(Query<IChannelDictionary>(*second.Get(), IID_IChannelDictionary)->get_Count(&count), S_OK);
    EXPECT_GE(count, 0);
    com::Ptr<IChannelRegistry> registry;
    EXPECT_EQ(second->QueryInterface(IID_IChannelRegistry, reinterpret_cast<void**>(registry.Out())), E_NOINTERFACE);

    // Configured, the DTM still hands out the same collection.
    m_frame.Config();
    com::Ptr<IDispatch> third;
    ASSERT_EQ(dtm->GetChannels(third.Out()), S_OK);
    EXPECT_EQ(Query<IUnknown>(*third.Get(), IID_IUnknown), Query<IUnknown>(*second.Get(), IID_IUnknown));
    dtm.Reset();
    m_frame.PrepareToRelease();
    EXPECT_EQ(m_frame.Release(), 0u);
    // The DTM kept none of them.
    EXPECT_EQ(References(*second.Get()), 2u);
    second.Reset();
    third.Reset();
    EXPECT_TRUE(DtmServerCanUnload(5000));
}

TEST_F(DTMServerTest, FreshObjectRefusesConfig)
{
    const com::Ptr<IUnknown> dtm = CreateDtm();
    ASSERT_TRUE(dtm);
    VARIANT_BOOL answer = VARIANT_TRUE;
    const com::Bstr user(PlanningEngineerInformation());
    EXPECT_EQ(Query<IDtm>(*dtm.Get(), IID_IDtm)->Config(user.Get(), &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE);
}

TEST_F(DTMServerTest, StartsInTheFrameAndUnloadsAfterTheLastRelease)
{
    m_frame.Create(progId);
    m_frame.InitNewDataSet();
    m_frame.Environment();
    m_frame.PrepareToRelease();
    ASSERT_EQ(m_frame.Release(), 0u);
    EXPECT_TRUE(DtmServerCanUnload());
}

// A frame that gives up on a DTM before it could prepare its release (a damaged project file,
// say) frees it with its last release: nothing of it stays, and the module can unload.
TEST_F(DTMServerTest, TheLastReleaseFreesADtmThatCannotPrepareItsReleaseYet)
{
    const auto saved = StreamOf();
    m_frame.Create(progId);
    m_frame.ConfigureNewDevice();
    m_frame.Save(*saved.Get());
    m_frame.PrepareToRelease();
    ASSERT_EQ(m_frame.Release(), 0u);
    const struct
    {
        const char* name;
        std::function<void(CTestFrame&)> setUp;
    } cases[] = {
        {"created", [](CTestFrame&) {}},
        {"after InitNew of the data set", [](CTestFrame& frame) { frame.InitNewDataSet(); }},
        {"after a refused Load",
         [](CTestFrame& frame) {
             const auto damaged = StreamOf({1, 2, 3});
             EXPECT_EQ(frame.Interface<IPersistStreamInit>(L"Load")->Load(damaged.Get()), E_FAIL);
         }},
        {"loaded, with its environment but not yet configured",
         [&](CTestFrame& frame) {
             const LARGE_INTEGER start{};
             saved->Seek(start, STREAM_SEEK_SET, nullptr);
             frame.Load(*saved.Get());
             frame.Environment();
         }},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        m_frame.Create(progId);
        row.setUp(m_frame);
        EXPECT_EQ(m_frame.Release(), 0u);
        EXPECT_TRUE(DtmServerCanUnload(5000)) << "the DTM or one of its threads stayed";
    }
}

// A late-bound call that names one argument too many is refused before it runs, and keeps no
// reference to what it was given: here the DTM itself, whose last release must still free it.
TEST_F(DTMServerTest, ALateBoundCallWithOneArgumentTooManyKeepsNoReference)
{
    m_frame.Create(progId);
    m_frame.InitNewDataSet();
    m_frame.Environment();
    {
        const com::Ptr<IDTMBaseServices> services = m_frame.Interface<IDTMBaseServices>(L"SetItem");
        LPOLESTR names[] = {const_cast<LPOLESTR>(L"SetItem")};
        DISPID id = 0;
        ASSERT_EQ(services->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        com::Variant arguments[] = {com::Variant(true), com::Variant(static_cast<IDispatch*>(services.Get())),
                                    com::Variant(std::wstring_view(L"Tag"))};
        DISPPARAMS parameters{arguments[0].Get(), nullptr, 3, 0};
        com::Variant result;
        EXPECT_EQ(services->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, result.Out(),
                                   nullptr, nullptr),
                  DISP_E_BADPARAMCOUNT);
    }
    m_frame.PrepareToRelease();
    EXPECT_EQ(m_frame.Release(), 0u);
    EXPECT_TRUE(DtmServerCanUnload(5000));
}

// Every value under the keys that the server writes, by "key|name".
using Snapshot = std::map<std::wstring, std::wstring>;

void Collect(HKEY parent, const std::wstring& path, Snapshot& into)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    {
        return;
    }
    into[path + L"|"] += L"";
    wchar_t name[256];
    wchar_t data[1024];
    for (DWORD index = 0;; ++index)
    {
        DWORD nameSize = std::size(name);
        DWORD dataSize = sizeof(data);
        DWORD type = 0;
        if (RegEnumValueW(key, index, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize) !=
            ERROR_SUCCESS)
        {
            break;
        }
        into[path + L"|" + name] = type == REG_SZ ? std::wstring(data) : L"<type " + std::to_wstring(type) + L">";
    }
    std::vector<std::wstring> children;
    for (DWORD index = 0;; ++index)
    {
        DWORD nameSize = std::size(name);
        if (RegEnumKeyExW(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        {
            break;
        }
        children.emplace_back(name);
    }
    RegCloseKey(key);
    for (const std::wstring& child : children)
    {
        Collect(parent, path + L"\\" + child, into);
    }
}

Snapshot ServerKeys()
{
    Snapshot keys;
    for (const wchar_t* root :
         {dtmClassKey, L"TolvanetQuolan.DTMCore", L"TolvanetQuolan.DTMCore.1",
          L"AppID\\{44EDE0BD-C341-42b7-9133-E682ECAF97F6}", L"AppID\\Quolan_HART_DTM.DLL",
          L"TypeLib\\{47322593-2C95-48B0-AE9E-CD2D9BD8019D}", L"Interface\\{389D7E36-D22C-4614-8211-FAB219C19F5B}"})
    {
        Collect(HKEY_CLASSES_ROOT, root, keys);
    }
    return keys;
}

// regsvr32 /s, waited for with a deadline; its exit code.
DWORD RunRegsvr32(const std::wstring& arguments)
{
    std::wstring command = L"regsvr32.exe /s " + arguments;
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    {
        ADD_FAILURE() << "regsvr32 did not start: " << GetLastError();
        return ~DWORD{};
    }
    DWORD code = ~DWORD{};
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0) << "regsvr32 did not end";
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST_F(DTMServerTest, RegistrationWritesTheClassAndRoundTrips)
{
    const std::wstring path = DtmServerPath();
    const Snapshot before = ServerKeys();
    const std::wstring clsid = L"{3286F37E-DACA-4F6B-8450-4BD7878F6943}";
    const std::wstring key = dtmClassKey;
    struct Row
    {
        std::wstring where;
        std::wstring expected;
    };
    for (const Row& row :
         {Row{key + L"|", L"TolvanetQuolan.DTMCore Class"}, Row{key + L"\\InprocServer32|", path},
          Row{key + L"\\InprocServer32|ThreadingModel", L"Apartment"},
          Row{key + L"\\ProgID|", L"TolvanetQuolan.DTMCore.1"},
          Row{key + L"\\VersionIndependentProgID|", L"TolvanetQuolan.DTMCore"},
          Row{key + L"|AppID", L"{44EDE0BD-C341-42b7-9133-E682ECAF97F6}"},
          Row{key + L"\\TypeLib|", L"{47322593-2c95-48b0-ae9e-cd2d9bd8019d}"}, Row{key + L"\\Programmable|", L""},
          Row{key + L"\\Implemented Categories\\{036D1490-387B-11D4-86E1-00E0987270B9}|", L""},
          Row{key + L"\\Implemented Categories\\{036D1491-387B-11D4-86E1-00E0987270B9}|", L""},
          Row{L"TolvanetQuolan.DTMCore|", L"TolvanetQuolan.DTMCore Class"},
          Row{L"TolvanetQuolan.DTMCore\\CLSID|", clsid},
          Row{L"TolvanetQuolan.DTMCore\\CurVer|", L"TolvanetQuolan.DTMCore.1"},
          Row{L"TolvanetQuolan.DTMCore.1\\CLSID|", clsid},
          Row{L"AppID\\{44EDE0BD-C341-42b7-9133-E682ECAF97F6}|", L"TolvanetQuolan"},
          Row{L"AppID\\Quolan_HART_DTM.DLL|AppID", L"{44EDE0BD-C341-42b7-9133-E682ECAF97F6}"}})
    {
        const auto found = before.find(row.where);
        ASSERT_NE(found, before.end()) << testing::PrintToString(row.where);
        EXPECT_EQ(found->second, row.expected) << testing::PrintToString(row.where);
    }
    EXPECT_TRUE(before.contains(L"TypeLib\\{47322593-2C95-48B0-AE9E-CD2D9BD8019D}\\1.0|"));
    const std::wstring quoted = L"\"" + path + L"\"";
    ASSERT_EQ(RunRegsvr32(L"/u " + quoted), 0u);
    EXPECT_TRUE(ServerKeys().empty());
    HKEY shared = nullptr;
    // The shared roots stay, and so does the frame's library, which is not the server's to remove.
    for (const wchar_t* kept : {L"CLSID", L"AppID", L"TypeLib\\{036D1471-387B-11D4-86E1-00E0987270B9}"})
    {
        EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, kept, 0, KEY_READ, &shared), ERROR_SUCCESS) << kept;
        RegCloseKey(shared);
    }

    ASSERT_EQ(RunRegsvr32(quoted), 0u);
    EXPECT_EQ(ServerKeys(), before);
}
// A copy of the DTM server in a folder of its own with its data beside it, as an installation
// is laid out; the test edits the data as an installer of a new language would.
class CInstalledCopy
{
public:
    explicit CInstalledCopy(const std::wstring& name)
    {
        wchar_t temporary[MAX_PATH]{};
        GetTempPathW(MAX_PATH, temporary);
        m_folder = std::filesystem::path(temporary) / (name + L"-" + std::to_wstring(GetCurrentProcessId()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        const std::filesystem::path server = DtmServerPath();
        std::filesystem::copy_file(server, m_folder / server.filename());
        for (const wchar_t* data : {L"XML", L"NLS", L"Pictures"})
            std::filesystem::copy(server.parent_path() / data, m_folder / data,
                                  std::filesystem::copy_options::recursive);
        m_server = m_folder / server.filename();
    }
    ~CInstalledCopy()
    {
        // A module that is still loaded cannot be deleted: it stays until the process ends.
        if (m_module != nullptr && ModuleCanUnload(m_module, 5000))
            FreeLibrary(m_module);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        if (!m_log.empty())
            std::filesystem::remove(m_log, ignored);
    }

    // The copy's settings send its log to a file of this name, new for the copy; returns its path.
    std::filesystem::path LogTo(const std::string& name)
    {
        Write(L"XML\\DTMSettings.xml",
              Replace(Read(L"XML\\DTMSettings.xml"), "Logs\\Quolan_HART_DTM.log", "Logs\\" + name));
        wchar_t appData[MAX_PATH]{};
        GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
        m_log = std::filesystem::path(appData) / L"Orvex Corporation" / L"DTMs" / L"HART" / L"Quolan_02" / name;
        std::error_code ignored;
        std::filesystem::remove(m_log, ignored);
        return m_log;
    }

    static std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream stream(path, std::ios::binary);
        std::stringstream content;
        content << stream.rdbuf();
        return content.str();
    }
    std::string Read(const wchar_t* file) const { return ReadFile(m_folder / file); }
    void Write(const wchar_t* file, const std::string& content) const
    {
        std::ofstream(m_folder / file, std::ios::binary | std::ios::trunc) << content;
    }
    // The text with its first `from`, which must be there, replaced by `to`.
    static std::string Replace(std::string text, std::string_view from, std::string_view to)
    {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    }
    static std::string Insert(const std::string& text, std::string_view anchor, std::string_view after)
    {
        return Replace(text, anchor, std::string(anchor) + std::string(after));
    }

    // A new DTM of this copy, through its class factory.
    com::Ptr<IUnknown> Create()
    {
        if (m_module == nullptr)
            m_module = LoadLibraryW(m_server.c_str());
        EXPECT_NE(m_module, nullptr);
        if (m_module == nullptr)
            return {};
        const auto getClassObject = reinterpret_cast<HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**)>(
            reinterpret_cast<void*>(GetProcAddress(m_module, "DllGetClassObject")));
        com::Ptr<IClassFactory> factory;
        EXPECT_EQ(getClassObject(classId, IID_IClassFactory, reinterpret_cast<void**>(factory.Out())), S_OK);
        com::Ptr<IUnknown> dtm;
        if (factory)
        {
            EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(dtm.Out())), S_OK);
        }
        return dtm;
    }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_server;
    std::filesystem::path m_log;
    HMODULE m_module = nullptr;
};

// A language added as the README tells: the language file lists it and gives every text a
// locale of its code, and the device type's supported languages in DTMInfo.xml list it. Then
// the DTM takes the frame's language and shows its texts; without the last step it refuses the
// language with error 520, logs it, and goes on in English.
TEST_F(DTMServerTest, ALanguageAddedAsTheReadmeTellsIsTakenOnlyOnceTheDeviceTypeListsIt)
{
    struct LanguageCase
    {
        bool listedByTheDeviceType;
        VARIANT_BOOL taken;
        const wchar_t* aboutLabel;
    };
    constexpr LanguageCase cases[] = {{true, VARIANT_TRUE, L"Info zum DTM"}, {false, VARIANT_FALSE, L"About the DTM"}};
    for (const LanguageCase& test : cases)
    {
        SCOPED_TRACE(test.listedByTheDeviceType ? "listed by the device type" : "not listed by the device type");
        const std::wstring name = test.listedByTheDeviceType ? L"quolan-language-listed" : L"quolan-language-unlisted";
        CInstalledCopy copy(name);
        std::string texts = CInstalledCopy::Insert(copy.Read(L"NLS\\Language.xml"), "<languages>",
                                                   "\n    <language lcid=\"1031\" code=\"de\"/>");
        // Every text gets a German locale beside the English one; one is translated.
        constexpr std::string_view english = "<locale code=\"en\">";
        for (auto at = texts.find(english); at != std::string::npos; at = texts.find(english, at + 1))
        {
            const auto end = texts.find("</locale>", at) + std::string_view("</locale>").size();
            std::string german = texts.substr(at, end - at);
            german.replace(0, english.size(), "<locale code=\"de\">");
            texts.insert(end, german);
        }
        texts = CInstalledCopy::Replace(texts, "<locale code=\"de\">About the DTM</locale>",
                                        "<locale code=\"de\">Info zum DTM</locale>");
        copy.Write(L"NLS\\Language.xml", texts);
        if (test.listedByTheDeviceType)
            copy.Write(L"XML\\DTMInfo.xml",
                       CInstalledCopy::Insert(copy.Read(L"XML\\DTMInfo.xml"), "<fdt:LanguageId languageId=\"1033\"/>",
                                              "\n            <fdt:LanguageId languageId=\"1031\"/>"));
        const std::string logName = std::string(test.listedByTheDeviceType ? "LanguageListed-" : "LanguageUnlisted-") +
                                    std::to_string(GetCurrentProcessId()) + ".log";
        const std::filesystem::path log = copy.LogTo(logName);

        m_frame.Attach(copy.Create().Get());
        ASSERT_NE(m_frame.Dtm(), nullptr);
        m_frame.ConfigureNewDevice();
        com::Ptr<IDtm> dtm = m_frame.Interface<IDtm>(L"language");
        VARIANT_BOOL taken = VARIANT_FALSE;
        EXPECT_EQ(dtm->SetLanguage(1031, &taken), S_OK);
        EXPECT_EQ(taken, test.taken);
        com::Bstr functions;
        const com::Bstr runtime(L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml'>"
                                L"<OperationPhase operationPhase='runtime'/></FDT>");
        EXPECT_EQ(dtm->GetFunctions(runtime.Get(), functions.Out()), S_OK);
        EXPECT_NE(functions.View().find(test.aboutLabel), std::wstring_view::npos)
            << std::string(functions.View().begin(), functions.View().end());
        const auto logged = [&] { return CInstalledCopy::ReadFile(log); };
        if (!test.taken)
        {
            EXPECT_TRUE(harness::PumpUntil(
                [&] { return logged().find("Language is not supported") != std::string::npos; }, 5000))
                << logged();
        }
        dtm.Reset();
        m_frame.PrepareToRelease();
        EXPECT_EQ(m_frame.Release(), 0u);
    }
}

} // namespace
