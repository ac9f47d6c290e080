/*
 * Copies the seven settings a KVT2 procedure may change out of a Set with of, and back into one
 * with putInto. Both must name the same fields, or a restore would leave one of them changed.
 */
#include "calibration/Kvt2Snapshot.h"

namespace corvane::cal {

Kvt2Snapshot Kvt2Snapshot::of(const kvt2::Set& s) {
    return {s.threshold0,     s.threshold8, s.spot_noise_threshold, s.line_noise_threshold,
            s.correct_counts, s.test_type,  s.option_set};
}

void Kvt2Snapshot::putInto(kvt2::Set& s) const {
    s.threshold0 = threshold0;
    s.threshold8 = threshold8;
    s.spot_noise_threshold = spot_noise_threshold;
    s.line_noise_threshold = line_noise_threshold;
    s.correct_counts = correct_counts;
    s.test_type = test_type;
    s.option_set = option_set;
}

} // namespace corvane::cal
