/*
 * Buffers line bytes and cuts Modbus RTU requests from their front: requestLength sizes a frame by
 * its function code, next() checks its CRC, and encode wraps a reply PDU in unit address and CRC.
 */
#include "RtuFraming.h"

#include "comms/ModbusCrc.h"

namespace corvane::sim {

namespace {

// Length of the request frame at the front of `b` (CRC included), 0 when
// more bytes are needed to tell, -1 when it cannot be a request we know.
int requestLength(const std::vector<std::uint8_t>& b) {
    if (b.size() < 2)
        return 0;
    switch (b[1]) {
    case 3:
    case 4:
    case 6:
        return 8;
    case 16:
        // Write multiple: seven header bytes with the byte count at b[6], then data and CRC; two
        // registers give 9 + 4 = 13 bytes.
        return b.size() < 7 ? 0 : 9 + b[6];
    default:
        return -1;
    }
}

} // namespace

void RtuFraming::feed(std::span<const std::uint8_t> bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<ModbusRequest> RtuFraming::next() {
    for (;;) {
        const int length = requestLength(buffer_);
        // An unknown function code (-1) falls through to drop a byte.
        if (length == 0 || (length > 0 && static_cast<std::size_t>(length) > buffer_.size()))
            return std::nullopt;
        const auto n = static_cast<std::size_t>(length);
        if (length > 0 && modbusCrcMatches(std::span(buffer_.data(), n))) {
            ModbusRequest r;
            r.unit = buffer_[0];
            r.pdu.assign(buffer_.begin() + 1, buffer_.begin() + static_cast<long>(n) - 2);
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(n));
            return r;
        }
        // A bad CRC or an unknown code: drop one byte and try framing again from the next.
        buffer_.erase(buffer_.begin());
    }
}

std::vector<std::uint8_t> RtuFraming::encode(std::uint8_t unit, std::span<const std::uint8_t> pdu) {
    std::vector<std::uint8_t> frame;
    frame.reserve(pdu.size() + 3);
    frame.push_back(unit);
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    const std::uint16_t crc = modbusCrc(frame);
    // CRC low byte first, as Modbus RTU sends it.
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

} // namespace corvane::sim
