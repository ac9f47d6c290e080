/*
 * Decodes an RH sensor's calibration block from its registers. Bytes lays the 16-bit registers out
 * low byte first and reads little-endian integers and floats at byte offsets. The constructor
 * takes the header values, the points and the two calibrations from fixed offsets.
 * indicatedTemperature and indicatedRh turn one point into readings, and listing writes every
 * value plus those readings as export lines.
 */
#include "calibration/RhSensorCalibration.h"

#include "calibration/CalibrationExport.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>

namespace corvane::cal {

namespace {
// Points start at byte 24 and take 16 bytes each, four floats; point 1, for example, starts at
// byte 40.
constexpr std::size_t firstPoint = 24;
constexpr std::size_t pointSize = 16;
// Byte offsets of the two calibrations, each holding four floats followed by two 32-bit integers.
constexpr std::array<std::size_t, 2> calibrationAt{56, 84};

class Bytes {
public:
    // Register k fills bytes 2k (low) and 2k+1 (high), so 0x1234 becomes 0x34 then 0x12. Any bits
    // above 16 are dropped.
    explicit Bytes(const std::array<unsigned, RhSensorCalibration::registerCount>& registers) {
        for (std::size_t k = 0; k < registers.size(); ++k) {
            bytes_[2 * k] = char(registers[k] & 0xFFu);
            bytes_[2 * k + 1] = char((registers[k] >> 8) & 0xFFu);
        }
    }
    std::uint16_t u16(std::size_t at) const { return qFromLittleEndian<quint16>(bytes_.data() + at); }
    std::uint32_t u32(std::size_t at) const { return qFromLittleEndian<quint32>(bytes_.data() + at); }
    // Reinterprets the bits of the little-endian 32-bit value as a float, without any numeric
    // conversion.
    float f32(std::size_t at) const { return std::bit_cast<float>(u32(at)); }

private:
    std::array<char, 2 * RhSensorCalibration::registerCount> bytes_{};
};
} // namespace

RhSensorCalibration::RhSensorCalibration(const std::array<unsigned, registerCount>& registers) {
    const Bytes b(registers);
    version = b.u16(0);
    cal_count = b.u16(2);
    serial = b.u32(4);
    for (std::size_t k = 0; k < point.size(); ++k) {
        const std::size_t at = firstPoint + k * pointSize;
        // The four floats fill the point's members in their declaration order.
        point[k] = {b.f32(at), b.f32(at + 4), b.f32(at + 8), b.f32(at + 12)};
    }
    for (std::size_t k = 0; k < cal.size(); ++k) {
        const std::size_t at = calibrationAt[k];
        // Four floats, then two 32-bit integers, matched to the calibration's members in order.
        cal[k] = {b.f32(at), b.f32(at + 4), b.f32(at + 8), b.f32(at + 12), b.u32(at + 16), b.u32(at + 20)};
    }
}

double RhSensorCalibration::indicatedTemperature(std::size_t k) const {
    // Linear in resistance, with 100 ohms at 0 and 0.37 ohm per degree; for example, 109.25 ohms
    // gives 25.
    return (double(point.at(k).resistance_ohms) - 100) / 0.37;
}

double RhSensorCalibration::indicatedRh(std::size_t k) const {
    const Calibration& c = cal.at(k);
    // Example: a capacitance of c0 + 2s gives 32. At 33 degrees, 10 * (32 * 0.0015 + 0.1325) =
    // 1.805 is subtracted, leaving 30.195.
    double rh = (double(point.at(k).capacitance_pf) - double(c.c0)) / double(c.s) + 30;
    rh -= (indicatedTemperature(k) - 23) * (rh * 0.0015 + 0.1325);
    // NaN, for instance from 0/0 when s is zero, gives missing. So does an infinity from a nonzero
    // value over zero, or anything outside -2000 to 12000.
    if (std::isnan(rh) || rh < -2000 || rh > 12000)
        return missing;
    // Values still in range are clamped, so 10500 becomes 10000 and -50 becomes 0.
    return std::clamp(rh, 0.0, 10000.0);
}

QString RhSensorCalibration::listing() const {
    const auto line = [](const QString& key, double value) { return CalibrationExport::numberLine(key, value); };
    const auto whole = [](const QString& key, std::uint32_t value) {
        return CalibrationExport::line(key, QString::number(value));
    };
    QString text = QStringLiteral("\nRH SENSOR CALIBRATION\n") + whole(QStringLiteral("version"), version) +
                   whole(QStringLiteral("cal_count"), cal_count) + whole(QStringLiteral("serial"), serial);
    for (std::size_t k = 0; k < point.size(); ++k) {
        const QString p = QStringLiteral("point[%1].").arg(k);
        text += line(p + QStringLiteral("rh"), point[k].rh) +
                line(p + QStringLiteral("capacitance_pf"), point[k].capacitance_pf) +
                line(p + QStringLiteral("resistance_ohms"), point[k].resistance_ohms) +
                line(p + QStringLiteral("temperature"), point[k].temperature);
    }
    for (std::size_t k = 0; k < cal.size(); ++k) {
        const QString c = QStringLiteral("cal[%1].").arg(k);
        text += whole(c + QStringLiteral("date"), cal[k].date) +
                whole(c + QStringLiteral("calibrator_serial"), cal[k].calibrator_serial) +
                line(c + QStringLiteral("c0"), cal[k].c0) + line(c + QStringLiteral("s"), cal[k].s) +
                line(c + QStringLiteral("r0"), cal[k].r0) + line(c + QStringLiteral("rs"), cal[k].rs) +
                line(QStringLiteral("indicated_rh[%1]").arg(k), indicatedRh(k)) +
                line(QStringLiteral("indicated_temperature[%1]").arg(k), indicatedTemperature(k));
    }
    return text + QStringLiteral("\n\n\n\n\n\n");
}

} // namespace corvane::cal
