// The simulated transmitter as the DTM meets it: command number and request bytes in, status
// bytes and reply data out. Replies are written as "RC DS data" hex, the data field of a HART
// reply frame.
#include "harness/transmitter/SimulatedTransmitter.h"

#include "tests/support/HexBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Units by HART code.
constexpr std::uint8_t inH2O = 1;
constexpr std::uint8_t mmHg = 5;
constexpr std::uint8_t psi = 6;
constexpr std::uint8_t bar = 7;
constexpr std::uint8_t pascal = 11;
constexpr std::uint8_t kPa = 12;
constexpr std::uint8_t megapascal = 237;
constexpr std::uint8_t degC = 32;
constexpr std::uint8_t degF = 33;
constexpr std::uint8_t kelvin = 35;

// The factory state of the device: tag "PT-101", descriptor "PRESSURE", 15.3.2021, an empty
// message, 0 to 100 kPa, linear, damping 0.5 s, sensor -100 to 200 kPa with a 2 kPa minimum span.
constexpr std::string_view factoryTag = "414B71C31820";
constexpr std::string_view factoryDescriptor = "4121534D5485820820820820";
constexpr std::string_view factoryDate = "0F0379";
constexpr std::string_view emptyMessage = "820820820820820820820820820820820820820820820820";
constexpr std::string_view factoryOutputInformation = "00 00 0C 42C80000 00000000 3F000000 00 36";

std::string Normal(std::string_view hex)
{
    std::string digits;
    for (const char c : hex)
        if (c != ' ')
            digits += c;
    return digits;
}

// Blanks may stand anywhere, also inside a pair, as in Normal. The support's decoder is named
// with the global scope: `Bytes` here is the type.
Bytes FromHex(std::string_view text)
{
    return ::Bytes(Normal(text));
}

std::string ToHex(const Bytes& bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const auto b : bytes)
    {
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
    return text;
}

std::string Slice(const Bytes& bytes, std::size_t offset, std::size_t count)
{
    if (offset + count > bytes.size())
        return "(reply too short: " + ToHex(bytes) + ")";
    return ToHex(Bytes(bytes.begin() + offset, bytes.begin() + offset + count));
}

float FloatAt(const Bytes& data, std::size_t offset)
{
    if (offset + 4 > data.size())
        return NAN;
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i)
        bits = (bits << 8) | data[offset + i];
    return std::bit_cast<float>(bits);
}

std::string FloatHex(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return ToHex({static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
                  static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)});
}

class SimulatedTransmitter : public testing::Test
{
protected:
    TransmitterReply Send(std::uint8_t command, std::string_view request = "")
    {
        const auto reply = device.Exchange(command, FromHex(request));
        EXPECT_TRUE(reply.has_value()) << "no answer to command " << int(command);
        return reply.value_or(TransmitterReply{});
    }
    // The reply frame: response code, device status, data.
    std::string Conversation(std::uint8_t command, std::string_view request = "")
    {
        return ToHex(Send(command, request).Frame());
    }
    Bytes Data(std::uint8_t command, std::string_view request = "")
    {
        const auto reply = Send(command, request);
        EXPECT_EQ(reply.status, 0) << "command " << int(command);
        return reply.data;
    }
    void SetRange(float lower, float upper) { ASSERT_EQ(Send(35, "0C" + FloatHex(upper) + FloatHex(lower)).status, 0); }
    // Loop current and percent of range from command 2.
    std::pair<float, float> Output()
    {
        const auto data = Data(2);
        return {FloatAt(data, 0), FloatAt(data, 4)};
    }

    CSimulatedTransmitter device;
};

// Every command of the family answers 0 with the reply length of its layout. Writes carry valid
// values; a few need the device in a state first (fixed current for the output trims, a pressure
// for the input corrections and the upper range value).
struct LengthCase
{
    std::uint8_t command;
    const char* request;
    std::size_t replyLength;
    double pressure = 0.0; // kPa
    std::uint8_t setupCommand = 0;
    const char* setupRequest = nullptr;
};

const LengthCase lengthCases[] = {
    {0, "", 12},
    {1, "", 5},
    {2, "", 8},
    {3, "", 14},
    {6, "00", 1},
    {11, "414B71C31820", 12},
    {12, "", 24},
    {13, "", 21},
    {14, "", 16},
    {15, "", 17},
    {16, "", 3},
    {17, "820820820820820820820820820820820820820820820820", 24},
    {18, "414B71C31820 4121534D5485820820820820 0F0379", 21},
    {19, "000001", 3},
    {34, "3F800000", 4},
    {35, "0C 42C80000 00000000", 9},
    {36, "", 0, 80.0},
    {37, "", 0},
    {38, "", 0},
    {39, "00", 1},
    {40, "41400000", 4},
    {43, "", 0},
    {44, "07", 1},
    {45, "40800000", 4, 0.0, 40, "40800000"},
    {46, "41A00000", 4, 0.0, 40, "41A00000"},
    {47, "01", 1},
    {48, "", 4},
    {53, "01 21", 2},
    {130, "0C 42C80000", 5, 100.0},
    {131, "0C 00000000", 5},
    {133, "", 0},
    {134, "", 11},
    {176, "", 5},
    {177, "FF 40A00000", 5},
    {178, "", 4},
    {179, "00000000", 4},
    {180, "", 9},
    {181, "FF 00000000 42C80000", 9},
    {182, "", 8},
    {183, "BFA00000 42CE4000", 8},
    {184, "", 1},
    {185, "00", 1},
    {186, "", 1},
    {187, "00", 1},
    {190, "", 4},
    {191, "", 0},
    {192, "", 0},
    {194, "", 25},
};

