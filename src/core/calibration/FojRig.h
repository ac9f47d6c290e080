#pragma once
// The rig of an FOJ calibration: a tank whose volume follows from the fluid
// level by constants of its own, not by the stored rig parameters M and C,
// which the FOJ Apply leaves alone. The initial volume adds a fixed quarter
// litre to what the level gives; the final volume is the level's alone.

#include "calibration/RigParameters.h"

namespace corvane::cal {

class FojRig {
public:
    // Litres at a level of `level` mm.
    static double volume(double level);
    // The Apply of the FOJ rig fields: initial volume, dust to add for the
    // desired concentration, final volume and the concentration reached. A
    // final volume of 0 leaves an infinite or not-a-number concentration,
    // which the calibration refuses before it writes anything.
    static void apply(RigParameters& rig);
};

} // namespace corvane::cal
