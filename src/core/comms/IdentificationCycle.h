#pragma once
// Waits for an instrument to answer on a freshly opened connection: each tick
// asks the connection to identify what is attached; after every 30 ticks
// without an answer (about 3 s at the Connect dialog's 100 ms) the unit
// address switches between 204 and 4, because older KVT2 and FOJ2 units
// answer only at address 4.

#include "comms/Connection.h"

#include <QString>

#include <chrono>
#include <optional>

namespace corvane {

class IdentificationCycle {
public:
    static constexpr int ticksPerAddress = 30;
    static constexpr int primaryAddress = 204;
    static constexpr int legacyAddress = 4;
    static constexpr std::chrono::milliseconds tickInterval{100};

    explicit IdentificationCycle(Connection& target) : target_(target) {}

    // One tick; true once an instrument has been identified. The tick's
    // identification gives up at `deadline`.
    bool tick(Connection::Deadline deadline = Connection::Deadline::max());
    // Ticks every `interval` until identified or `timeout` has passed; the
    // timeout bounds the whole run, identification included.
    std::optional<InstrumentIdentity> run(std::chrono::milliseconds timeout,
                                          std::chrono::milliseconds interval = tickInterval);

    const std::optional<InstrumentIdentity>& identity() const { return identity_; }

    // "KVT3", "HWU", ... for a model code; empty for an unknown one.
    static QString familyName(int modelCode);
    // A firmware revision as the instruments show it: "%d.%d" of revision / 1000 and
    // revision modulo 1000 ("4.30" for 4030).
    static QString firmwareText(int revision);

private:
    Connection& target_;
    int ticks_ = 0;
    std::optional<InstrumentIdentity> identity_;
};

} // namespace corvane
