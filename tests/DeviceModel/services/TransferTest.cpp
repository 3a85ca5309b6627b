// The upload and the download against the simulated transmitter, over the family's tables.
#include "ServiceTestSupport.h"

#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/services/DownloadService.h"
#include "DeviceModel/services/UploadService.h"
#include "dtm_server/DTMSpecific/ServiceSettings.h"
#include "foundation/text/Conversions.h"

#include <algorithm>

using namespace testing;
using namespace quolan;

namespace
{
std::vector<std::uint8_t> Bytes(const char* hex)
{
    const std::string text(hex);
    return CConversions::to_byte_array(std::wstring(text.begin(), text.end()), true);
}

class MockUserDialog : public IUserDialog
{
public:
    MOCK_METHOD(int, ShowDialog, (int, const std::wstring&, const std::wstring&, int, int), (override));
};

class TransferTest : public FamilyDevice
{
protected:
    // The family's own settings: its lists and the values copied before a download.
    TransferTest() { CCommunicationServiceInitializer(&upload, &download).Initialize(); }

    // Sends a request to a transmitter as a handheld would, and insists that it is accepted.
    static std::vector<std::uint8_t> Send(CSimulatedTransmitter& transmitter, std::uint8_t command,
                                          const char* request = "")
    {
        const auto reply = transmitter.Exchange(command, Bytes(request));
        EXPECT_TRUE(reply && reply->status == 0) << "command " << int{command};
        return reply ? reply->data : std::vector<std::uint8_t>{};
    }

    static void Edit(CPrimitiveParameter& parameter, const std::wstring& text)
    {
        std::wstring error;
        EXPECT_TRUE(parameter.SetFromEngineeringValue(text, error)) << error;
    }

    std::vector<int> CommandsSent() const
    {
        std::vector<int> commands;
        for (const auto& request : device.Requests())
            commands.push_back(request.command);
        return commands;
    }

    CUpDownLoadEnvironment environment = Environment();
    MockUserDialog dialog;
    CHartUploadService upload{environment};
    CDownloadService download{[this] {
        auto withDialog = environment;
        withDialog.userDialog = &dialog;
        return withDialog;
    }()};
    bool aborted = true;
};
} // namespace

// What a download writes must arrive as the first transmitter had it, whatever the second held
// before, and the second keeps its own polling address. Without the family's updaters height and
// output limits stay hidden, so neither transfer touches them.
TEST_F(TransferTest, UploadFromOneTransmitterAndDownloadToAnotherCopiesEverySettingWritten)
{
    Send(device, 44, "0C");                   // kPa
    Send(device, 34, "40200000");             // damping 2.5 s
    Send(device, 47, "01");                   // square root
    Send(device, 35, "0C 42C80000 41200000"); // 10 to 100 kPa
    Send(device, 53, "01 21");                // secondary in degrees Fahrenheit
    Send(device, 18, "123456789ABC 112233445566778899AABBCC 0A0B0C");
    Send(device, 17, "0102030405060708090A0B0C0D0E0F101112131415161718");
    Send(device, 19, "ABCDEF");
    ASSERT_TRUE(upload.PerformUploadFromDevice(aborted));
    EXPECT_FALSE(aborted);

    CSimulatedTransmitter second;
    Send(second, 6, "03");
    Online(PollingAddress).SetData(Bytes("03"));
    transport.Connect(second);
    ASSERT_TRUE(download.PerformDownloadToDevice(aborted));
    EXPECT_FALSE(aborted);

    for (const std::uint8_t command : {12, 13, 15, 16, 176, 180, 184, 186})
        EXPECT_EQ(Send(second, command), Send(device, command)) << "command " << int{command};
    EXPECT_EQ(Send(second, 3).at(9), Send(device, 3).at(9)) << "secondary unit";
    EXPECT_EQ(second.PollingAddress(), 3);
    EXPECT_THAT(audit.Displays(),
                ElementsAre(L"Upload started.", L"Upload finished.", L"Download started.", L"Download finished."));
}

