#include "CommandTestSupport.h"

#include "foundation/errors/BaseException.h"
#include "foundation/text/LanguageSupport.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

using testing::_;
using testing::HasSubstr;

namespace
{
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> bytes;
    for (const int value : values)
        bytes.push_back(static_cast<std::uint8_t>(value));
    return bytes;
}

std::vector<int> Commands(const std::vector<LoggedRequest>& requests)
{
    std::vector<int> commands;
    for (const auto& request : requests)
        commands.push_back(request.command);
    return commands;
}

TEST_F(CommandTest, ReadConnectsOnDemandAndStoresTheReply)
{
    EXPECT_CALL(notification, SignalError(_)).Times(0);
    Parameter(Damping).SetValueValid(false);

    EXPECT_TRUE(service.ReadParameter(Damping));

    EXPECT_EQ(transport.reconnects, 1);
    EXPECT_EQ(Commands(Requests()), std::vector<int>{15});
    EXPECT_TRUE(Requests()[0].data.empty());
    EXPECT_FLOAT_EQ(Parameter(Damping).GetValueWrapper().GetFloat(), 0.5F);
    EXPECT_FLOAT_EQ(Parameter(UpperRange).GetValueWrapper().GetFloat(), 100.0F);
    EXPECT_EQ(Parameter(PrimaryUnit).GetValueWrapper().GetUInt8(), 12);
    EXPECT_TRUE(Parameter(Damping).IsValueValid());
    EXPECT_FALSE(service.IsCommunicating());

    EXPECT_TRUE(service.ReadParameter(Damping));
    EXPECT_EQ(transport.reconnects, 1) << "connected once, stays connected";
}

TEST_F(CommandTest, WriteSendsTheValueMostSignificantByteFirstAndReadsDependentsOnce)
{
    EXPECT_CALL(status, SetIsModifiedInDevice(true)).Times(1);
    Parameter(Damping).GetValueWrapper().SetFloat(2.0F);

    EXPECT_EQ(service.WriteParameter(Damping, true), EWriteOutcome::Accepted);

    const auto requests = Requests();
    ASSERT_EQ(Commands(requests), (std::vector<int>{34, 15})) << "two dependents, one read command";
    EXPECT_EQ(requests[0].data, Bytes({0x40, 0x00, 0x00, 0x00}));
    EXPECT_FLOAT_EQ(Parameter(Damping).GetValueWrapper().GetFloat(), 2.0F);
}

TEST_F(CommandTest, RefusedWriteIsReportedToTheCallerAndShownOnce)
{
    EXPECT_CALL(status, SetIsModifiedInDevice(_)).Times(0);
    EXPECT_CALL(dialog, ShowDialog(MessageTypeStop, std::wstring(L"Device response"),
                                   std::wstring(L"The device answered command 34 (transaction 0) with response code 3: "
                                                L"Passed parameter too large."),
                                   ButtonsOk, DefaultButtonOk))
        .Times(1);
    Parameter(Damping).GetValueWrapper().SetFloat(200.0F);

    EXPECT_EQ(service.WriteParameter(Damping, true), EWriteOutcome::Refused);

    EXPECT_EQ(Commands(Requests()), (std::vector<int>{34, 15})) << "dependents are read after a refusal too";
    ASSERT_FALSE(notifier.notifications.empty());
    const auto info =
        std::ranges::find(notifier.notifications, ENotifyResponseCodeInfo, &std::pair<int, std::wstring>::first);
    ASSERT_NE(info, notifier.notifications.end());
    EXPECT_THAT(info->second, HasSubstr(L"commandNumber='34' commandTransaction='0' responseCode='3' "
                                        L"responseCodeType='3'"));
}

TEST_F(CommandTest, DeviceThatStaysBusyGetsTwelveRequestsAndOneErrorMessage)
{
    const std::wstring exceeded =
        L"The device stayed busy and did not carry out command 15 (transaction 0). Please try again later.";
    EXPECT_CALL(notification, SignalError(exceeded)).Times(1);
    EXPECT_CALL(notification, SignalError(testing::Ne(exceeded))).Times(0);
    device.Inject(15, {.busyAnswers = 1000});

    EXPECT_FALSE(service.ReadParameter(Damping));

    EXPECT_EQ(Requests().size(), 12u);
    EXPECT_FALSE(Parameter(Damping).IsValueValid());
}

TEST_F(CommandTest, BusyTwiceThenAnsweredGivesTheAnswer)
{
    device.Inject(15, {.busyAnswers = 2});
    const auto result = service.ExecuteCommand({15, 0});
    EXPECT_EQ(result.isCommandResponse, 1);
    EXPECT_EQ(result.value, 0);
    EXPECT_EQ(Requests().size(), 3u);
    EXPECT_TRUE(Parameter(Damping).IsValueValid());

    // The count belongs to the chain: the next chain may be busy as often again.
    device.ClearRequests();
    device.Inject(15, {.busyAnswers = 11});
    EXPECT_EQ(service.ExecuteCommand({15, 0}).value, 0);
    EXPECT_EQ(Requests().size(), 12u);
}

