/*
 * Derives one target count per size from the rig's dust concentration, checks targets before a
 * calibration uses them, and turns a count back into a size. check gives nothing when every target
 * is usable. Otherwise it gives one reason: a rig without volume, a volume that is not positive,
 * or the first unusable target with its size.
 */
#include "calibration/CalibrationTargets.h"

#include "calibration/DustDistribution.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <algorithm>
#include <cmath>

namespace corvane::cal {

namespace {
constexpr double largestDeducedSize = 80;

// Rejects NaN, infinities, zero and negative values.
bool usable(double target) {
    return std::isfinite(target) && target > 0;
}
} // namespace

std::vector<double> CalibrationTargets::fromDust(const RigParameters& rig, std::span<const double> sizes) {
    std::vector<double> targets;
    targets.reserve(sizes.size());
    for (const double size : sizes)
        targets.push_back(DustDistribution::countsPer100ml(size, rig.calc_concentration));
    return targets;
}

bool CalibrationTargets::makeReferenceCounts(RigParameters& rig) {
    // With a NaN concentration, reference_counts stays as it was and false is returned. Otherwise
    // one count is written for each entry of calibrationSizes.
    if (std::isnan(rig.calc_concentration))
        return false;
    const std::vector<double> counts = fromDust(rig, calibrationSizes);
    std::copy(counts.begin(), counts.end(), rig.reference_counts.begin());
    return true;
}

std::optional<QString> CalibrationTargets::check(const RigParameters& rig, std::span<const double> targets,
                                                 std::span<const double> sizes) {
    Q_ASSERT(targets.size() == sizes.size());
    const auto bad = std::find_if_not(targets.begin(), targets.end(), usable);
    if (bad == targets.end())
        return std::nullopt;
    // Volume faults are reported only when no custom distribution is in use; in every other case
    // the first unusable target is named.
    if (!rig.use_custom_distribution) {
        if (rig.rig_param_volume_mult == 0 && rig.rig_param_volume_constant == 0)
            return builtinText(Str::RigWithoutVolume);
        if (!usable(rig.calc_volume))
            return printfFormat(builtinText(Str::RigVolumeNotPositive), {rig.calc_volume});
    }
    return printfFormat(builtinText(Str::CalibrationTargetInvalid),
                        {sizes[std::size_t(bad - targets.begin())], QString::number(*bad)});
}

double CalibrationTargets::deducedSize(double count, double concentration) {
    const double size = DustDistribution::sizeForCounts(count / concentration / 100);
    // The count is scaled by the concentration and by 100. A size of 0, or one above 80, is
    // reported as 80.
    return size == 0 || size > largestDeducedSize ? largestDeducedSize : size;
}

} // namespace corvane::cal
