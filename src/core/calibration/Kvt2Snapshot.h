#pragma once
// The settings of a KVT2 that its calibration procedures change on the way
// (the sixteen thresholds, the two noise thresholds, the count correction,
// the test type and the option bits), as the counter held them before the
// procedure began, so that a stopped or failed procedure leaves the counter
// as it found it. The noise thresholds a completed noise measurement sets
// and the count correction a completed calibration sets are meant to stay;
// a procedure that ends drops its snapshot.

#include "instruments/kvt2.h"

#include <array>

namespace corvane::cal {

struct Kvt2Snapshot {
    std::array<unsigned, 8> threshold0{};
    std::array<unsigned, 8> threshold8{};
    unsigned spot_noise_threshold = 0;
    unsigned line_noise_threshold = 0;
    int correct_counts = 0;
    int test_type = 0;
    unsigned option_set = 0;

    static Kvt2Snapshot of(const kvt2::Set& s);
    void putInto(kvt2::Set& s) const;
};

} // namespace corvane::cal