TEST_F(CommandTest, MoreStatusAvailableBringsOneCommand48)
{
    device.SetAdditionalStatus(0x01020304);

    EXPECT_EQ(service.ExecuteCommand({1, 0}).value, 0);

    EXPECT_EQ(Commands(Requests()), (std::vector<int>{1, 48}));
    EXPECT_EQ(Parameter(AdditionalStatus).GetValueWrapper().GetUInt32(), 0x01020304u);
    EXPECT_NE(Parameter(DeviceStatus).GetValueWrapper().GetUInt8() & DeviceStatusMoreStatusAvailable, 0);

    device.ClearRequests();
    service.SetReadAdditionalStatus(false);
    service.ExecuteCommand({1, 0});
    EXPECT_EQ(Commands(Requests()), std::vector<int>{1});
}

TEST_F(CommandTest, ReplyOfTheWrongLengthFailsWithNothingStoredAndTheNextCommandWorks)
{
    struct Row
    {
        std::size_t length;
    };
    for (const Row row : {Row{16}, Row{18}})
    {
        SCOPED_TRACE(row.length);
        Parameter(Damping).GetValueWrapper().SetFloat(7.0F);
        Parameter(Damping).SetValueValid(true);
        device.Inject(15, {.replyLength = row.length});
        EXPECT_CALL(notification, SignalError(_)).Times(testing::AtLeast(1));
        try
        {
            service.ReadParameter(Damping);
            ADD_FAILURE() << "no error";
        }
        catch (const CBaseException& error)
        {
            EXPECT_EQ(error.GetMessage(),
                      L"Length of data received from device does not match the expected data length");
        }
        EXPECT_FLOAT_EQ(Parameter(Damping).GetValueWrapper().GetFloat(), 7.0F);
        EXPECT_FALSE(Parameter(Damping).IsValueValid());
        EXPECT_FALSE(service.IsCommunicating());
        testing::Mock::VerifyAndClearExpectations(&notification);

        device.ClearInjection(15);
        EXPECT_TRUE(service.ReadParameter(Damping));
        EXPECT_FLOAT_EQ(Parameter(Damping).GetValueWrapper().GetFloat(), 0.5F);
        EXPECT_TRUE(Parameter(Damping).IsValueValid());
    }
}

TEST_F(CommandTest, CommunicationErrorIsAFailedReadWithoutException)
{
    device.Inject(15, {.responseCode = 0x82});
    EXPECT_FALSE(service.ReadParameter(Damping));
    EXPECT_THAT(notifier.notifications,
                testing::Contains(std::pair<int, std::wstring>(ENotifyCommunicationStatus, L"130")));
}

TEST_F(CommandTest, EmptyReplyWhereDataAreExpectedIsAFailedRead)
{
    device.Inject(15, {.replyLength = 0});
    EXPECT_FALSE(service.ReadParameter(Damping));
}

TEST_F(CommandTest, SilentDeviceThrowsAndInvalidates)
{
    device.Inject(15, {.silent = true});
    const std::wstring failed =
        L"The exchange with the device failed. The values it should have read are no longer valid.";
    EXPECT_CALL(notification, SignalError(failed)).Times(1);
    EXPECT_CALL(notification, SignalError(testing::Ne(failed))).Times(1); // the read's own report
    EXPECT_THROW(service.ReadParameter(Damping), CBaseException);
    EXPECT_FALSE(Parameter(Damping).IsValueValid());
}

TEST_F(CommandTest, WithoutHartAccessNothingIsClaimed)
{
    service.SetHartAccess(nullptr);
    try
    {
        service.ExecuteCommand({15, 0});
        FAIL() << "no error";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetErrorCode(), 528);
    }
}

TEST_F(CommandTest, UnknownTransactionFromXmlFailsBeforeSending)
{
    CommunicationRequest request{.kind = CommunicationRequest::ExecuteCommand,
                                 .commandIdentifier =
                                     L"<CommandIdentifier commandNumber='15' commandTransaction='3'/>"};
    EXPECT_THROW(service.HandleCommunicationRequest(&request), CBaseException);
    EXPECT_TRUE(Requests().empty());

    request.commandIdentifier = L"<CommandIdentifier commandNumber='15' commandTransaction='0'/>";
    service.HandleCommunicationRequest(&request);
    EXPECT_EQ(Commands(Requests()), std::vector<int>{15});
}

