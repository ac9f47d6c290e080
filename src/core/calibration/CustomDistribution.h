#pragma once
// The reference counts of a certified fluid, typed in instead of being made
// from the test dust: the eight cumulative counts per 100 ml at the
// calibration sizes. They become calibration targets as they are, so they
// are taken only when every one is a finite number above 0 and none is
// higher than the one of a smaller size (counts of particles larger than a
// size cannot grow with the size).

#include "calibration/RigParameters.h"

#include <QString>

#include <array>
#include <optional>

namespace corvane::cal {

class CustomDistribution {
public:
    using Counts = std::array<double, 8>;
    // The certificate of the reference fluid lot most laboratories keep.
    static constexpr Counts vellorLot30D{1091540, 474960, 37890, 9920, 5110, 672, 258, 60};

    // Starts with the record's counts, as the entry does.
    explicit CustomDistribution(const RigParameters& rig) : counts_(rig.reference_counts) {}

    const Counts& counts() const { return counts_; }
    void setCount(std::size_t channel, double count) { counts_.at(channel) = count; }
    void presetVellorLot30D() { counts_ = vellorLot30D; }

    // Why the counts cannot be used, or nothing.
    std::optional<QString> check() const;

    // Puts the counts into the record when they pass `check`; otherwise
    // leaves the record alone and says why.
    std::optional<QString> store(RigParameters& rig) const;

private:
    Counts counts_;
};

} // namespace corvane::cal