TEST_F(SimulatedTransmitter, AnswersEveryCommandWithTheLengthOfItsLayout)
{
    ASSERT_EQ(std::size(lengthCases), 48u);
    for (const auto& row : lengthCases)
    {
        SCOPED_TRACE("command " + std::to_string(row.command));
        device.Reset();
        device.SetPressure(row.pressure, kPa);
        if (row.setupRequest)
        {
            ASSERT_EQ(Send(row.setupCommand, row.setupRequest).status, 0);
        }
        const auto reply = Send(row.command, row.request);
        EXPECT_EQ(reply.command, row.command);
        EXPECT_EQ(reply.status, 0);
        EXPECT_FALSE(reply.IsCommunicationError());
        EXPECT_EQ(reply.data.size(), row.replyLength) << ToHex(reply.data);
    }
}

TEST_F(SimulatedTransmitter, IdentifiesAsTheQuolanFamily)
{
    // Byte 0 the constant 254, manufacturer 54, device type 2, byte 5 the device revision 2;
    // byte 7 holds hardware revision 1 in its high five bits and Bell 202 current (0) below.
    const std::string identity = "0000 FE 36 02 05 05 02 03 08 00 1A2B3C";
    EXPECT_EQ(Conversation(0), Normal(identity));
    EXPECT_EQ(Conversation(11, factoryTag), Normal(identity));
}

TEST_F(SimulatedTransmitter, KeepsSilentToCommand11WithAnotherTag)
{
    EXPECT_FALSE(device.Exchange(11, FromHex("414B71C31821")).has_value());
}

TEST_F(SimulatedTransmitter, ReadsTheFactorySettingsInTheirLayouts)
{
    EXPECT_EQ(Conversation(1), Normal("0000 0C 00000000"));
    EXPECT_EQ(Conversation(2), Normal("0000 40800000 00000000"));
    EXPECT_EQ(Conversation(3), Normal("0000 40800000 0C 00000000 20 41C80000"));
    EXPECT_EQ(Conversation(12), Normal(std::string("0000") + std::string(emptyMessage)));
    EXPECT_EQ(Conversation(13),
              "0000" + std::string(factoryTag) + std::string(factoryDescriptor) + std::string(factoryDate));
    EXPECT_EQ(Conversation(14), Normal("0000 01E240 0C 43480000 C2C80000 40000000"));
    EXPECT_EQ(Conversation(15), Normal(std::string("0000") + std::string(factoryOutputInformation)));
    EXPECT_EQ(Conversation(16), Normal("0000 000000"));
    EXPECT_EQ(Conversation(48), Normal("0000 00000000"));
    EXPECT_EQ(Conversation(134), Normal("0000 81 5150542D322E30332E31"));
    EXPECT_EQ(Conversation(176), Normal("0000 FF 40A00000"));
    EXPECT_EQ(Conversation(180), Normal("0000 FF 00000000 42C80000"));
    EXPECT_EQ(Conversation(182), Normal("0000 BFA00000 42CE4000"));
    // Five empty zero-correction slots (DEFFFF00), no total correction, no zero made yet.
    EXPECT_EQ(Conversation(194), Normal("0000 DEFFFF00 DEFFFF00 DEFFFF00 DEFFFF00 DEFFFF00 00000000 00"));
}

// A write answers with what the device stored, and the read command gives it back later.
struct PersistCase
{
    std::uint8_t write;
    const char* request;
    std::uint8_t read;
    std::size_t offset;
    const char* expected;
};

const PersistCase persistCases[] = {
    {17, "0102030405060708090A0B0C0D0E0F101112131415161718", 12, 0, "0102030405060708090A0B0C0D0E0F101112131415161718"},
    {18, "0C3D4F0C3D4F 101112131415161718191A1B 1F0C7C", 13, 0, "0C3D4F0C3D4F101112131415161718191A1B1F0C7C"},
    {19, "ABCDEF", 16, 0, "ABCDEF"},
    {34, "40000000", 15, 11, "40000000"},
    {35, "0C 42480000 41200000", 15, 2, "0C4248000041200000"},
    {44, "07", 1, 0, "07"},
    {44, "07", 14, 3, "07"},
    {44, "07", 15, 2, "07"},
    {47, "01", 15, 1, "01"},
    {53, "01 21", 3, 9, "21"},
    {177, "02 41200000", 176, 0, "0241200000"},
    {179, "3FC00000", 178, 0, "3FC00000"},
    {181, "1B C1200000 43480000", 180, 0, "1BC120000043480000"},
    {183, "C0000000 42D20000", 182, 0, "C000000042D20000"},
    {185, "01", 184, 0, "01"},
    {187, "C0", 186, 0, "C0"},
};

TEST_F(SimulatedTransmitter, KeepsWhatIsWritten)
{
    for (const auto& row : persistCases)
    {
        SCOPED_TRACE("command " + std::to_string(row.write));
        device.Reset();
        EXPECT_EQ(Conversation(row.write, row.request), "0040" + Normal(row.request));
        Data(0);
        EXPECT_EQ(Slice(Data(row.read), row.offset, Normal(row.expected).size() / 2), row.expected);
    }
}