// Command 15 has transaction 0 alone: no way of running it sends a frame for transaction 3.
TEST_F(CommandTest, ATransactionTheCommandLacksIsNeverSent)
{
    const CCommandIdentifier lacking(15, 3);
    CHARTDataExchangeResult result{};
    EXPECT_THROW(service.ExecuteReadCommand(lacking), CBaseException);
    EXPECT_THROW(service.ExecuteWriteCommand(lacking), CBaseException);
    EXPECT_THROW(service.ExecuteCommandRaw(lacking, result), CBaseException);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(CommandTest, ShortRawReplyInvalidatesInsteadOfStoringZeros)
{
    Parameter(AdditionalStatus).GetValueWrapper().SetUInt32(5);
    Parameter(AdditionalStatus).SetValueValid(true);
    device.Inject(48, {.replyLength = 2});
    CHARTDataExchangeResult result{};
    EXPECT_EQ(service.ExecuteCommandRaw({48, 0}, result).size(), 4u);
    EXPECT_FALSE(Parameter(AdditionalStatus).IsValueValid());
    EXPECT_EQ(Parameter(AdditionalStatus).GetValueWrapper().GetUInt32(), 5u);
}

TEST_F(CommandTest, UnitParameterIsReadFirst)
{
    EXPECT_TRUE(service.ReadParameter(PvValue));
    EXPECT_EQ(Commands(Requests()), (std::vector<int>{15, 1}));
}

// A list being read has planned command 15, which brings the unit, for later.
TEST_F(CommandTest, UnitParameterIsReadFirstThoughItsCommandIsPlanned)
{
    ASSERT_TRUE(service.GetCommunicationOptimizer()->IsCommandNeeded(Damping));
    EXPECT_TRUE(service.ReadParameter(PvValue));
    EXPECT_EQ(Commands(Requests()), (std::vector<int>{15, 1}));
}

class CFailingOperations : public IOperations
{
public:
    bool ExecuteMethod(int, const std::wstring&) override { throw std::runtime_error("the action failed"); }
};

// A failed action is silent; before the write it also keeps the value from being sent, and the
// write is not done. After an accepted write it is no failure of the write.
TEST_F(CommandTest, FailedActionAroundAWrite)
{
    CFailingOperations operations;
    service.SetOperations(&operations);
    EXPECT_CALL(notification, SignalError(_)).Times(0);
    Parameter(Damping).GetValueWrapper().SetFloat(2.0F);

    Parameter(Damping).SetPreWriteAction(900);
    EXPECT_EQ(service.WriteParameter(Damping, true), EWriteOutcome::PreWriteActionFailed);
    EXPECT_TRUE(Requests().empty());

    Parameter(Damping).SetPreWriteAction(0);
    Parameter(Damping).SetPostWriteAction(901);
    EXPECT_EQ(service.WriteParameter(Damping, true), EWriteOutcome::Accepted);
    EXPECT_EQ(Commands(Requests()), std::vector<int>{34});
}

// Before the read a failed action keeps the command from being sent and is a failed read; after
// the reply it is silent.
TEST_F(CommandTest, FailedActionAroundARead)
{
    CFailingOperations operations;
    service.SetOperations(&operations);
    Parameter(Damping).SetPreReadAction(900);
    EXPECT_CALL(notification, SignalError(HasSubstr(L"could not be read from the device."))).Times(1);
    try
    {
        service.ReadParameter(Damping);
        FAIL() << "no error";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetMessage(), L"Error executing action");
    }
    EXPECT_TRUE(Requests().empty());
    testing::Mock::VerifyAndClearExpectations(&notification);

    EXPECT_CALL(notification, SignalError(_)).Times(0);
    Parameter(Damping).SetPreReadAction(0);
    Parameter(Damping).SetPostReadAction(901);
    EXPECT_TRUE(service.ReadParameter(Damping));
    EXPECT_EQ(Commands(Requests()), std::vector<int>{15});
}

TEST_F(CommandTest, HiddenParameterIsSkippedAndLeavesTheOptimizer)
{
    Parameter(Damping).SetVisible(false);
    service.GetCommunicationOptimizer()->AddParameter(Damping);
    EXPECT_TRUE(service.ReadParameter(Damping));
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(service.GetCommunicationOptimizer()->IsCommandNeeded(Damping));
}

