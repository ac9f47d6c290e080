/*
 * Describes the WQN family to the simulator: a register table, the layout of its paged log and the
 * values a new unit starts with. The constructor fixes the model code, firmware, serial number and
 * whether a log is kept, and with a rig concentration it hands the live test a sampling callback
 * that draws from a RigSample. initialise fills a RegisterBank from the tables and the clock.
 * afterWrite and tick share factoryOptions_, so that a write to the factory options without the
 * service access value is undone while direct changes are followed.
 */
#include "WqnModel.h"

#include "instruments/ServiceAccess.h"
#include "instruments/wqn.h"

#include <array>
#include <utility>

namespace corvane::sim {

namespace {

using T = RegType;
using D = RegDir;

// Each entry gives the first register, the value type, the access direction, the name and, where
// present, an element count. Wider types take more than one register: the U32 at 4 is followed by
// the next field at 6, and the 16-long Text2 "ref" at 10 ends where "test_time" starts at 18.
// Registers no entry covers, such as 27 or 88 and 89, are left out of the map.
constexpr std::array wqnMap{
    RegisterField{0, T::U16, D::R, "model_code"},
    RegisterField{1, T::I16, D::R, "identity_word_1"},
    RegisterField{2, T::U16, D::R, "firmware_revision"},
    RegisterField{3, T::U16, D::RW, "factory_options"},
    RegisterField{4, T::U32, D::RW, "serial_number"},
    RegisterField{6, T::I16, D::RW, "modbus_address"},
    RegisterField{7, T::I16, D::RW, "ignore_initial_n"},
    RegisterField{8, T::S32, D::RW, "test_number"},
    RegisterField{10, T::Text2, D::RW, "ref", 16},
    RegisterField{18, T::I16, D::RW, "test_time"},
    RegisterField{19, T::I16, D::RW, "result_format"},
    RegisterField{20, T::U16, D::RW, "test_mode"},
    RegisterField{21, T::U16, D::Cmd, "command"},
    RegisterField{22, T::Time, D::RW, "test_interval"},
    RegisterField{24, T::Time, D::RW, "time"},
    RegisterField{26, T::U16, D::RW, "alarm_mode"},
    RegisterField{28, T::U16, D::RW, "user_lock"},
    RegisterField{29, T::I16, D::RW, "user_pass"},
    RegisterField{30, T::I16, D::R, "state"},
    RegisterField{31, T::U16, D::R, "result_flags"},
    RegisterField{32, T::I16, D::R, "led_photocurrent_na"},
    RegisterField{33, T::R100, D::R, "temperature"},
    RegisterField{34, T::R100, D::R, "rh"},
    RegisterField{35, T::U16, D::R, "no_noise_threshold"},
    RegisterField{36, T::I16, D::R, "progress"},
    RegisterField{37, T::I16, D::R, "flow_ml_min"},
    RegisterField{38, T::R100, D::R, "analog_a"},
    RegisterField{39, T::R100, D::R, "analog_b"},
    RegisterField{40, T::U32, D::R, "counts", 8},
    RegisterField{56, T::I16, D::R, "codes", 8},
    RegisterField{64, T::I16, D::RW, "dirty", 8},
    RegisterField{72, T::I16, D::RW, "clean", 8},
    RegisterField{80, T::R100, D::RW, "h2o_max"},
    RegisterField{81, T::R100, D::RW, "h2o_min"},
    RegisterField{82, T::R100, D::RW, "temperature_max"},
    RegisterField{83, T::R100, D::RW, "temperature_min"},
    RegisterField{84, T::Time, D::RW, "log_interval"},
    RegisterField{86, T::Time, D::RW, "last_download"},
    RegisterField{90, T::U32, D::RW, "can_base_address"},
    RegisterField{92, T::I16, D::RW, "can_baud"},
    RegisterField{93, T::U16, D::RW, "com_options"},
    RegisterField{96, T::I16, D::RW, "continous_mode_confirm_target_n"},
    RegisterField{97, T::Time, D::R, "result_time"},
    RegisterField{99, T::I16, D::RW, "tz_offset_seconds"},
    RegisterField{100, T::U16, D::RW, "level", 8},
    RegisterField{108, T::I16, D::RW, "channel_depth"},
    RegisterField{109, T::I16, D::RW, "effective_slit_width"},
    RegisterField{110, T::I16, D::RW, "effective_slit_height"},
    RegisterField{111, T::I16, D::RW, "divergence_milliradians"},
    RegisterField{112, T::U16, D::RW, "flow_multiplier"},
    RegisterField{113, T::U16, D::RW, "detection_threshold"},
    RegisterField{114, T::I16, D::RW, "source_drive"},
    RegisterField{117, T::Time, D::RW, "calibration_date_next"},
    RegisterField{119, T::Time, D::RW, "calibration_date_last"},
    RegisterField{121, T::R100, D::RW, "calibration_led_level_alarm"},
    RegisterField{122, T::R100, D::RW, "calibration_led_level_last"},
    RegisterField{123, T::I16, D::RW, "calibration_led_level_initial"},
    RegisterField{124, T::I16, D::RW, "settings_access_code"},
    RegisterField{125, T::U16, D::R, "rh_sensor_calibration", 56},
    RegisterField{191, T::I16, D::RW, "backlight_rgb", 3},
    RegisterField{194, T::U16, D::RW, "setting_word_194"},
    RegisterField{195, T::U16, D::RW, "setting_words_195", 8},
    RegisterField{204, T::U32, D::R, "second_set_counts", 8},
    RegisterField{220, T::I16, D::R, "clock_battery_voltage_mV"},
};

// Passed to PagedLogModel together with "time" as the name of the clock register. The log keeps
// its own layout and starts at 125, the same register as rh_sensor_calibration.
constexpr LogLayout wqnLog{
    .firstRegister = 125, .secondRegister = 250, .pageRegisters = 512,
    .recordSize = 84, .referenceBytes = 20, .countsOffset = 28,
    .rhOffset = 60, .temperatureOffset = 64};

// A unit as delivered, following the factory defaults of the setting dialogs.
constexpr std::array<std::pair<std::string_view, std::int64_t>, 19> wqnSettings{{
    {"identity_word_1", 1},
    {"modbus_address", 204},
    {"test_time", 120},
    {"test_number", 1},
    {"state", 1}, // Ready
    {"led_photocurrent_na", 1720},
    {"flow_ml_min", 150},
    {"h2o_max", 0x8000},
    {"h2o_min", 0x8000},
    {"temperature_max", 0x8000},
    {"temperature_min", 0x8000},
    {"can_base_address", 419411263},
    {"can_baud", 3},
    {"detection_threshold", 200},
    {"source_drive", 4095},
    {"calibration_led_level_alarm", 5000},
    {"calibration_led_level_last", 0x8000},
    {"calibration_led_level_initial", 0x8000},
    {"clock_battery_voltage_mV", 3010},
}};

// Written to "level" entries 0 to 7 by initialise. On a rig, levels() reads them back as the
// thresholds that sort each sample into counts.
constexpr std::array<std::uint16_t, 8> initialLevels{100, 200, 800, 1600, 3200, 6400, 12800, 25600};
// Written in order to backlight_rgb entries 0 to 2.
constexpr std::array<std::uint16_t, 3> backlight{15, 15, 12};

} // namespace

// The serial number comes from the seed, between 40000000 and 40999999: seed 1234567 gives
// 40000000 + 234567 = 40234567. Firmware given in the options wins over the model's default.
WqnModel::WqnModel(int modelCode, const FamilyOptions& options)
    // Of the family only the HWU keeps a log.
    : PagedLogModel(wqnLog, "time", options, modelCode == hwuModel),
      model_(modelCode),
      firmware_(options.firmware.value_or(modelCode == hwuModel ? hwuFirmware : yfeFirmware)),
      serial_(40000000u + options.seed % 1000000u),
      calibrationDueUnset_(options.calibrationDueUnset) {
    // Without a rig concentration the live test keeps its own sampling. The callback captures
    // this, so it must not be called after the model is gone.
    if (options.rigConcentration) {
        rig_.emplace(*options.rigConcentration, options.seed);
        live_.setSample([this](RegisterBank& bank) { return sampleOnRig(bank); });
    }
}

// Fills every element of Thresholds from the "level" entry with the same index, as unsigned.
RigSample::Thresholds WqnModel::levels(const RegisterBank& bank) {
    RigSample::Thresholds t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<unsigned>(bank.number("level", static_cast<int>(i)));
    return t;
}

// draw() comes first, so the photocurrent, flow and noise values and the counts all belong to the
// new sample. The counts use whatever levels the bank holds at that moment.
RigSample::Counts WqnModel::sampleOnRig(RegisterBank& bank) {
    rig_->draw();
    const RigSample::Readings& r = rig_->readings();
    bank.setNumber("led_photocurrent_na", r.ledPhotocurrentNa);
    bank.setNumber("flow_ml_min", r.flowMlMin);
    bank.setNumber("no_noise_threshold", r.noiseLevel);
    return rig_->counts(levels(bank));
}

// Recount does not draw again: it counts the rig's current sample with the levels now in the bank.
// Every other code, and recount without a rig, changes nothing here.
void WqnModel::command(RegisterBank& bank, std::uint16_t code) {
    if (code == recount && rig_)
        LiveTest::showCounts(bank, rig_->counts(levels(bank)));
}

// The table is static, so the span stays valid for the program's life.
std::span<const RegisterField> WqnModel::registerMap() const { return wqnMap; }

// Order matters: the settings table is applied after the identity fields and before the
// model-specific values, and the HWU and YFE values below overwrite nothing from it.
void WqnModel::initialise(RegisterBank& bank) {
    const bool hwu = model_ == hwuModel;
    bank.setNumber("model_code", model_);
    bank.setNumber("firmware_revision", firmware_);
    bank.setNumber("serial_number", serial_);
    for (const auto& [name, value] : wqnSettings)
        bank.setNumber(name, value);
    // The flag bit is ORed into the model's base value and stored in factoryOptions_, which
    // afterWrite falls back to.
    factoryOptions_ = (hwu ? 471 : 336) | (calibrationDueUnset_ ? wqn::CalibrationDueUnset : 0u);
    bank.setNumber("factory_options", factoryOptions_);
    bank.setNumber("com_options", hwu ? 0 : 1);
    bank.setText("ref", hwu ? "HWU SIMULATOR" : "YFE SIMULATOR");
    // The flow cell of a new HWU or a 54240, and of a 54238.
    const bool narrowCell = model_ == yfeModel;
    // Only model code 54238 takes the first value of each pair; every other code, 54237 and 54240
    // alike, takes the second.
    bank.setNumber("effective_slit_width", narrowCell ? 70 : 68);
    bank.setNumber("effective_slit_height", narrowCell ? 150 : 160);
    bank.setNumber("channel_depth", narrowCell ? 900 : 400);
    bank.setNumber("flow_multiplier", narrowCell ? 1450 : 1000);
    for (std::size_t i = 0; i < initialLevels.size(); ++i)
        bank.setNumber("level", initialLevels[i], static_cast<int>(i));
    // Every one of the eight dirty and clean entries gets 0x8000, the same value the settings
    // table puts in several other fields.
    for (int i = 0; i < 8; ++i) {
        bank.setNumber("dirty", 0x8000, i);
        bank.setNumber("clean", 0x8000, i);
    }
    for (std::size_t i = 0; i < backlight.size(); ++i)
        bank.setNumber("backlight_rgb", backlight[i], static_cast<int>(i));
    // The offsets are in days of 86400: the last download one day back, the last calibration 30
    // days back, and the next one 335 days ahead, 365 days after the last.
    const std::int64_t now = clock_.now();
    bank.setNumber("time", now);
    bank.setNumber("last_download", now - 86400);
    bank.setNumber("calibration_date_last", now - 86400 * 30);
    bank.setNumber("calibration_date_next", now + 86400 * 335);
    // With a log, test numbering goes on from the first stored test plus one; with an empty log
    // the 1 from the settings table stays.
    if (!log_.tests().empty())
        bank.setNumber("test_number", log_.tests().front().testNumber + 1);
}

// The base class handles the write first. The check runs only when the written range covers
// register 3: start 0 with count 4 covers it, start 4 with count 2 does not. start + count is
// computed as int, so it cannot wrap at 65535.
void WqnModel::afterWrite(RegisterBank& bank, std::uint16_t start, std::uint16_t count) {
    PagedLogModel::afterWrite(bank, start, count);
    constexpr std::uint16_t factoryOptionsRegister = 3;
    if (factoryOptionsRegister < start || factoryOptionsRegister >= start + count)
        return;
    if (bank.number("settings_access_code") == ServiceAccess::builtinValue)
        factoryOptions_ = bank.number("factory_options");
    else
        bank.setNumber("factory_options", factoryOptions_);
}

// Whatever factory_options holds after the base tick becomes the value afterWrite restores,
// including a value set in the bank directly.
void WqnModel::tick(RegisterBank& bank, std::chrono::milliseconds elapsed) {
    PagedLogModel::tick(bank, elapsed);
    factoryOptions_ = bank.number("factory_options");
}

} // namespace corvane::sim
