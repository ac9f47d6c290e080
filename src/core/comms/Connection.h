#pragma once
// The abstract connection to an instrument: what identification and the
// instrument classes need of it.

#include "comms/InstrumentIdentity.h"

namespace corvane {

class Connection {
public:
    virtual ~Connection() = default;
    virtual InstrumentIdentity identify() = 0;
    // The Modbus unit the connection talks to (204, or 4 for early units).
    virtual int slaveAddress() const = 0;
    virtual void setSlaveAddress(int address) = 0;
};

} // namespace corvane
