// The device model's start-up: the order of its steps, what a failing step leaves, and what the
// frame hears of it. The family's bodies are replaced by probes.
#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/description/MenuBuilder.h"
#include "DeviceModel/model/HARTDeviceModel.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "DeviceModel/services/OnlineConsistencyService.h"
#include "fdt/services/NotificationSink.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/LanguageSupport.h"

#include "tests/fdt/services/ServiceMocks.h"

#include <gmock/gmock.h>

#include <functional>
#include <stdexcept>

using testing::_;
using testing::InSequence;

namespace
{
// Notes the menu builder that the data set's updater run hands it.
class CMenuProbe final : public CUpdaterBase
{
public:
    CMenuProbe(std::vector<IMenuBuilder*>& seen) : CUpdaterBase(nullptr, nullptr), m_seen(seen) {}
    // Records a null builder as well, so a run without a menu builder can be told from no run at
    // all.
    void Update() override { m_seen.push_back(GetMenuBuilder()); }

private:
    std::vector<IMenuBuilder*>& m_seen;
};

// Flattens each notification to key:code:text, so that a test can compare the whole sequence in
// order. An empty key leaves a leading colon.
class CRecordingSink final : public INotificationSink
{
public:
    void NotifyControl(const std::wstring& key, int code, const std::wstring& text) override
    {
        events.push_back(key + L":" + std::to_wstring(code) + L":" + text);
    }
    std::vector<std::wstring> events;
};

// Turns a lambda into an initializer. The body runs when the model calls Initialize, not when the
// object is created, so whatever it captures by reference must still exist then.
class CBody final : public IInitializer
{
public:
    explicit CBody(std::function<void()> body) : m_body(std::move(body)) {}
    void Initialize() override { m_body(); }

private:
    std::function<void()> m_body;
};

// Replaces the device-specific steps of the start-up with small bodies that count, record or fail
// on request. The switches are read while the start-up runs, so a test must set them before it
// calls Start.
class CProbeModel final : public CHARTDeviceModel
{
public:
    std::function<void()> exportFails;
    bool tableFailsHalfway = false;
    bool settingsFail = false;
    bool methodsFail = false;
    int menuRuns = 0;
    IInitializer* servicesInitializerSeen = nullptr;
    std::vector<IMenuBuilder*> builders;

protected:
    void CreateExportServiceImpl(IDTMNotification* dtmBase) override
    {
        // Runs ahead of the base implementation, so a throwing callback leaves no export service
        // behind.
        if (exportFails)
            exportFails();
        CHARTDeviceModel::CreateExportServiceImpl(dtmBase);
    }
    std::unique_ptr<IInitializer> CreateParameterCatalogue(IVirtualMemory& memory, ICommonServices* services,
                                                           IOperations*) override
    {
        // The start-up builds a catalogue for the offline and for the online data set. Each gets
        // its own parameter 10 with its own probe, and both probes write to the one `builders`
        // list.
        return std::make_unique<CBody>([&memory, services, this] {
            CParameterFactory(memory, services).CreateNumericParameter(10, L"level", 50);
            memory.GetPrimitiveParameter(10).AddUpdater(std::make_unique<CMenuProbe>(builders));
        });
    }
    std::unique_ptr<IInitializer> CreateCommandTable(CCommandAssembler& assembler, CCommandSelector&) override
    {
        return std::make_unique<CBody>([&assembler, this] {
            auto command = std::make_unique<CHARTCommand>(1);
            command->AddTransaction(0);
            assembler.AddCommand(std::move(command), 1);
            // Thrown between the two registrations: command 1 is already with the assembler and
            // command 2 is not, which shows whether a broken table is rolled back or kept as far
            // as it got.
            if (tableFailsHalfway)
                throw std::runtime_error("table row 2 is broken");
            auto second = std::make_unique<CHARTCommand>(2);
            second->AddTransaction(0);
            assembler.AddCommand(std::move(second), 2);
        });
    }
    std::unique_ptr<IInitializer> CreateMethodInitializer(CHARTMethodEnvironment&) override
    {
        return std::make_unique<CBody>([this] {
            if (methodsFail)
                throw std::runtime_error("method table broken");
        });
    }
    std::unique_ptr<IInitializer> CreateMenuInitializer(IMenuBuilder&) override
    {
        return std::make_unique<CBody>([this] { ++menuRuns; });
    }
    std::unique_ptr<IInitializer> CreateServicesInitializer() override
    {
        return std::make_unique<CBody>([this] {
            // Read from inside the running initializer, because the model holds this pointer only
            // for the duration of the run. The test compares it with the value after the start-up.
            servicesInitializerSeen = GetServicesInitializer();
            if (settingsFail)
                throw std::runtime_error("settings failed");
        });
    }
};

class DeviceModelStartupTest : public testing::Test
{
protected:
    DeviceModelStartupTest()
    {
        CLanguageSupport& texts = GetLanguageSupport();
        texts.SetText(L"ERROR_CREATING_DEVICE_MODEL", L"device model failed");
        texts.SetText(L"ERROR_CREATING_EXPORT_SERVICE", L"export failed");
        texts.SetText(L"ERROR_CREATING_OPERATIONS", L"operations failed");
    }

