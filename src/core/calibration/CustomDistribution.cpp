/*
 * Checks typed-in reference counts and puts them into the rig record only when they pass, so the
 * record never holds counts that `check` refuses.
 */
#include "calibration/CustomDistribution.h"

#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <cmath>

namespace corvane::cal {

// The first fault found in size order is reported. For example, {100, 200, …} is refused as rising
// at the second size against the first.
std::optional<QString> CustomDistribution::check() const {
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        // Zero, negative, infinite and not-a-number counts are all refused here.
        if (!std::isfinite(counts_[i]) || counts_[i] <= 0)
            return printfFormat(builtinText(Str::CustomCountInvalid), {calibrationSizes[i]});
        if (i > 0 && counts_[i] > counts_[i - 1])
            return printfFormat(builtinText(Str::CustomCountsRise),
                                {calibrationSizes[i], calibrationSizes[i - 1]});
    }
    return std::nullopt;
}

std::optional<QString> CustomDistribution::store(RigParameters& rig) const {
    if (auto fault = check())
        return fault;
    rig.reference_counts = counts_;
    return std::nullopt;
}

} // namespace corvane::cal
