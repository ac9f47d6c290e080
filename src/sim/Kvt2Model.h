#pragma once
// The older portable counters KVT2 (54236) and FOJ2 (54235), which share one
// register map. A legacy unit has no model code (registers 6 and 7 read 0),
// answers at unit address 4 and is known by its firmware version alone.
// Its log is read test by test: command 5 retrieves the oldest test into the
// result registers, command 6 the next one. Command 0 runs a test whose
// result is shown in the same registers and added to the log; a continuous
// test (test type 3) shows it with record type 3. Settings are
// taken only while register 250 holds the settings write code; written
// without it, they keep what they held.
//
// On a calibration rig the sixteen calibration counts (registers 300 to 331)
// of every test follow threshold0 to threshold15 through the test dust (the
// first eight channels behind the spot laser, the others behind the line
// laser), and the result's eight channels are taken from them. Command 7
// runs the calibration ("Diag") test, 8 and 9 a spot or a line test, 11
// counts the last sample again with the thresholds now set, and 12 measures
// the lasers' noise levels and powers. The command register of a test or a
// noise measurement reads 1 until the instrument has finished acting on it.
// With `correct_counts` set the counter corrects its counts by the factor
// of its flow cell, so a calibration has to clear it before it counts.

#include "FamilyModel.h"
#include "InstrumentClock.h"
#include "RigSample.h"
#include "SimulatedLog.h"

#include <array>
#include <chrono>
#include <optional>
#include <random>
#include <vector>

namespace corvane::sim {

class Kvt2Model final : public FamilyModel {
public:
    static constexpr int foj2Model = 54235;
    static constexpr int kvt2Model = 54236;
    static constexpr int foj2Firmware = 50;    // FOJ2 versions run 33 to 68
    static constexpr int kvt2Firmware = 4050;  // KVT2 versions run 4001 to 4073
    static constexpr int modernAddress = 204;
    static constexpr int legacyAddress = 4;
    static constexpr std::uint16_t writeCodeRegister = 250;
    // The code the program has built in for these counters.
    static constexpr std::uint16_t settingsWriteCode = 0x4B32;
    static constexpr std::size_t calibrationChannels = 16;
    // The factor by which `correct_counts` corrects the counts.
    static constexpr double countCorrection = 1.04;
    using Thresholds = std::array<unsigned, calibrationChannels>;
    // The calibration channels a result's eight channels are taken from.
    using ResultChannels = std::array<std::size_t, 8>;

    Kvt2Model(int modelCode, const FamilyOptions& options);

    std::span<const RegisterField> registerMap() const override;
    void initialise(RegisterBank& bank) override;
    int slaveAddress(const RegisterBank& bank) const override;
    void afterWrite(RegisterBank& bank, std::uint16_t start, std::uint16_t count) override;
    void tick(RegisterBank& bank, std::chrono::milliseconds elapsed) override;

    // The rig the counter samples from, when it stands on one.
    RigSample* rig() { return rig_ ? &*rig_ : nullptr; }
    // threshold0 to threshold15 in channel order.
    static Thresholds thresholds(const RegisterBank& bank);
    // What a channel reports for `count`: corrected while `correct_counts` is set.
    static std::int64_t reported(const RegisterBank& bank, std::uint32_t count);

private:
    // What the counter is busy with after a command.
    enum class Activity { None, Test, NoiseMeasurement };

    // Keeps or undoes a master's write to the settings; false when undone.
    bool takeSettings(RegisterBank& bank, std::uint16_t start, std::uint16_t count);
    void retrieve(RegisterBank& bank, std::size_t index);
    void showResult(RegisterBank& bank, const LoggedTest& test, int recordType);
    // Starts a test or the noise measurement; the command's register
    // reads 1 until it has finished.
    void begin(RegisterBank& bank, Activity activity, int command, int state);
    void finish(RegisterBank& bank);
    void completeTest(RegisterBank& bank);
    void measureNoise(RegisterBank& bank);
    // The test just run: on a rig its counts come from a new sample.
    LoggedTest runTest(RegisterBank& bank);
    // Shows the last sample's counts at the thresholds now set.
    void showRigCounts(RegisterBank& bank);
    // The channels the running test's result shows: a spot or a line test
    // its laser's; a calibration ("Diag") test the laser's a spot or line
    // command chose before it (how an FOJ calibration starts its tests),
    // otherwise, as a user test, the user's sizes.
    const ResultChannels& resultChannels() const;

    int model_;
    bool legacy_;
    int firmware_;
    std::uint32_t serial_;
    InstrumentClock clock_;
    SimulatedLog log_;
    std::vector<std::uint16_t> settings_; // the settings as last taken, by register
    std::size_t retrieved_ = 0;
    Activity activity_ = Activity::None;
    int busyCommand_ = 0;
    // The channels of the laser the last spot or line command chose.
    const ResultChannels* laser_ = nullptr;
    std::chrono::milliseconds elapsed_{0};
    const std::chrono::milliseconds testDuration_;
    std::mt19937 random_;
    std::optional<RigSample> rig_;
};

} // namespace corvane::sim
