#pragma once
// A calibration writes the instrument's settings and then tells it to count
// (a test start, a recount of the last sample). The Modbus master writes in
// the background, so the count could otherwise be made with the thresholds
// of an earlier step: `write` returns only once the instrument has taken
// every setting, and raises WriteRefused when it refused one.

#include "comms/Crmb.h"
#include "instruments/Instrument.h"
#include "instruments/RegisterRow.h"

namespace corvane::cal {

class ConfirmedWrite {
public:
    // `Unit` is a family bound to its registers (kvt3mb, wqnmb): it has
    // `sync`, `modbus()` and its own e_disconn.
    template <class Unit> static void write(Unit& unit) {
        Crmb& mb = unit.modbus();
        const int refusedBefore = mb.refusedWrites();
        unit.sync(Instrument::Write);
        registers::guarded<typename Unit::e_disconn>([&] { mb.flush(); });
        if (mb.refusedWrites() != refusedBefore)
            throw WriteRefused();
    }
};

} // namespace corvane::cal
