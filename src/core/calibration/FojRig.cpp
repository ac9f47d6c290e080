/*
 * Turns FOJ tank levels in mm into litres and fills the rig's calculated fields from the measured
 * levels and the quantity added.
 */
#include "calibration/FojRig.h"

namespace corvane::cal {

namespace {
constexpr double volumeAtZero = 15.907;   // litres
constexpr double litresPerMm = 0.0361;
constexpr double belowGaugeZero = 0.25;   // litres, in the initial filling only
} // namespace

// Volume falls as the level rises: at 100 mm, 15.907 − 0.0361 × 100 = 12.297 litres.
double FojRig::volume(double level) { return volumeAtZero - litresPerMm * level; }

void FojRig::apply(RigParameters& rig) {
    rig.calc_init_volume = volume(rig.meas_init_level) + belowGaugeZero;
    rig.calc_qty_add = rig.desired_concentration * rig.calc_init_volume;
    rig.calc_volume = volume(rig.meas_final_level);
    rig.calc_concentration = rig.meas_qty_add / rig.calc_volume;
}

} // namespace corvane::cal
