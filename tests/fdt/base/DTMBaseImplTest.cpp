/*
 * Drives CDTMBaseImpl from both sides: a mocked callback answers for the DTM, and a recording
 * frame container receives what the object signals. A typical test initializes the object, hands
 * it the container, makes some Signal calls and compares what the frame recorded. The count of
 * initialized objects and the log outlive a single test, so they are compared with a value taken
 * beforehand. Each test that calls Initialize also calls Terminate before its fakes go out of
 * scope.
 */
#include "fdt/base/DTMBaseImpl.h"

#include "foundation/errors/BaseException.h"
#include "foundation/threads/AutoLock.h"
#include "platform/com/Object.h"

#include "../documents/FakeChannels.h"
#include "../services/ServiceMocks.h"
#include "BaseTestSupport.h"

#include <Fdt.h>
#include <HalvoxSatellite.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using testing::NiceMock;
using testing::Return;

namespace
{
// What the frame heard, in order: method name and its text arguments.
struct FrameCall
{
    std::wstring method;
    std::vector<std::wstring> texts;
    // The thread on which the call arrived, which shows whether a call from another thread was
    // marshalled.
    DWORD thread;
};

// COM treats a null BSTR as an empty string; here the two stay distinct, so a test can tell that
// an empty text and not a null was passed.
std::wstring Text(BSTR text)
{
    return text ? std::wstring(text, SysStringLen(text)) : L"<null>";
}

// A frame container that offers IDtmEvents (called by name through the FDT library) and records.
class FakeFrame final : public com::Object<FakeFrame, IFdtContainer, IDtmEvents>
{
public:
    // Returns a copy taken under the lock, so a test can walk through it while further calls may
    // still arrive.
    std::vector<FrameCall> Calls()
    {
        CAutoLock lock(m_lock);
        return m_calls;
    }
    // The answer to each recorded event except SaveRequest. A test sets a failure code here to
    // play a frame that refuses events.
    HRESULT eventResult = S_OK;

    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // The dispatch part does no work: calls are recorded only when they arrive at the interface
    // methods below.
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    STDMETHODIMP SaveRequest(BSTR tag, VARIANT_BOOL* accepted) override
    {
        *accepted = VARIANT_TRUE;
        return Add(L"SaveRequest", {Text(tag)});
    }
    // Grants the lock without recording it, so locking does not show up among the calls a test
    // compares.
    STDMETHODIMP LockDataSet(BSTR, VARIANT_BOOL* locked) override
    {
        *locked = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHODIMP UnlockDataSet(BSTR, VARIANT_BOOL* unlocked) override
    {
        *unlocked = VARIANT_TRUE;
        return S_OK;
    }
    // The caller owns the returned string and has to free it.
    STDMETHODIMP GetXMLSchemaPath(BSTR* path) override
    {
        *path = SysAllocString(L"C:\\Frame\\Schemas");
        return S_OK;
    }

    STDMETHODIMP OnParameterChanged(BSTR tag, BSTR path) override
    {
        return Add(L"OnParameterChanged", {Text(tag), Text(path)});
    }
    STDMETHODIMP OnFunctionChanged(BSTR tag) override { return Add(L"OnFunctionChanged", {Text(tag)}); }
    // VARIANT_TRUE is -1, so a success is recorded as the text "-1" and a failure as "0".
    STDMETHODIMP OnInvokedFunctionFinished(BSTR id, VARIANT_BOOL success) override
    {
        return Add(L"OnInvokedFunctionFinished", {Text(id), std::to_wstring(success)});
    }
    STDMETHODIMP OnApplicationClosed(BSTR id) override { return Add(L"OnApplicationClosed", {Text(id)}); }
    STDMETHODIMP OnPreparedToRelease(BSTR tag) override { return Add(L"OnPreparedToRelease", {Text(tag)}); }
    STDMETHODIMP OnScanResponse(BSTR id, BSTR response) override
    {
        return Add(L"OnScanResponse", {Text(id), Text(response)});
    }
    STDMETHODIMP OnErrorMessage(BSTR tag, BSTR message) override
    {
        return Add(L"OnErrorMessage", {Text(tag), Text(message)});
    }
    STDMETHODIMP OnOnlineStateChanged(BSTR tag, VARIANT_BOOL online) override
    {
        return Add(L"OnOnlineStateChanged", {Text(tag), std::to_wstring(online)});
    }
    STDMETHODIMP OnPreparedToReleaseCommunication(BSTR tag) override
    {
        return Add(L"OnPreparedToReleaseCommunication", {Text(tag)});
    }
    STDMETHODIMP OnProgress(BSTR tag, BSTR title, long percentage, VARIANT_BOOL show) override
    {
        return Add(L"OnProgress", {Text(tag), Text(title), std::to_wstring(percentage), std::to_wstring(show)});
    }
    STDMETHODIMP OnUploadFinished(BSTR id, VARIANT_BOOL success) override
    {
        return Add(L"OnUploadFinished", {Text(id), std::to_wstring(success)});
    }
    STDMETHODIMP OnDownloadFinished(BSTR id, VARIANT_BOOL success) override
    {
        return Add(L"OnDownloadFinished", {Text(id), std::to_wstring(success)});
    }
    STDMETHODIMP OnPrint(BSTR tag, BSTR call) override { return Add(L"OnPrint", {Text(tag), Text(call)}); }

private:
    // Records first and then chooses the answer, so a refused event is in the list too. The thread
    // id is read here because this code runs on the thread that delivers the call.
    HRESULT Add(const wchar_t* method, std::vector<std::wstring> texts)
    {
        CAutoLock lock(m_lock);
        m_calls.push_back({method, std::move(texts), GetCurrentThreadId()});
        return method == std::wstring(L"SaveRequest") ? S_OK : eventResult;
    }
    CCriticalSection m_lock;
    std::vector<FrameCall> m_calls;
};

// A parent channel that is only held: nothing here asks it anything.
class IdleCommunication final : public StackDispatch<IFdtCommunication>
{
public:
    STDMETHODIMP Abort(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP ConnectRequest(IFdtCommunicationEvents*, BSTR, BSTR, BSTR, VARIANT_BOOL*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP DisconnectRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP TransactionRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetSupportedProtocols(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SequenceBegin(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP SequenceStart(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP SequenceEnd(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
};

// Offers nothing but IPersist, so adding it exercises the path for a channel without configuration
// support.
class CPlainChannel final : public com::Object<CPlainChannel, IPersist>
{
public:
    STDMETHODIMP GetClassID(CLSID* id) override
    {
        *id = GUID_NULL;
        return S_OK;
    }
};

class DTMBaseImplTest : public testing::Test
{
protected:
    // Declared first, so it is set up before the callback and torn down after it.
    BaseTest::Apartment apartment;
    // NiceMock keeps calls without an expectation quiet; only the tag gets a prepared answer.
    NiceMock<MockDTMBaseCallback> callback;

    void SetUp() override
    {
        BaseTest::TestLogFile();
        ON_CALL(callback, Callback_GetTag()).WillByDefault(Return(std::wstring(L"PT-101")));
    }
};

TEST_F(DTMBaseImplTest, TheLastTerminateOfTwoReleasesTheSharedCountAndASecondOneOnlyWarns)
{
    // The count is shared by the whole process, so the test works with differences: before + 2
    // after both Initialize calls, before + 1 after the first Terminate, and before at the end.
    const auto before = CDTMBaseImpl::GetInitializedCount();
    auto first = std::make_unique<CDTMBaseImpl>();
    auto second = std::make_unique<CDTMBaseImpl>();
    first->Initialize(&callback, nullptr, nullptr);
    second->Initialize(&callback, nullptr, nullptr);
    EXPECT_EQ(before + 2, CDTMBaseImpl::GetInitializedCount());
    EXPECT_TRUE(first->GetChannelDictionary());

    first->Terminate();
    EXPECT_EQ(before + 1, CDTMBaseImpl::GetInitializedCount());
    EXPECT_FALSE(first->GetChannelDictionary());

    const int warnings = BaseTest::CountInLog("Imbalance between Initialize and Terminate detected!");
    // The repeated call must leave the count alone. If it counted down again, the share of the
    // second object, which is still in use, would be lost.
    first->Terminate();
    EXPECT_EQ(warnings + 1, BaseTest::CountInLog("Imbalance between Initialize and Terminate detected!"));
    EXPECT_EQ(before + 1, CDTMBaseImpl::GetInitializedCount());

    second->Terminate();
    EXPECT_EQ(before, CDTMBaseImpl::GetInitializedCount());
}

TEST_F(DTMBaseImplTest, TerminateWithoutInitializeDoesNotCrashAndChangesNoCount)
{
    const auto before = CDTMBaseImpl::GetInitializedCount();
    CDTMBaseImpl dtm;
    dtm.Terminate();
    EXPECT_EQ(before, CDTMBaseImpl::GetInitializedCount());
}

TEST_F(DTMBaseImplTest, SetFdtVersionRecordsTheNewVersionOnceAndFallsBackForUnknownValues)
{
    CDTMBaseImpl dtm;
    dtm.Initialize(&callback, nullptr, nullptr);
    EXPECT_EQ(EFdtVersion::Fdt12, dtm.GetFdtVersion());

    const int runningNew = BaseTest::CountInLog("Running in Fdt 1.2.1");
    dtm.SetFdtVersion(EFdtVersion::Fdt121);
    // Setting the version that is already in force writes no entry, so two calls add one line to
    // the log.
    dtm.SetFdtVersion(EFdtVersion::Fdt121);
    EXPECT_EQ(runningNew + 1, BaseTest::CountInLog("Running in Fdt 1.2.1"));
    EXPECT_EQ(EFdtVersion::Fdt121, dtm.GetFdtVersion());

    const int fallBacks = BaseTest::CountInLog("Unknown Fdt Version, fall back to 1.2");
    // 7 is no known version. The object stands at Fdt121 at this point, so the return to Fdt12 is
    // a real change and not just the initial value.
    dtm.SetFdtVersion(static_cast<EFdtVersion>(7));
    EXPECT_EQ(fallBacks + 1, BaseTest::CountInLog("Unknown Fdt Version, fall back to 1.2"));
    EXPECT_EQ(EFdtVersion::Fdt12, dtm.GetFdtVersion());
    dtm.Terminate();
}

TEST_F(DTMBaseImplTest, ChannelsWithoutConfigurationAreAddedAndUnknownNamesAre582)
{
    CDTMBaseImpl dtm;
    dtm.Initialize(&callback, nullptr, nullptr);
    const auto channel = com::Make<CPlainChannel>();
    dtm.AddChannel(L"Channel1", channel.Get());

    // The dictionary takes its key as a VARIANT. The variant owns the string, and VariantClear
    // frees it after the lookup.
    VARIANT name;
    VariantInit(&name);
    V_VT(&name) = VT_BSTR;
    V_BSTR(&name) = SysAllocString(L"Channel1");
    Microsoft::WRL::ComPtr<IUnknown> found;
    EXPECT_HRESULT_SUCCEEDED(dtm.GetChannelDictionary()->FindChannel(name, &found));
    VariantClear(&name);
    EXPECT_TRUE(found);

    try
    {
        dtm.FindChannelByName(L"Channel2");
        // Reached only if nothing was thrown. The failure is not fatal, so the cleanup at the end
        // still runs.
        ADD_FAILURE() << "an unknown channel name was found";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(582, error.GetErrorCode());
        EXPECT_EQ(L"", error.GetDetails());
    }
    // Done while the dictionary still exists, because Terminate gives it up.
    dtm.RemoveAllChannels();
    dtm.Terminate();
}

TEST_F(DTMBaseImplTest, EventsReachTheFrameByNameWithTheSystemTagOrTheInvokeId)
{
    CDTMBaseImpl dtm;
    dtm.Initialize(&callback, nullptr, nullptr);
    const auto frame = com::Make<FakeFrame>();
    dtm.SetSystemTag(L"{SYS-1}");
    dtm.SetContainer(Microsoft::WRL::ComPtr<IFdtContainer>(frame.Get()));
    EXPECT_EQ(L"C:\\Frame\\Schemas", dtm.GetXMLSchemaPath());

    dtm.SignalError(L"Bad value");
    dtm.SignalFunctionFinished(L"inv-7", true);
    dtm.SingalApplicationClosed(L"inv-8");
    dtm.SignalProgress(L"Upload", 40, true);
    dtm.SignalParameterChanged();
    EXPECT_TRUE(dtm.SignalSaveRequest());

    // Events about the DTM as a whole carry the system tag; those about one invoked call carry its
    // id. SignalParameterChanged names no parameter, so its path is empty rather than null. The
    // thread is left at 0 because it is not compared.
    const std::vector<FrameCall> expected = {
        {L"OnErrorMessage", {L"{SYS-1}", L"Bad value"}, 0},
        {L"OnInvokedFunctionFinished", {L"inv-7", L"-1"}, 0},
        {L"OnApplicationClosed", {L"inv-8"}, 0},
        {L"OnProgress", {L"{SYS-1}", L"Upload", L"40", L"-1"}, 0},
        {L"OnParameterChanged", {L"{SYS-1}", L""}, 0},
        {L"SaveRequest", {L"{SYS-1}"}, 0},
    };
    const auto calls = frame->Calls();
    // Fatal on purpose: the loop indexes both lists by the size of the expected one.
    ASSERT_EQ(expected.size(), calls.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i].method, calls[i].method);
        EXPECT_EQ(expected[i].texts, calls[i].texts);
    }

    // A frame that refuses an event must not disturb the DTM: the signal returns normally and the
    // failure only reaches the log.
    frame->eventResult = E_FAIL;
    const int failures = BaseTest::CountInLog("OnFunctionChanged failed!");
    dtm.SignalFunctionChanged();
    EXPECT_EQ(failures + 1, BaseTest::CountInLog("OnFunctionChanged failed!"));
    dtm.Terminate();

    // Taken after Terminate, so the comparison covers only the signal that follows.
    const auto count = frame->Calls().size();
    dtm.SignalError(L"after the end");
    EXPECT_EQ(count, frame->Calls().size());
    EXPECT_FALSE(dtm.GetDtmEvents());
}

// The DTM's threads and the device model keep this object as their way to the frame; a
// terminated one must lead nowhere, also when the frame never released the communication.
TEST_F(DTMBaseImplTest, TerminateLetsTheContainerAndTheParentChannelGo)
{
    CDTMBaseImpl dtm;
    dtm.Initialize(&callback, nullptr, nullptr);
    const auto frame = com::Make<FakeFrame>();
    // Lives on the stack and is declared after dtm, so it is destroyed first. A reference that dtm
    // gave back only in its destructor would reach an object that is already gone, hence the
    // release in Terminate.
    IdleCommunication parent;
    dtm.SetContainer(Microsoft::WRL::ComPtr<IFdtContainer>(frame.Get()));
    dtm.SetCommunication(Microsoft::WRL::ComPtr<IFdtCommunication>(&parent));
    ASSERT_TRUE(dtm.GetCommunication());
    // The lock has to work now, so that its refusal further down can be put down to Terminate.
    ASSERT_TRUE(dtm.LockDataSet());

    dtm.Terminate();
    EXPECT_FALSE(dtm.GetCommunication());
    EXPECT_FALSE(static_cast<IContainerServices&>(dtm).GetContainer());
    EXPECT_FALSE(dtm.LockDataSet());
    dtm.SignalError(L"after the end");
    // The lock granted earlier is not recorded, so an empty list means that no event got through.
    EXPECT_TRUE(frame->Calls().empty());
}

TEST_F(DTMBaseImplTest, AnotherThreadReachesTheFrameThroughTheGlobalInterfaceTable)
{
    CDTMBaseImpl dtm;
    dtm.Initialize(&callback, nullptr, nullptr);
    const auto frame = com::Make<FakeFrame>();
    dtm.SetSystemTag(L"{SYS-2}");
    dtm.SetContainer(Microsoft::WRL::ComPtr<IFdtContainer>(frame.Get()));

    std::atomic<bool> done{false};
    // A plain bool is enough, since it is read only after the worker has been joined.
    bool hadEvents = false;
    std::thread worker([&] {
        // The worker enters the multithreaded apartment, so it cannot use the pointer of the
        // frame's thread directly and needs one marshalled for its own apartment.
        BaseTest::Apartment own(COINIT_MULTITHREADED);
        hadEvents = dtm.GetDtmEvents() != nullptr;
        dtm.SignalError(L"from the worker");
        done = true;
    });
    // The frame's thread keeps pumping: the worker's call is marshalled onto it.
    EXPECT_TRUE(BaseTest::PumpUntil([&] { return done.load(); }));
    // Joined only after pumping. Waiting here first would block both sides: the worker waits for
    // its call to be served, and this thread would not be serving it.
    worker.join();
    EXPECT_TRUE(hadEvents);
    const auto calls = frame->Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(L"OnErrorMessage", calls[0].method);
    // The call was made by the worker but ran on the thread that owns the frame.
    EXPECT_EQ(GetCurrentThreadId(), calls[0].thread);
    dtm.Terminate();
}

TEST_F(DTMBaseImplTest, StatusFlagsChangeOnlyOnNewValuesAndSettingTheCurrentStateIsNoTransition)
{
    CDTMBaseImpl dtm;
    dtm.Initialize(&callback, nullptr, nullptr);
    // A new object is already Up, and the state machine itself refuses an unforced change from Up
    // to Up. That nothing is thrown shows that an equal state is sorted out beforehand.
    EXPECT_NO_THROW(dtm.SetState(EDTMState::Up, false, {}));
    EXPECT_EQ(EDTMState::Up, dtm.GetState());

    dtm.SetDataSetState(EDataSetState::AllDataLoaded);
    EXPECT_EQ(EDataSetState::AllDataLoaded, dtm.GetDataSetState());
    // A new data set state counts as a change worth saving.
    EXPECT_TRUE(dtm.GetPersistenceManager().IsDirty());

    // No container was set, so the upload signals have no frame to reach and must still do their
    // own bookkeeping.
    dtm.SignalUploadFinished(L"inv-1", false);
    dtm.SetIsModifiedInDevice(true);
    dtm.SignalUploadFinished(L"inv-2", true);
    // The successful upload cleared the flag set just before it, while the data set state stayed
    // as it was.
    EXPECT_FALSE(dtm.IsModifiedInDevice());
    EXPECT_EQ(EDataSetState::AllDataLoaded, dtm.GetDataSetState());

    // The system tag is empty until one is set; the other tag comes from the callback.
    EXPECT_EQ(L"", dtm.GetSystemTag());
    EXPECT_EQ(L"PT-101", dtm.GetTag());
    dtm.Terminate();
}
} // namespace