TEST_F(SimulatedTransmitter, WritesThePollingAddressAndGoesMultidrop)
{
    EXPECT_EQ(Conversation(6, "05"), "004805");
    EXPECT_EQ(device.PollingAddress(), 5);
    // A multidrop device parks its current at 4 mA and reports the output fixed.
    device.SetPressure(50.0, kPa);
    EXPECT_EQ(Conversation(2), Normal("0048 40800000 42480000"));
    EXPECT_EQ(Conversation(40, "41400000"), "0B48");
    EXPECT_EQ(Conversation(45, "40800000"), "0B48");
    EXPECT_EQ(Conversation(46, "41A00000"), "0B48");
    EXPECT_EQ(Conversation(6, "10"), "0248");
    EXPECT_EQ(Conversation(6, "00"), "004000");
    EXPECT_EQ(Conversation(2), Normal("0040 41400000 42480000"));
}

// Range values travel in the primary unit; a new unit converts them and the sensor information.
struct UnitCase
{
    std::uint8_t unit;
    double upperRange; // of the factory range 0 to 100 kPa
    double upperSensorLimit;
    double lowerSensorLimit;
    double minimumSpan;
};

const UnitCase unitCases[] = {
    {bar, 1.0, 2.0, -1.0, 0.02},
    {psi, 14.503774, 29.007548, -14.503774, 0.29007548},
    {inH2O, 402.18415, 804.3683, -402.18415, 8.043683},
    {mmHg, 750.06158, 1500.1232, -750.06158, 15.001232},
    {megapascal, 0.1, 0.2, -0.1, 0.002},
    {pascal, 100000.0, 200000.0, -100000.0, 2000.0},
    {kPa, 100.0, 200.0, -100.0, 2.0},
};

TEST_F(SimulatedTransmitter, ConvertsValuesWhenTheUnitChanges)
{
    for (const auto& row : unitCases)
    {
        SCOPED_TRACE("unit " + std::to_string(row.unit));
        device.Reset();
        device.SetPressure(50.0, kPa);
        ASSERT_EQ(Data(44, ToHex({row.unit})), Bytes{row.unit});
        const auto tolerance = [](double v) { return std::abs(v) * 2e-6; };
        const auto output = Data(15);
        EXPECT_EQ(output[2], row.unit);
        EXPECT_NEAR(FloatAt(output, 3), row.upperRange, tolerance(row.upperRange));
        EXPECT_EQ(FloatAt(output, 7), 0.0F);
        const auto sensor = Data(14);
        EXPECT_EQ(sensor[3], row.unit);
        EXPECT_NEAR(FloatAt(sensor, 4), row.upperSensorLimit, tolerance(row.upperSensorLimit));
        EXPECT_NEAR(FloatAt(sensor, 8), row.lowerSensorLimit, tolerance(row.lowerSensorLimit));
        EXPECT_NEAR(FloatAt(sensor, 12), row.minimumSpan, tolerance(row.minimumSpan));
        const auto pv = Data(1);
        EXPECT_EQ(pv[0], row.unit);
        EXPECT_NEAR(FloatAt(pv, 1), row.upperRange / 2, tolerance(row.upperRange));
        // The output does not move with the unit.
        EXPECT_NEAR(Output().second, 50.0F, 1e-4);
    }
}

TEST_F(SimulatedTransmitter, TakesThePressureInThePrimaryUnit)
{
    ASSERT_EQ(Data(44, "07"), Bytes{bar});
    device.SetPressure(0.25);
    EXPECT_EQ(Conversation(1), Normal("0040 07 3E800000"));
    device.SetPressure(75000.0, pascal);
    EXPECT_EQ(Conversation(1), Normal("0040 07 3F400000"));
}

TEST_F(SimulatedTransmitter, RefusesProcessValuesInUnknownUnits)
{
    EXPECT_THROW(device.SetPressure(1.0, degC), std::invalid_argument);
    EXPECT_THROW(device.SetTemperature(1.0, kPa), std::invalid_argument);
    EXPECT_EQ(Conversation(1), Normal("0000 0C 00000000"));
}

TEST_F(SimulatedTransmitter, StoresRangeValuesSentInAnotherUnit)
{
    // 1 bar and 0.5 bar while the primary variable is in kPa: the device keeps 100 and 50 kPa.
    EXPECT_EQ(Conversation(35, "07 3F800000 3F000000"), Normal("0040 0C 42C80000 42480000"));
    EXPECT_EQ(Conversation(44, "20"), "0240");
}

// Percent of range and loop current from pressure, range and transfer function.
struct OutputCase
{
    std::uint8_t transferFunction;
    float lower;
    float upper;
    double pressure; // kPa
    double percent;
    double current; // mA
};

const OutputCase outputCases[] = {
    {0, 0, 100, 0, 0, 4.0},      // linear: the lower range value
    {0, 0, 100, 25, 25, 8.0},    // a quarter
    {0, 0, 100, 50, 50, 12.0},   // half
    {0, 0, 100, 100, 100, 20.0}, // the upper range value
    {0, 0, 100, -10, -10, 2.4},  // no saturation: the current follows below 4 mA
    {0, 0, 100, 120, 120, 23.2}, // and above 20 mA
    {0, 20, 70, 45, 50, 12.0},   // another range
    {0, 100, 0, 25, 75, 16.0},   // a reversed range
    {0, -50, 50, 0, 50, 12.0},   // a range about zero
    {1, 0, 100, 25, 50, 12.0},   // square root of a quarter
    {1, 0, 100, 64, 80, 16.8},   // square root of 0.64
    {1, 0, 100, 100, 100, 20.0}, // square root at the upper range value
    {1, 0, 100, 0, 0, 4.0},      // square root at zero
    {1, 0, 100, -10, 0, 4.0},    // no root of a negative flow
};

