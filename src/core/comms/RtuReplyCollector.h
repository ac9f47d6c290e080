#pragma once
// Gathers the bytes of one RTU reply as they arrive, on a serial line or
// from an Ethernet-to-serial adaptor that passes the line through. Zero bytes
// ahead of the reply are line noise and dropped; once the reply has begun its
// own zero bytes are data. No I/O and no timers: the link decides when to
// stop waiting, this class only says what has come and what is still due.

#include "comms/ModbusOutcome.h"
#include "comms/ModbusRequest.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvane {

class RtuReplyCollector {
public:
    explicit RtuReplyCollector(const ModbusRequest& request) : request_(request) {}

    // Takes bytes that arrived; true once a whole reply with a right CRC is
    // held. Bytes beyond the room of the largest frame are not taken.
    bool take(std::span<const std::uint8_t> bytes);

    bool complete() const;
    // True when no more bytes can be taken: the room of the largest frame is
    // used up, counting the noise dropped on the way.
    bool full() const;
    bool holdsAny() const { return !held_.empty(); }
    // Bytes still to come before the reply is as long as its head says
    // (unit, function and third byte first); 0 when that length is held.
    std::size_t missing() const;
    // Bytes that may still be taken.
    std::size_t room() const;

    // The judgement of what is held; on Good `reply` is set to the reply
    // without its CRC.
    ModbusOutcome judge(std::vector<std::uint8_t>& reply) const;

private:
    const ModbusRequest& request_;
    std::vector<std::uint8_t> held_;
    std::size_t taken_ = 0;
};

} // namespace corvane
