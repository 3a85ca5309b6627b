// The family's device model started as the DTM core starts it, against a simulated transmitter.
#include "QuolanModelSupport.h"

#include "DeviceModel/commands/IdentificationService.h"
#include "DeviceModel/methods/Method.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/services/AuditService.h"
#include "DeviceModel/services/DownloadService.h"
#include "DeviceModel/services/HARTExportService.h"
#include "DeviceModel/services/OnlineConsistencyService.h"
#include "DeviceModel/services/PersistenceService.h"
#include "DeviceModel/services/UploadService.h"
#include "dtm_server/DTMSpecific/QuolanIdentificationService.h"
#include "tests/support/ProductTexts.h"

#include <algorithm>

using namespace quolan;
using testing::ElementsAre;
using testing::Pair;

namespace
{
class QuolanDeviceModelTest : public testing::Test
{
protected:
    // Start runs in the constructor, so each test begins with its own started model and simulated
    // transmitter.
    QuolanDeviceModelTest() { subject.Start(); }

    QuolanModel subject;
};

TEST_F(QuolanDeviceModelTest, StartsWithBothDataSetsInTheStoredLayout)
{
    EXPECT_EQ(subject.Online().GetDataBuffer(false).GetLength(), 237u);
    EXPECT_EQ(subject.Offline().GetDataBuffer(false).GetLength(), 237u);
    EXPECT_EQ(subject.Online().GetLayoutSize(), 237u);
    EXPECT_EQ(subject.Offline().GetLayoutSize(), 237u);

    IParameters& parameters = *subject.model.GetParameters();
    // Data set 2 is the online one and is current after the start; data set 1 is the offline one.
    EXPECT_EQ(parameters.GetCurrentDataSetId(), 2);
    EXPECT_EQ(parameters.GetVirtualMemory(2).GetName(), L"OnlineParameters");
    EXPECT_EQ(parameters.GetVirtualMemory(1).GetName(), L"OfflineParameters");
    // Only the offline data set collects edits.
    EXPECT_NE(&subject.Offline().GetDataBuffer(true), &subject.Offline().GetDataBuffer(false));
    // The online data set returns one and the same buffer for both arguments, so a value written
    // there needs no ApplyEdits.
    EXPECT_EQ(&subject.Online().GetDataBuffer(true), &subject.Online().GetDataBuffer(false));
    EXPECT_THAT(subject.Online().GetNotificationTargets(), ElementsAre(OnlineProgId));
    EXPECT_THAT(subject.Offline().GetNotificationTargets(), ElementsAre(L""));
}

TEST_F(QuolanDeviceModelTest, CreatesTheHartFormOfEveryService)
{
    CQuolanDeviceModel& model = subject.model;
    // A dynamic_cast on a pointer gives null for a missing service as well as for one of another
    // class, so one check covers both.
    EXPECT_NE(dynamic_cast<CHartUploadService*>(model.GetUploadService()), nullptr);
    EXPECT_NE(dynamic_cast<CQuolanIdentificationService*>(model.GetIdentificationService()), nullptr);
    EXPECT_NE(dynamic_cast<CHARTExportService*>(model.GetExportService()), nullptr);
    EXPECT_NE(model.GetDownloadService(), nullptr);
    EXPECT_NE(model.GetObserveService(), nullptr);
    EXPECT_NE(model.GetDocumentationService(), nullptr);
    EXPECT_NE(model.GetAuditService(), nullptr);
    EXPECT_TRUE(model.GetAuditService()->IsStarted());
    EXPECT_NE(model.GetPersistenceService(), nullptr);
    EXPECT_NE(model.GetOperations(), nullptr);
    EXPECT_NE(model.GetUIService(), nullptr);
    EXPECT_NE(model.GetOnlineConsistencyService(), nullptr);
    EXPECT_EQ(model.GetServicesInitializer(), nullptr);
}

TEST_F(QuolanDeviceModelTest, StandardParametersComeFirstAndAreNamedOnce)
{
    INameLookup& names = subject.model.GetCommonServices()->GetNameLookup();
    // Ids do not follow the storage order: device_status has id 0 but lies at byte 7, behind
    // polling_address at 0 and tag at 1.
    EXPECT_EQ(names.GetIDForName(L"device_status"), 0);
    EXPECT_EQ(names.GetIDForName(L"polling_address"), 1);
    EXPECT_EQ(names.GetIDForName(L"tag"), 2);
    for (CVirtualMemory* memory : {&subject.Online(), &subject.Offline()})
    {
        auto& address = dynamic_cast<CEnumParameter&>(subject.Parameter(*memory, PollingAddress));
        // Sixteen values, with 15 allowed and 16 refused, fit the addresses 0 to 15.
        EXPECT_EQ(address.GetPossibleValueCount(), 16u);
        EXPECT_TRUE(address.IsPossibleValue(15));
        EXPECT_FALSE(address.IsPossibleValue(16));
        auto& status = dynamic_cast<CBitEnumParameter&>(subject.Parameter(*memory, DeviceStatus));
        EXPECT_EQ(status.GetHandling(), 0);
        EXPECT_TRUE(status.IsDynamic());
        EXPECT_EQ(status.GetBitStatusClass(0x80), 2);
        EXPECT_EQ(status.GetBitStatusClass(0x10), 0);
        EXPECT_EQ(status.GetBitStatusClass(0x40), 0);
        EXPECT_EQ(status.GetBitStatusClass(0x01), 1);
        EXPECT_EQ(status.GetBitStatusClass(0x08), 1);
        EXPECT_EQ(subject.Parameter(*memory, Tag).GetValueType(), EValueType::PackedAscii);
    }
    EXPECT_EQ(subject.Parameter(subject.Online(), PollingAddress).GetHelp(), L"Quolan_POLLINGADDRESS_TOOLTIP");
    EXPECT_EQ(subject.Parameter(subject.Offline(), PollingAddress).GetHelp(), L"STANDARD_HART_ADDRESS_HELP");
}

TEST_F(QuolanDeviceModelTest, IdentifiesTheFamilyAndRefusesAnotherRevision)
{
    // Whole error sentences are compared in this test, so UseProductTexts runs first.
    UseProductTexts();
    auto& identification = dynamic_cast<CHARTIdentificationService&>(*subject.model.GetIdentificationService());
    EXPECT_TRUE(identification.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(subject.transport.reconnects, 1) << "the closed connection is opened first";

    // Changes the reply on its way back, not the simulated device itself. Byte 5 of the command 0
    // reply, counted from 0, carries the device revision, so the device now seems to have revision
    // 3 where 2 is expected, while manufacturer and type still match.
    subject.transport.rewrite = [](TransmitterReply& reply) {
        if (reply.command == 0)
            reply.data.at(5) = 3;
    };
    EXPECT_FALSE(identification.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(identification.GetErrorText(),
              L"The connected device is not the device type of this DTM. Expected: manufacturer 54, device type 2, "
              L"device revision 2. Connected: manufacturer 54, device type 2, device revision 3.");
    EXPECT_EQ(subject.transport.reconnects, 1) << "an open connection is not reopened";
}

TEST_F(QuolanDeviceModelTest, IdentificationThatCannotHaveTheDeviceSaysSo)
{
    UseProductTexts();
    auto& identification = dynamic_cast<CHARTIdentificationService&>(*subject.model.GetIdentificationService());
    // Holding the transport's ownership keeps the service from getting the device. The lock is a
    // local of the test body, so it is released before the fixture destroys the model.
    std::unique_lock held(subject.transport.m_ownership);
    // The identity check waits its 10 s for the device and gives up.
    EXPECT_FALSE(identification.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(identification.GetErrorText(), L"The connection to the device could not be established.");
    EXPECT_TRUE(subject.device.Requests().empty());
}

TEST_F(QuolanDeviceModelTest, ADeviceThatDoesNotAnswerCommandZeroIsNotIdentified)
{
    UseProductTexts();
    auto& identification = dynamic_cast<CHARTIdentificationService&>(*subject.model.GetIdentificationService());
    // Silence gives another message than a transport that cannot be had: the connection is there,
    // but command 0 gets no reply.
    subject.device.Inject(0, {.silent = true});
    EXPECT_FALSE(identification.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(identification.GetErrorText(), L"The device did not answer the identification request (HART command 0). "
                                             L"Check the connection and the polling address.");
    // A failed attempt is not remembered: with the injection gone, the next call asks the device
    // again and succeeds.
    subject.device.ClearInjection(0);
    EXPECT_TRUE(identification.IsExpectedDeviceTypeConnected());
}

TEST_F(QuolanDeviceModelTest, ConsistencyUploadOfALinearDeviceSendsEachCommandOnce)
{
    IOnlineConsistencyService& consistency = *subject.model.GetOnlineConsistencyService();
    EXPECT_FALSE(consistency.IsOnlineDataSetConsistent());
    EXPECT_TRUE(consistency.CreateConsistentOnlineDataSet());
    std::vector<int> commands = subject.Commands();
    // Sorting takes the sending order out of the check. ElementsAre still fails on a repeated
    // command, so each of the five must be sent exactly once.
    std::sort(commands.begin(), commands.end());
    EXPECT_THAT(commands, ElementsAre(1, 15, 134, 180, 194));
    EXPECT_TRUE(consistency.IsOnlineDataSetConsistent());
    // Code 141 opens the run, 140 carries the progress from 0 to 100 and 142 closes it with the
    // result. The number of progress steps is left open here, so only the two ends are compared.
    const auto run = subject.notifier.Consistency();
    ASSERT_GE(run.size(), 4u);
    EXPECT_THAT(run.front(), Pair(141, L""));
    EXPECT_THAT(run[1], Pair(140, L"0"));
    EXPECT_THAT(run.back(), Pair(142, L"success"));

    subject.device.ClearRequests();
    subject.notifier.Clear();
    // The data set is already consistent, so no command is sent, yet listeners still get the
    // complete sequence from start to result.
    EXPECT_TRUE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_TRUE(subject.device.Requests().empty());
    EXPECT_THAT(subject.notifier.Consistency(),
                ElementsAre(Pair(141, L""), Pair(140, L"0"), Pair(140, L"100"), Pair(142, L"success")));
}

TEST_F(QuolanDeviceModelTest, ConsistencyUploadReadsOnPastARefusedCommand)
{
    subject.device.Inject(180, {.responseCode = 6}); // device-specific command error
    IOnlineConsistencyService& consistency = *subject.model.GetOnlineConsistencyService();
    // One refused command makes the whole run return false and end with error, but the other four
    // are still sent.
    EXPECT_FALSE(consistency.CreateConsistentOnlineDataSet());
    std::vector<int> commands = subject.Commands();
    std::sort(commands.begin(), commands.end());
    EXPECT_THAT(commands, ElementsAre(1, 15, 134, 180, 194));
    EXPECT_THAT(subject.notifier.Consistency().back(), Pair(142, L"error"));
    // The refusal is not asked again.
    EXPECT_TRUE(consistency.IsOnlineDataSetConsistent());
    subject.device.ClearRequests();
    // Consistent here means that nothing is left to read, not that all reads succeeded. The result
    // of this second call is not checked, only that it sends nothing.
    consistency.CreateConsistentOnlineDataSet();
    EXPECT_TRUE(subject.device.Requests().empty());
}

TEST_F(QuolanDeviceModelTest, AnInvalidatedDataSetIsReadAgain)
{
    IOnlineConsistencyService& consistency = *subject.model.GetOnlineConsistencyService();
    ASSERT_TRUE(consistency.CreateConsistentOnlineDataSet());
    consistency.InvalidateOnlineDataSet();
    subject.device.ClearRequests();
    EXPECT_TRUE(consistency.CreateConsistentOnlineDataSet());
    std::vector<int> commands = subject.Commands();
    std::sort(commands.begin(), commands.end());
    // The device holds no zero correction: the first run hid them, and hidden parameters are not
    // read, so 194 stays off the wire.
    EXPECT_THAT(commands, ElementsAre(1, 15, 134, 180));
}

TEST_F(QuolanDeviceModelTest, BothDataSetsSurviveSavingAndLoading)
{
    // The two data sets get different values, so mixing them up on loading would show.
    subject.Parameter(subject.Online(), SensorDampingValue).GetValueWrapper().SetFloat(2.5F);
    subject.Parameter(subject.Offline(), SensorDampingValue).GetValueWrapper().SetFloat(7.25F);
    // Edits of the offline data set collect in a buffer of their own. ApplyEdits brings them into
    // the buffer that GetDataBuffer(false) returns, which is the one compared after loading.
    subject.Offline().ApplyEdits();
    const std::wstring saved = subject.model.GetPersistenceService()->GetPersistence().WriteToXML();
    ASSERT_FALSE(saved.empty());

    QuolanModel restored;
    restored.Start();
    IPersistence& persistence = restored.model.GetPersistenceService()->GetPersistence();
    // The expectation must stand before ReadFromXML, since gMock only counts calls made after it
    // is set; a signalled error then fails the test.
    EXPECT_CALL(restored.notification, SignalError(testing::_)).Times(0);
    persistence.ReadFromXML(saved);
    // Compares whole buffers, so a difference in any stored parameter is found, not only in the
    // damping value.
    EXPECT_TRUE(restored.Online().GetDataBuffer(false).IsEqual(subject.Online().GetDataBuffer(false)));
    EXPECT_TRUE(restored.Offline().GetDataBuffer(false).IsEqual(subject.Offline().GetDataBuffer(false)));
    EXPECT_FLOAT_EQ(restored.Parameter(restored.Offline(), SensorDampingValue).GetValueWrapper().GetFloat(), 7.25F);
    EXPECT_FLOAT_EQ(restored.Parameter(restored.Online(), SensorDampingValue).GetValueWrapper().GetFloat(), 2.5F);
    EXPECT_FALSE(persistence.IsModified());
}

// A method in working-copy mode: it reads the output current in its copy and changes it there.
class CCopyingMethod final : public CHARTMethodBase
{
public:
    explicit CCopyingMethod(CMethodEnvironment* environment)
        : CHARTMethodBase(environment, 29999, L"copying", L"copying", L"", true)
    {}
    // Run keeps what it finds in plain members so that the test can look at them after Execute
    // without touching the working memory again. The 20.0 goes only into the copy.
    std::wstring Run(const std::wstring&, IMethod*) override
    {
        auto& copy = dynamic_cast<CVirtualMemory&>(*GetWorkingMemory());
        name = copy.GetName();
        layoutSize = copy.GetLayoutSize();
        CValueWrapper& current = copy.GetPrimitiveParameter(AnalogValue).GetValueWrapper();
        seen = current.GetFloat();
        current.SetFloat(20.0F);
        return {};
    }

    std::wstring name;
    std::uint32_t layoutSize = 0;
    float seen = 0.0F;
};

TEST_F(QuolanDeviceModelTest, AMethodOnACopyWorksOnTheFamilysParametersAndLeavesTheDataSetAlone)
{
    // The value is set before Execute, so a copy made at the start of the method must already
    // contain 12.5. Finding 20.0 in the online data set afterwards would mean that the method had
    // written through.
    subject.Parameter(subject.Online(), AnalogValue).GetValueWrapper().SetFloat(12.5F);
    CCopyingMethod method(subject.model.GetMethodEnvironment());
    method.Execute(L"", L"", nullptr);
    EXPECT_EQ(method.name, L"WorkingVM");
    EXPECT_EQ(method.layoutSize, 237u) << "the copy holds the whole parameter table";
    EXPECT_FLOAT_EQ(method.seen, 12.5F) << "with the values of the data set current at the start";
    EXPECT_FLOAT_EQ(subject.Parameter(subject.Online(), AnalogValue).GetValueWrapper().GetFloat(), 12.5F)
        << "the copy is never written back";
}
} // namespace

namespace
{
// Looks up the read command of each id without sending anything. Order and repeats are kept, so
// two parameters read by the same command give its number twice.
std::vector<int> ReadCommands(QuolanModel& subject, const std::vector<std::int32_t>& ids)
{
    std::vector<int> numbers;
    for (const std::int32_t id : ids)
        numbers.push_back(subject.Communication().GetCommandIdentifierForParameterRead(id).GetCommandNumber());
    return numbers;
}

// Command 1 stands twice in the expected numbers because two list entries are read by it. Only the
// selection is checked here, while the consistency tests watch what is sent.
TEST_F(QuolanDeviceModelTest, TheUploadListSelectsItsReadCommandsInOrder)
{
    const auto& upload = dynamic_cast<CUploadService&>(*subject.model.GetUploadService());
    // The last entry, sensor2_units by command 3, keeps an upload and a later download from
    // resetting the second unit.
    EXPECT_THAT(ReadCommands(subject, upload.GetParameterList()),
                ElementsAre(15, 176, 180, 134, 1, 1, 2, 178, 182, 184, 186, 48, 190, 194, 0, 13, 12, 16, 3));
}

TEST_F(QuolanDeviceModelTest, TheDownloadListSelectsItsWriteCommandsInOrder)
{
    const auto& download = dynamic_cast<CDownloadService&>(*subject.model.GetDownloadService());
    std::vector<int> numbers;
    // ReadCommands cannot be reused, because a parameter may be written by another command than
    // the one that reads it. The order counts as well: command 6, which writes the polling address
    // in HART, comes after the device-specific commands 177 to 187.
    for (const std::int32_t id : download.GetParameterList())
        numbers.push_back(subject.Communication().GetCommandIdentifierForParameterWrite(id).GetCommandNumber());
    EXPECT_THAT(numbers, ElementsAre(44, 34, 47, 35, 35, 53, 177, 181, 179, 183, 185, 187, 6, 18, 17, 19));
}
} // namespace
