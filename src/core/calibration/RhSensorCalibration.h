#pragma once
// The calibration of a WQN unit's RH sensor as the unit keeps it in 56
// registers (112 bytes, little-endian, a 32-bit value over two registers
// with its low half first): the sensor's serial number, two calibration
// points with their reference values and readings, and the first and the
// last calibration's coefficients. The RH and temperature the unit
// indicated at each point follow from them.

#include <QString>

#include <array>
#include <cstdint>

namespace corvane::cal {

class RhSensorCalibration {
public:
    static constexpr std::size_t registerCount = 56;
    // The mark of an indicated RH that is no number the sensor can give.
    static constexpr double missing = -2147483648.0;

    struct Point {
        float rh = 0;             // reference %RH
        float capacitance_pf = 0; // sensor reading
        float resistance_ohms = 0;
        float temperature = 0; // reference °C
    };
    struct Calibration {
        float c0 = 0; // capacitance at 0 %RH, pF
        float s = 0;  // pF per %RH
        float r0 = 0;
        float rs = 0;
        std::uint32_t date = 0; // seconds since 1970
        std::uint32_t calibrator_serial = 0;
    };

    explicit RhSensorCalibration(const std::array<unsigned, registerCount>& registers);

    std::uint16_t version = 0;
    std::uint16_t cal_count = 0;
    std::uint32_t serial = 0;
    std::array<Point, 2> point{};
    // cal[0] the sensor's first calibration, cal[1] its last one.
    std::array<Calibration, 2> cal{};

    // °C from the RTD at point k.
    double indicatedTemperature(std::size_t k) const;
    // %RH at point k with the coefficients of calibration k, corrected for
    // the temperature, within 0 ... 10000; `missing` when far outside or
    // not a number (a calibration with no slope).
    double indicatedRh(std::size_t k) const;

    // The block's lines of the WQN calibration export.
    QString listing() const;
};

} // namespace corvane::cal
