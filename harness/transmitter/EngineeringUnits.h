#pragma once
// The engineering units that the simulated transmitter understands: the twelve pressure units of
// its primary variable and the four temperature units of its second variable, by HART unit code.
#include <cstdint>
#include <optional>

// Pascals in one unit of the code, or nothing for a code that is no pressure unit of the device.
std::optional<double> PascalsPerUnit(std::uint8_t unitCode);

// Temperatures are affine: kelvin = (value + offset) * scale.
std::optional<double> TemperatureToKelvin(double value, std::uint8_t unitCode);
std::optional<double> TemperatureFromKelvin(double kelvin, std::uint8_t unitCode);
