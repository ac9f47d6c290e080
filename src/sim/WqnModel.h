#pragma once
// The inline counters of the WQN family: the HWU monitor (54237) and the YFE
// units (54238, 54240).

#include "PagedLogModel.h"

namespace corvane::sim {

class WqnModel final : public PagedLogModel {
public:
    static constexpr int hwuModel = 54237;
    static constexpr int yfeModel = 54238;
    static constexpr int hwuFirmware = 3060;  // a new HWU with every feature
    static constexpr int yfeFirmware = 2010;

    WqnModel(int modelCode, const FamilyOptions& options);

    std::span<const RegisterField> registerMap() const override;
    void initialise(RegisterBank& bank) override;
    // The unit takes a change of its factory set options (the clearing of
    // "calibration due unset" among them) only while it holds the service
    // access value; otherwise it keeps the options it had.
    void afterWrite(RegisterBank& bank, std::uint16_t start, std::uint16_t count) override;
    void tick(RegisterBank& bank, std::chrono::milliseconds elapsed) override;

private:
    int model_;
    int firmware_;
    std::uint32_t serial_;
    bool calibrationDueUnset_;
    // The factory options the unit holds, to return to when a write without
    // access changed them. Taken again on every tick, so that a test that
    // sets the register directly is followed.
    std::int64_t factoryOptions_ = 0;
};

} // namespace corvane::sim
