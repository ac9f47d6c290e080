#pragma once
// The abstract connection to an instrument.

#include "comms/InstrumentIdentity.h"

namespace corvane {

class Connection {
public:
    virtual ~Connection() = default;
    virtual InstrumentIdentity identify() = 0;
};

} // namespace corvane