TEST_F(SimulatedTransmitter, FollowsPressureRangeAndTransferFunction)
{
    for (const auto& row : outputCases)
    {
        SCOPED_TRACE(testing::Message() << "function " << int(row.transferFunction) << ", range " << row.lower << " to "
                                        << row.upper << ", pressure " << row.pressure);
        device.Reset();
        ASSERT_EQ(Data(47, ToHex({row.transferFunction})), Bytes{row.transferFunction});
        SetRange(row.lower, row.upper);
        device.SetPressure(row.pressure, kPa);
        const auto [current, percent] = Output();
        EXPECT_NEAR(percent, row.percent, 1e-4);
        EXPECT_NEAR(current, row.current, 1e-5);
        EXPECT_NEAR(FloatAt(Data(3), 0), row.current, 1e-5);
        EXPECT_NEAR(device.LoopCurrent(), row.current, 1e-5);
    }
}

TEST_F(SimulatedTransmitter, FixesTheCurrentAndFreesItWithZero)
{
    device.SetPressure(50.0, kPa);
    EXPECT_EQ(Conversation(40, "41400000"), Normal("0008 41400000"));
    device.SetPressure(75.0, kPa);
    // The current stays fixed; percent of range still follows the pressure.
    EXPECT_EQ(Conversation(2), Normal("0008 41400000 42960000"));
    EXPECT_EQ(Conversation(3).substr(0, 12), Normal("0008 41400000"));
    EXPECT_EQ(device.LoopCurrent(), 12.0);
    EXPECT_EQ(Conversation(40, "00000000"), Normal("0000 00000000"));
    EXPECT_EQ(Conversation(2), Normal("0000 41800000 42960000"));
}

struct FixedCurrentCase
{
    const char* request;
    std::uint8_t responseCode;
};

const FixedCurrentCase fixedCurrentCases[] = {
    {"41C80000", 3}, // 25 mA
    {"7FA00000", 3}, // not a number
    {"3F800000", 4}, // 1 mA
    {"BF800000", 4}, // -1 mA
    {"4040", 5},
};

TEST_F(SimulatedTransmitter, RefusesCurrentsItCannotDrive)
{
    for (const auto& row : fixedCurrentCases)
    {
        SCOPED_TRACE(row.request);
        const auto reply = Send(40, row.request);
        EXPECT_EQ(reply.status, row.responseCode);
        EXPECT_TRUE(reply.data.empty());
        EXPECT_EQ(reply.deviceStatus & 0x08, 0);
    }
}

// Commands 36 and 37 set a range value from the applied pressure; 37 keeps the span.
struct RangingCase
{
    std::uint8_t command;
    float lower;
    float upper;
    double pressure; // kPa
    std::uint8_t responseCode;
    float newLower;
    float newUpper;
};

const RangingCase rangingCases[] = {
    {36, 0, 100, 80, 0, 0, 80},      // the upper range value becomes 80
    {36, 0, 100, 1, 14, 0, 1},       // span below 2 kPa: applied with a warning
    {36, 0, 100, 250, 9, 0, 100},    // above the upper sensor limit
    {36, 0, 100, -150, 10, 0, 100},  // below the lower sensor limit
    {36, 0, 100, 0, 14, 0, 100},     // no span at all: refused
    {37, 0, 100, 10, 0, 10, 110},    // the range moves up by 10
    {37, 0, 150, 100, 14, 100, 200}, // the upper range value stops at the sensor limit
    {37, 0, 100, 250, 9, 0, 100},    // above the upper sensor limit
    {37, 0, 100, -150, 10, 0, 100},  // below the lower sensor limit
    {37, 100, 0, 50, 0, 50, -50},    // a reversed range keeps its negative span
};

TEST_F(SimulatedTransmitter, SetsRangeValuesFromTheAppliedPressure)
{
    for (const auto& row : rangingCases)
    {
        SCOPED_TRACE(testing::Message() << "command " << int(row.command) << " at " << row.pressure << " kPa");
        device.Reset();
        SetRange(row.lower, row.upper);
        device.SetPressure(row.pressure, kPa);
        const auto reply = Send(row.command);
        EXPECT_EQ(reply.status, row.responseCode);
        EXPECT_TRUE(reply.data.empty());
        const auto output = Data(15);
        EXPECT_EQ(FloatAt(output, 3), row.newUpper);
        EXPECT_EQ(FloatAt(output, 7), row.newLower);
    }
}

struct RangeWriteCase
{
    const char* request; // unit, upper, lower
    std::uint8_t responseCode;
    bool applied;
};

const RangeWriteCase rangeWriteCases[] = {
    {"0C 42C80000 43520000", 9, false},  // lower 210 above the upper sensor limit
    {"0C 42C80000 C3160000", 10, false}, // lower -150 below the lower sensor limit
    {"0C 437A0000 00000000", 11, false}, // upper 250
    {"0C C3160000 00000000", 12, false}, // upper -150
    {"0C 43960000 437A0000", 13, false}, // both out
    {"0C 7FA00000 00000000", 11, false}, // upper not a number
    {"0C 3F800000 00000000", 14, true},  // span 1 kPa below the minimum span
    {"0C 42480000 42480000", 14, false}, // no span
    {"20 42480000 00000000", 2, false},  // a temperature unit
    {"0C 4248", 5, false},
};

