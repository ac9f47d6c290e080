/*
 * Computes volumes from the rig constants, fills the computed fields from the readings, and checks
 * M and C.
 */
#include "calibration/RigParameters.h"

#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <cmath>

namespace corvane::cal {

double RigParameters::volume_for_level(double level) const {
    // With C = 100, M = 0.5 and level 40 this gives 100 - 20 = 80; with M = -1 and C = 0 it
    // returns the level.
    return rig_param_volume_constant - rig_param_volume_mult * level;
}

void RigParameters::apply() {
    calc_init_volume = volume_for_level(meas_init_level);
    calc_qty_add = calc_init_volume * desired_concentration;
    calc_volume = volume_for_level(meas_final_level);
    // A calc_volume of 0 gives infinity, or NaN when meas_qty_add is 0 as well.
    calc_concentration = meas_qty_add / calc_volume;
}

std::optional<QString> RigParameters::checkRig(double mult, double constant) {
    if (!std::isfinite(mult) || std::abs(mult) > multLimit)
        return printfFormat(builtinText(Str::RigMultOutOfRange), {-multLimit, multLimit});
    if (!std::isfinite(constant) || std::abs(constant) > constantLimit)
        return printfFormat(builtinText(Str::RigConstantOutOfRange), {-constantLimit, constantLimit});
    if (mult == 0 && constant == 0)
        return builtinText(Str::RigWithoutVolume);
    return std::nullopt;
}

} // namespace corvane::cal