// The handling codes: 0 read, 1 write, 2 both, 3 none.
TEST_F(CommandTest, HandlingDecidesWhatIsSent)
{
    struct HandlingCase
    {
        std::int32_t handling;
        std::vector<int> read;
        std::vector<int> written;
        EWriteOutcome outcome;
    };
    const HandlingCase cases[] = {{0, {15}, {}, EWriteOutcome::NothingToWrite},
                                  {1, {}, {34}, EWriteOutcome::Accepted},
                                  {2, {15}, {34}, EWriteOutcome::Accepted},
                                  {3, {}, {}, EWriteOutcome::NothingToWrite}};
    for (const auto& c : cases)
    {
        Parameter(Damping).SetHandling(c.handling);
        device.ClearRequests();
        EXPECT_TRUE(service.ReadParameter(Damping));
        EXPECT_EQ(Commands(Requests()), c.read) << "handling " << c.handling;
        device.ClearRequests();
        EXPECT_EQ(service.WriteParameter(Damping, false), c.outcome) << "handling " << c.handling;
        EXPECT_EQ(Commands(Requests()), c.written) << "handling " << c.handling;
    }
}

TEST_F(CommandTest, OptimizerPlansOneReadPerCommand)
{
    auto& optimizer = *service.GetCommunicationOptimizer();
    EXPECT_TRUE(optimizer.IsCommandNeeded(Damping));
    EXPECT_FALSE(optimizer.IsCommandNeeded(UpperRange));
    EXPECT_FALSE(optimizer.IsCommandNeeded(LowerRange));
    EXPECT_TRUE(optimizer.IsCommandNeeded(PvValue)) << "another command";
    optimizer.RemoveCommandParameters(Damping);
    EXPECT_TRUE(optimizer.IsCommandNeeded(UpperRange));
    optimizer.Clear();
    EXPECT_FALSE(optimizer.IsCommandNeeded(9999)) << "no read command";
}

// A list keeps, in its order, the first parameter of each read command; one without a read
// command has nothing to send.
TEST_F(CommandTest, NeededReadsKeepTheFirstParameterOfEachCommand)
{
    const int list[] = {UpperRange, PvUnit, Damping, 9999, PvValue, AdditionalStatus};
    auto* optimizer = service.GetCommunicationOptimizer();
    EXPECT_THAT(NeededReads(optimizer, list), testing::ElementsAre(UpperRange, PvUnit, AdditionalStatus));
    EXPECT_FALSE(optimizer->IsCommandNeeded(LowerRange)) << "planned with the list";
    EXPECT_THAT(NeededReads(nullptr, list),
                testing::ElementsAre(UpperRange, PvUnit, Damping, 9999, PvValue, AdditionalStatus));
}

TEST_F(CommandTest, IdentificationComparesManufacturerTypeAndRevision)
{
    const auto reply = device.Exchange(0, {});
    ASSERT_TRUE(reply && reply->data.size() >= 6);
    ASSERT_EQ((std::vector<int>{reply->data[1], reply->data[2], reply->data[5]}), (std::vector<int>{54, 2, 2}));
    CHARTIdentificationService identification(transport);
    identification.SetExpectedIdentification(reply->data[1], reply->data[2], reply->data[5]);
    const auto before = identification.GetErrorText();
    EXPECT_TRUE(identification.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(identification.GetErrorText(), before);

    identification.SetExpectedIdentification(reply->data[1], reply->data[2],
                                             static_cast<std::uint8_t>(reply->data[5] + 1));
    EXPECT_FALSE(identification.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(identification.GetErrorText(),
              L"The connected device is not the device type of this DTM. Expected: manufacturer 54, device type 2, "
              L"device revision 3. Connected: manufacturer 54, device type 2, device revision 2.");

    const auto mismatch = identification.GetErrorText();
    device.Inject(0, {.replyLength = 4});
    EXPECT_FALSE(identification.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(identification.GetErrorText(), mismatch);
}
// Errors of the parameter model and of the command selector travel as standard exceptions, which
// the one classifier turns back into texts: a text of any language arrives whole.
TEST_F(CommandTest, NonEnglishErrorTextsArriveWhole)
{
    factory.CreateStringParameter(40, L"tag", 80, 8);
    struct Case
    {
        const wchar_t* key;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {L"EDMERROR_ENGINEERING_VALUE_STRING_LENGTH_EXCEEDED",
         [&] { Parameter(40).GetValueWrapper().SetText(L"PT-101-MUCH-TOO-LONG"); }},
        {L"COMMAND_SELECTOR_NO_COMMAND_WRITE",
         [&] { service.GetCommandSelector().GetCommandIdentifiersForParameter(PrimaryUnit, true); }},
    };
    const std::wstring text = L"H\u00f6chstens f\u00fcnf \u2013 \u66f8\u304d\u8fbc\u307f\u4e0d\u53ef";
    CLanguageSupport& texts = GetLanguageSupport();
    for (const Case& c : cases)
    {
        const std::wstring before = texts.GetText(c.key);
        texts.SetText(c.key, text);
        std::wstring details;
        try
        {
            c.fail();
        }
        catch (...)
        {
            details = ClassifyCurrentException(L"test").error.GetDetails();
        }
        texts.SetText(c.key, before);
        EXPECT_EQ(details, text) << c.key;
    }
}

} // namespace