TEST_F(SimulatedTransmitter, ChecksRangeValuesAgainstTheSensor)
{
    for (const auto& row : rangeWriteCases)
    {
        SCOPED_TRACE(row.request);
        device.Reset();
        const auto reply = Send(35, row.request);
        EXPECT_EQ(reply.status, row.responseCode);
        EXPECT_EQ(reply.data.empty(), !row.applied);
        const auto range = Slice(Data(15), 2, 9);
        if (row.applied)
            EXPECT_EQ(range, Normal(row.request));
        else
            EXPECT_EQ(range, Normal("0C 42C80000 00000000"));
    }
}

TEST_F(SimulatedTransmitter, ZerosTheSensorAndKeepsAHistory)
{
    device.SetPressure(3.0, kPa);
    EXPECT_EQ(Conversation(43), "0040");
    EXPECT_EQ(Conversation(1), Normal("0040 0C 00000000"));
    // Corrections as fractions of the upper sensor limit of 200 kPa, newest in zero_correct1.
    EXPECT_EQ(Conversation(194), Normal("0040 DEFFFF00 DEFFFF00 DEFFFF00 DEFFFF00 BC75C28F BC75C28F 01"));
    device.SetPressure(5.0, kPa);
    EXPECT_EQ(Conversation(43), "0040");
    EXPECT_EQ(Conversation(194), Normal("0040 DEFFFF00 DEFFFF00 DEFFFF00 BC75C28F BC23D70A BCCCCCCD 02"));
    device.SetPressure(35.0, kPa);
    EXPECT_EQ(Conversation(43), "0940"); // 30 kPa off zero
    device.SetPressure(-25.0, kPa);
    EXPECT_EQ(Conversation(43), "0A40");
}

TEST_F(SimulatedTransmitter, CorrectsTheInputAtTwoPoints)
{
    device.SetPressure(5.0, kPa);
    EXPECT_EQ(Conversation(131, "0C 40800000"), Normal("0040 0C 40800000"));
    EXPECT_EQ(Conversation(1), Normal("0040 0C 40800000"));
    device.SetPressure(91.0, kPa);
    EXPECT_EQ(Conversation(130, "0C 42BE0000"), Normal("0040 0C 42BE0000"));
    EXPECT_NEAR(FloatAt(Data(1), 1), 95.0F, 1e-4);
    // The upper correction keeps the lower point: 5 kPa still reads 4.
    device.SetPressure(5.0, kPa);
    EXPECT_NEAR(FloatAt(Data(1), 1), 4.0F, 1e-4);
    device.SetPressure(48.0, kPa);
    EXPECT_NEAR(FloatAt(Data(1), 1), 49.5F, 1e-4);
    device.SetPressure(1.0, kPa);
    EXPECT_EQ(Conversation(133), "0040");
    EXPECT_NEAR(FloatAt(Data(1), 1), 1.0F, 1e-6);
}

struct CorrectionCase
{
    std::uint8_t command;
    double pressure; // kPa
    const char* request;
    std::uint8_t responseCode;
};

const CorrectionCase correctionCases[] = {
    {130, 90, "0C 42C80000", 3}, // 100 at 90: a gain of 1.11
    {130, 90, "0C 42960000", 4}, // 75 at 90: a gain of 0.83
    {131, 0, "0C 41F00000", 3},  // an offset of 30 kPa
    {131, 0, "0C C1F00000", 4},  // an offset of -30 kPa
    {131, 0, "0C 7FA00000", 3},  // not a number
    {131, 0, "0C 4080", 5},      // too short
};

TEST_F(SimulatedTransmitter, RefusesCorrectionsBeyondItsReach)
{
    for (const auto& row : correctionCases)
    {
        SCOPED_TRACE(row.request);
        device.Reset();
        device.SetPressure(row.pressure, kPa);
        EXPECT_EQ(Send(row.command, row.request).status, row.responseCode);
        EXPECT_NEAR(FloatAt(Data(1), 1), row.pressure, 1e-5);
    }
}

TEST_F(SimulatedTransmitter, TrimsTheOutputAgainstAReferenceMeter)
{
    device.SetOutputError(0.05, 1.0);
    ASSERT_EQ(Send(40, "40800000").status, 0);
    EXPECT_NEAR(device.LoopCurrent(), 4.05, 1e-9);
    EXPECT_EQ(Conversation(45, "4081999A"), Normal("0048 4081999A"));
    EXPECT_NEAR(device.LoopCurrent(), 4.0, 1e-6);

    device.Reset();
    device.SetOutputError(0.0, 1.01);
    ASSERT_EQ(Send(40, "41A00000").status, 0);
    EXPECT_NEAR(device.LoopCurrent(), 20.16, 1e-9);
    EXPECT_EQ(Conversation(46, "41A147AE"), Normal("0048 41A147AE"));
    EXPECT_NEAR(device.LoopCurrent(), 20.0, 1e-5);
    ASSERT_EQ(Send(40, "41400000").status, 0);
    EXPECT_NEAR(device.LoopCurrent(), 12.0, 1e-5);
}

struct OutputTrimCase
{
    const char* fixedCurrent; // none: normal output
    std::uint8_t command;
    const char* reading;
    std::uint8_t responseCode;
};

const OutputTrimCase outputTrimCases[] = {
    {nullptr, 45, "40800000", 9},    // not in fixed current mode
    {"41400000", 45, "40800000", 9}, // fixed at 12 mA
    {"41A00000", 45, "40800000", 9}, // fixed at 20 mA
    {"40800000", 46, "41A00000", 9}, // fixed at 4 mA
    {"40800000", 45, "40B00000", 3}, // 5.5 mA read at 4 mA
    {"40800000", 45, "40200000", 4}, // 2.5 mA
    {"41A00000", 46, "41B00000", 3}, // 22 mA read at 20 mA
    {"41A00000", 46, "41900000", 4}, // 18 mA
    {"40800000", 45, "4080", 5},
};

