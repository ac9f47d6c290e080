#pragma once
// The settings of a WQN unit that its calibration procedures change on the
// way (the eight thresholds, the test time, the continuous-cycle and
// low-flow-clean bits of the test mode), as the unit held them before the
// procedure began, so that a stopped or failed procedure leaves the unit as
// it found it. What a completed calibration stamps (dates, LED levels, the
// reference) and the initial LED level a noise measurement sets are written
// only when they end and need no keeping.

#include "instruments/wqn.h"

#include <array>

namespace corvane::cal {

struct WqnSnapshot {
    std::array<unsigned, 8> level{};
    int test_time = 0;
    unsigned test_mode = 0;

    static WqnSnapshot of(const wqn& w);
    void putInto(wqn& w) const;
};

} // namespace corvane::cal
