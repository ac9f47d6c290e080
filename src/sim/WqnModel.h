#pragma once
// The inline counters of the WQN family: the HWU monitor (54237) and the YFE
// units (54238, 54240).

#include "PagedLogModel.h"
#include "RigSample.h"

#include <optional>

namespace corvane::sim {

class WqnModel final : public PagedLogModel {
public:
    static constexpr int hwuModel = 54237;
    static constexpr int yfeModel = 54238;
    static constexpr int hwuFirmware = 3060;  // a new HWU with every feature
    static constexpr int yfeFirmware = 2010;
    static constexpr std::uint16_t recount = 2;

    WqnModel(int modelCode, const FamilyOptions& options);

    std::span<const RegisterField> registerMap() const override;
    void initialise(RegisterBank& bank) override;
    // The unit takes a change of its factory set options (the clearing of
    // "calibration due unset" among them) only while it holds the service
    // access value; otherwise it keeps the options it had.
    void afterWrite(RegisterBank& bank, std::uint16_t start, std::uint16_t count) override;
    void tick(RegisterBank& bank, std::chrono::milliseconds elapsed) override;

    // The rig the unit's line is fed from, when it stands on one.
    RigSample* rig() { return rig_ ? &*rig_ : nullptr; }
    static RigSample::Thresholds levels(const RegisterBank& bank);

protected:
    // On a rig: 2 counts the last sample again with the levels now set. The
    // relay and timed-output commands (3, 4, 7, 8) are taken without effect
    // on the simulated values.
    void command(RegisterBank& bank, std::uint16_t code) override;

private:
    // A test on the rig completes: a new sample, and the LED photocurrent,
    // flow and no-noise threshold measured with it.
    RigSample::Counts sampleOnRig(RegisterBank& bank);

    int model_;
    int firmware_;
    std::uint32_t serial_;
    bool calibrationDueUnset_;
    // The factory options the unit holds, to return to when a write without
    // access changed them. Taken again on every tick, so that a test that
    // sets the register directly is followed.
    std::int64_t factoryOptions_ = 0;
    std::optional<RigSample> rig_;
};

} // namespace corvane::sim
