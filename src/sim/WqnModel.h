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
    // The unit takes the clearing of its "calibration due unset" option only
    // while it holds the service access value; otherwise the bit stays.
    void afterWrite(RegisterBank& bank, std::uint16_t start, std::uint16_t count) override;

private:
    int model_;
    int firmware_;
    std::uint32_t serial_;
    bool calibrationDueUnset_;
};

} // namespace corvane::sim
