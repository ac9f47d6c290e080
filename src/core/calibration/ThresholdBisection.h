#pragma once
// The search of every channel's threshold on one sample: the instrument
// counts its last sample again after each change of the thresholds, and
// each channel's range [lower, upper] of thresholds is halved by whether
// the recount fell below the channel's target. A channel is open while its
// range holds more than one threshold; it closes after at most 16 halvings
// on the lowest threshold at which its recount falls below the target.
//
// One step is: take the midpoints of the open channels as the thresholds to
// write, have the sample recounted with them, then `narrow` every range by
// the recount.

#include <cstdint>
#include <span>
#include <vector>

namespace corvane::cal {

class ThresholdBisection {
public:
    static constexpr std::int32_t lowest = 0;
    static constexpr std::int32_t highest = 65535;

    explicit ThresholdBisection(std::size_t channels)
        : lower_(channels, lowest), upper_(channels, highest) {}

    // Opens every channel over the whole range of thresholds.
    void start();
    std::size_t channels() const { return lower_.size(); }
    bool open(std::size_t channel) const { return lower_[channel] < upper_[channel]; }
    bool anyOpen() const;
    // The threshold the next step tries on `channel`.
    std::int32_t midpoint(std::size_t channel) const;
    // Halves every range by the recount of the thresholds just tried.
    void narrow(std::span<const double> counts, std::span<const double> targets);

    std::int32_t lower(std::size_t channel) const { return lower_[channel]; }
    std::int32_t upper(std::size_t channel) const { return upper_[channel]; }

private:
    std::vector<std::int32_t> lower_;
    std::vector<std::int32_t> upper_;
};

} // namespace corvane::cal
