/*
 * Simulates the KVT2 and FOJ2 counters on a register bank. initialise writes identity and default
 * settings and takes a snapshot of every register below settingsEnd; afterWrite keeps or reverts
 * written settings depending on the write code, sets the clock from the time registers, and acts
 * on every command register written to 1. begin and finish keep one activity running at a time,
 * and tick advances its progress until completeTest or measureNoise writes the results. Test
 * counts come from a seeded random log, or from a calibration rig sample when a concentration was
 * given.
 */
#include "Kvt2Model.h"

#include "codes/Iso4406.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <utility>

namespace corvane::sim {

namespace {

using T = RegType;
using D = RegDir;

// RW fields are the settings takeSettings guards with the write code; Cmd fields hold the command
// registers afterWrite watches.
constexpr std::array kvt2Map{
    RegisterField{0, T::U16, D::R, "state"},
    RegisterField{1, T::I16, D::R, "laser_power_uw"},
    RegisterField{2, T::I16, D::R, "pumped_volume_ul"},
    RegisterField{3, T::I16, D::R, "pump_current_ma"},
    RegisterField{4, T::I16, D::R, "progress"},
    RegisterField{5, T::U16, D::R, "result_present"},
    RegisterField{6, T::U16, D::R, "model_code"},
    RegisterField{7, T::U16, D::R, "identity_word_1"},
    RegisterField{8, T::U16, D::R, "retrieved_test_present"},
    RegisterField{9, T::Byte, D::R, "iso_codes", 3},
    RegisterField{12, T::U32, D::R, "serial"},
    RegisterField{14, T::U32, D::R, "result_test_number"},
    RegisterField{16, T::I16, D::R, "rh_x100"},
    RegisterField{17, T::I16, D::R, "temperature_x100"},
    RegisterField{18, T::I16, D::R, "record_type"},
    RegisterField{19, T::U32, D::R, "total_counts", 8},
    RegisterField{39, T::I16, D::R, "result_words_39", 5},
    RegisterField{44, T::I16, D::R, "nas_class"},
    RegisterField{49, T::U32, D::R, "result_words_49", 5},
    RegisterField{60, T::U32, D::R, "stage1_counts", 8},
    RegisterField{76, T::U32, D::R, "stage2_counts", 8},
    RegisterField{92, T::I16, D::R, "result_date_time", 6},
    RegisterField{99, T::U16, D::R, "firmware_version"},
    RegisterField{100, T::U32, D::R, "stage3_counts", 8},
    RegisterField{124, T::I16, D::R, "flags"},
    RegisterField{125, T::I16, D::RW, "test_type"},
    RegisterField{126, T::I16, D::RW, "continuous_test_log_all"},
    RegisterField{127, T::I16, D::RW, "continuous_test_confirm_target"},
    RegisterField{128, T::I16, D::RW, "simulate"},
    RegisterField{129, T::I16, D::RW, "result_format"},
    RegisterField{130, T::I16, D::RW, "test_interval_minutes"},
    RegisterField{131, T::I16, D::RW, "NAS_target_class"},
    RegisterField{132, T::S32, D::RW, "test_number"},
    RegisterField{134, T::I16, D::RW, "time", 6},
    RegisterField{140, T::I16, D::RW, "rh_test"},
    RegisterField{141, T::U16, D::RW, "option_set"},
    RegisterField{150, T::Text, D::RW, "test_reference", 16},
    RegisterField{165, T::Text, D::RW, "iso_target", 9},
    RegisterField{175, T::S8, D::RW, "as4059_target", 6},
    RegisterField{181, T::Text, D::RW, "dirty_alarm_level_iso", 9},
    RegisterField{190, T::I16, D::RW, "dirty_alarm_level_nas"},
    RegisterField{191, T::S8, D::RW, "dirty_alarm_level_as4059", 6},
    RegisterField{197, T::I16, D::RW, "alarm_mode"},
    RegisterField{198, T::I16, D::RW, "test_time"},
    RegisterField{200, T::U16, D::Cmd, "commands_0", 7},
    RegisterField{210, T::U16, D::Cmd, "commands_7", 6},
    RegisterField{250, T::U16, D::Cmd, "settings_write_code"},
    RegisterField{260, T::U16, D::RW, "threshold8", 8},
    RegisterField{268, T::U16, D::RW, "line_noise_threshold"},
    RegisterField{270, T::U16, D::RW, "threshold0", 8},
    RegisterField{278, T::U16, D::RW, "spot_noise_threshold"},
    RegisterField{280, T::I16, D::RW, "test_auto"},
    RegisterField{281, T::I16, D::RW, "pump_calibration_mode"},
    RegisterField{282, T::I16, D::RW, "correct_counts"},
    RegisterField{283, T::I16, D::RW, "service_mode"},
    RegisterField{284, T::I16, D::RW, "pump_emptying_speed"},
    RegisterField{285, T::I16, D::RW, "pump_sampling_speed"},
    RegisterField{286, T::I16, D::RW, "servo_position", 4},
    RegisterField{290, T::I16, D::RW, "servo_ramp_time_ms"},
    RegisterField{291, T::I16, D::RW, "line_sample_volume"},
    RegisterField{292, T::I16, D::RW, "spot_sample_volume"},
    RegisterField{293, T::I16, D::RW, "line_multiplier"},
    RegisterField{294, T::I16, D::RW, "spot_multiplier"},
    RegisterField{295, T::I16, D::RW, "pump_pulses_per_litre"},
    RegisterField{296, T::S32, D::RW, "serial_number"},
    RegisterField{300, T::S32, D::R, "calibration_counts", 16},
    RegisterField{332, T::S32, D::R, "calibration_words", 3},
    RegisterField{337, T::I16, D::R, "noise_levels", 2},
    RegisterField{339, T::I16, D::R, "laser_power", 2},
    RegisterField{341, T::I16, D::R, "pump_currents", 2},
};

// Every setting lies below this register.
constexpr std::uint16_t settingsEnd = 298;

// Written by name after the identity; a field not listed keeps whatever the bank starts with.
constexpr std::array<std::pair<std::string_view, std::int64_t>, 12> kvt2Settings{{
    {"laser_power_uw", 2400},
    {"rh_x100", -1}, // no RH sensor
    {"test_type", 0},
    {"result_format", 0},
    {"NAS_target_class", 6},
    {"test_time", 120},
    {"line_noise_threshold", 40},
    {"spot_noise_threshold", 40},
    {"pump_emptying_speed", 200},
    {"pump_sampling_speed", 100},
    {"line_sample_volume", 10},
    {"spot_sample_volume", 10},
}};

// Both threshold blocks start with the same eight values, so both lasers count at the same sizes
// until a master changes them.
constexpr std::array<std::uint16_t, 8> initialThresholds{100, 200, 800, 1600, 3200, 6400, 12800, 25600};

// Command codes and the registers they are written to.
enum Command : int {
    // Codes 2, 4 and 10 have registers but no case of their own, so afterWrite only clears them.
    StartTest = 0, StopTest = 1, EraseLog = 3, RetrieveFirst = 5, RetrieveNext = 6,
    DiagTest = 7, SpotTest = 8, LineTest = 9, Recount = 11, MeasureNoise = 12
};
enum State : int { Ready = 0, Sampling = 2, Calibrating = 5 };
constexpr int continuousTest = 3;
constexpr int normalRecord = 1;
constexpr int continuousRecord = 3;
constexpr std::chrono::milliseconds defaultTestDuration{2000};
constexpr std::uint16_t commandRegister(int code) {
    // Codes 0 to 6 sit at registers 200–206 and codes 7 to 12 at 210–215, matching the two command
    // fields; e.g. LineTest (9) is register 212.
    return static_cast<std::uint16_t>(code < 7 ? 200 + code : 203 + code);
}
// The calibration channels (3, 4, 6, 7 … 14, 21, 25, 38, 50, 70 µm(c)) that
// give a user test's eight (4, 6, 14, 21, 25, 38, 50, 68 µm(c)).
constexpr Kvt2Model::ResultChannels kvt2UserChannels{1, 2, 10, 11, 12, 13, 14, 15};
// The FOJ2's line channels stand for 12, 14, 21, 25, 38, 50, 68 and 75
// µm(c): its user test takes the sizes from the second to the seventh.
constexpr Kvt2Model::ResultChannels foj2UserChannels{1, 2, 9, 10, 11, 12, 13, 14};
// A test with one laser shows that laser's eight channels.
constexpr Kvt2Model::ResultChannels spotChannels{0, 1, 2, 3, 4, 5, 6, 7};
constexpr Kvt2Model::ResultChannels lineChannels{8, 9, 10, 11, 12, 13, 14, 15};
// What the lasers and the pump measure, about.
constexpr int spotLaserPower = 2400; // µW
constexpr int lineLaserPower = 3100;
constexpr int noiseLevel = 45;
constexpr int pumpCurrentSampling = 120; // mA
constexpr int pumpCurrentEmptying = 140;

// Writes the six elements in local time as year, month 1–12, day, hour, minute and second;
// afterWrite reads them back through mktime in the same order.
void putDateTime(RegisterBank& bank, std::string_view field, std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    localtime_r(&t, &parts);
    const std::array<int, 6> values{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                                    parts.tm_hour, parts.tm_min, parts.tm_sec};
    for (std::size_t i = 0; i < values.size(); ++i)
        bank.setNumber(field, values[i], static_cast<int>(i));
}

} // namespace

// The serial is 20000000 plus the seed modulo one million, e.g. seed 1 gives 20000001. The
// firmware option overrides the model's default, and the log is generated from the seed with a
// time an hour before now.
Kvt2Model::Kvt2Model(int modelCode, const FamilyOptions& options)
    : model_(modelCode),
      legacy_(options.legacy),
      firmware_(options.firmware.value_or(modelCode == foj2Model ? foj2Firmware : kvt2Firmware)),
      serial_(20000000u + options.seed % 1000000u),
      log_(options.records, options.seed,
           static_cast<std::uint32_t>(InstrumentClock().now() - 3600)),
      testDuration_(options.testDuration.value_or(defaultTestDuration)),
      random_(options.seed) {
    // Counts follow a rig only when a concentration is given; otherwise rig_ stays empty and
    // runTest makes them up.
    if (options.rigConcentration)
        rig_.emplace(*options.rigConcentration, options.seed, calibrationChannels);
}

// Elements 0–7 come from threshold0 and 8–15 from threshold8, so the index order matches the
// sixteen calibration channels.
Kvt2Model::Thresholds Kvt2Model::thresholds(const RegisterBank& bank) {
    Thresholds t{};
    for (int i = 0; i < 8; ++i) {
        t[std::size_t(i)] = static_cast<unsigned>(bank.number("threshold0", i));
        t[std::size_t(i) + 8] = static_cast<unsigned>(bank.number("threshold8", i));
    }
    return t;
}

std::int64_t Kvt2Model::reported(const RegisterBank& bank, std::uint32_t count) {
    // With count correction on, a count is scaled by countCorrection and floored; either way the
    // result is capped at the largest signed 32-bit value.
    const double c = bank.number("correct_counts") != 0 ? std::floor(count * countCorrection) : count;
    // The calibration counts are signed 32-bit words.
    return static_cast<std::int64_t>(std::min(c, double(std::numeric_limits<std::int32_t>::max())));
}

std::span<const RegisterField> Kvt2Model::registerMap() const { return kvt2Map; }

void Kvt2Model::initialise(RegisterBank& bank) {
    // A legacy instrument leaves the model code and identity word unwritten.
    if (!legacy_) {
        bank.setNumber("model_code", model_);
        bank.setNumber("identity_word_1", 1);
    }
    bank.setNumber("firmware_version", firmware_);
    bank.setNumber("serial", serial_);
    bank.setNumber("serial_number", serial_);
    for (const auto& [name, value] : kvt2Settings)
        bank.setNumber(name, value);
    for (std::size_t i = 0; i < initialThresholds.size(); ++i) {
        bank.setNumber("threshold0", initialThresholds[i], static_cast<int>(i));
        bank.setNumber("threshold8", initialThresholds[i], static_cast<int>(i));
    }
    bank.setText("test_reference", model_ == foj2Model ? "FOJ2 SIMULATOR" : "KVT2 SIMULATOR");
    bank.setText("iso_target", "18/16/13");
    // The next test number follows the generated log, e.g. 5 logged tests make it 6.
    bank.setNumber("test_number", static_cast<std::int64_t>(log_.tests().size()) + 1);
    putDateTime(bank, "time", clock_.now());
    // The snapshot of registers 0–297 is what takeSettings writes back when a write arrives
    // without the write code, so it is taken only after every default is in the bank.
    settings_.assign(settingsEnd, 0);
    for (std::uint16_t a = 0; a < settingsEnd; ++a)
        settings_[a] = bank.get(a);
}

// Visits only the RW fields that overlap [start, start + count). With the write code in place the
// new values replace the snapshot; otherwise the snapshot is written back over the write. Returns
// true when the write was let through or touched no setting, so afterWrite honours a time write
// only then.
bool Kvt2Model::takeSettings(RegisterBank& bank, std::uint16_t start, std::uint16_t count) {
    const bool open = bank.get(writeCodeRegister) == settingsWriteCode;
    bool touched = false;
    for (const RegisterField& f : kvt2Map) {
        if (f.dir != RegDir::RW)
            continue;
        const unsigned from = std::max<unsigned>(f.address, start);
        const unsigned to = std::min<unsigned>(f.address + f.width(), start + count);
        for (unsigned a = from; a < to; ++a) {
            touched = true;
            if (open)
                settings_[a] = bank.get(static_cast<std::uint16_t>(a));
            else
                bank.put(static_cast<std::uint16_t>(a), settings_[a]);
        }
    }
    return open || !touched;
}

int Kvt2Model::slaveAddress(const RegisterBank&) const {
    return legacy_ ? legacyAddress : modernAddress;
}

void Kvt2Model::afterWrite(RegisterBank& bank, std::uint16_t start, std::uint16_t count) {
    const unsigned end = start + count;
    // Only a permitted write that reaches into the time registers 134–139 moves the clock.
    if (takeSettings(bank, start, count) && start < 140 && end > 134) {
        std::tm parts{};
        parts.tm_year = static_cast<int>(bank.number("time", 0)) - 1900;
        parts.tm_mon = static_cast<int>(bank.number("time", 1)) - 1;
        parts.tm_mday = static_cast<int>(bank.number("time", 2));
        parts.tm_hour = static_cast<int>(bank.number("time", 3));
        parts.tm_min = static_cast<int>(bank.number("time", 4));
        parts.tm_sec = static_cast<int>(bank.number("time", 5));
        // -1 lets mktime work out daylight saving itself for the local time written.
        parts.tm_isdst = -1;
        const std::time_t t = std::mktime(&parts);
        // A time mktime cannot represent leaves the clock as it was.
        if (t != static_cast<std::time_t>(-1))
            clock_.set(t);
    }
    // A code acts only when its register falls inside the write and reads 1; several commands in
    // one write run in code order.
    for (int code = 0; code <= 12; ++code) {
        const std::uint16_t reg = commandRegister(code);
        if (reg < start || reg >= end || bank.get(reg) != 1)
            continue;
        switch (code) {
        case SpotTest:
        case LineTest:
            // The spot or line choice stays for a later DiagTest, which uses it in resultChannels.
            laser_ = code == SpotTest ? &spotChannels : &lineChannels;
            [[fallthrough]];
        case StartTest:
            begin(bank, Activity::Test, code, Sampling);
            continue; // the register reads 1 until the test is done
        case DiagTest:
            begin(bank, Activity::Test, code, Calibrating);
            continue;
        case MeasureNoise:
            begin(bank, Activity::NoiseMeasurement, code, Calibrating);
            continue;
        // Ends any running activity; with nothing running it only sets the state to Ready.
        case StopTest:
            finish(bank);
            bank.setNumber("progress", 0);
            break;
        case EraseLog:
            log_.erase();
            break;
        case RetrieveFirst:
            retrieve(bank, 0);
            break;
        case RetrieveNext:
            retrieve(bank, retrieved_ + 1);
            break;
        case Recount:
            if (rig_)
                showRigCounts(bank);
            break;
        default: // flush, reboot: nothing the simulation shows
            break;
        }
        bank.put(reg, 0); // taken: the register reads 0 again
    }
}

// retrieved_ is kept even past the end, so RetrieveNext then keeps reporting no test until
// RetrieveFirst starts over. With 5 tests, index 0 shows tests[4], the oldest.
void Kvt2Model::retrieve(RegisterBank& bank, std::size_t index) {
    // The log is kept newest first; the instrument hands out the oldest first.
    retrieved_ = index;
    const auto& tests = log_.tests();
    if (index >= tests.size()) {
        bank.setNumber("retrieved_test_present", 0);
        return;
    }
    bank.setNumber("retrieved_test_present", 1);
    showResult(bank, tests[tests.size() - 1 - index], normalRecord);
}

void Kvt2Model::showResult(RegisterBank& bank, const LoggedTest& t, int recordType) {
    bank.setNumber("result_test_number", t.testNumber);
    bank.setNumber("record_type", recordType);
    bank.setNumber("rh_x100", t.rhX100);
    bank.setNumber("temperature_x100", t.temperatureX100);
    for (int c = 0; c < 8; ++c)
        bank.setNumber("total_counts", t.counts[static_cast<std::size_t>(c)], c);
    // Only the first three channels get codes.
    for (int c = 0; c < 3; ++c) // the counter codes its result itself
        bank.setNumber("iso_codes", codes::iso_code(t.counts[static_cast<std::size_t>(c)]), c);
    putDateTime(bank, "result_date_time", t.time);
}

// Repeating the running command restarts its timer without finishing it; a different command first
// finishes the current one, which clears that command's register. Only a test clears
// result_present.
void Kvt2Model::begin(RegisterBank& bank, Activity activity, int command, int state) {
    if (busyCommand_ != command)
        finish(bank); // one thing at a time: a new command ends the last
    activity_ = activity;
    busyCommand_ = command;
    elapsed_ = std::chrono::milliseconds(0);
    bank.setNumber("state", state);
    bank.setNumber("progress", 0);
    if (activity == Activity::Test)
        bank.setNumber("result_present", 0);
}

void Kvt2Model::finish(RegisterBank& bank) {
    // The busy command's register is cleared only when something was running.
    if (activity_ != Activity::None)
        bank.put(commandRegister(busyCommand_), 0);
    activity_ = Activity::None;
    bank.setNumber("state", Ready);
}

void Kvt2Model::showRigCounts(RegisterBank& bank) {
    // The rig counts at the bank's current sixteen thresholds, each passed through reported before
    // it is shown.
    const auto counts = rig_->counts(thresholds(bank));
    for (std::size_t i = 0; i < counts.size(); ++i)
        bank.setNumber("calibration_counts", reported(bank, counts[i]), static_cast<int>(i));
}

const Kvt2Model::ResultChannels& Kvt2Model::resultChannels() const {
    switch (busyCommand_) {
    case SpotTest:
        return spotChannels;
    case LineTest:
        return lineChannels;
    case DiagTest: // with the laser a spot or line command chose last
        if (laser_)
            return *laser_;
        break;
    default:
        break;
    }
    // Every other command, and a DiagTest before any spot or line command, takes the model's user
    // channels.
    return model_ == foj2Model ? foj2UserChannels : kvt2UserChannels;
}

// Without a rig, the pump currents get ±5 mA of jitter and the result is the single test of a
// fresh one-record log seeded from the generator and stamped with the instrument clock. With a
// rig, a new sample is drawn and shown in the calibration registers, and the test's eight counts
// are read back from them through resultChannels, so they carry any count correction.
LoggedTest Kvt2Model::runTest(RegisterBank& bank) {
    std::uniform_int_distribution<int> jitter(-5, 5);
    if (!rig_) {
        bank.setNumber("pump_currents", pumpCurrentEmptying + jitter(random_), 0);
        bank.setNumber("pump_currents", pumpCurrentSampling + jitter(random_), 1);
        return SimulatedLog(1, static_cast<std::uint32_t>(random_()),
                            static_cast<std::uint32_t>(clock_.now()))
            .tests()
            .front();
    }
    rig_->draw();
    const RigSample::Readings& r = rig_->readings();
    bank.setNumber("pump_currents", r.pumpCurrentEmptyingMa, 0);
    bank.setNumber("pump_currents", r.pumpCurrentSamplingMa, 1);
    showRigCounts(bank);
    LoggedTest test;
    test.time = static_cast<std::uint32_t>(clock_.now());
    test.reference = bank.text("test_reference");
    const ResultChannels& channels = resultChannels();
    for (std::size_t i = 0; i < channels.size(); ++i)
        test.counts[i] = static_cast<std::uint32_t>(
            bank.number("calibration_counts", static_cast<int>(channels[i])));
    return test;
}

// A test's result is shown in the result registers and kept in the log, as
// the instrument does.
void Kvt2Model::completeTest(RegisterBank& bank) {
    LoggedTest test = runTest(bank);
    // The number comes from the register, which then moves on, e.g. 6 becomes 7 for the next test.
    test.testNumber = static_cast<std::uint32_t>(bank.number("test_number"));
    bank.setNumber("test_number", static_cast<std::int64_t>(test.testNumber) + 1);
    // The live pump current shows the sampling current, element 1.
    bank.setNumber("pump_current_ma", bank.number("pump_currents", 1));
    log_.add(test);
    // A continuous test marks its record as continuous; every other test type gives a normal
    // record.
    showResult(bank, test,
               bank.number("test_type") == continuousTest ? continuousRecord : normalRecord);
    bank.setNumber("result_present", 1);
}

// The noise measurement shows no result: the lasers' noise levels and
// powers only.
void Kvt2Model::measureNoise(RegisterBank& bank) {
    std::uniform_int_distribution<int> jitter(-5, 5);
    // Noise levels vary by ±5 and laser powers by ±20 µW around their usual values; the spot
    // laser's power also becomes the live laser power register.
    bank.setNumber("noise_levels", noiseLevel + jitter(random_), 0);
    bank.setNumber("noise_levels", noiseLevel + jitter(random_), 1);
    bank.setNumber("laser_power", spotLaserPower + 4 * jitter(random_), 0);
    bank.setNumber("laser_power", lineLaserPower + 4 * jitter(random_), 1);
    bank.setNumber("laser_power_uw", bank.number("laser_power", 0));
}

// A running test or noise measurement climbs to 1000 over its duration.
void Kvt2Model::tick(RegisterBank& bank, std::chrono::milliseconds elapsed) {
    // The time registers follow the instrument clock on every tick, busy or not.
    putDateTime(bank, "time", clock_.now());
    if (activity_ == Activity::None)
        return;
    elapsed_ += elapsed;
    if (elapsed_ < testDuration_) {
        // Progress counts in tenths of a percent: 500 ms into a 2000 ms test gives 250.
        bank.setNumber("progress", 1000 * elapsed_.count() / testDuration_.count());
        return;
    }
    // Once the duration is reached the result is written, progress set to 1000 and the activity
    // finished, which clears its command register.
    if (activity_ == Activity::Test)
        completeTest(bank);
    else
        measureNoise(bank);
    bank.setNumber("progress", 1000);
    finish(bank);
}

} // namespace corvane::sim