    // Builds the framework record, hands it to the model and runs the whole start-up. Expectations
    // on the frame must be set before this call, as errors are signalled during it.
    void Start(int uiKind = UIKindMenuBuilder, bool hart = true)
    {
        std::unique_ptr<CBaseLibraryInterfaces> record =
            hart ? std::make_unique<CHartBaseLibraryInterfaces>() : std::make_unique<CBaseLibraryInterfaces>();
        record->dtmBase = &frame;
        record->dtmStatus = &status;
        record->notificationSink = &sink;
        // The downcast is valid only because the same flag chose the HART record above. A plain
        // record has no transport to set.
        if (hart)
            static_cast<CHartBaseLibraryInterfaces&>(*record).SetTransport(&transport);
        // Ownership of the record passes to the model here, so its fields have to be filled in
        // before this line.
        model.SetBaseLibraryInterfaces(std::move(record));
        model.Initialize(&frame, uiKind, nullptr, L"", L"Online.UI");
    }

    // Reports a connection but throws NoResponse on every exchange, so no test here can get data
    // from a device.
    class CSilentTransport final : public IHartTransport
    {
        bool ObtainOwnership(DWORD) override { return true; }
        void ReleaseOwnership() override {}
        bool IsConnected() override { return true; }
        void Reconnect() override {}
        std::wstring DataExchange(std::uint8_t, const std::wstring&, CHARTDataExchangeResult&) override
        {
            ThrowError(EFrameworkError::NoResponse);
        }
    } transport;
    testing::NiceMock<MockDTMNotification> frame;
    testing::NiceMock<MockDTMStatus> status;
    CRecordingSink sink;
    // Declared last and therefore destroyed first, while the frame, status, sink and transport
    // that its record points to still exist.
    CProbeModel model;
};

TEST_F(DeviceModelStartupTest, WithoutTheFrameworkRecordNothingIsCreated)
{
    // The frame is passed to Initialize, yet it must hear nothing: a missing record is reported by
    // the exception alone.
    EXPECT_CALL(frame, SignalError(_)).Times(0);
    try
    {
        model.Initialize(&frame, UIKindMenuBuilder, nullptr, L"", L"Online.UI");
        // FAIL returns from the test, so the checks after the catch block are reached only when
        // the expected exception was thrown.
        FAIL() << "no error";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetErrorCode(), 512);
        EXPECT_EQ(error.GetDetails(), L"m_pBaseLibraryInterfaces is NULL");
    }
    EXPECT_EQ(model.GetOnlineDataSet(), nullptr);
    EXPECT_EQ(model.GetParameters()->GetCurrentVirtualMemory(), nullptr);
    // The common services exist even though the start-up was refused, so they do not depend on the
    // framework record.
    EXPECT_NE(model.GetCommonServices(), nullptr);
}

TEST_F(DeviceModelStartupTest, WithoutTheDTMBaseNothingIsCreated)
{
    // The record is present this time, with its dtmBase left unset, so the refusal comes from the
    // null base and not from the missing record.
    model.SetBaseLibraryInterfaces(std::make_unique<CHartBaseLibraryInterfaces>());
    EXPECT_CALL(frame, SignalError(_)).Times(0);
    try
    {
        model.Initialize(nullptr, UIKindMenuBuilder, nullptr, L"", L"Online.UI");
        FAIL() << "no error";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetDetails(), L"pDTMBase is NULL");
    }
    EXPECT_EQ(model.GetOnlineDataSet(), nullptr);
}

TEST_F(DeviceModelStartupTest, AMenuBuilderReachesEveryUpdaterAndRunsTheMenus)
{
    Start(UIKindMenuBuilder);
    // The UI service and the menu builder are one object here. Casting it to IMenuBuilder gives
    // the pointer that the probes should have recorded.
    auto* builder = dynamic_cast<IMenuBuilder*>(model.GetUIService());
    ASSERT_NE(builder, nullptr);
    EXPECT_THAT(model.builders, testing::ElementsAre(builder, builder)) << "offline, then online";
    EXPECT_EQ(model.menuRuns, 1);
    EXPECT_NE(model.servicesInitializerSeen, nullptr) << "set while it runs";
    EXPECT_EQ(model.GetServicesInitializer(), nullptr) << "cleared after";
    EXPECT_NE(model.GetOnlineConsistencyService(), nullptr);
}

TEST_F(DeviceModelStartupTest, ALayoutFileServiceGivesTheUpdatersNoMenuBuilder)
{
    Start(UIKindLayoutFile);
    EXPECT_EQ(dynamic_cast<IMenuBuilder*>(model.GetUIService()), nullptr);
    // Two null entries mean that the updaters of both data sets did run and were given no builder.
    // An empty list would mean they were skipped.
    EXPECT_THAT(model.builders, testing::ElementsAre(nullptr, nullptr));
    EXPECT_EQ(model.menuRuns, 0);
    EXPECT_NE(model.GetOnlineConsistencyService(), nullptr);
}

