/*
 * Copies the two eight-threshold arrays out of a counter's settings and back; no other setting is
 * touched.
 */
#include "calibration/FojSnapshot.h"

namespace corvane::cal {

FojSnapshot FojSnapshot::of(const kvt2::Set& set) { return {set.threshold0, set.threshold8}; }

void FojSnapshot::putInto(kvt2::Set& set) const {
    set.threshold0 = threshold0;
    set.threshold8 = threshold8;
}

} // namespace corvane::cal
