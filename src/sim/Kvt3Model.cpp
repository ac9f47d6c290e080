/*
 * Gives the KVT3 counter its register map, its starting register values and the layout of its
 * paged log, all of which PagedLogModel uses. The constructor takes the firmware and serial from
 * the options and, when a rig concentration is given, attaches a RigSample. A test that completes
 * on a rig then draws a new sample through the live test's sample hook, which fills the rig
 * readings and returns counts at the thresholds set in the bank. Command 2 later recounts that
 * same sample without drawing again. initialise must run after construction, because it reads the
 * clock and the log the base class holds.
 */
#include "Kvt3Model.h"

#include <array>
#include <utility>

namespace corvane::sim {

namespace {

using T = RegType;
using D = RegDir;

// Registers 0 and 1 are the identity words read by identification; the rest
// is the instrument's own map.
constexpr std::array kvt3Map{
    RegisterField{0, T::U16, D::R, "model_code"},
    RegisterField{1, T::U16, D::R, "identity_word_1"},
    RegisterField{2, T::U16, D::R, "firmware_revision"},
    RegisterField{3, T::U16, D::RW, "option_flags"},
    RegisterField{4, T::U32, D::RW, "serial_number"},
    RegisterField{6, T::I16, D::RW, "modbus_address"},
    RegisterField{7, T::I16, D::RW, "repeat_n"},
    RegisterField{8, T::S32, D::RW, "test_number"},
    RegisterField{18, T::I16, D::RW, "setting_word_18"},
    RegisterField{19, T::I16, D::RW, "result_format"},
    RegisterField{20, T::U16, D::RW, "test_mode"},
    RegisterField{21, T::U16, D::Cmd, "command"},
    RegisterField{23, T::I16, D::RW, "wait_time_s"},
    RegisterField{24, T::Time, D::RW, "clock"},
    RegisterField{26, T::U16, D::RW, "setting_word_26"},
    RegisterField{28, T::U16, D::R, "status_word_28"},
    RegisterField{29, T::I16, D::RW, "setting_word_29"},
    RegisterField{30, T::I16, D::R, "state"},
    RegisterField{31, T::U16, D::R, "result_flags"},
    RegisterField{32, T::I16, D::R, "led_photocurrent_na"},
    RegisterField{33, T::R100, D::R, "temperature"},
    RegisterField{34, T::R100, D::R, "rh"},
    RegisterField{35, T::U16, D::R, "no_noise_level"},
    RegisterField{36, T::I16, D::R, "progress"},
    RegisterField{37, T::I16, D::R, "status_word_37"},
    RegisterField{38, T::I16, D::R, "pump_current_sampling_ma"},
    RegisterField{39, T::I16, D::R, "pump_current_emptying_ma"},
    RegisterField{40, T::U32, D::R, "counts", 8},
    RegisterField{56, T::I16, D::R, "codes", 8},
    RegisterField{64, T::I16, D::R, "pump_current_ma"},
    RegisterField{80, T::R100, D::RW, "rh_alarm_upper"},
    RegisterField{81, T::R100, D::RW, "rh_alarm_lower"},
    RegisterField{82, T::R100, D::RW, "temperature_alarm_upper"},
    RegisterField{83, T::R100, D::RW, "temperature_alarm_lower"},
    RegisterField{86, T::Time, D::RW, "last_download"},
    RegisterField{90, T::Time, D::R, "result_time"},
    RegisterField{93, T::U16, D::RW, "setting_word_93"},
    RegisterField{96, T::I16, D::RW, "continous_mode_confirm_target_n"},
    RegisterField{97, T::I16, D::RW, "sample_volume_ml"},
    RegisterField{98, T::I16, D::RW, "flush_time_s"},
    RegisterField{99, T::U16, D::RW, "test_sequence"},
    RegisterField{100, T::U16, D::RW, "threshold", 8},
    RegisterField{108, T::I16, D::RW, "channel_depth"},
    RegisterField{109, T::I16, D::RW, "effective_slit_width"},
    RegisterField{110, T::I16, D::RW, "effective_slit_height"},
    RegisterField{111, T::I16, D::RW, "divergence_milliradians"},
    RegisterField{112, T::U16, D::RW, "setting_word_112"},
    RegisterField{114, T::I16, D::RW, "pump_target_flow_ml_min"},
    RegisterField{115, T::I16, D::RW, "pump_flow_emptying_ml_min"},
    RegisterField{117, T::Time, D::RW, "calibration_date_next"},
    RegisterField{119, T::Time, D::RW, "calibration_date_last"},
    RegisterField{121, T::R100, D::RW, "calibration_led_level_alarm"},
    RegisterField{122, T::R100, D::RW, "calibration_led_level_last"},
    RegisterField{123, T::I16, D::RW, "calibration_led_level_initial"},
    RegisterField{124, T::I16, D::RW, "service_access"},
    RegisterField{125, T::Text, D::RW, "test_reference", 32},
    RegisterField{157, T::I16, D::RW, "utc_offset_s"},
    RegisterField{158, T::I16, D::RW, "setting_words_158", 3},
    RegisterField{161, T::I16, D::RW, "second_pump_online", 4},
    RegisterField{165, T::I16, D::RW, "second_pump_offline", 4},
    RegisterField{169, T::I16, D::RW, "second_pump_leakage_ml_min"},
};

// Fixed layout of the instrument's test log, passed to PagedLogModel together with the name of the
// clock register in the constructor.
constexpr LogLayout kvt3Log{
    .firstRegister = 65431, .secondRegister = 65432, .pageRegisters = 2048,
    .recordSize = 316, .referenceBytes = 32, .countsOffset = 108,
    .rhOffset = 268, .temperatureOffset = 272};

// Values written by name at initialise, after the identity words. The declared count of 24 equals
// the entries listed, so adding one without raising it fails to compile.
constexpr std::array<std::pair<std::string_view, std::int64_t>, 24> kvt3Settings{{
    {"identity_word_1", 1},
    {"option_flags", 0x0002}, // water sensor fitted
    {"modbus_address", 204},
    {"repeat_n", 1},
    {"test_number", 1},
    {"state", 1}, // Ready
    {"led_photocurrent_na", 1850},
    {"rh_alarm_upper", 9000},
    {"rh_alarm_lower", 0},
    {"temperature_alarm_upper", 7000},
    {"temperature_alarm_lower", 0},
    {"sample_volume_ml", 10},
    {"flush_time_s", 30},
    {"channel_depth", 400},
    {"effective_slit_width", 68},
    {"effective_slit_height", 160},
    {"pump_target_flow_ml_min", 150},
    {"pump_flow_emptying_ml_min", 300},
    {"calibration_led_level_alarm", 5000},
    {"calibration_led_level_last", 9200},
    {"calibration_led_level_initial", 100},
    {"continous_mode_confirm_target_n", 3},
    {"temperature", 0x8000},
    {"rh", 0x8000},
}};

// Setting words 159 and 160 and the second pump's parameters (161 to 169)
// as a new instrument holds them.
constexpr std::array<std::int16_t, 11> pumpDefaults{100, 100, 100, 50, 100, 50,
                                                    70, 35, 40, 20, 0};
// Starting values of threshold0 to threshold7, each double the one before from 200 upward.
constexpr std::array<std::uint16_t, 8> initialThresholds{100, 200, 800, 1600, 3200, 6400, 12800, 25600};

} // namespace

// The serial comes from the seed, so the same seed always gives the same serial: seed 1234567
// gives 30000000 + 234567 = 30234567.
Kvt3Model::Kvt3Model(const FamilyOptions& options)
    : PagedLogModel(kvt3Log, "clock", options),
      firmware_(options.firmware.value_or(defaultFirmware)),
      serial_(30000000u + options.seed % 1000000u) {
    // Without a rig concentration no rig exists, and rig() returns null.
    if (options.rigConcentration) {
        rig_.emplace(*options.rigConcentration, options.seed);
        // The hook captures this, so it stays valid only while this model is alive.
        live_.setSample([this](RegisterBank& bank) { return sampleOnRig(bank); });
    }
}

// Reads threshold elements 0 to size()-1 in channel order, in the form RigSample::counts expects.
RigSample::Thresholds Kvt3Model::thresholds(const RegisterBank& bank) {
    RigSample::Thresholds t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<unsigned>(bank.number("threshold", static_cast<int>(i)));
    return t;
}

RigSample::Counts Kvt3Model::sampleOnRig(RegisterBank& bank) {
    // Drawing comes first, so the readings and the counts below describe the same sample.
    rig_->draw();
    const RigSample::Readings& r = rig_->readings();
    bank.setNumber("led_photocurrent_na", r.ledPhotocurrentNa);
    bank.setNumber("pump_current_sampling_ma", r.pumpCurrentSamplingMa);
    bank.setNumber("pump_current_emptying_ma", r.pumpCurrentEmptyingMa);
    // pump_current_ma mirrors the sampling current and has no value of its own.
    bank.setNumber("pump_current_ma", r.pumpCurrentSamplingMa);
    // The noise level is written only when test_sequence selects the noise measurement (3); other
    // tests leave no_noise_level as it was.
    if (bank.number("test_sequence") == noiseMeasurement)
        bank.setNumber("no_noise_level", r.noiseLevel);
    // Counts are taken at the thresholds set at the moment the test completes.
    return rig_->counts(thresholds(bank));
}

void Kvt3Model::command(RegisterBank& bank, std::uint16_t code) {
    // A recount counts the rig's current sample again, so a threshold change becomes visible
    // without a new draw. Off a rig, and for any other code, nothing happens.
    if (code == recount && rig_)
        LiveTest::showCounts(bank, rig_->counts(thresholds(bank)));
}

std::span<const RegisterField> Kvt3Model::registerMap() const { return kvt3Map; }

void Kvt3Model::initialise(RegisterBank& bank) {
    // The identity words come before the table of settings, which does not touch them.
    bank.setNumber("model_code", modelCode);
    bank.setNumber("firmware_revision", firmware_);
    bank.setNumber("serial_number", serial_);
    for (const auto& [name, value] : kvt3Settings)
        bank.setNumber(name, value);
    for (std::size_t i = 0; i < initialThresholds.size(); ++i)
        bank.setNumber("threshold", initialThresholds[i], static_cast<int>(i));
    // Writes eleven raw words, 159 + 0 to 159 + 10, that is registers 159 to 169.
    for (std::size_t i = 0; i < pumpDefaults.size(); ++i)
        bank.put(static_cast<std::uint16_t>(159 + i), static_cast<std::uint16_t>(pumpDefaults[i]));
    bank.setText("test_reference", "KVT3 SIMULATOR");
    const std::int64_t now = clock_.now();
    bank.setNumber("clock", now);
    // The last calibration lies 30 days before now and the next one 335 days after, so they are
    // 365 days apart.
    bank.setNumber("calibration_date_last", now - 86400 * 30);
    bank.setNumber("calibration_date_next", now + 86400 * 335);
    // Runs after the table's test_number of 1 so that, with a non-empty log, numbering continues
    // from the first logged test's number plus one.
    if (!log_.tests().empty())
        bank.setNumber("test_number", log_.tests().front().testNumber + 1);
}

} // namespace corvane::sim