TEST_F(SimulatedTransmitter, TrimsTheOutputOnlyAtItsPoint)
{
    for (const auto& row : outputTrimCases)
    {
        SCOPED_TRACE(testing::Message() << "command " << int(row.command) << " reading " << row.reading);
        device.Reset();
        if (row.fixedCurrent)
        {
            ASSERT_EQ(Send(40, row.fixedCurrent).status, 0);
        }
        const double before = device.LoopCurrent();
        EXPECT_EQ(Send(row.command, row.reading).status, row.responseCode);
        EXPECT_EQ(device.LoopCurrent(), before);
    }
}

TEST_F(SimulatedTransmitter, ChangesTheTemperatureUnit)
{
    device.SetTemperature(25.0, degC);
    EXPECT_EQ(Conversation(53, "01 21"), "00400121");
    EXPECT_EQ(Slice(Data(3), 9, 5), "21429A0000"); // 77 degF
    ASSERT_EQ(Send(53, ToHex({1, kelvin})).status, 0);
    EXPECT_NEAR(FloatAt(Data(3), 10), 298.15F, 1e-4);
    device.SetTemperature(212.0, degF);
    EXPECT_NEAR(FloatAt(Data(3), 10), 373.15F, 1e-4);
    EXPECT_EQ(Conversation(53, "00 20"), "0B40"); // the pressure variable
    EXPECT_EQ(Conversation(53, "01 0C"), "0C40"); // kPa is no temperature
}

struct ChoiceCase
{
    std::uint8_t command;
    const char* request;
    std::uint8_t responseCode;
};

const ChoiceCase choiceCases[] = {
    {6, "10", 2},                     // polling address 16
    {34, "43010000", 3},              // damping 129 s
    {34, "BF800000", 4},              // damping -1 s
    {39, "02", 2},                    // no such EEPROM action
    {44, "FA", 2},                    // "not used" is no unit
    {47, "02", 2},                    // a transfer function the device lacks
    {177, "04 40A00000", 6},          // cutoff mode 4
    {177, "00 41A80000", 6},          // dropout point 21 %
    {179, "41F80000", 6},             // height 31 m
    {181, "1C 00000000 42C80000", 6}, // display type 28
    {181, "1B 00000000 469C4000", 6}, // display upper value 20000
    {183, "42480000 42C80000", 6},    // lower output limit 50 %
    {183, "C0000000 42D40000", 6},    // upper output limit 106 %
    {185, "02", 6},
    {187, "40", 0},
    {187, "41", 6},
};

TEST_F(SimulatedTransmitter, RefusesValuesOutsideItsSettings)
{
    for (const auto& row : choiceCases)
    {
        SCOPED_TRACE(testing::Message() << "command " << int(row.command) << " " << row.request);
        device.Reset();
        const auto reply = Send(row.command, row.request);
        EXPECT_EQ(reply.status, row.responseCode);
        EXPECT_EQ(reply.deviceStatus, row.responseCode == 0 ? 0x40 : 0x00);
    }
}

TEST_F(SimulatedTransmitter, AcceptsTheOutputLimitsAtTheirEdges)
{
    EXPECT_EQ(Conversation(183, "C0A00000 42D20000"), Normal("0040 C0A00000 42D20000")); // -5 and 105
    EXPECT_EQ(Conversation(183, "4247FEFA 42480000"), Normal("0040 4247FEFA 42480000")); // 49.999 and 50
}

// The commands that list "in_write_protect_mode" refuse with 7 while the device is protected.
const std::uint8_t protectedCommands[] = {6,  17, 18, 19,  34,  35,  36,  37,  38,  39,  40,  43,  44,  45,
                                          46, 47, 53, 130, 131, 133, 177, 179, 181, 183, 185, 187, 191, 192};
const std::uint8_t readCommands[] = {0, 1, 2, 3, 12, 13, 14, 15, 16, 48, 134, 176, 178, 180, 182, 184, 186, 190, 194};

TEST_F(SimulatedTransmitter, RefusesWritesWhileWriteProtected)
{
    device.SetWriteProtect(true);
    const Bytes request(24, 0);
    for (const auto command : protectedCommands)
    {
        const auto reply = device.Exchange(command, request);
        ASSERT_TRUE(reply) << int(command);
        EXPECT_EQ(reply->status, 7) << int(command);
        EXPECT_TRUE(reply->data.empty()) << int(command);
    }
    for (const auto command : readCommands)
        EXPECT_EQ(Send(command).status, 0) << int(command);
    EXPECT_EQ(Data(15)[15], 1);
    EXPECT_EQ(Data(13), FromHex(std::string(factoryTag) + std::string(factoryDescriptor) + std::string(factoryDate)));
}

// Request lengths of the commands with request data: one byte fewer answers 5.
struct RequestLength
{
    std::uint8_t command;
    std::size_t bytes;
};

const RequestLength requestLengths[] = {{6, 1},   {11, 6},  {17, 24}, {18, 21}, {19, 3},  {34, 4}, {35, 9},  {39, 1},
                                        {40, 4},  {44, 1},  {45, 4},  {46, 4},  {47, 1},  {53, 2}, {130, 5}, {131, 5},
                                        {177, 5}, {179, 4}, {181, 9}, {183, 8}, {185, 1}, {187, 1}};

