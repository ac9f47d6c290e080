#pragma once
// The rig readings of a calibration run without a window, as a text file
// of "key,value" lines with the rig block's keys: the readings
// meas_init_level, desired_concentration, meas_qty_add and
// meas_final_level; the rig's constants rig_param_volume_mult and
// rig_param_volume_constant and its rig_param_identifier, which replace the
// stored rig for this run; and bottled_reference_fluid (0 or 1). Lines of
// the computed values (calc_..., rig_cleanliness_count), as an exported rig
// block has them, are taken as read and computed again. Blank lines, lines
// starting with '#' and the block's heading are skipped; any other line is
// refused, so that a mistyped key is never taken for a reading of 0.
//
// The custom distribution file holds the eight reference counts per 100 ml
// of a certified fluid, separated by commas, blanks or line ends.

#include "calibration/RigParameters.h"

#include <QString>

#include <optional>

namespace corvane::cal {

class RigFile {
public:
    // Where the volumes of the rig come from: the rig's constants M and C
    // (checked, and the readings applied with them), or constants of the
    // calibrating family's own (the FOJ rig), whose Apply computes them.
    enum class Volumes { FromRigConstants, FamilysOwn };

    // Reads `path` into `rig` and, for volumes from the rig's constants,
    // applies the readings (the rig computation of the window's Apply); says
    // why it could not, leaving `rig` as it was.
    static std::optional<QString> read(const QString& path, RigParameters& rig,
                                       Volumes volumes = Volumes::FromRigConstants);
    // Takes the reference counts of `path` as the custom distribution of
    // `rig`; says why it could not, leaving `rig` as it was.
    static std::optional<QString> readDistribution(const QString& path, RigParameters& rig);
};

} // namespace corvane::cal
