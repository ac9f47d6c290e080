#pragma once
// The settings of an FOJ2 counter that its calibration changes on the way
// (the sixteen thresholds; the FOJ procedure touches no other setting), as
// the counter held them before the procedure began, so that a stopped or
// failed calibration leaves the counter as it found it.

#include "instruments/kvt2.h"

#include <array>

namespace corvane::cal {

struct FojSnapshot {
    std::array<unsigned, 8> threshold0{};
    std::array<unsigned, 8> threshold8{};

    static FojSnapshot of(const kvt2::Set& set);
    void putInto(kvt2::Set& set) const;
};

} // namespace corvane::cal
