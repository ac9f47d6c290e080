#pragma once
// The settings of a KVT3 that its calibration procedures change on the way
// (the thresholds, the test kind, the bubble mitigation bit of the test
// mode, the NOQ4 pump's volumes and flows), as the instrument held them
// before the procedure began, so that a stopped or failed procedure leaves
// the instrument as it found it. What a completed calibration stamps (dates,
// LED levels, the test reference) is written only at its end and needs no
// keeping.

#include "instruments/kvt3.h"

#include <array>

namespace corvane::cal {

struct Kvt3Snapshot {
    std::array<unsigned, 8> threshold{};
    unsigned test_sequence = 0;
    unsigned test_mode = 0;
    std::array<int, 4> second_pump_online{};

    static Kvt3Snapshot of(const kvt3& k);
    void putInto(kvt3& k) const;
};

} // namespace corvane::cal
