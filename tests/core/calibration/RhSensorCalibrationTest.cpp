/*
 * Checks that RhSensorCalibration decodes a little-endian register block into its fields, works
 * out an indicated RH and temperature for each point, and lists everything as name,value lines.
 * Block holds the bytes: each test writes numbers at byte offsets, then builds the calibration
 * from Block's registers.
 */
#include "calibration/RhSensorCalibration.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <bit>

using namespace corvane::cal;

namespace {
// The unit's registers from the block's bytes.
class Block {
public:
    void u16(std::size_t at, std::uint16_t v) { qToLittleEndian<quint16>(v, bytes_.data() + at); }
    void u32(std::size_t at, std::uint32_t v) { qToLittleEndian<quint32>(v, bytes_.data() + at); }
    // Floats are written as their IEEE bit pattern through u32, so they get the same little-endian
    // byte order as the integers.
    void f32(std::size_t at, float v) { u32(at, std::bit_cast<std::uint32_t>(v)); }
    std::array<unsigned, RhSensorCalibration::registerCount> registers() const {
        std::array<unsigned, RhSensorCalibration::registerCount> r{};
        for (std::size_t k = 0; k < r.size(); ++k)
            r[k] = std::uint8_t(bytes_[2 * k]) | (unsigned(std::uint8_t(bytes_[2 * k + 1])) << 8);
        return r;
    }

private:
    // Starts zeroed, so every field a test does not write reads as 0.
    std::array<char, 112> bytes_{};
};
} // namespace

TEST(RhSensorCalibrationTest, FieldsComeFromTheirBytesAndGiveTheIndicatedValues) {
    Block b;
    b.u16(0, 3);
    b.u16(2, 2);
    b.u32(4, 0x12345678);
    // Point 0: its capacitance at the zero point of the first calibration,
    // its RTD at 23 degrees.
    b.f32(24, 35.5f);
    b.f32(28, 51.25f);
    // Points are 16 bytes apart: offset 32 feeds point 0's temperature, and offset 48 feeds point
    // 1's, where 100.0 gives the 0 degrees checked below.
    b.f32(32, 108.51f);
    b.f32(36, 23.0f);
    // Point 1: far above the zero point of a calibration with a slope of 0.
    b.f32(40, 75.0f);
    b.f32(44, 60.0f);
    b.f32(48, 100.0f);
    // Calibration entries are 28 bytes apart: cal[0] has c0 at 56, s at 60, date at 72 and
    // calibrator serial at 76, and cal[1] repeats that layout from 84.
    b.f32(56, 51.25f);
    b.f32(60, 0.25f);
    b.u32(72, 1700000000);
    b.u32(76, 4242);
    b.f32(84, 40.0f);
    b.f32(88, 0.0f);
    b.u32(100, 1750000000);
    b.u32(104, 4343);

    const RhSensorCalibration rh(b.registers());
    EXPECT_EQ(rh.version, 3);
    EXPECT_EQ(rh.cal_count, 2);
    EXPECT_EQ(rh.serial, 0x12345678u);
    EXPECT_EQ(rh.point[0].rh, 35.5f);
    EXPECT_EQ(rh.point[1].capacitance_pf, 60.0f);
    EXPECT_EQ(rh.cal[0].s, 0.25f);
    EXPECT_EQ(rh.cal[0].date, 1700000000u);
    EXPECT_EQ(rh.cal[1].calibrator_serial, 4343u);

    EXPECT_NEAR(rh.indicatedTemperature(0), 23.0, 1e-4);
    // Capacitance 51.25 equals c0, so the slope term is 0 and only the expected 30 is left; the
    // range cases below also fit 30 + (C − c0) / s.
    EXPECT_NEAR(rh.indicatedRh(0), 30.0, 1e-3);
    // cal[1] has s = 0, so 20 / 0 is marked missing instead of giving an infinite RH.
    EXPECT_EQ(rh.indicatedRh(1), RhSensorCalibration::missing);
    EXPECT_NEAR(rh.indicatedTemperature(1), 0.0, 1e-9);

    const QString listing = rh.listing();
    EXPECT_TRUE(listing.startsWith(QStringLiteral("\nRH SENSOR CALIBRATION\nversion,3\ncal_count,2\nserial,305419896\n"
                                                  "point[0].rh,35.5\npoint[0].capacitance_pf,51.25\n")));
    EXPECT_TRUE(listing.contains(QStringLiteral("\ncal[0].date,1700000000\ncal[0].calibrator_serial,4242\n"
                                                "cal[0].c0,51.25\ncal[0].s,0.25\n")));
    EXPECT_TRUE(listing.contains(QStringLiteral("\nindicated_rh[0],30\nindicated_temperature[0],23\ncal[1].date,")));
    // A missing RH appears in the listing as -2.14748e+09.
    EXPECT_TRUE(listing.endsWith(QStringLiteral("\nindicated_rh[1],-2.14748e+09\nindicated_temperature[1],0\n\n\n\n\n\n\n")));
}

TEST(RhSensorCalibrationTest, IndicatedRhIsKeptWithinItsRangeOrMarkedMissing) {
    struct Case { float capacitance; float c0; float s; double rh; };
    const Case cases[] = {
        {10.0f, 50.0f, 1.0f, 0.0},                          // below 0 %RH: 0
        {50.0f + 9000.0f, 50.0f, 1.0f, 9030.0},             // inside
        {50.0f + 11000.0f, 50.0f, 1.0f, 10000.0},           // between the limit and the mark: 10000
        {50.0f + 13000.0f, 50.0f, 1.0f, RhSensorCalibration::missing},
        {50.0f - 2100.0f, 50.0f, 1.0f, RhSensorCalibration::missing},
        {50.0f, 50.0f, 0.0f, RhSensorCalibration::missing}, // 0 / 0
    };
    for (const Case& c : cases) {
        Block b;
        b.f32(28, c.capacitance);
        b.f32(32, 108.51f); // 23 degrees: no temperature correction
        b.f32(56, c.c0);
        b.f32(60, c.s);
        EXPECT_NEAR(RhSensorCalibration(b.registers()).indicatedRh(0), c.rh, 0.05) << c.capacitance << " " << c.s;
    }
}
