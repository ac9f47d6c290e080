// Sample registers of each family, written down from the instruments'
// register maps rather than from either of the program's own tables (the
// instrument classes' rows and the simulator's fields): the address, how
// the value is coded there, the factor the register holds it by, and the
// field of the instrument object that receives it. Both tables are held
// against these rows: the simulator's field at each address must have the
// coding given, and an instrument object synced with the raw words placed
// at the address must show the value.

#include "DownloadHarness.h"
#include "QtPrinters.h"

#include "instruments/Kvt2mb.h"
#include "instruments/RegisterRow.h"
#include "instruments/kvt3mb.h"
#include "instruments/wqnmb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace corvane::test {
namespace {

// One documented register per row: the coding, scale and value come from the register map. A
// function reads the matching field back out of an instrument object as a double, so every row
// compares the same way, whether integer or fractional.
template <class T>
struct DocumentedRegister {
    std::uint16_t address;
    RegType type;
    int scale;     // the register holds value × scale
    double value;  // a value of its own for each row
    // Filled by captureless lambdas, which convert to this plain function pointer. The kvt2 rows
    // that keep hundredths in an integer field divide by 100 inside the lambda, so the comparison
    // stays in the register's own units.
    double (*field)(const T&);
};

using T = RegType;

// Array rows sit at the step of their element width. counts[0] at 40 and counts[7] at 54 are
// two-word U32 elements (40 + 7 × 2), while codes 56 to 63 and threshold 100 to 107 take one word
// apiece. Each R100 row holds value × 100, so 21.25 is written as 2125.
const DocumentedRegister<kvt3> kvt3Registers[] = {
    {3, T::U16, 1, 0x0202, [](const kvt3& k) { return double(k.option_flags); }},
    {4, T::U32, 1, 30012345, [](const kvt3& k) { return double(k.serial_number); }},
    {7, T::I16, 1, -7, [](const kvt3& k) { return double(k.repeat_n); }},
    {8, T::S32, 1, 123456, [](const kvt3& k) { return double(k.test_number); }},
    {19, T::I16, 1, 3, [](const kvt3& k) { return double(k.result_format); }},
    {20, T::U16, 1, 0x0144, [](const kvt3& k) { return double(k.test_mode); }},
    {23, T::I16, 1, 45, [](const kvt3& k) { return double(k.wait_time_s); }},
    {30, T::I16, 1, 133, [](const kvt3& k) { return double(k.state); }},
    {33, T::R100, 100, 21.25, [](const kvt3& k) { return k.temperature; }},
    {34, T::R100, 100, 45.5, [](const kvt3& k) { return k.rh; }},
    {36, T::I16, 1, 500, [](const kvt3& k) { return double(k.progress); }},
    {40, T::U32, 1, 200000, [](const kvt3& k) { return double(k.counts[0]); }},
    {54, T::U32, 1, 77, [](const kvt3& k) { return double(k.counts[7]); }},
    {56, T::I16, 1, 18, [](const kvt3& k) { return double(k.codes[0]); }},
    {63, T::I16, 1, 5, [](const kvt3& k) { return double(k.codes[7]); }},
    {64, T::I16, 1, 321, [](const kvt3& k) { return double(k.pump_current_ma); }},
    {80, T::R100, 100, 90.5, [](const kvt3& k) { return k.rh_alarm_upper; }},
    {83, T::R100, 100, -5.25, [](const kvt3& k) { return k.temperature_alarm_lower; }},
    {86, T::Time, 1, 1718000000, [](const kvt3& k) { return double(k.last_download); }},
    {90, T::Time, 1, 1717000000, [](const kvt3& k) { return double(k.result_time); }},
    {97, T::I16, 1, 25, [](const kvt3& k) { return double(k.sample_volume_ml); }},
    {100, T::U16, 1, 150, [](const kvt3& k) { return double(k.threshold[0]); }},
    {107, T::U16, 1, 40000, [](const kvt3& k) { return double(k.threshold[7]); }},
    {108, T::I16, 1, 410, [](const kvt3& k) { return double(k.channel_depth); }},
    {114, T::I16, 1, 140, [](const kvt3& k) { return double(k.pump_target_flow_ml_min); }},
    {117, T::Time, 1, 1750000000, [](const kvt3& k) { return double(k.calibration_date_next); }},
    {121, T::R100, 100, 50.5, [](const kvt3& k) { return k.calibration_led_level_alarm; }},
    {123, T::I16, 1, 99, [](const kvt3& k) { return double(k.calibration_led_level_initial); }},
    {157, T::I16, 1, 3600, [](const kvt3& k) { return double(k.utc_offset_s); }},
    {169, T::I16, 1, 3, [](const kvt3& k) { return double(k.second_pump_leakage_ml_min); }},
};

// Same spacing for the wqn family: rh_sensor_calibration[0] at 125 and [55] at 180 are one word
// each (125 + 55), and second_set_counts[0] at 204 and [7] at 218 are two words each (204 + 7 ×
// 2).
const DocumentedRegister<wqn> wqnRegisters[] = {
    {3, T::U16, 1, 471, [](const wqn& w) { return double(w.factory_options); }},
    {4, T::U32, 1, 40012345, [](const wqn& w) { return double(w.serial_number); }},
    {7, T::I16, 1, 2, [](const wqn& w) { return double(w.ignore_initial_n); }},
    {8, T::S32, 1, 98765, [](const wqn& w) { return double(w.test_number); }},
    {18, T::I16, 1, 300, [](const wqn& w) { return double(w.test_time); }},
    {20, T::U16, 1, 0x0109, [](const wqn& w) { return double(w.test_mode); }},
    {22, T::Time, 1, 240, [](const wqn& w) { return double(w.test_interval); }},
    {26, T::U16, 1, 6, [](const wqn& w) { return double(w.alarm_mode); }},
    {30, T::I16, 1, 129, [](const wqn& w) { return double(w.state); }},
    {33, T::R100, 100, 30.5, [](const wqn& w) { return w.temperature; }},
    {34, T::R100, 100, 12.25, [](const wqn& w) { return w.rh; }},
    {37, T::I16, 1, 155, [](const wqn& w) { return double(w.flow_ml_min); }},
    {38, T::R100, 100, 4.25, [](const wqn& w) { return w.analog_a; }},
    {40, T::U32, 1, 123456, [](const wqn& w) { return double(w.counts[0]); }},
    {64, T::I16, 1, 22, [](const wqn& w) { return double(w.dirty[0]); }},
    {79, T::I16, 1, 11, [](const wqn& w) { return double(w.clean[7]); }},
    {80, T::R100, 100, 80.5, [](const wqn& w) { return w.h2o_max; }},
    {86, T::Time, 1, 1718000000, [](const wqn& w) { return double(w.last_download); }},
    {90, T::U32, 1, 419411263, [](const wqn& w) { return double(w.can_base_address); }},
    {97, T::Time, 1, 1717000000, [](const wqn& w) { return double(w.result_time); }},
    {99, T::I16, 1, -3600, [](const wqn& w) { return double(w.tz_offset_seconds); }},
    {100, T::U16, 1, 100, [](const wqn& w) { return double(w.level[0]); }},
    {107, T::U16, 1, 40000, [](const wqn& w) { return double(w.level[7]); }},
    {112, T::U16, 1, 1000, [](const wqn& w) { return double(w.flow_multiplier); }},
    {114, T::I16, 1, 4095, [](const wqn& w) { return double(w.source_drive); }},
    {119, T::Time, 1, 1700000000, [](const wqn& w) { return double(w.calibration_date_last); }},
    {122, T::R100, 100, 92.5, [](const wqn& w) { return w.calibration_led_level_last; }},
    {125, T::U16, 1, 7, [](const wqn& w) { return double(w.rh_sensor_calibration[0]); }},
    {180, T::U16, 1, 9, [](const wqn& w) { return double(w.rh_sensor_calibration[55]); }},
    {191, T::I16, 1, 15, [](const wqn& w) { return double(w.backlight_rgb[0]); }},
    {204, T::U32, 1, 5555, [](const wqn& w) { return double(w.second_set_counts[0]); }},
    {218, T::U32, 1, 7, [](const wqn& w) { return double(w.second_set_counts[7]); }},
    {220, T::I16, 1, 3010, [](const wqn& w) { return double(w.clock_battery_voltage_mV); }},
};

// Rows are not in address order, and neither check depends on it: codings are found by search, and
// values are placed and read row by row. The rows from 125 on read fields of k.set. The S8 row
// stores -3 as its low byte 0xFD, and the I16 rows with scale 100 hold -5.5 as -550.
const DocumentedRegister<kvt2> kvt2Registers[] = {
    {0, T::U16, 1, 7, [](const kvt2& k) { return double(k.state); }},
    {1, T::I16, 1, 2500, [](const kvt2& k) { return double(k.laser_power_uw); }},
    {4, T::I16, 1, 250, [](const kvt2& k) { return double(k.progress); }},
    {5, T::U16, 1, 1, [](const kvt2& k) { return double(k.result_present); }},
    {9, T::Byte, 1, 18, [](const kvt2& k) { return double(k.iso_codes[0]); }},
    {11, T::Byte, 1, 13, [](const kvt2& k) { return double(k.iso_codes[2]); }},
    {12, T::U32, 1, 20012345, [](const kvt2& k) { return double(k.serial); }},
    {14, T::U32, 1, 77, [](const kvt2& k) { return double(k.result_test_number); }},
    {16, T::I16, 100, 35.5, [](const kvt2& k) { return k.rh_x100 / 100.0; }},
    {17, T::I16, 100, -5.5, [](const kvt2& k) { return k.temperature_x100 / 100.0; }},
    {18, T::I16, 1, 1, [](const kvt2& k) { return double(k.record_type); }},
    {19, T::U32, 1, 300000, [](const kvt2& k) { return double(k.total_counts[0]); }},
    {33, T::U32, 1, 9, [](const kvt2& k) { return double(k.total_counts[7]); }},
    {44, T::I16, 1, 7, [](const kvt2& k) { return double(k.nas_class); }},
    {60, T::U32, 1, 1111, [](const kvt2& k) { return double(k.stage1_counts[0]); }},
    {76, T::U32, 1, 2222, [](const kvt2& k) { return double(k.stage2_counts[0]); }},
    {92, T::I16, 1, 24, [](const kvt2& k) { return double(k.result_date_time[0]); }},
    {97, T::I16, 1, 59, [](const kvt2& k) { return double(k.result_date_time[5]); }},
    {100, T::U32, 1, 3333, [](const kvt2& k) { return double(k.stage3_counts[0]); }},
    {124, T::I16, 1, 1, [](const kvt2& k) { return double(k.flags); }},
    {300, T::S32, 1, -5, [](const kvt2& k) { return double(k.calibration_counts[0]); }},
    {339, T::I16, 1, 2300, [](const kvt2& k) { return double(k.laser_power[0]); }},
    {125, T::I16, 1, 3, [](const kvt2& k) { return double(k.set.test_type); }},
    {129, T::I16, 1, 2, [](const kvt2& k) { return double(k.set.result_format); }},
    {132, T::S32, 1, 4567, [](const kvt2& k) { return double(k.set.test_number); }},
    {141, T::U16, 1, 0x8001, [](const kvt2& k) { return double(k.set.option_set); }},
    {175, T::S8, 1, -3, [](const kvt2& k) { return double(k.set.as4059_target[0]); }},
    {190, T::I16, 1, 9, [](const kvt2& k) { return double(k.set.dirty_alarm_level_nas); }},
    {198, T::I16, 1, 180, [](const kvt2& k) { return double(k.set.test_time); }},
    {260, T::U16, 1, 40000, [](const kvt2& k) { return double(k.set.threshold8[0]); }},
    {270, T::U16, 1, 100, [](const kvt2& k) { return double(k.set.threshold0[0]); }},
    {278, T::U16, 1, 45, [](const kvt2& k) { return double(k.set.spot_noise_threshold); }},
    {286, T::I16, 1, 1200, [](const kvt2& k) { return double(k.set.servo_position[0]); }},
    {295, T::I16, 1, 5000, [](const kvt2& k) { return double(k.set.pump_pulses_per_litre); }},
    {296, T::S32, 1, 20012345, [](const kvt2& k) { return double(k.set.serial_number); }},
};

// The registers that carry `raw` in the given coding, the high word first.
std::vector<std::uint16_t> words(RegType type, std::int64_t raw) {
    // Two-word codings put the high 16 bits first. 30012345 becomes {457, 62393}, since 457 ×
    // 65536 + 62393 = 30012345. For a negative S32 such as -5 the shift keeps the sign, giving
    // {0xFFFF, 0xFFFB}.
    switch (type) {
    case T::U32:
    case T::S32:
    case T::Time:
        return {static_cast<std::uint16_t>(raw >> 16), static_cast<std::uint16_t>(raw)};
    // Byte and S8 fill one register with only the low eight bits, so -3 goes out as 0x00FD.
    case T::Byte:
    case T::S8:
        return {static_cast<std::uint16_t>(raw & 0xFF)};
    // Every other coding, I16, U16 and R100 among them, is one register holding the low 16 bits,
    // so -7 becomes 0xFFF9 and -525 becomes 0xFDF3.
    default:
        return {static_cast<std::uint16_t>(raw)};
    }
}

// Maps the instrument-side coding onto the simulator's enumerator of the same name, one case each,
// so the two tables can be compared with EXPECT_EQ.
sim::RegType simulatorType(RegType type) {
    switch (type) {
    case T::S8: return sim::RegType::S8;
    case T::Byte: return sim::RegType::Byte;
    case T::U16: return sim::RegType::U16;
    case T::I16: return sim::RegType::I16;
    case T::U32: return sim::RegType::U32;
    case T::S32: return sim::RegType::S32;
    case T::Time: return sim::RegType::Time;
    case T::R100: return sim::RegType::R100;
    case T::Text: return sim::RegType::Text;
    case T::Text2: return sim::RegType::Text2;
    }
    // Reached only for a value outside the listed enumerators; it also gives the function a return
    // after the switch.
    return sim::RegType::U16;
}

// Holds every row against the simulator's own table. The row's address must fall inside one
// simulated field, that field must have the row's coding, and the address must start one of its
// elements.
template <class F>
void expectSimulatorCodings(DownloadHarness& h, std::span<const DocumentedRegister<F>> rows) {
    // auto makes map a value of its own, so the search below runs outside inspect.
    const auto map = h.simulator().inspect([](sim::ModbusSlave& slave) { return slave.bank().map(); });
    for (const auto& row : rows) {
        // A field covers width() registers from its address, so an address inside a multi-word
        // array, such as counts[7], matches the field that starts at counts[0].
        const auto field = std::find_if(map.begin(), map.end(), [&row](const sim::RegisterField& f) {
            return f.address <= row.address && row.address < f.address + f.width();
        });
        // On failure the ASSERT ends only this helper, so the checks below never dereference
        // map.end(); the calling test goes on.
        ASSERT_NE(field, map.end()) << "no simulated field at register " << row.address;
        EXPECT_EQ(field->type, simulatorType(row.type)) << "register " << row.address;
        // The offset from the field's start must be a whole number of elements. counts[7] at 54,
        // in a field starting at 40 with two-word elements, gives (54 - 40) % 2 = 0, whereas 55
        // would be the low word of an element and fail.
        EXPECT_EQ((row.address - field->address) % field->elementWidth(), 0)
            << "register " << row.address << " is not the start of an element of " << field->name;
    }
}

// Writes each row's raw words into the simulator, syncs the instrument in the given direction,
// then expects each field to read back the documented value. This tests the instrument class's own
// table through the Modbus line, apart from the simulator's table.
template <class F>
void expectInstrumentValues(DownloadHarness& h, F& instrument, int direction,
                            std::span<const DocumentedRegister<F>> rows) {
    // rows is captured by value, but a copied span still refers to the same array.
    h.simulator().inspect([rows](sim::ModbusSlave& slave) {
        for (const auto& row : rows) {
            // llround, rather than a cast, keeps a product such as 4.25 × 100 from landing on 424
            // should the double fall just below 425; 0x0202 × 1 stays 514.
            const auto raw = std::llround(row.value * row.scale);
            const auto w = words(row.type, raw);
            // The high word goes to row.address and the low word to row.address + 1, matching the
            // order that words returns.
            for (std::size_t i = 0; i < w.size(); ++i)
                slave.bank().put(static_cast<std::uint16_t>(row.address + i), w[i]);
        }
        // The returned 0 is discarded.
        return 0;
    });
    // All words are in place before this single sync. The direction is passed straight through:
    // Read for two families, and ReadWithSettings for the kvt2, whose rows include k.set.
    instrument.sync(direction);
    // Every value is an integer or a multiple of 0.25, exact in binary, so EXPECT_DOUBLE_EQ needs
    // no tolerance; a miss names the register.
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(row.field(instrument), row.value) << "register " << row.address;
}

// Codings are checked before any instrument object exists. The model-code ASSERT then stops the
// test if the harness brought up a different family, before any values are placed.
TEST(RegisterMaps, Kvt3) {
    DownloadHarness h(DownloadHarness::family("kvt3", 0), DownloadHarness::Line::RtuOverTcp);
    // The template argument is spelled out because deduction does not consider the array-to-span
    // conversion.
    expectSimulatorCodings<kvt3>(h, kvt3Registers);
    ASSERT_EQ(h.modelCode(), kvt3::modelCode);
    kvt3mb k(h.mb());
    // kvt3mb binds to the kvt3& parameter, so the row lambdas read the fields it filled during
    // sync.
    expectInstrumentValues<kvt3>(h, k, Instrument::Read, kvt3Registers);
}

TEST(RegisterMaps, Wqn) {
    // A unit new enough for the registers from 125 on.
    DownloadHarness h(DownloadHarness::family("hwu", 0, 3060), DownloadHarness::Line::RtuOverTcp);
    expectSimulatorCodings<wqn>(h, wqnRegisters);
    // A unit reporting any model other than wqn::hwuModel stops the test here, before values are
    // placed.
    ASSERT_EQ(h.modelCode(), wqn::hwuModel);
    wqnmb w(h.mb());
    expectInstrumentValues<wqn>(h, w, Instrument::Read, wqnRegisters);
}

TEST(RegisterMaps, Kvt2) {
    DownloadHarness h(DownloadHarness::family("kvt2", 0), DownloadHarness::Line::RtuOverTcp);
    expectSimulatorCodings<kvt2>(h, kvt2Registers);
    ASSERT_EQ(h.modelCode(), kvt2::kvt2Model);
    // Kvt2mb is given configuredWriteCode, the code the write test below relies on.
    Kvt2mb k(h.mb(), Kvt2mb::configuredWriteCode());
    // ReadWithSettings, because the rows from 125 on read fields of k.set.
    expectInstrumentValues<kvt2>(h, k, Instrument::ReadWithSettings, kvt2Registers);
}

// The counter takes settings only while register 250 holds the write code:
// the code must go first, and register 250 gets back what it held.
TEST(RegisterMaps, Kvt2SettingsFollowTheWriteCode) {
    // Round trip for the write code: note the code register, read everything including settings,
    // change three settings and write. Then check that the bank holds the new values and that the
    // code register is back as it was.
    DownloadHarness h(DownloadHarness::family("kvt2", 0), DownloadHarness::Line::RtuOverTcp);
    ASSERT_EQ(h.modelCode(), kvt2::kvt2Model);
    // Runs f on the simulator's register bank inside inspect and hands back f's result; f is
    // captured by reference and used before bank returns.
    const auto bank = [&h](auto f) {
        return h.simulator().inspect([&f](sim::ModbusSlave& slave) { return f(slave.bank()); });
    };
    // The write-code register before any sync, compared after the write so that a code left behind
    // shows up.
    const std::uint16_t held = bank([](sim::RegisterBank& b) { return b.get(Kvt2mb::writeCodeRegister); });

    Kvt2mb k(h.mb(), Kvt2mb::configuredWriteCode());
    // Reading with settings first fills k.set from the unit, so the write below sends the unit's
    // own values apart from the three changed here.
    k.sync(Instrument::ReadWithSettings);
    k.set.test_time = 321;
    k.set.servo_ramp_time_ms = 77;
    k.set.serial_number = 20099999;
    k.sync(Instrument::Write);
    // number looks a field up by name in the bank, so these checks do not depend on addresses.
    EXPECT_EQ(bank([](sim::RegisterBank& b) { return b.number("test_time"); }), 321);
    EXPECT_EQ(bank([](sim::RegisterBank& b) { return b.number("servo_ramp_time_ms"); }), 77);
    EXPECT_EQ(bank([](sim::RegisterBank& b) { return b.number("serial_number"); }), 20099999);
    EXPECT_EQ(bank([](sim::RegisterBank& b) { return b.get(Kvt2mb::writeCodeRegister); }), held)
        << "the write code does not stay behind";

    // Without the code in front, the counter keeps its settings.
    h.mb()->writeNow(198, 55, true);
    // Register 198 holds test_time in the kvt2 rows. The raw write of 55 just before went in
    // without the write code, so the bank still reports 321.
    EXPECT_EQ(bank([](sim::RegisterBank& b) { return b.number("test_time"); }), 321);
}

} // namespace
} // namespace corvane::test
