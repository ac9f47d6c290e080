#pragma once
// The KVT3 portable counter (model code 54239).

#include "PagedLogModel.h"
#include "RigSample.h"

#include <optional>

namespace corvane::sim {

class Kvt3Model final : public PagedLogModel {
public:
    static constexpr int modelCode = 54239;
    static constexpr int defaultFirmware = 4030;
    static constexpr std::uint16_t recount = 2;
    static constexpr std::int64_t noiseMeasurement = 3; // the test kind in test_sequence

    explicit Kvt3Model(const FamilyOptions& options);

    std::span<const RegisterField> registerMap() const override;
    void initialise(RegisterBank& bank) override;

    // The rig the instrument samples from, when it stands on one.
    RigSample* rig() { return rig_ ? &*rig_ : nullptr; }
    static RigSample::Thresholds thresholds(const RegisterBank& bank);

protected:
    // On a rig: 2 counts the last sample again with the thresholds now set.
    // The calibration's other commands (26, 27, the flush 102) are taken
    // without effect on the simulated values.
    void command(RegisterBank& bank, std::uint16_t code) override;

private:
    // A test on the rig completes: a new sample and the readings taken with it.
    RigSample::Counts sampleOnRig(RegisterBank& bank);

    int firmware_;
    std::uint32_t serial_;
    std::optional<RigSample> rig_;
};

} // namespace corvane::sim
