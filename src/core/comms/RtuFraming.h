#pragma once
// Modbus RTU framing (serial lines and RTU frames carried over TCP): the
// request with its CRC, when a reply being collected is complete, and the
// judgement of what was collected. Pure functions, no I/O.

#include "comms/ModbusOutcome.h"
#include "comms/ModbusRequest.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvane {

class RtuFraming {
public:
    // Largest frame the master handles, CRC included.
    static constexpr std::size_t maxFrame = 131088;
    // Unit, function and third byte: what a reader takes before it knows more.
    static constexpr std::size_t headSize = 3;

    // The request followed by its CRC, low byte first.
    static std::vector<std::uint8_t> frame(const ModbusRequest& request);

    // True when `held` is a whole answer to `request` with a right CRC: as
    // long as the request implies, or a 5-byte exception reply. Anything else
    // is left for the timers to end.
    static bool isComplete(const ModbusRequest& request, std::span<const std::uint8_t> held);

    // Bytes still to come after the first `headSize` bytes of a reply: the
    // rest of an exception reply if the head says so, else what the request
    // implies.
    static std::size_t restAfterHead(const ModbusRequest& request,
                                     std::span<const std::uint8_t> head);

    // Judges a finished collection; on Good the reply is `held` without its
    // last two bytes.
    static ModbusOutcome judge(const ModbusRequest& request, std::span<const std::uint8_t> held);
};

} // namespace corvane