TEST_F(SimulatedTransmitter, AnswersTooFewDataBytes)
{
    for (const auto& row : requestLengths)
    {
        const auto reply = Send(row.command, ToHex(Bytes(row.bytes - 1, 0)));
        EXPECT_EQ(reply.status, 5) << int(row.command);
        EXPECT_TRUE(reply.data.empty()) << int(row.command);
    }
    EXPECT_EQ(Conversation(0), Normal("0000 FE 36 02 05 05 02 03 08 00 1A2B3C")); // nothing changed
}

TEST_F(SimulatedTransmitter, AnswersUnknownCommandsAsNotImplemented)
{
    EXPECT_EQ(Conversation(7), "4000");
    EXPECT_EQ(Conversation(255, "00"), "4000");
}

TEST_F(SimulatedTransmitter, FlagsAConfigurationChangeUntilCommand38)
{
    EXPECT_EQ(Send(0).deviceStatus, 0x00);
    ASSERT_EQ(Send(34, "3F800000").status, 0);
    EXPECT_EQ(Send(0).deviceStatus, 0x40);
    EXPECT_EQ(Conversation(38), "0000");
    EXPECT_EQ(Send(0).deviceStatus, 0x00);
    // Fixing the current changes no setting.
    ASSERT_EQ(Send(40, "41400000").status, 0);
    EXPECT_EQ(Send(0).deviceStatus, 0x08);
}

TEST_F(SimulatedTransmitter, ReportsAdditionalStatusAndLatchesItInTheRecord)
{
    device.SetAdditionalStatus(0x00080000);
    EXPECT_EQ(Send(1).deviceStatus, 0x10);
    EXPECT_EQ(Conversation(48), Normal("0010 00080000"));
    EXPECT_EQ(Conversation(190), Normal("0010 00080000"));
    device.SetAdditionalStatus(0x00400000);
    EXPECT_EQ(Conversation(190), Normal("0010 00480000"));
    EXPECT_EQ(Conversation(191), "0010");
    EXPECT_EQ(Conversation(190), Normal("0010 00400000")); // still present
    device.SetAdditionalStatus(0);
    EXPECT_EQ(Conversation(48), Normal("0000 00000000"));
    EXPECT_EQ(Conversation(190), Normal("0000 00400000"));
    EXPECT_EQ(Conversation(191), "0000");
    EXPECT_EQ(Conversation(190), Normal("0000 00000000"));
}

TEST_F(SimulatedTransmitter, BurnsAndRestoresItsSettings)
{
    const std::string first = "0C3D4F0C3D4F 101112131415161718191A1B 1F0C7C";
    ASSERT_EQ(Send(18, first).status, 0);
    ASSERT_EQ(Send(44, "07").status, 0);
    EXPECT_EQ(Conversation(39, "00"), "004000");
    ASSERT_EQ(Send(18, "000000000000 000000000000000000000000 010100").status, 0);
    ASSERT_EQ(Send(44, "06").status, 0);
    EXPECT_EQ(Conversation(39, "01"), "004001");
    EXPECT_EQ(ToHex(Data(13)), Normal(first));
    EXPECT_EQ(Data(1)[0], bar);
}

TEST_F(SimulatedTransmitter, RestoresTheFactorySettings)
{
    ASSERT_EQ(Send(18, "0C3D4F0C3D4F 101112131415161718191A1B 1F0C7C").status, 0);
    ASSERT_EQ(Send(35, "0C 42480000 41200000").status, 0);
    ASSERT_EQ(Send(44, "07").status, 0);
    ASSERT_EQ(Send(39, "00").status, 0);
    device.SetPressure(0.01);
    ASSERT_EQ(Send(43).status, 0);
    EXPECT_EQ(Conversation(192), "0040");
    EXPECT_EQ(ToHex(Data(15)), Normal(factoryOutputInformation));
    EXPECT_EQ(ToHex(Data(13)), std::string(factoryTag) + std::string(factoryDescriptor) + std::string(factoryDate));
    EXPECT_EQ(ToHex(Data(194)), Normal("DEFFFF00 DEFFFF00 DEFFFF00 DEFFFF00 DEFFFF00 00000000 00"));
    EXPECT_NEAR(FloatAt(Data(1), 1), 1.0F, 1e-5); // 0.01 bar, the zero undone
    // The EEPROM holds the factory settings too.
    ASSERT_EQ(Send(39, "01").status, 0);
    EXPECT_EQ(ToHex(Data(15)), Normal(factoryOutputInformation));
}

TEST_F(SimulatedTransmitter, SendsHartNotANumberForAFailedSensor)
{
    device.SetPressure(NAN, kPa);
    EXPECT_EQ(Conversation(1), Normal("0001 0C 7FA00000"));
    EXPECT_EQ(Conversation(2), Normal("0001 7FA00000 7FA00000"));
}

TEST_F(SimulatedTransmitter, FlagsThePressureOutsideTheSensorLimits)
{
    device.SetPressure(200.0, kPa);
    EXPECT_EQ(Send(1).deviceStatus, 0x00);
    device.SetPressure(200.5, kPa);
    EXPECT_EQ(Send(1).deviceStatus, 0x01);
    device.SetPressure(-100.5, kPa);
    EXPECT_EQ(Send(1).deviceStatus, 0x01);
}

