#pragma once
// What makes a simulated instrument one of a family: its register map, the
// values it starts with, the slave address it answers at, its long page reads,
// and what it does when the master writes a register or time passes.
// ModbusSlave calls these hooks with the bank locked, so a model never needs
// locks of its own.

#include "RegisterBank.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace corvane::sim {

// Options of `corvane simulate` that shape the instrument.
struct FamilyOptions {
    int records = 0;                 // tests in the instrument's log
    std::uint32_t seed = 1;          // makes serial numbers and log contents repeatable
    bool legacy = false;             // KVT2/FOJ2 without model code, answering at address 4
    std::optional<int> firmware;     // firmware revision instead of the family's default
    bool calibrationDueUnset = false; // a WQN whose firmware never set the calibration due date
    // On a calibration rig of this dust concentration (mg/l): counts follow
    // the thresholds (KVT3, and the sixteen of a KVT2/FOJ2) or levels (WQN).
    // Without it the counts are made up.
    std::optional<double> rigConcentration;
    // How long a live test takes, instead of the family's default.
    std::optional<std::chrono::milliseconds> testDuration;
};

class FamilyModel {
public:
    virtual ~FamilyModel() = default;

    // The names `corvane simulate --family` accepts.
    static std::span<const std::string_view> familyNames();
    // The model of a family name; nullptr for an unknown name.
    static std::unique_ptr<FamilyModel> create(std::string_view family,
                                               const FamilyOptions& options);

    virtual std::span<const RegisterField> registerMap() const = 0;
    // Fills a fresh bank with the instrument's identity and settings.
    virtual void initialise(RegisterBank& bank) = 0;
    // The unit address the instrument answers at, which may live in a register.
    virtual int slaveAddress(const RegisterBank& bank) const = 0;

    // Reads beyond 125 registers exist only at the log page registers, with
    // the page length; std::nullopt refuses the read.
    virtual std::optional<std::uint16_t> longReadCount(std::uint16_t start) const;
    // The registers a read returns; the default copies them out of the bank,
    // a family with log pages serves its pages here.
    virtual std::vector<std::uint16_t> read(RegisterBank& bank, std::uint16_t start,
                                            std::uint16_t count);

    // Called after the master wrote [start, start + count).
    virtual void afterWrite(RegisterBank& bank, std::uint16_t start, std::uint16_t count);
    // Called about every 100 ms with the time since the last call.
    virtual void tick(RegisterBank& bank, std::chrono::milliseconds elapsed);
};

} // namespace corvane::sim
