#pragma once
// A set of tests of one kind whose counts an FOJ calibration averages
// before it moves the thresholds: one test, or three when a single test's
// scatter would show in the thresholds. The counts of each finished test
// are added up; when the last test of the set is in, the sums are turned
// into the average number of particles per ml of fluid per mg/l of test
// dust, which the dust distribution turns into sizes.

#include "calibration/FojRunMode.h"

#include <array>
#include <cstdint>

namespace corvane::cal {

class FojRunSet {
public:
    using Counts = std::array<std::uint32_t, FojRunMode::channels>;

    // A new set of `runs` tests of `mode`, with the sums cleared.
    void start(FojRunMode::Mode mode, int runs);
    // No more tests are taken; the mode is None.
    void stop();
    // Whether tests of the set are still to finish.
    bool running() const { return mode_ != FojRunMode::None && runsLeft_ > 0; }

    // A test of the set finished with `counts`; true when it was the last.
    bool add(const Counts& counts);

    // Particles per ml per mg/l of each channel, averaged over the set, at
    // the rig's `concentration` (the counts are per 100 ml). Sums of
    // unsigned counts, kept wide enough that three tests never wrap.
    std::array<double, FojRunMode::channels> particles(double concentration) const;

    FojRunMode::Mode mode() const { return mode_; }
    int runsLeft() const { return runsLeft_; }
    int runsInSet() const { return runsInSet_; }
    const std::array<std::uint64_t, FojRunMode::channels>& sums() const { return sums_; }

private:
    FojRunMode::Mode mode_ = FojRunMode::None;
    int runsLeft_ = 0;
    int runsInSet_ = 0;
    std::array<std::uint64_t, FojRunMode::channels> sums_{};
};

} // namespace corvane::cal
