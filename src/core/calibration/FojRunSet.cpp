/*
 * Counts down a set's tests, sums each channel's counts and averages the sums into particles per
 * ml per mg/l.
 */
#include "calibration/FojRunSet.h"

namespace corvane::cal {

void FojRunSet::start(FojRunMode::Mode mode, int runs) {
    mode_ = mode;
    // Both counters start at `runs`: runsLeft_ counts down, and runsInSet_ stays fixed to divide
    // by.
    runsLeft_ = runsInSet_ = runs;
    sums_.fill(0);
}

void FojRunSet::stop() {
    runsLeft_ = 0;
    mode_ = FojRunMode::None;
}

bool FojRunSet::add(const Counts& counts) {
    for (std::size_t i = 0; i < sums_.size(); ++i)
        sums_[i] += counts[i];
    // The decrement is unchecked, so only the add that brings the count to exactly zero returns
    // true.
    --runsLeft_;
    return runsLeft_ == 0;
}

std::array<double, FojRunMode::channels> FojRunSet::particles(double concentration) const {
    std::array<double, FojRunMode::channels> p{};
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = (double(sums_[i]) / concentration / 100) / runsInSet_;
    return p;
}

} // namespace corvane::cal