// Each write goes without re-reading its dependents: a read in between would bring the device's
// old range into the offline values still to be written. They are read once, after the last.
TEST_F(TransferTest, DownloadWritesEveryParameterBeforeReadingDependents)
{
    ASSERT_TRUE(upload.PerformUploadFromDevice(aborted));
    device.ClearRequests();
    ASSERT_TRUE(download.PerformDownloadToDevice(aborted));
    const auto sent = CommandsSent();
    const auto lastWrite = std::ranges::find(sent, 19);
    ASSERT_NE(lastWrite, sent.end());
    EXPECT_THAT(std::vector<int>(sent.begin(), lastWrite + 1),
                ElementsAre(0, 44, 34, 47, 35, 35, 53, 181, 185, 187, 6, 18, 17, 19));
    EXPECT_THAT(std::vector<int>(lastWrite + 1, sent.end()), Contains(15));
}

// The range goes out with the range unit, which the device takes from the sensor unit: a new
// offline sensor unit must travel with the range, or the device reads the range in the old unit.
TEST_F(TransferTest, DownloadSendsTheRangeInTheSensorUnitItWrites)
{
    ASSERT_TRUE(upload.PerformUploadFromDevice(aborted));
    Offline(SensorUnits).SetData(Bytes("07")); // bar, where the device has kPa
    Edit(Offline(InputUpperValue), L"0.5");
    Edit(Offline(InputLowerValue), L"0.1");
    ASSERT_TRUE(download.PerformDownloadToDevice(aborted));
    const auto output = Send(device, 15);
    ASSERT_GE(output.size(), 11u);
    EXPECT_EQ(output[2], 7);
    EXPECT_EQ(std::vector<std::uint8_t>(output.begin() + 3, output.begin() + 11), Bytes("3F000000 3DCCCCCD"));
}

TEST_F(TransferTest, WriteProtectedDeviceMakesTheDownloadFail)
{
    ASSERT_TRUE(upload.PerformUploadFromDevice(aborted));
    device.SetWriteProtect(true);
    EXPECT_CALL(status, SetDataSetState(_)).Times(0);
    EXPECT_FALSE(download.PerformDownloadToDevice(aborted));
    EXPECT_FALSE(aborted);
    EXPECT_EQ(Progress().back(), 100);
    EXPECT_EQ(audit.Displays().back(), L"Download finished with error.");
    EXPECT_EQ(parameters.GetCurrentDataSetId(), 2);
    EXPECT_EQ(services.Count(0, L"Error during download"), 1);
}

struct ProgressCase
{
    const char* name;
    bool hart;
    int parameters;
    std::vector<int> reported;
};

class TransferProgressTest : public TransferTest, public WithParamInterface<ProgressCase>
{};

TEST_P(TransferProgressTest, ReportsThePositionOfEveryParameterRead)
{
    const auto& row = GetParam();
    CUploadService plain(environment);
    CHartUploadService hart(environment);
    IUploadService& service = row.hart ? static_cast<IUploadService&>(hart) : plain;
    for (int i = 0; i < row.parameters; ++i)
        service.AddParameter(UploadList()[i]);
    EXPECT_CALL(status, SetDataSetState(EDataSetState::AllDataLoaded));
    EXPECT_CALL(notification, SignalSaveRequest()).Times(AtLeast(1));
    EXPECT_TRUE(service.PerformUploadFromDevice(aborted));
    EXPECT_EQ(Progress(), row.reported);
}

