#pragma once
// The transport below the Modbus master: a serial line or a TCP connection
// that carries one request and its reply at a time. Only the master's worker
// thread uses a link, so links carry no locks.

#include "comms/ModbusOutcome.h"
#include "comms/ModbusRequest.h"

#include <cstdint>
#include <vector>

namespace corvane {

class ModbusLink {
public:
    // What `maintain` did.
    enum class Event { None, Connected, Failed };

    virtual ~ModbusLink() = default;

    // True when the line is there to carry a transaction now.
    virtual bool isReady() const = 0;
    // True while a connection is being made.
    virtual bool isConnecting() const = 0;
    // Re-establishes a lost line (at a gentle pace) and follows a connection
    // in progress.
    virtual Event maintain() = 0;
    // Sends `request` and collects its reply; on Good `reply` holds the unit
    // identifier, the function code and the data.
    virtual ModbusOutcome transact(const ModbusRequest& request, std::vector<std::uint8_t>& reply) = 0;
};

} // namespace corvane
