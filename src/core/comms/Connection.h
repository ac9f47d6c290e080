#pragma once
// The abstract connection to an instrument: what identification and the
// instrument classes need of it.

#include "comms/InstrumentIdentity.h"

#include <chrono>

namespace corvane {

class Connection {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    virtual ~Connection() = default;
    // What answers on the connection; all zeros when nothing was recognised,
    // at the latest when `deadline` has come.
    virtual InstrumentIdentity identify(Deadline deadline) = 0;
    InstrumentIdentity identify() { return identify(Deadline::max()); }
    // The Modbus unit the connection talks to (204, or 4 for early units).
    virtual int slaveAddress() const = 0;
    virtual void setSlaveAddress(int address) = 0;
};

} // namespace corvane
