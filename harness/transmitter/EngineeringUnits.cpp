/*
 * Converts pressures to pascals and temperatures to and from kelvin by looking up a unit code in
 * two constant tables. The conversions share one search, and a code without a row gives an empty
 * result instead of an exception, so callers decide how to refuse it. Pressures need one factor,
 * while temperatures need an offset as well as a scale.
 */
#include "harness/transmitter/EngineeringUnits.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr double standardGravity = 9.80665; // m/s^2
constexpr double inch = 0.0254;             // m
constexpr double pound = 0.45359237;        // kg
constexpr double waterAt68F = 998.2071;     // kg/m^3, the reference of the HART water-column units
constexpr double mercuryAt0C = 13595.1;     // kg/m^3
// Pressure under a column 1 mm high: height times density times gravity.
constexpr double millimetreOfWater = 0.001 * waterAt68F * standardGravity;
constexpr double millimetreOfMercury = 0.001 * mercuryAt0C * standardGravity;

struct PressureUnit
{
    std::uint8_t code;
    double pascals;
};

constexpr PressureUnit pressureUnits[] = {
    {1, inch* waterAt68F* standardGravity},      // inH2O at 68 degF, about 248.64 Pa
    {2, inch* mercuryAt0C* standardGravity},     // inHg at 0 degC, about 3386.39 Pa
    {4, millimetreOfWater},                      // mmH2O at 68 degF, about 9.789 Pa
    {5, millimetreOfMercury},                    // mmHg at 0 degC, about 133.32 Pa
    {6, pound* standardGravity / (inch * inch)}, // psi, about 6894.757 Pa
    {7, 1.0e5},                                  // bar
    {8, 1.0e2},                                  // mbar
    {9, 1.0e-3 * standardGravity / 1.0e-4},      // g/cm^2
    {10, standardGravity / 1.0e-4},              // kg/cm^2
    {11, 1.0},                                   // Pa
    {12, 1.0e3},                                 // kPa
    {237, 1.0e6},                                // MPa
};

// The offset is counted in the unit itself and is added before scaling: 68 degF gives (68 +
// 459.67) * 5 / 9 = 293.15 K.
struct TemperatureUnit
{
    std::uint8_t code;
    double offset;
    double scale;
};

constexpr TemperatureUnit temperatureUnits[] = {
    {32, 273.15, 1.0},       // degC
    {33, 459.67, 5.0 / 9.0}, // degF
    {34, 0.0, 5.0 / 9.0},    // degR
    {35, 0.0, 1.0},          // K
};

// Points into the table, which lives as long as the program, or is null for an unknown code.
template <typename Row, std::size_t N>
const Row* Find(const Row (&rows)[N], std::uint8_t code)
{
    const auto row = std::find_if(std::begin(rows), std::end(rows), [code](const Row& r) { return r.code == code; });
    return row == std::end(rows) ? nullptr : row;
}
} // namespace

std::optional<double> PascalsPerUnit(std::uint8_t unitCode)
{
    const auto* unit = Find(pressureUnits, unitCode);
    return unit ? std::optional(unit->pascals) : std::nullopt;
}

std::optional<double> TemperatureToKelvin(double value, std::uint8_t unitCode)
{
    const auto* unit = Find(temperatureUnits, unitCode);
    return unit ? std::optional((value + unit->offset) * unit->scale) : std::nullopt;
}

std::optional<double> TemperatureFromKelvin(double kelvin, std::uint8_t unitCode)
{
    const auto* unit = Find(temperatureUnits, unitCode);
    // Undoes the steps in reverse order: 293.15 K is 527.67 after the division, and taking off
    // 459.67 gives 68 degF.
    return unit ? std::optional(kelvin / unit->scale - unit->offset) : std::nullopt;
}
