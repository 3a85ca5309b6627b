/*
 * Plays the device itself: it answers HART commands from its settings and a simulated process.
 * Execute finds the command in a table, checks request length and write protection, and passes a
 * reader over the request to the handler, which stores accepted values and writes the answer.
 * Settings can be burned to and restored from a second copy, while the applied pressure,
 * temperature, fixed current and status bits stay outside them. Pressure is held in pascals and
 * converted at the edges; the range values are held in the primary unit and must be converted with
 * it. Nothing here locks, so callers must serialise their calls.
 */
#include "harness/transmitter/TransmitterModel.h"

#include "harness/transmitter/EngineeringUnits.h"
#include "harness/transmitter/WireData.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

namespace
{
// Response codes. One value means different things in different commands.
constexpr std::uint8_t success = 0;
constexpr std::uint8_t invalidSelection = 2;
constexpr std::uint8_t passedParameterTooLarge = 3;
constexpr std::uint8_t passedParameterTooSmall = 4;
constexpr std::uint8_t tooFewDataBytes = 5;
constexpr std::uint8_t deviceSpecificCommandError = 6;
constexpr std::uint8_t inWriteProtectMode = 7;
constexpr std::uint8_t lowerRangeValueTooHigh = 9;
constexpr std::uint8_t appliedProcessTooHigh = 9;
constexpr std::uint8_t notInProperCurrentMode = 9;
constexpr std::uint8_t lowerRangeValueTooLow = 10;
constexpr std::uint8_t appliedProcessTooLow = 10;
constexpr std::uint8_t upperRangeValueTooHigh = 11;
constexpr std::uint8_t inMultidropMode = 11;
constexpr std::uint8_t invalidTransmitterVariable = 11;
constexpr std::uint8_t upperRangeValueTooLow = 12;
constexpr std::uint8_t invalidUnits = 12;
constexpr std::uint8_t rangeValuesOutOfLimits = 13;
// Used in two ways: as a refusal when both range ends coincide, and as a warning sent with an
// accepted range narrower than the minimum span.
constexpr std::uint8_t spanTooSmall = 14;
constexpr std::uint8_t upperRangeValuePushedOverLimit = 14;
constexpr std::uint8_t commandNotImplemented = 64;

// Field-device status bits.
constexpr std::uint8_t primaryVariableOutOfLimits = 0x01;
constexpr std::uint8_t analogOutputFixed = 0x08;
constexpr std::uint8_t moreStatusAvailable = 0x10;
constexpr std::uint8_t configurationChanged = 0x40;

// Identity (commands 0 and 11). The DTM accepts manufacturer 54, device type 2, revision 2.
constexpr std::uint8_t expansionCode = 254;
constexpr std::uint8_t manufacturerId = 54;
constexpr std::uint8_t deviceType = 2;
constexpr std::uint8_t requestPreambles = 5;
constexpr std::uint8_t universalRevision = 5;
constexpr std::uint8_t deviceRevision = 2;
constexpr std::uint8_t softwareRevision = 3;
constexpr std::uint8_t hardwareRevision = 1;      // high five bits of byte 7
constexpr std::uint8_t physicalSignalingCode = 0; // low three bits: Bell 202 current
constexpr std::uint8_t deviceFlags = 0;
constexpr std::uint32_t deviceId = 0x1A2B3C;
constexpr std::uint8_t privateLabelDistributor = 54;
constexpr std::uint8_t typeCode = 0x81;
constexpr std::array<std::uint8_t, 10> promId = {'Q', 'P', 'T', '-', '2', '.', '0', '3', '.', '1'};

// Sensor, in pascals.
constexpr std::uint32_t sensorSerialNumber = 123456;
constexpr double upperSensorLimit = 200.0e3;
constexpr double lowerSensorLimit = -100.0e3;
constexpr double minimumSpan = 2.0e3;

constexpr std::uint8_t linear = 0;
constexpr std::uint8_t squareRoot = 1;
constexpr std::uint8_t secondaryVariable = 1; // transmitter variable code of the temperature

// What the device accepts beyond the codes: the fixed current of command 40, the meter reading of
// the output trims around their point, the applied process of a zero, the input corrections.
constexpr double lowestFixedCurrent = 3.5;
constexpr double highestFixedCurrent = 23.0;
constexpr double outputTrimWindow = 1.0; // mA
// 20 kPa to either side of zero, in pascals like the limit it derives from.
constexpr double zeroWindow = 0.1 * upperSensorLimit;
constexpr double correctionOffsetWindow = 0.1 * upperSensorLimit;
constexpr double lowestCorrectionGain = 0.9;
constexpr double highestCorrectionGain = 1.1;

// An empty slot of the zero-correction history: a float whose pattern DEFFFF00 the DTM hides.
constexpr float noZeroCorrection = std::bit_cast<float>(0xDEFFFF00U);

// NaN is never within.
bool Within(double value, double lowest, double highest)
{
    return value >= lowest && value <= highest;
}

bool OneOf(std::uint8_t value, std::initializer_list<std::uint8_t> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

TransmitterAnswer Answer(std::vector<std::uint8_t> data, std::uint8_t responseCode = success)
{
    return {true, responseCode, std::move(data)};
}

TransmitterAnswer Refuse(std::uint8_t responseCode)
{
    return {true, responseCode, {}};
}

// Throws for an unknown code, which can come from the process hooks; command handlers look the
// code up first and refuse it in their answer.
double Pascals(std::uint8_t unitCode)
{
    const auto pascals = PascalsPerUnit(unitCode);
    if (!pascals)
        throw std::invalid_argument("no pressure unit code");
    return *pascals;
}

float Convert(float value, std::uint8_t fromUnit, std::uint8_t toUnit)
{
    // Equal units return the value untouched, so rewriting the same unit adds no rounding.
    // Otherwise the product is formed in double and rounded once: 1 bar becomes 1 * 100000 / 1000
    // = 100 kPa.
    return fromUnit == toUnit ? value : static_cast<float>(value * Pascals(fromUnit) / Pascals(toUnit));
}
} // namespace

const CTransmitterModel::Settings CTransmitterModel::factory = {
    .pollingAddress = 0,
    .tag = PackAscii<6>("PT-101"),
    .descriptor = PackAscii<12>("PRESSURE"),
    .date = {15, 3, 121}, // 15 March 2021
    .message = PackAscii<24>(""),
    .finalAssemblyNumber = 0,
    .primaryUnit = 12, // kPa
    .upperRange = 100.0F,
    .lowerRange = 0.0F,
    .transferFunction = linear,
    .damping = 0.5F,
    .alarmSelection = 0, // high
    .secondaryUnit = 32, // degC
    .cutoffMode = 255,
    .dropoutPoint = 5.0F,
    .displayType = 255,
    .displayLower = 0.0F,
    .displayUpper = 100.0F,
    .height = 0.0F,
    .outputLowerLimit = -1.25F,
    .outputUpperLimit = 103.125F,
    .confDeType = 0,
    .confBoType = 0,
    .inputGain = 1.0,
    .inputOffset = 0.0,
    .lowerPointPressure = 0.0,
    .lowerPointReading = 0.0,
    .zeroOffset = 0.0,
    .zeroHistory = {noZeroCorrection, noZeroCorrection, noZeroCorrection, noZeroCorrection, noZeroCorrection},
    .zeroTotal = 0.0F,
    .zeroCount = 0,
    .outputTrimOffset = 0.0,
    .outputTrimGain = 1.0,
};

// Request length: the bytes that the command needs; more are ignored, fewer answer 5.
const CTransmitterModel::Command CTransmitterModel::commands[] = {
    {0, 0, false, &CTransmitterModel::ReadUniqueIdentifier},
    {1, 0, false, &CTransmitterModel::ReadPrimaryVariable},
    {2, 0, false, &CTransmitterModel::ReadCurrentAndPercent},
    {3, 0, false, &CTransmitterModel::ReadDynamicVariables},
    {6, 1, true, &CTransmitterModel::WritePollingAddress},
    {11, 6, false, &CTransmitterModel::ReadUniqueIdentifierByTag},
    {12, 0, false, &CTransmitterModel::ReadMessage},
    {13, 0, false, &CTransmitterModel::ReadTagDescriptorDate},
    {14, 0, false, &CTransmitterModel::ReadSensorInformation},
    {15, 0, false, &CTransmitterModel::ReadOutputInformation},
    {16, 0, false, &CTransmitterModel::ReadFinalAssemblyNumber},
    {17, 24, true, &CTransmitterModel::WriteMessage},
    {18, 21, true, &CTransmitterModel::WriteTagDescriptorDate},
    {19, 3, true, &CTransmitterModel::WriteFinalAssemblyNumber},
    {34, 4, true, &CTransmitterModel::WriteDamping},
    {35, 9, true, &CTransmitterModel::WriteRangeValues},
    {36, 0, true, &CTransmitterModel::SetUpperRangeValue},
    {37, 0, true, &CTransmitterModel::SetLowerRangeValue},
    {38, 0, true, &CTransmitterModel::ResetConfigurationChanged},
    {39, 1, true, &CTransmitterModel::ControlEeprom},
    {40, 4, true, &CTransmitterModel::EnterFixedCurrent},
    {43, 0, true, &CTransmitterModel::ZeroSensor},
    {44, 1, true, &CTransmitterModel::WritePrimaryUnit},
    {45, 4, true, &CTransmitterModel::TrimCurrentZero},
    {46, 4, true, &CTransmitterModel::TrimCurrentGain},
    {47, 1, true, &CTransmitterModel::WriteTransferFunction},
    {48, 0, false, &CTransmitterModel::ReadAdditionalStatus},
    {53, 2, true, &CTransmitterModel::WriteSecondaryUnit},
    {130, 5, true, &CTransmitterModel::CorrectUpperInput},
    {131, 5, true, &CTransmitterModel::CorrectLowerInput},
    {133, 0, true, &CTransmitterModel::ResetInputCorrection},
    {134, 0, false, &CTransmitterModel::ReadTypeCode},
    {176, 0, false, &CTransmitterModel::ReadCutoff},
    {177, 5, true, &CTransmitterModel::WriteCutoff},
    {178, 0, false, &CTransmitterModel::ReadHeight},
    {179, 4, true, &CTransmitterModel::WriteHeight},
    {180, 0, false, &CTransmitterModel::ReadDisplay},
    {181, 9, true, &CTransmitterModel::WriteDisplay},
    {182, 0, false, &CTransmitterModel::ReadOutputLimits},
    {183, 8, true, &CTransmitterModel::WriteOutputLimits},
    {184, 0, false, &CTransmitterModel::ReadConfDeType},
    {185, 1, true, &CTransmitterModel::WriteConfDeType},
    {186, 0, false, &CTransmitterModel::ReadConfBoType},
    {187, 1, true, &CTransmitterModel::WriteConfBoType},
    {190, 0, false, &CTransmitterModel::ReadStatusRecord},
    {191, 0, true, &CTransmitterModel::ClearStatusRecord},
    {192, 0, true, &CTransmitterModel::RestoreFactorySettings},
    {194, 0, false, &CTransmitterModel::ReadZeroCorrections},
};

// The first check that fails gives the answer, so their order matters. A damping write with 3
// bytes on a protected device gets 5, not 7, because its length is judged before the protection.
TransmitterAnswer CTransmitterModel::Execute(std::uint8_t command, std::span<const std::uint8_t> request)
{
    const auto row = std::find_if(std::begin(commands), std::end(commands),
                                  [command](const Command& c) { return c.number == command; });
    if (row == std::end(commands))
        return Refuse(commandNotImplemented);
    if (request.size() < row->requestBytes)
        return Refuse(tooFewDataBytes);
    if (row->writeProtected && m_writeProtect)
        return Refuse(inWriteProtectMode);
    // The length check above guarantees the handler the bytes its row promises, so a row's count
    // must cover what its handler reads.
    CWireReader reader(request);
    return (this->*row->handler)(reader);
}

std::uint8_t CTransmitterModel::DeviceStatus() const
{
    std::uint8_t status = 0;
    // A reading that is not a number fails the test too and raises the bit.
    if (!Within(ReadingPascals(), lowerSensorLimit, upperSensorLimit))
        status |= primaryVariableOutOfLimits;
    // Both cases cut the output off from the process. With a pending configuration change as well,
    // the byte is 0x08 | 0x40 = 0x48.
    if (Multidrop() || m_fixedCurrent)
        status |= analogOutputFixed;
    if (m_additionalStatus != 0)
        status |= moreStatusAvailable;
    if (m_configurationChanged)
        status |= configurationChanged;
    return status;
}

void CTransmitterModel::SetPressure(double value)
{
    // Converted once with the unit of this moment; a later change of the primary unit leaves the
    // applied pressure where it is.
    m_pressure = value * PrimaryUnitPascals();
}

void CTransmitterModel::SetPressure(double value, std::uint8_t pressureUnit)
{
    m_pressure = value * Pascals(pressureUnit);
}

void CTransmitterModel::SetTemperature(double value, std::uint8_t temperatureUnit)
{
    const auto kelvin = TemperatureToKelvin(value, temperatureUnit);
    if (!kelvin)
        throw std::invalid_argument("no temperature unit code");
    m_temperature = *kelvin;
}

void CTransmitterModel::SetAdditionalStatus(std::uint32_t bits)
{
    // The present bits are replaced, while the record gathers them: from a clear record, setting 1
    // and then 2 leaves 2 present and 3 recorded.
    m_additionalStatus = bits;
    m_statusRecord |= bits;
}

void CTransmitterModel::SetWriteProtect(bool on)
{
    m_writeProtect = on;
}

void CTransmitterModel::SetOutputError(double offsetMilliamperes, double gain)
{
    m_outputErrorOffset = offsetMilliamperes;
    m_outputErrorGain = gain;
}

// Two stages in a row: the trims the device knows, then the error of its simulated hardware. Both
// gains turn about 4 mA, so that the gain trim leaves the zero point alone. With an offset error
// of 0.1 mA a fixed 4 mA measures 4.1; the zero trim then sets its offset to -0.1, the drive
// becomes 3.9 and the loop returns to 4.0.
double CTransmitterModel::LoopCurrent() const
{
    const double drive = 4.0 + (AnalogValue() - 4.0) * m_settings.outputTrimGain + m_settings.outputTrimOffset;
    return 4.0 + (drive - 4.0) * m_outputErrorGain + m_outputErrorOffset;
}

std::uint8_t CTransmitterModel::PollingAddress() const
{
    return m_settings.pollingAddress;
}

double CTransmitterModel::PrimaryUnitPascals() const
{
    return Pascals(m_settings.primaryUnit);
}

// The input line of gain and offset acts on the applied pressure first, and the zero offset is
// added last. The input corrections have to take that zero offset off again before they fit the
// line.
double CTransmitterModel::ReadingPascals() const
{
    return m_settings.inputGain * m_pressure + m_settings.inputOffset + m_settings.zeroOffset;
}

double CTransmitterModel::PrimaryValue() const
{
    return ReadingPascals() / PrimaryUnitPascals();
}

// Position of the value in the range, 0 at the lower and 1 at the upper end. At 25 kPa a range
// with lower 0 and upper 100 gives 0.25, and the reversed one with lower 100 and upper 0 gives (25
// - 100) / (0 - 100) = 0.75.
double CTransmitterModel::RangeFraction() const
{
    const double fraction = (PrimaryValue() - m_settings.lowerRange) / (m_settings.upperRange - m_settings.lowerRange);
    // A value that is not a number has to leave here, since the comparison below would turn it
    // into 0.
    if (m_settings.transferFunction != squareRoot || std::isnan(fraction))
        return fraction;
    // Negative fractions have no real root and count as 0; a fraction of 0.25 becomes 0.5, or 12
    // mA instead of 8.
    return fraction > 0.0 ? std::sqrt(fraction) : 0.0;
}

// Multidrop wins over a fixed current, and that over the process. The process value is not
// limited: 110 percent of range gives 4 + 16 * 1.1 = 21.6 mA.
double CTransmitterModel::AnalogValue() const
{
    if (Multidrop())
        return 4.0;
    if (m_fixedCurrent)
        return *m_fixedCurrent;
    return 4.0 + 16.0 * RangeFraction();
}

TransmitterAnswer CTransmitterModel::Identity() const
{
    // Twelve bytes, shared by commands 0 and 11. The hardware revision is shifted above the three
    // signaling bits, so 1 and 0 make the byte 8.
    return Answer(CWireWriter()
                      .Byte(expansionCode)
                      .Byte(manufacturerId)
                      .Byte(deviceType)
                      .Byte(requestPreambles)
                      .Byte(universalRevision)
                      .Byte(deviceRevision)
                      .Byte(softwareRevision)
                      .Byte(static_cast<std::uint8_t>(hardwareRevision << 3 | physicalSignalingCode))
                      .Byte(deviceFlags)
                      .UInt24(deviceId)
                      .Take());
}

// Every accepted change of a setting raises "configuration changed" until command 38.
TransmitterAnswer CTransmitterModel::Changed(std::vector<std::uint8_t> data, std::uint8_t responseCode)
{
    // Also raised when the code is a warning, as the setting has been stored by then.
    m_configurationChanged = true;
    return Answer(std::move(data), responseCode);
}

// A multidrop device parks its current at 4 mA; a fixed current does not survive the change.
void CTransmitterModel::LeaveFixedCurrentInMultidrop()
{
    // Callers store the new settings first, so that the test sees the new polling address.
    if (Multidrop())
        m_fixedCurrent.reset();
}

TransmitterAnswer CTransmitterModel::ReadUniqueIdentifier(CWireReader&)
{
    return Identity();
}

TransmitterAnswer CTransmitterModel::ReadPrimaryVariable(CWireReader&)
{
    return Answer(CWireWriter().Byte(m_settings.primaryUnit).Float(PrimaryValue()).Take());
}

TransmitterAnswer CTransmitterModel::ReadCurrentAndPercent(CWireReader&)
{
    // The percentage follows the process even while the current is fixed: a fixed 4 mA at half
    // range answers 4.0 and 50.
    return Answer(CWireWriter().Float(AnalogValue()).Float(100.0 * RangeFraction()).Take());
}

TransmitterAnswer CTransmitterModel::ReadDynamicVariables(CWireReader&)
{
    const auto temperature = TemperatureFromKelvin(m_temperature, m_settings.secondaryUnit);
    // The pressure and the temperature each follow their unit code; 298.15 K is sent as 25 when
    // the unit is degC.
    return Answer(CWireWriter()
                      .Float(AnalogValue())
                      .Byte(m_settings.primaryUnit)
                      .Float(PrimaryValue())
                      .Byte(m_settings.secondaryUnit)
                      .Float(temperature.value_or(NAN))
                      .Take());
}

TransmitterAnswer CTransmitterModel::WritePollingAddress(CWireReader& in)
{
    const auto address = in.Byte();
    if (address > 15)
        return Refuse(invalidSelection);
    m_settings.pollingAddress = address;
    LeaveFixedCurrentInMultidrop();
    return Changed(CWireWriter().Byte(address).Take());
}

// A device whose tag differs keeps silent, as on a multidrop line.
TransmitterAnswer CTransmitterModel::ReadUniqueIdentifierByTag(CWireReader& in)
{
    // Compared in the packed form in which the tag is stored, so no decoding is needed. The false
    // flag tells the caller to send nothing, response code included.
    if (in.Bytes<6>() != m_settings.tag)
        return {false, success, {}};
    return Identity();
}

TransmitterAnswer CTransmitterModel::ReadMessage(CWireReader&)
{
    return Answer(CWireWriter().Bytes(m_settings.message).Take());
}

TransmitterAnswer CTransmitterModel::ReadTagDescriptorDate(CWireReader&)
{
    return Answer(CWireWriter().Bytes(m_settings.tag).Bytes(m_settings.descriptor).Bytes(m_settings.date).Take());
}

TransmitterAnswer CTransmitterModel::ReadSensorInformation(CWireReader&)
{
    // The limits are constants in pascals and are scaled to the current unit: in kPa they read
    // 200, -100 and 2.
    const double unit = PrimaryUnitPascals();
    return Answer(CWireWriter()
                      .UInt24(sensorSerialNumber)
                      .Byte(m_settings.primaryUnit)
                      .Float(upperSensorLimit / unit)
                      .Float(lowerSensorLimit / unit)
                      .Float(minimumSpan / unit)
                      .Take());
}

// The range values share the unit of the primary variable.
TransmitterAnswer CTransmitterModel::ReadOutputInformation(CWireReader&)
{
    return Answer(CWireWriter()
                      .Byte(m_settings.alarmSelection)
                      .Byte(m_settings.transferFunction)
                      .Byte(m_settings.primaryUnit)
                      .Float(m_settings.upperRange)
                      .Float(m_settings.lowerRange)
                      .Float(m_settings.damping)
                      .Byte(m_writeProtect ? 1 : 0)
                      .Byte(privateLabelDistributor)
                      .Take());
}

TransmitterAnswer CTransmitterModel::ReadFinalAssemblyNumber(CWireReader&)
{
    return Answer(CWireWriter().UInt24(m_settings.finalAssemblyNumber).Take());
}

TransmitterAnswer CTransmitterModel::WriteMessage(CWireReader& in)
{
    m_settings.message = in.Bytes<24>();
    return Changed(CWireWriter().Bytes(m_settings.message).Take());
}

TransmitterAnswer CTransmitterModel::WriteTagDescriptorDate(CWireReader& in)
{
    m_settings.tag = in.Bytes<6>();
    m_settings.descriptor = in.Bytes<12>();
    m_settings.date = in.Bytes<3>();
    return Changed(CWireWriter().Bytes(m_settings.tag).Bytes(m_settings.descriptor).Bytes(m_settings.date).Take());
}

TransmitterAnswer CTransmitterModel::WriteFinalAssemblyNumber(CWireReader& in)
{
    m_settings.finalAssemblyNumber = in.UInt24();
    return Changed(CWireWriter().UInt24(m_settings.finalAssemblyNumber).Take());
}

TransmitterAnswer CTransmitterModel::WriteDamping(CWireReader& in)
{
    const float damping = in.Float();
    // Written as a negated comparison so that a value that is not a number is refused here; a
    // plain greater-than would let it pass both tests. 0 and 128 themselves are accepted.
    if (!(damping <= 128.0F))
        return Refuse(passedParameterTooLarge);
    if (damping < 0.0F)
        return Refuse(passedParameterTooSmall);
    m_settings.damping = damping;
    return Changed(CWireWriter().Float(damping).Take());
}

// The values may come in any pressure unit; the device keeps them in the primary unit and
// answers with what it kept. A reversed range (upper below lower) is a range like any other.
TransmitterAnswer CTransmitterModel::WriteRangeValues(CWireReader& in)
{
    const auto unit = in.Byte();
    const float upper = in.Float();
    const float lower = in.Float();
    const auto pascals = PascalsPerUnit(unit);
    if (!pascals)
        return Refuse(invalidSelection);
    // The limits are judged in pascals before anything is stored, so a refusal leaves the old
    // range whole. A value that is not a number counts as too high.
    const double upperPa = upper * *pascals;
    const double lowerPa = lower * *pascals;
    const bool lowerHigh = !(lowerPa <= upperSensorLimit);
    const bool lowerLow = lowerPa < lowerSensorLimit;
    const bool upperHigh = !(upperPa <= upperSensorLimit);
    const bool upperLow = upperPa < lowerSensorLimit;
    // Tested first, since the lower value's own code would otherwise hide that both are out: 300
    // and 250 kPa answer 13, not 9.
    if ((lowerHigh || lowerLow) && (upperHigh || upperLow))
        return Refuse(rangeValuesOutOfLimits);
    if (lowerHigh)
        return Refuse(lowerRangeValueTooHigh);
    if (lowerLow)
        return Refuse(lowerRangeValueTooLow);
    if (upperHigh)
        return Refuse(upperRangeValueTooHigh);
    if (upperLow)
        return Refuse(upperRangeValueTooLow);
    // No span at all would leave the output undefined: refused, where a small span is only warned.
    if (upperPa == lowerPa)
        return Refuse(spanTooSmall);
    m_settings.upperRange = Convert(upper, unit, m_settings.primaryUnit);
    m_settings.lowerRange = Convert(lower, unit, m_settings.primaryUnit);
    // The range is already stored at this point; 0 to 1 kPa spans 1000 Pa, below the 2000 Pa
    // minimum, and is kept with code 14.
    const auto code = std::abs(upperPa - lowerPa) < minimumSpan ? spanTooSmall : success;
    return Changed(
        CWireWriter().Byte(m_settings.primaryUnit).Float(m_settings.upperRange).Float(m_settings.lowerRange).Take(),
        code);
}

// Takes the present reading as the upper end and leaves the lower end alone, so the span changes.
// With a lower end of 0 and 50 kPa applied the range becomes 0 to 50 kPa.
TransmitterAnswer CTransmitterModel::SetUpperRangeValue(CWireReader&)
{
    const double reading = ReadingPascals();
    if (!(reading <= upperSensorLimit))
        return Refuse(appliedProcessTooHigh);
    if (reading < lowerSensorLimit)
        return Refuse(appliedProcessTooLow);
    const auto upper = static_cast<float>(PrimaryValue());
    // Compared as float, the type the range is kept in, so that ends which would be stored equal
    // are refused.
    if (upper == m_settings.lowerRange)
        return Refuse(spanTooSmall);
    m_settings.upperRange = upper;
    const double span = std::abs(upper - m_settings.lowerRange) * PrimaryUnitPascals();
    return Changed({}, span < minimumSpan ? spanTooSmall : success);
}

// The span stays; when that pushes the upper range value past a sensor limit, it stops there.
TransmitterAnswer CTransmitterModel::SetLowerRangeValue(CWireReader&)
{
    const double reading = ReadingPascals();
    if (!(reading <= upperSensorLimit))
        return Refuse(appliedProcessTooHigh);
    if (reading < lowerSensorLimit)
        return Refuse(appliedProcessTooLow);
    const double unit = PrimaryUnitPascals();
    const double span = static_cast<double>(m_settings.upperRange) - m_settings.lowerRange;
    const auto lower = static_cast<float>(PrimaryValue());
    // With a range of 0 to 100 kPa and 150 kPa applied, 250 is wanted, the clamp gives 200, and
    // the range becomes 150 to 200 kPa with code 14.
    const double wantedUpper = lower + span;
    const double upper = std::clamp(wantedUpper, lowerSensorLimit / unit, upperSensorLimit / unit);
    // Clamping can bring the upper end onto the lower one, as at 200 kPa applied, which would
    // leave no span. The sign of the old span tells which limit was hit.
    if (static_cast<float>(upper) == lower)
        return Refuse(span > 0.0 ? appliedProcessTooHigh : appliedProcessTooLow);
    m_settings.lowerRange = lower;
    m_settings.upperRange = static_cast<float>(upper);
    return Changed({}, upper != wantedUpper ? upperRangeValuePushedOverLimit : success);
}

TransmitterAnswer CTransmitterModel::ResetConfigurationChanged(CWireReader&)
{
    // Answers without Changed, which would raise the flag again at once.
    m_configurationChanged = false;
    return Answer({});
}

TransmitterAnswer CTransmitterModel::ControlEeprom(CWireReader& in)
{
    constexpr std::uint8_t burn = 0;
    constexpr std::uint8_t restore = 1;
    const auto select = in.Byte();
    const auto reply = CWireWriter().Byte(select).Take();
    switch (select)
    {
    // Copying to the second set alters no active setting, so the flag stays as it is; restoring
    // does go through Changed.
    case burn: m_eeprom = m_settings; return Answer(reply);
    case restore:
        m_settings = m_eeprom;
        // The restored set may carry another polling address, which can put the device in
        // multidrop.
        LeaveFixedCurrentInMultidrop();
        return Changed(reply);
    default: return Refuse(invalidSelection);
    }
}

// 0.0 leaves fixed current mode; the reply carries the current that the device now drives.
TransmitterAnswer CTransmitterModel::EnterFixedCurrent(CWireReader& in)
{
    const float current = in.Float();
    if (Multidrop())
        return Refuse(inMultidropMode);
    // Has to come before the range test, where 0 would be refused as too small.
    if (current == 0.0F)
    {
        m_fixedCurrent.reset();
        return Answer(CWireWriter().Float(current).Take());
    }
    if (!(current <= highestFixedCurrent))
        return Refuse(passedParameterTooLarge);
    if (current < lowestFixedCurrent)
        return Refuse(passedParameterTooSmall);
    // Kept outside the settings and answered without Changed: a fixed current is a mode, so it is
    // not burned, restored or flagged as a configuration change.
    m_fixedCurrent = current;
    return Answer(CWireWriter().Float(current).Take());
}

// The zero moves the reading at the applied process to 0 and enters the history of corrections.
TransmitterAnswer CTransmitterModel::ZeroSensor(CWireReader&)
{
    const double reading = ReadingPascals();
    if (!(reading <= zeroWindow))
        return Refuse(appliedProcessTooHigh);
    if (reading < -zeroWindow)
        return Refuse(appliedProcessTooLow);
    auto& s = m_settings;
    // The reading already holds the old offset, so subtracting it brings the present reading to 0:
    // 500 Pa read now adds -500 to the offset.
    s.zeroOffset -= reading;
    // The oldest entry drops out and slot 0 is freed for the newest.
    std::shift_right(s.zeroHistory.begin(), s.zeroHistory.end(), 1);
    // Corrections are kept as fractions of the upper sensor limit: -500 / 200000 = -0.0025.
    s.zeroHistory[0] = static_cast<float>(-reading / upperSensorLimit);
    s.zeroTotal = static_cast<float>(s.zeroOffset / upperSensorLimit);
    // Stops at 127, the largest value of a signed byte, instead of wrapping to a negative count.
    s.zeroCount = static_cast<std::int8_t>(std::min(s.zeroCount + 1, 127));
    return Changed({});
}

// A new unit converts the range values; the sensor values follow by themselves.
TransmitterAnswer CTransmitterModel::WritePrimaryUnit(CWireReader& in)
{
    const auto unit = in.Byte();
    if (!PascalsPerUnit(unit))
        return Refuse(invalidSelection);
    // Both ends are converted while the old unit is still stored; setting the new unit first would
    // make the conversion do nothing. From kPa to bar, 100 becomes 1.
    m_settings.upperRange = Convert(m_settings.upperRange, m_settings.primaryUnit, unit);
    m_settings.lowerRange = Convert(m_settings.lowerRange, m_settings.primaryUnit, unit);
    m_settings.primaryUnit = unit;
    return Changed(CWireWriter().Byte(unit).Take());
}

// The request carries what the reference meter reads while the device drives its fixed current
// at `point` mA; `adjust` applies a reading that lies within the trim window about it.
TransmitterAnswer CTransmitterModel::TrimCurrent(CWireReader& in, double point, void (*adjust)(Settings&, float))
{
    const float measured = in.Float();
    if (Multidrop())
        return Refuse(inMultidropMode);
    // A trim needs the device to hold the point itself; 1e-4 mA of slack covers rounding in the
    // requested current.
    if (!m_fixedCurrent || std::abs(*m_fixedCurrent - point) > 1e-4)
        return Refuse(notInProperCurrentMode);
    // For the 20 mA point the window admits 19 to 21, which keeps the divisor of the gain trim
    // between 15 and 17, away from 0.
    if (!(measured <= point + outputTrimWindow))
        return Refuse(passedParameterTooLarge);
    if (measured < point - outputTrimWindow)
        return Refuse(passedParameterTooSmall);
    adjust(m_settings, measured);
    return Changed(CWireWriter().Float(measured).Take());
}

TransmitterAnswer CTransmitterModel::TrimCurrentZero(CWireReader& in)
{
    return TrimCurrent(in, 4.0,
                       [](Settings& settings, float measured) { settings.outputTrimOffset -= measured - 4.0; });
}

// The gain turns about the 4 mA point.
TransmitterAnswer CTransmitterModel::TrimCurrentGain(CWireReader& in)
{
    // A reading of 20.5 mA multiplies the gain by 16 / 16.5, about 0.97. Factors accumulate, so a
    // second trim refines the first.
    return TrimCurrent(in, 20.0,
                       [](Settings& settings, float measured) { settings.outputTrimGain *= 16.0 / (measured - 4.0); });
}

TransmitterAnswer CTransmitterModel::WriteTransferFunction(CWireReader& in)
{
    const auto function = in.Byte();
    if (function != linear && function != squareRoot)
        return Refuse(invalidSelection);
    m_settings.transferFunction = function;
    return Changed(CWireWriter().Byte(function).Take());
}

TransmitterAnswer CTransmitterModel::ReadAdditionalStatus(CWireReader&)
{
    return Answer(CWireWriter().UInt32(m_additionalStatus).Take());
}

TransmitterAnswer CTransmitterModel::WriteSecondaryUnit(CWireReader& in)
{
    const auto variable = in.Byte();
    const auto unit = in.Byte();
    if (variable != secondaryVariable)
        return Refuse(invalidTransmitterVariable);
    // The 0.0 is a dummy: the conversion is called just to learn whether the code has a row in the
    // temperature table.
    if (!TemperatureToKelvin(0.0, unit))
        return Refuse(invalidUnits);
    m_settings.secondaryUnit = unit;
    return Changed(CWireWriter().Byte(variable).Byte(unit).Take());
}

// The process applied now is the given upper value: the input line turns about its lower point.
TransmitterAnswer CTransmitterModel::CorrectUpperInput(CWireReader& in)
{
    const auto unit = in.Byte();
    const float value = in.Float();
    const auto pascals = PascalsPerUnit(unit);
    if (!pascals)
        return Refuse(deviceSpecificCommandError);
    auto& s = m_settings;
    // The zero offset is added after the input line, so it is taken off here to get what the line
    // itself must yield.
    const double reading = value * *pascals - s.zeroOffset;
    // Slope from the stored lower point to the present one: with the lower point at 0 and 0, 100
    // kPa applied and 102 given, it is 1.02. If the applied pressure equals that of the lower
    // point, the floating-point division gives an infinity or not a number, and the window tests
    // refuse both.
    const double gain = (reading - s.lowerPointReading) / (m_pressure - s.lowerPointPressure);
    if (!(gain <= highestCorrectionGain))
        return Refuse(passedParameterTooLarge);
    if (gain < lowestCorrectionGain)
        return Refuse(passedParameterTooSmall);
    s.inputGain = gain;
    // Chosen so that the line still passes through the lower point whatever the new gain is.
    s.inputOffset = s.lowerPointReading - gain * s.lowerPointPressure;
    return Changed(CWireWriter().Byte(unit).Float(value).Take());
}

// The process applied now is the given lower value: the input line moves to pass through it.
TransmitterAnswer CTransmitterModel::CorrectLowerInput(CWireReader& in)
{
    const auto unit = in.Byte();
    const float value = in.Float();
    const auto pascals = PascalsPerUnit(unit);
    if (!pascals)
        return Refuse(deviceSpecificCommandError);
    auto& s = m_settings;
    const double reading = value * *pascals - s.zeroOffset;
    // The gain stays and the line shifts: 10 kPa applied and 10.5 given at gain 1 make an offset
    // of 500 Pa.
    const double offset = reading - s.inputGain * m_pressure;
    if (!(offset <= correctionOffsetWindow))
        return Refuse(passedParameterTooLarge);
    if (offset < -correctionOffsetWindow)
        return Refuse(passedParameterTooSmall);
    s.inputOffset = offset;
    // Remembered as the pivot for a later upper correction. In the other order the shift made here
    // would move the line off the upper point fitted before.
    s.lowerPointPressure = m_pressure;
    s.lowerPointReading = reading;
    return Changed(CWireWriter().Byte(unit).Float(value).Take());
}

TransmitterAnswer CTransmitterModel::ResetInputCorrection(CWireReader&)
{
    // The lower point goes back as well, as a later upper correction would otherwise turn about a
    // point of the old line. The zero offset and its history are left alone.
    m_settings.inputGain = factory.inputGain;
    m_settings.inputOffset = factory.inputOffset;
    m_settings.lowerPointPressure = factory.lowerPointPressure;
    m_settings.lowerPointReading = factory.lowerPointReading;
    return Changed({});
}

TransmitterAnswer CTransmitterModel::ReadTypeCode(CWireReader&)
{
    return Answer(CWireWriter().Byte(typeCode).Bytes(promId).Take());
}

TransmitterAnswer CTransmitterModel::ReadCutoff(CWireReader&)
{
    return Answer(CWireWriter().Byte(m_settings.cutoffMode).Float(m_settings.dropoutPoint).Take());
}

TransmitterAnswer CTransmitterModel::WriteCutoff(CWireReader& in)
{
    const auto mode = in.Byte();
    const float dropout = in.Float();
    // Both fields are checked before either is stored, so a refused request changes nothing; a
    // dropout that is not a number is refused as well.
    if (!OneOf(mode, {255, 0, 1, 2, 3}) || !Within(dropout, 0.0F, 20.0F))
        return Refuse(deviceSpecificCommandError);
    m_settings.cutoffMode = mode;
    m_settings.dropoutPoint = dropout;
    return Changed(CWireWriter().Byte(mode).Float(dropout).Take());
}

TransmitterAnswer CTransmitterModel::ReadHeight(CWireReader&)
{
    return Answer(CWireWriter().Float(m_settings.height).Take());
}

TransmitterAnswer CTransmitterModel::WriteHeight(CWireReader& in)
{
    const float height = in.Float();
    if (!Within(height, -30.0F, 30.0F))
        return Refuse(deviceSpecificCommandError);
    m_settings.height = height;
    return Changed(CWireWriter().Float(height).Take());
}

TransmitterAnswer CTransmitterModel::ReadDisplay(CWireReader&)
{
    return Answer(CWireWriter()
                      .Byte(m_settings.displayType)
                      .Float(m_settings.displayLower)
                      .Float(m_settings.displayUpper)
                      .Take());
}

TransmitterAnswer CTransmitterModel::WriteDisplay(CWireReader& in)
{
    const auto type = in.Byte();
    const float lower = in.Float();
    const float upper = in.Float();
    if (!OneOf(type, {27, 29, 253, 255}) || !Within(lower, -19999.0F, 19999.0F) || !Within(upper, -19999.0F, 19999.0F))
        return Refuse(deviceSpecificCommandError);
    m_settings.displayType = type;
    m_settings.displayLower = lower;
    m_settings.displayUpper = upper;
    return Changed(CWireWriter().Byte(type).Float(lower).Float(upper).Take());
}

TransmitterAnswer CTransmitterModel::ReadOutputLimits(CWireReader&)
{
    return Answer(CWireWriter().Float(m_settings.outputLowerLimit).Float(m_settings.outputUpperLimit).Take());
}

// The limits are kept in percent; the device does not act on them.
TransmitterAnswer CTransmitterModel::WriteOutputLimits(CWireReader& in)
{
    const float lower = in.Float();
    const float upper = in.Float();
    // The two windows do not overlap, so the lower limit ends up below the upper one without a
    // separate test. In current, the factory limits of -1.25 and 103.125 percent are 3.8 and 20.5
    // mA.
    if (!Within(lower, -5.0F, 49.999F) || !Within(upper, 50.0F, 105.0F))
        return Refuse(deviceSpecificCommandError);
    m_settings.outputLowerLimit = lower;
    m_settings.outputUpperLimit = upper;
    return Changed(CWireWriter().Float(lower).Float(upper).Take());
}

TransmitterAnswer CTransmitterModel::ReadConfDeType(CWireReader&)
{
    // The braces build a vector holding this one byte, not a vector of that length.
    return Answer({m_settings.confDeType});
}

TransmitterAnswer CTransmitterModel::WriteConfDeType(CWireReader& in)
{
    const auto type = in.Byte();
    if (!OneOf(type, {0, 1}))
        return Refuse(deviceSpecificCommandError);
    m_settings.confDeType = type;
    return Changed({type});
}

TransmitterAnswer CTransmitterModel::ReadConfBoType(CWireReader&)
{
    return Answer({m_settings.confBoType});
}

TransmitterAnswer CTransmitterModel::WriteConfBoType(CWireReader& in)
{
    const auto type = in.Byte();
    if (!OneOf(type, {0, 64, 192}))
        return Refuse(deviceSpecificCommandError);
    m_settings.confBoType = type;
    return Changed({type});
}

TransmitterAnswer CTransmitterModel::ReadStatusRecord(CWireReader&)
{
    return Answer(CWireWriter().UInt32(m_statusRecord).Take());
}

// Conditions that are still present stay in the record.
TransmitterAnswer CTransmitterModel::ClearStatusRecord(CWireReader&)
{
    // Present bits of 2 with a record of 3 leave a record of 2.
    m_statusRecord = m_additionalStatus;
    return Answer({});
}

TransmitterAnswer CTransmitterModel::RestoreFactorySettings(CWireReader&)
{
    // The burned copy is overwritten too, so a later restore by command 39 cannot bring back the
    // former settings. A fixed current and the applied process are not settings and survive.
    m_settings = factory;
    m_eeprom = factory;
    return Changed({});
}

TransmitterAnswer CTransmitterModel::ReadZeroCorrections(CWireReader&)
{
    CWireWriter out;
    // Walks backwards because slot 0 holds the newest correction: the oldest goes out first and
    // the newest just before the total. Unused slots are sent as the empty pattern.
    for (auto slot = m_settings.zeroHistory.rbegin(); slot != m_settings.zeroHistory.rend(); ++slot)
        out.Float(*slot);
    return Answer(out.Float(m_settings.zeroTotal).Byte(static_cast<std::uint8_t>(m_settings.zeroCount)).Take());
}
