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

#include "FamilyModel.h"
#include "InstrumentClock.h"
#include "SimulatedLog.h"

#include <chrono>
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

    Kvt2Model(int modelCode, const FamilyOptions& options);

    std::span<const RegisterField> registerMap() const override;
    void initialise(RegisterBank& bank) override;
    int slaveAddress(const RegisterBank& bank) const override;
    void afterWrite(RegisterBank& bank, std::uint16_t start, std::uint16_t count) override;
    void tick(RegisterBank& bank, std::chrono::milliseconds elapsed) override;

private:
    // Keeps or undoes a master's write to the settings; false when undone.
    bool takeSettings(RegisterBank& bank, std::uint16_t start, std::uint16_t count);
    void retrieve(RegisterBank& bank, std::size_t index);
    void showResult(RegisterBank& bank, const LoggedTest& test, int recordType);
    void startTest(RegisterBank& bank);

    int model_;
    bool legacy_;
    int firmware_;
    std::uint32_t serial_;
    InstrumentClock clock_;
    SimulatedLog log_;
    std::vector<std::uint16_t> settings_; // the settings as last taken, by register
    std::size_t retrieved_ = 0;
    bool running_ = false;
    std::chrono::milliseconds elapsed_{0};
    std::mt19937 random_;
};

} // namespace corvane::sim
