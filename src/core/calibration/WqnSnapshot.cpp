/*
 * Copies the kept thresholds, test time and test mode out of a unit and back onto it.
 */
#include "calibration/WqnSnapshot.h"

namespace corvane::cal {

WqnSnapshot WqnSnapshot::of(const wqn& w) {
    return {w.level, w.test_time, w.test_mode};
}

void WqnSnapshot::putInto(wqn& w) const {
    w.level = level;
    w.test_time = test_time;
    w.test_mode = test_mode;
}

} // namespace corvane::cal