TEST_F(DeviceModelStartupTest, ACommandTableThatBreaksKeepsWhatItRegistered)
{
    model.tableFailsHalfway = true;
    // Start must not throw here. An error in the command table is contained, unlike one in the
    // methods or the export service, which ends the start-up.
    Start();
    CCommandAssembler& assembler = model.GetCommunicationService()->GetCommandAssembler();
    EXPECT_NE(assembler.GetCommand(1), nullptr);
    EXPECT_EQ(assembler.GetCommand(2), nullptr);
    EXPECT_NE(model.GetOnlineConsistencyService(), nullptr) << "the start-up went on";
}

TEST_F(DeviceModelStartupTest, AFailingExportServiceIsToldTwiceAndEndsTheStartup)
{
    model.exportFails = [] { throw std::runtime_error("no channels"); };
    {
        // The failing step reports its own text first, then the start-up as a whole reports the
        // general one. Without the sequence either order would pass.
        InSequence order;
        EXPECT_CALL(frame, SignalError(std::wstring(L"export failed")));
        EXPECT_CALL(frame, SignalError(std::wstring(L"device model failed")));
    }
    // The probe throws a runtime_error, but the caller gets a CBaseException: the start-up wraps
    // foreign exceptions before passing them on.
    EXPECT_THROW(Start(), CBaseException);
    EXPECT_EQ(model.GetUIService(), nullptr) << "later steps do not run";
    EXPECT_EQ(model.GetOnlineConsistencyService(), nullptr);
    // Together with the next test this fixes the order: operations are created before the export
    // service, and the UI service comes after it.
    EXPECT_NE(model.GetOperations(), nullptr) << "earlier services stay";
}

TEST_F(DeviceModelStartupTest, FailingMethodsAreToldTwiceAndEndTheStartup)
{
    model.methodsFail = true;
    {
        InSequence order;
        EXPECT_CALL(frame, SignalError(std::wstring(L"operations failed")));
        EXPECT_CALL(frame, SignalError(std::wstring(L"device model failed")));
    }
    EXPECT_THROW(Start(), CBaseException);
    // The methods are set up as part of creating the operations, so a failure there stops the
    // start-up before the export service, while the audit service is already in place.
    EXPECT_EQ(model.GetExportService(), nullptr);
    EXPECT_NE(model.GetAuditService(), nullptr);
}

TEST_F(DeviceModelStartupTest, AFailingInitializerIsReportedLikeAFailingStep)
{
    model.settingsFail = true;
    // Exactly one signal is expected. An initializer has no text of its own, so only the general
    // message reaches the frame, and any second call would fail the test.
    EXPECT_CALL(frame, SignalError(std::wstring(L"device model failed")));
    try
    {
        Start();
        FAIL() << "no error";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetErrorCode(), 550);
        EXPECT_NE(error.GetSource().find(L"Callback_RunInitializers"), std::wstring::npos) << error.GetSource();
    }
    EXPECT_EQ(model.GetOnlineConsistencyService(), nullptr);
    // The pointer is cleared on the failing path too, so no caller can reach an initializer that
    // is already gone.
    EXPECT_EQ(model.GetServicesInitializer(), nullptr);
}

TEST_F(DeviceModelStartupTest, APlainRecordRunsWithoutIdentification)
{
    // A plain record carries no transport. Identification is left out, but the start-up still gets
    // as far as the consistency service.
    Start(UIKindMenuBuilder, false);
    EXPECT_EQ(model.GetIdentificationService(), nullptr);
    EXPECT_NE(model.GetOnlineConsistencyService(), nullptr);
}

TEST_F(DeviceModelStartupTest, OnlyTheOfflineDataSetCollectsEdits)
{
    Start();
    // The online set, number 2, is the current one once the start-up is over.
    EXPECT_EQ(model.GetParameters()->GetCurrentDataSetId(), 2);
    // The flag selects between two buffers offline, so edits stay apart from the stored values.
    // Online both calls return the same buffer.
    EXPECT_NE(&model.GetOfflineDataSet()->GetDataBuffer(true), &model.GetOfflineDataSet()->GetDataBuffer(false));
    EXPECT_EQ(&model.GetOnlineDataSet()->GetDataBuffer(true), &model.GetOnlineDataSet()->GetDataBuffer(false));
    EXPECT_THAT(model.GetOnlineDataSet()->GetNotificationTargets(), testing::ElementsAre(L"Online.UI"));
    model.GetOnlineDataSet()->SignalParameterEvent(100, 10);
    model.GetOfflineDataSet()->SignalParameterEvent(100, 10);
    // The online event carries its target key. The offline one goes out under an empty key, hence
    // the leading colon before code 100 and text 10.
    EXPECT_THAT(sink.events, testing::ElementsAre(L"Online.UI:100:10", L":100:10"));
    // The names enter the lookup once, from the online run.
    EXPECT_EQ(model.GetCommonServices()->GetNameLookup().GetIDForName(L"level"), 10);
}
} // namespace
