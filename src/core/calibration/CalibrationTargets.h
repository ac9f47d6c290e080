#pragma once
// The counts per 100 ml a calibrated channel has to read on the rig, and
// the check that stands between them and the instrument: a calibration
// searches thresholds until each channel counts its target, so a target of
// 0, infinity or not-a-number (a rig that was never entered gives a volume
// of 0) would drive every threshold to an end of its range and stamp the
// instrument with it. No calibration step may write anything before its
// targets passed `check`.

#include "calibration/RigParameters.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace corvane::cal {

class CalibrationTargets {
public:
    // Counts per 100 ml of the test dust above each of `sizes` at the
    // concentration the rig reached.
    static std::vector<double> fromDust(const RigParameters& rig, std::span<const double> sizes);

    // The eight-channel families keep their targets in the record's
    // reference counts; the Apply of the rig makes them from the dust,
    // unless the concentration is not a number (they are then left as they
    // were). Returns whether they were made.
    static bool makeReferenceCounts(RigParameters& rig);

    // Why a calibration must not use `targets` (one per size in `sizes`),
    // or nothing when every one is a finite number above 0. Targets made
    // from the dust are refused with the rig's fault when the rig is what
    // makes them unusable.
    static std::optional<QString> check(const RigParameters& rig, std::span<const double> targets,
                                        std::span<const double> sizes);

    // The size a channel really counts at when it reads `count` per 100 ml,
    // reported beside the wanted size; sizes of 0 and beyond the reach of
    // the calibration's sizes are shown as 80.
    static double deducedSize(double count, double concentration);
};

} // namespace corvane::cal
