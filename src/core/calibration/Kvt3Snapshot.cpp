/*
 * Copies the four kept settings out of an instrument and back in. of and putInto must name the
 * same fields.
 */
#include "calibration/Kvt3Snapshot.h"

namespace corvane::cal {

Kvt3Snapshot Kvt3Snapshot::of(const kvt3& k) {
    return {k.threshold, k.test_sequence, k.test_mode, k.second_pump_online};
}

void Kvt3Snapshot::putInto(kvt3& k) const {
    k.threshold = threshold;
    k.test_sequence = test_sequence;
    k.test_mode = test_mode;
    k.second_pump_online = second_pump_online;
}

} // namespace corvane::cal
