#pragma once
// What the Connect dialog does once the user chose an entry: opens the port
// or connects to the server on a new Crmb, then identifies what answers,
// one tick every 100 ms, switching between the unit addresses 204 and 4,
// until an instrument answers (the choice is then saved) or the user gives
// up. Opening a serial port that cannot be had raises PortError, whose
// message says why (no permission and the fix, busy, absent).

#include "comms/ConnectionChoice.h"
#include "comms/Crmb.h"
#include "comms/IdentificationCycle.h"

#include <QString>

#include <memory>
#include <optional>

namespace corvane {

class ConnectAttempt {
public:
    explicit ConnectAttempt(const ConnectionEntry& entry, Crmb::Timing timing = {});
    ConnectAttempt(const ConnectAttempt&) = delete;
    ConnectAttempt& operator=(const ConnectAttempt&) = delete;

    // One identification; true once an instrument answered.
    bool tick();
    int ticks() const { return ticks_; }
    // What the dialog shows while it waits, or what answered.
    QString progressText() const;
    const std::optional<InstrumentIdentity>& identity() const { return cycle_.identity(); }
    // Hands the master over to the window of the instrument's family.
    std::shared_ptr<Crmb> take() { return std::move(mb_); }

private:
    ConnectionEntry entry_;
    std::shared_ptr<Crmb> mb_;
    IdentificationCycle cycle_;
    int ticks_ = 0;
};

} // namespace corvane
