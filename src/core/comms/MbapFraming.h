#pragma once
// Modbus TCP framing: the MBAP header (transaction id, protocol 0, length of
// what follows) in front of the unit identifier and the PDU. Pure functions,
// no I/O.

#include "comms/ModbusOutcome.h"
#include "comms/ModbusRequest.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvane {

class MbapFraming {
public:
    static constexpr std::size_t headerSize = 6;

    struct Header {
        std::uint16_t transaction = 0;
        std::uint16_t protocol = 0;
        std::uint16_t length = 0; // bytes after the header, unit identifier included
    };

    static std::vector<std::uint8_t> frame(std::uint16_t transaction, const ModbusRequest& request);
    // `bytes` holds at least headerSize bytes.
    static Header parseHeader(std::span<const std::uint8_t> bytes);
    // True when a header's length can be read as a reply body.
    static bool lengthAcceptable(const Header& header);
    // Judges a reply whose header announced `body` (unit, function, data).
    static ModbusOutcome judge(std::uint16_t sent, const ModbusRequest& request,
                               const Header& header, std::span<const std::uint8_t> body);
};

} // namespace corvane
