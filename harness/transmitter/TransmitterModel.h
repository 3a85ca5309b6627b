#pragma once
// The instrument behind the simulated transmitter: a HART pressure transmitter of the Quolan
// family with its settings, its process input and its loop current. It knows nothing of threads,
// logs or injected faults; CSimulatedTransmitter adds those.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class CWireReader;

// What the instrument answers to one command. A device that does not answer (command 11 with
// another device's tag) leaves `answered` false.
struct TransmitterAnswer
{
    bool answered = true;
    std::uint8_t responseCode = 0;
    std::vector<std::uint8_t> data;
};

class CTransmitterModel
{
public:
    // Runs one command on the instrument. Unknown commands answer 64, "command not implemented".
    TransmitterAnswer Execute(std::uint8_t command, std::span<const std::uint8_t> request);
    // The field-device status byte as it stands now, after the last command.
    std::uint8_t DeviceStatus() const;

    // Process side, in the given unit code or in the primary variable's present unit.
    // An unknown unit code throws std::invalid_argument.
    void SetPressure(double value);
    void SetPressure(double value, std::uint8_t pressureUnit);
    void SetTemperature(double value, std::uint8_t temperatureUnit);
    // The 32 bits of device-specific status that command 48 reports; nonzero raises "more status
    // available" and latches into the status record of command 190.
    void SetAdditionalStatus(std::uint32_t bits);
    // The write-protect jumper.
    void SetWriteProtect(bool on);
    // Error of the output stage before any trim: loop current = 4 + (drive - 4) * gain + offset.
    void SetOutputError(double offsetMilliamperes, double gain);

    // What a meter in the loop reads, in mA: the device's analog value through trims and error.
    double LoopCurrent() const;
    // The current that command 40 fixed, until it is left (a 0.0 request or a change to multidrop).
    std::optional<float> FixedCurrent() const { return m_fixedCurrent; }
    std::uint8_t PollingAddress() const;

private:
    // Everything the device keeps in non-volatile memory; command 39 burns and restores it,
    // command 192 returns it to the factory's.
    struct Settings
    {
        std::uint8_t pollingAddress;
        std::array<std::uint8_t, 6> tag;
        std::array<std::uint8_t, 12> descriptor;
        std::array<std::uint8_t, 3> date;
        std::array<std::uint8_t, 24> message;
        std::uint32_t finalAssemblyNumber;
        std::uint8_t primaryUnit;
        float upperRange; // in the primary unit
        float lowerRange;
        std::uint8_t transferFunction;
        float damping;
        std::uint8_t alarmSelection;
        std::uint8_t secondaryUnit;
        std::uint8_t cutoffMode;
        float dropoutPoint;
        std::uint8_t displayType;
        float displayLower;
        float displayUpper;
        float height;
        float outputLowerLimit;
        float outputUpperLimit;
        std::uint8_t confDeType;
        std::uint8_t confBoType;
        // Reading = input gain * pressure + input offset + zero offset, in pascals. The input
        // correction (131, then 130) is a line through two points; the upper point turns it about
        // the lower point, the pressure of the last lower correction and its reading then.
        double inputGain;
        double inputOffset;
        double lowerPointPressure;
        double lowerPointReading;
        double zeroOffset;
        // Zero corrections as fractions of the upper sensor limit, newest first.
        std::array<float, 5> zeroHistory;
        float zeroTotal;
        std::int8_t zeroCount;
        // Output trims (45, 46): drive = 4 + (analog value - 4) * gain + offset.
        double outputTrimOffset;
        double outputTrimGain;
    };
    static const Settings factory;

    using Handler = TransmitterAnswer (CTransmitterModel::*)(CWireReader&);
    struct Command
    {
        std::uint8_t number;
        std::uint8_t requestBytes;
        bool writeProtected; // refused with 7 while the jumper is set
        Handler handler;
    };
    static const Command commands[];