INSTANTIATE_TEST_SUITE_P(Rows, TransferProgressTest,
                         Values(ProgressCase{"Empty", false, 0, {0, 50, 100}},
                                ProgressCase{"Four", false, 4, {0, 0, 25, 50, 75, 100}},
                                ProgressCase{"HartEmpty", true, 0, {0, 50, 99, 100}},
                                ProgressCase{"HartFour", true, 4, {0, 0, 25, 50, 75, 99, 100}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransferTest, EmptyDownloadReportsHalfwayAndSucceeds)
{
    CDownloadService empty(environment);
    EXPECT_CALL(status, SetDataSetState(EDataSetState::AllDataLoaded));
    EXPECT_TRUE(empty.PerformDownloadToDevice(aborted));
    EXPECT_THAT(Progress(), ElementsAre(0, 50, 100));
}

struct ReadFailure
{
    const char* name;
    FaultInjection injection;
};

class UploadFailureTest : public TransferTest, public WithParamInterface<ReadFailure>
{};

// A refused read ends the upload as a silent device does: the before image comes back.
TEST_P(UploadFailureTest, FailedReadPutsBackTheOfflineDataAsItWas)
{
    CUploadService five(environment);
    for (int i = 0; i < 5; ++i)
        five.AddParameter(UploadList()[i]);
    Send(device, 34, "40200000");
    CBinaryBuffer before;
    offline.ExportData(before);
    device.Inject(180, GetParam().injection); // display_type, the third

    EXPECT_CALL(status, SetDataSetState(_)).Times(0);
    EXPECT_CALL(notification, SignalSaveRequest()).Times(AtLeast(1));
    EXPECT_FALSE(five.PerformUploadFromDevice(aborted));
    EXPECT_FALSE(aborted);
    CBinaryBuffer after;
    offline.ExportData(after);
    EXPECT_TRUE(std::ranges::equal(after.Bytes(), before.Bytes()));
    EXPECT_EQ(Progress().back(), 100);
    EXPECT_EQ(audit.Displays().back(), L"Error during Upload. Before image was applied.");
    EXPECT_EQ(services.Count(0, L"Error during upload"), 1);
    EXPECT_EQ(std::ranges::count(CommandsSent(), 134), 0);
    EXPECT_EQ(parameters.GetCurrentDataSetId(), 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, UploadFailureTest,
                         Values(ReadFailure{"Silent", {.silent = true}}, ReadFailure{"Refused", {.responseCode = 6}}),
                         [](const auto& info) { return std::string(info.param.name); });

// An abort that comes while nothing runs stops the next transfer before its first device access,
// and only that one.
TEST_F(TransferTest, AbortBeforeTheFirstAccessStopsTheNextTransferOnly)
{
    upload.Abort(L"invoke-1");
    download.Abort(L"invoke-2");
    EXPECT_CALL(notification, SignalSaveRequest()).Times(0);
    EXPECT_FALSE(upload.PerformUploadFromDevice(aborted));
    EXPECT_TRUE(aborted);
    Mock::VerifyAndClearExpectations(&notification);
    EXPECT_FALSE(download.PerformDownloadToDevice(aborted));
    EXPECT_TRUE(aborted);
    EXPECT_THAT(CommandsSent(), ElementsAre(0, 0)); // the identification of each
    EXPECT_EQ(parameters.GetCurrentDataSetId(), 2);
    EXPECT_THAT(audit.Displays(), ElementsAre(L"Upload started.", L"Upload aborted. Before image was applied.",
                                              L"Download started.", L"Download aborted."));
    EXPECT_TRUE(upload.PerformUploadFromDevice(aborted));
    EXPECT_FALSE(aborted);
}

TEST_F(TransferTest, WrongDeviceIsRefusedBeforeAnyTransfer)
{
    identification.SetExpectedIdentification(54, 2, 3);
    EXPECT_CALL(notification, SignalError(_)).Times(2);
    EXPECT_CALL(notification, SignalSaveRequest()).Times(0);
    EXPECT_CALL(status, SetDataSetState(_)).Times(0);
    EXPECT_FALSE(upload.PerformUploadFromDevice(aborted));
    EXPECT_FALSE(download.PerformDownloadToDevice(aborted));
    EXPECT_THAT(CommandsSent(), ElementsAre(0, 0));
    EXPECT_THAT(Progress(), ElementsAre(0, 100, 0, 100));
}

TEST_F(TransferTest, AuditTransactionRefusedByTheFrameWritesNoEvent)
{
    audit.opens = false;
    EXPECT_TRUE(upload.PerformUploadFromDevice(aborted));
    EXPECT_THAT(audit.calls, ElementsAre(L"start"));
}

class UnappliedDataTest : public TransferTest
{
protected:
    UnappliedDataTest()
    {
        offline.CreateEditBuffer();
        std::wstring error;
        EXPECT_TRUE(Offline(SensorDampingValue).SetFromEngineeringValue(L"7", error)) << error;
        EXPECT_TRUE(offline.HasUnappliedData());
    }
};

TEST_F(UnappliedDataTest, UploadDiscardsTheEditsWithoutAsking)
{
    EXPECT_CALL(dialog, ShowDialog).Times(0);
    EXPECT_TRUE(upload.CheckUnappliedData());
    EXPECT_FALSE(offline.HasUnappliedData());
}

TEST_F(UnappliedDataTest, DownloadAsksAndKeepsTheEditsUnlessTheUserAgrees)
{
    EXPECT_CALL(dialog, ShowDialog(2, _, _, 2, 4)).WillOnce(Return(5)).WillOnce(Return(4));
    EXPECT_FALSE(download.CheckUnappliedData());
    EXPECT_TRUE(offline.HasUnappliedData());
    EXPECT_TRUE(download.CheckUnappliedData());
    EXPECT_FALSE(offline.HasUnappliedData());
}
