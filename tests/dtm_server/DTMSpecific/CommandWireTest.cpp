// Every command of the family's table as it crosses the wire to the simulated transmitter: the
// request the device model assembles from the online data set and the reply it accepts. The rows
// run in order against one device, so a write sends back what the reads before it stored; the
// replies are the transmitter's as it leaves the factory, at the pressure each row applies.
#include "QuolanModelSupport.h"

#include "foundation/text/Conversions.h"

#include <set>

using namespace quolan;

namespace
{
struct WireCase
{
    int command;
    const char* request;
    const char* reply;
    int parameter = -1; // set to `value` (a float) before the row
    float value = 0.0F;
    double pressure = -1.0; // kPa applied before the row; negative: unchanged
};

constexpr char blankMessage[] = "820820820820820820820820820820820820820820820820"; // 32 packed blanks
constexpr char identity[] = "FE36020505020308001A2B3C";

// clang-format off
const WireCase conversation[] = {
    // Reads, factory settings, no pressure.
    {0,   "",             identity},
    {1,   "",             "0C00000000"},
    {2,   "",             "4080000000000000"},
    {3,   "",             "408000000C000000002041C80000"},
    {12,  "",             blankMessage},
    {13,  "",             "414B71C31820" "4121534D5485820820820820" "0F0379"},
    {11,  "414B71C31820", identity},
    {14,  "",             "01E2400C43480000C2C8000040000000"},
    {15,  "",             "00000C42C80000000000003F0000000036"},
    {16,  "",             "000000"},
    {48,  "",             "00000000"},
    {134, "",             "815150542D322E30332E31"},
    {176, "",             "FF40A00000"},
    {178, "",             "00000000"},
    {180, "",             "FF0000000042C80000"},
    {182, "",             "BFA0000042CE4000"},
    {184, "",             "00"},
    {186, "",             "00"},
    {190, "",             "00000000"},
    {194, "",             "DEFFFF00DEFFFF00DEFFFF00DEFFFF00DEFFFF000000000000"},
    // Writes carry what the reads stored; the device answers with what it kept.
    {6,   "00",           "00"},
    {17,  blankMessage,        blankMessage},
    {18,  "414B71C31820" "4121534D5485820820820820" "0F0379", "414B71C31820" "4121534D5485820820820820" "0F0379"},
    {19,  "000000",       "000000"},
    {34,  "40000000",     "40000000", SensorDampingValue, 2.0F},
    {35,  "0C42C8000000000000", "0C42C8000000000000"},
    {44,  "0C",           "0C"},
    {47,  "00",           "00"},
    {53,  "0120",         "0120"},
    {177, "FF40A00000",   "FF40A00000"},
    {179, "00000000",     "00000000"},
    {181, "FF0000000042C80000", "FF0000000042C80000"},
    {183, "BFA0000042CE4000",   "BFA0000042CE4000"},
    {185, "00",           "00"},
    {187, "00",           "00"},
    {39,  "00",           "00"},
    // The loop current: fixed at 4 mA and trimmed there, at 20 mA and trimmed there, then freed.
    {40,  "40800000",     "40800000"},
    {45,  "40800000",     "40800000"},
    {40,  "41A00000",     "41A00000", AnalogValue, 20.0F},
    {46,  "41A00000",     "41A00000"},
    {40,  "00000000",     "00000000", AnalogValue, 0.0F},
    // Input corrections at 0 and at 100 kPa, then back to the factory's line.
    {131, "0C00000000",   "0C00000000"},
    {130, "0C42C80000",   "0C42C80000", -1, 0.0F, 100.0},
    {133, "",             ""},
    // Range and zero from the applied process.
    {36,  "",             "",           -1, 0.0F, 50.0},
    {37,  "",             ""},
    {43,  "",             "",           -1, 0.0F, 1.0},
    {38,  "",             ""},
    {191, "",             ""},
    {192, "",             ""},
};
// clang-format on

class CommandWireTest : public testing::Test
{
protected:
    CommandWireTest()
    {
        subject.Start();
        subject.transport.rewrite = [this](TransmitterReply& reply) {
            replies.push_back(CConversions::to_hex_string(reply.data));
        };
    }

    QuolanModel subject;
    std::vector<std::wstring> replies;
};

std::wstring Wide(const char* text)
{
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

TEST_F(CommandWireTest, EveryCommandOfTheTableCrossesTheWireAsLaidOut)
{
    std::set<int> covered;
    for (const WireCase& row : conversation)
    {
        SCOPED_TRACE(testing::Message() << "command " << row.command);
        if (row.parameter >= 0)
            subject.Parameter(subject.Online(), row.parameter).GetValueWrapper().SetFloat(row.value);
        if (row.pressure >= 0.0)
            subject.device.SetPressure(row.pressure);
        subject.device.ClearRequests();
        replies.clear();

        const CHARTDataExchangeResult result = subject.Communication().ExecuteCommand({row.command, 0});
        EXPECT_EQ(result.isCommandResponse, 1);
        EXPECT_EQ(result.value, 0) << "response code";
        const auto requests = subject.device.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].command, row.command);
        EXPECT_EQ(CConversions::to_hex_string(requests[0].data), Wide(row.request));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0], Wide(row.reply));
        covered.insert(row.command);
    }
    EXPECT_EQ(covered.size(), 48u);
}

TEST_F(CommandWireTest, RepliesLandInTheOnlineDataSet)
{
    subject.device.SetPressure(25.0);
    subject.Communication().ExecuteCommand({1, 0});
    subject.Communication().ExecuteCommand({15, 0});
    CVirtualMemory& online = subject.Online();
    EXPECT_FLOAT_EQ(subject.Parameter(online, SensorValue).GetValueWrapper().GetFloat(), 25.0F);
    EXPECT_EQ(subject.Parameter(online, SensorUnits).GetValueWrapper().GetUInt32(), 12u);
    EXPECT_FLOAT_EQ(subject.Parameter(online, InputUpperValue).GetValueWrapper().GetFloat(), 100.0F);
    EXPECT_FLOAT_EQ(subject.Parameter(online, SensorDampingValue).GetValueWrapper().GetFloat(), 0.5F);
    EXPECT_EQ(subject.Parameter(online, PrivateLabelDistributor).GetValueWrapper().GetUInt32(), 54u);
}
} // namespace