TEST_F(SimulatedTransmitter, AnswersBusyAsOftenAsInjectedWithoutActing)
{
    device.Inject(34, {.busyAnswers = 2});
    EXPECT_EQ(Conversation(34, "40000000"), "2000");
    EXPECT_EQ(Conversation(34, "40000000"), "2000");
    EXPECT_EQ(Slice(Data(15), 11, 4), "3F000000");
    EXPECT_EQ(Conversation(34, "40000000"), "004040000000");
    EXPECT_EQ(Slice(Data(15), 11, 4), "40000000");
    EXPECT_EQ(device.Requests().size(), 5u);
}

TEST_F(SimulatedTransmitter, AnswersAnInjectedResponseCodeWithoutActing)
{
    device.Inject(18, {.responseCode = 16});
    EXPECT_EQ(Conversation(18, "0C3D4F0C3D4F 101112131415161718191A1B 1F0C7C"), "1000");
    EXPECT_EQ(Conversation(18, "0C3D4F0C3D4F 101112131415161718191A1B 1F0C7C"), "1000");
    EXPECT_EQ(ToHex(Data(13)), std::string(factoryTag) + std::string(factoryDescriptor) + std::string(factoryDate));
    device.ClearInjection(18);
    EXPECT_EQ(Send(18, "0C3D4F0C3D4F 101112131415161718191A1B 1F0C7C").status, 0);
}

TEST_F(SimulatedTransmitter, InjectsAWarningWithData)
{
    device.Inject(1, {.responseCode = 8, .replyLength = 5});
    EXPECT_EQ(Conversation(1), Normal("0800 0000000000"));
}

TEST_F(SimulatedTransmitter, InjectsACommunicationError)
{
    device.Inject(3, {.responseCode = 0x82});
    const auto reply = Send(3);
    EXPECT_TRUE(reply.IsCommunicationError());
    EXPECT_EQ(reply.status, 0x82);
    EXPECT_TRUE(reply.data.empty());
}

TEST_F(SimulatedTransmitter, InjectsADeviceStatus)
{
    device.Inject(3, {.deviceStatus = 0x10});
    EXPECT_EQ(Conversation(3), Normal("0010 40800000 0C 00000000 20 41C80000"));
    EXPECT_EQ(Send(1).deviceStatus, 0x00);
}

struct LengthInjectionCase
{
    std::size_t length;
    const char* reply;
};

const LengthInjectionCase lengthInjectionCases[] = {
    {3, "0000 0C4248"},
    {0, "0000"},
    {7, "0000 0C 42480000 0000"},
};

TEST_F(SimulatedTransmitter, InjectsAWrongReplyLength)
{
    for (const auto& row : lengthInjectionCases)
    {
        device.Reset();
        device.SetPressure(50.0, kPa);
        device.Inject(1, {.replyLength = row.length});
        EXPECT_EQ(Conversation(1), Normal(row.reply)) << row.length;
    }
}

TEST_F(SimulatedTransmitter, InjectsSilenceAndAnotherCommandNumber)
{
    device.Inject(0, {.silent = true});
    EXPECT_FALSE(device.Exchange(0, {}).has_value());
    device.Inject(12, {.answerAs = 13});
    const auto reply = Send(12);
    EXPECT_EQ(reply.command, 13);
    EXPECT_EQ(reply.data.size(), 24u);
    device.Reset();
    EXPECT_TRUE(device.Exchange(0, {}).has_value());
    EXPECT_EQ(Send(12).command, 12);
}

TEST_F(SimulatedTransmitter, LogsEveryRequestInOrder)
{
    device.Inject(1, {.busyAnswers = 1});
    device.Inject(0, {.silent = true});
    Send(1);
    device.Exchange(0, {});
    Send(35, "0C 42480000 41200000");
    Send(7, "AA");
    const std::vector<LoggedRequest> expected = {{1, {}}, {0, {}}, {35, FromHex("0C 42480000 41200000")}, {7, {0xAA}}};
    EXPECT_EQ(device.Requests(), expected);
    device.ClearRequests();
    EXPECT_TRUE(device.Requests().empty());
}

TEST_F(SimulatedTransmitter, ServesTwoThreadsAtOnce)
{
    constexpr int exchanges = 300;
    const auto exchangeMany = [this](std::uint8_t command) {
        for (int i = 0; i < exchanges; ++i)
            if (!device.Exchange(command, {}))
                return false;
        return true;
    };
    auto first = std::async(std::launch::async, exchangeMany, std::uint8_t{1});
    auto second = std::async(std::launch::async, exchangeMany, std::uint8_t{2});
    for (int i = 0; i < exchanges; ++i)
        device.SetPressure(i % 100);
    ASSERT_EQ(first.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_EQ(second.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    const auto log = device.Requests();
    EXPECT_EQ(log.size(), 2u * exchanges);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const LoggedRequest& r) { return r.command == 1; }), exchanges);
}
TEST_F(SimulatedTransmitter, TracesEachExchangeAsOneLine)
{
    std::vector<std::string> lines;
    device.SetExchangeObserver([&](const LoggedRequest& request, const std::optional<TransmitterReply>& reply) {
        lines.push_back(FormatExchange(request, reply));
    });
    Send(34, "40200000");
    Send(38, "");
    device.Inject(1, {.silent = true});
    device.Exchange(1, {});
    device.Inject(2, {.responseCode = 5});
    device.Exchange(2, {});
    const std::vector<std::string> expected = {
        "34 40200000 00 40 40200000", // damping 2.5 s, echoed; the configuration has changed
        "38 - 00 00 -",               // reset the configuration-changed flag: nothing either way
        "1 - - - -",                  // silence
        "2 - 05 00 -",                // too few data bytes, no data
    };
    EXPECT_EQ(lines, expected);
}
} // namespace
