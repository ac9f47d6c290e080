#pragma once
// Server side of Modbus RTU framing, for a serial line and for RTU frames
// carried over TCP: cuts requests out of a byte stream and wraps replies in
// address and CRC. A request's length follows from its function code; bytes
// that do not start a request with a good CRC (line noise, a torn frame) are
// dropped one at a time until the stream is in step again.

#include "ModbusRequest.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace corvane::sim {

class RtuFraming {
public:
    void feed(std::span<const std::uint8_t> bytes);
    // The next complete request, or nothing until more bytes arrive.
    std::optional<ModbusRequest> next();
    // Forgets a partial frame (after a silence on the line).
    void clear() { buffer_.clear(); }
    bool hasPartial() const { return !buffer_.empty(); }

    static std::vector<std::uint8_t> encode(std::uint8_t unit, std::span<const std::uint8_t> pdu);

private:
    std::vector<std::uint8_t> buffer_;
};

} // namespace corvane::sim