    TransmitterAnswer ReadUniqueIdentifier(CWireReader&);
    TransmitterAnswer ReadPrimaryVariable(CWireReader&);
    TransmitterAnswer ReadCurrentAndPercent(CWireReader&);
    TransmitterAnswer ReadDynamicVariables(CWireReader&);
    TransmitterAnswer WritePollingAddress(CWireReader&);
    TransmitterAnswer ReadUniqueIdentifierByTag(CWireReader&);
    TransmitterAnswer ReadMessage(CWireReader&);
    TransmitterAnswer ReadTagDescriptorDate(CWireReader&);
    TransmitterAnswer ReadSensorInformation(CWireReader&);
    TransmitterAnswer ReadOutputInformation(CWireReader&);
    TransmitterAnswer ReadFinalAssemblyNumber(CWireReader&);
    TransmitterAnswer WriteMessage(CWireReader&);
    TransmitterAnswer WriteTagDescriptorDate(CWireReader&);
    TransmitterAnswer WriteFinalAssemblyNumber(CWireReader&);
    TransmitterAnswer WriteDamping(CWireReader&);
    TransmitterAnswer WriteRangeValues(CWireReader&);
    TransmitterAnswer SetUpperRangeValue(CWireReader&);
    TransmitterAnswer SetLowerRangeValue(CWireReader&);
    TransmitterAnswer ResetConfigurationChanged(CWireReader&);
    TransmitterAnswer ControlEeprom(CWireReader&);
    TransmitterAnswer EnterFixedCurrent(CWireReader&);
    TransmitterAnswer ZeroSensor(CWireReader&);
    TransmitterAnswer WritePrimaryUnit(CWireReader&);
    TransmitterAnswer TrimCurrentZero(CWireReader&);
    TransmitterAnswer TrimCurrentGain(CWireReader&);
    TransmitterAnswer TrimCurrent(CWireReader& in, double point, void (*adjust)(Settings&, float));
    TransmitterAnswer WriteTransferFunction(CWireReader&);
    TransmitterAnswer ReadAdditionalStatus(CWireReader&);
    TransmitterAnswer WriteSecondaryUnit(CWireReader&);
    TransmitterAnswer CorrectUpperInput(CWireReader&);
    TransmitterAnswer CorrectLowerInput(CWireReader&);
    TransmitterAnswer ResetInputCorrection(CWireReader&);
    TransmitterAnswer ReadTypeCode(CWireReader&);
    TransmitterAnswer ReadCutoff(CWireReader&);
    TransmitterAnswer WriteCutoff(CWireReader&);
    TransmitterAnswer ReadHeight(CWireReader&);
    TransmitterAnswer WriteHeight(CWireReader&);
    TransmitterAnswer ReadDisplay(CWireReader&);
    TransmitterAnswer WriteDisplay(CWireReader&);
    TransmitterAnswer ReadOutputLimits(CWireReader&);
    TransmitterAnswer WriteOutputLimits(CWireReader&);
    TransmitterAnswer ReadConfDeType(CWireReader&);
    TransmitterAnswer WriteConfDeType(CWireReader&);
    TransmitterAnswer ReadConfBoType(CWireReader&);
    TransmitterAnswer WriteConfBoType(CWireReader&);
    TransmitterAnswer ReadStatusRecord(CWireReader&);
    TransmitterAnswer ClearStatusRecord(CWireReader&);
    TransmitterAnswer RestoreFactorySettings(CWireReader&);
    TransmitterAnswer ReadZeroCorrections(CWireReader&);

    TransmitterAnswer Identity() const;
    TransmitterAnswer Changed(std::vector<std::uint8_t> data, std::uint8_t responseCode = 0);
    void LeaveFixedCurrentInMultidrop();

    bool Multidrop() const { return m_settings.pollingAddress != 0; }
    double PrimaryUnitPascals() const;
    double ReadingPascals() const; // the corrected sensor reading
    double PrimaryValue() const;   // the reading in the primary unit
    double RangeFraction() const;  // after the transfer function; 1 is the upper range value
    double AnalogValue() const;    // the current the device means to drive, in mA

    Settings m_settings = factory;
    Settings m_eeprom = factory;
    double m_pressure = 0.0;       // Pa
    double m_temperature = 298.15; // K
    std::optional<float> m_fixedCurrent;
    bool m_configurationChanged = false;
    bool m_writeProtect = false;
    std::uint32_t m_additionalStatus = 0;
    std::uint32_t m_statusRecord = 0;
    double m_outputErrorOffset = 0.0;
    double m_outputErrorGain = 1.0;
};
