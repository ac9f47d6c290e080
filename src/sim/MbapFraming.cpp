/*
 * Collects the bytes of a Modbus TCP stream and splits off one complete request per call to next.
 * It checks each MBAP header before waiting for the body. encode builds a reply frame the other
 * way round. After a bad header the framing stays broken: the buffer is emptied, and next returns
 * no request again, which broken reports.
 */
#include "MbapFraming.h"

namespace corvane::sim {

namespace {
constexpr std::size_t headerSize = 7;
constexpr std::size_t maxPdu = 253;
} // namespace

void MbapFraming::feed(std::span<const std::uint8_t> bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<ModbusRequest> MbapFraming::next() {
    // Until the seven header bytes are in, the frame length is unknown and nothing can be taken.
    if (broken_ || buffer_.size() < headerSize)
        return std::nullopt;
    const auto at = [this](std::size_t i) { return static_cast<std::uint16_t>((buffer_[i] << 8) | buffer_[i + 1]); };
    const std::uint16_t protocol = at(2);
    const std::uint16_t length = at(4); // unit identifier and PDU
    // A length below 2 leaves no room for a function code; a length above 254 would make the PDU
    // longer than 253 bytes.
    if (protocol != 0 || length < 2 || length - 1u > maxPdu) {
        broken_ = true;
        buffer_.clear();
        return std::nullopt;
    }
    // The length counts from the unit byte, the seventh header byte, so a frame is six bytes plus
    // the length: length 6 gives 12 bytes, seven of header and a five-byte PDU.
    const std::size_t total = headerSize - 1 + length;
    if (buffer_.size() < total)
        return std::nullopt;
    ModbusRequest r;
    r.transaction = at(0);
    r.unit = buffer_[6];
    r.pdu.assign(buffer_.begin() + headerSize, buffer_.begin() + static_cast<long>(total));
    // Bytes after this frame stay buffered for the next call, so requests that arrive back to back
    // come out in order.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(total));
    return r;
}

std::vector<std::uint8_t> MbapFraming::encode(std::uint16_t transaction, std::uint8_t unit,
                                              std::span<const std::uint8_t> pdu) {
    // The length counts the unit byte as well as the PDU, and the protocol field is written as 0.
    const auto length = static_cast<std::uint16_t>(pdu.size() + 1);
    std::vector<std::uint8_t> frame{static_cast<std::uint8_t>(transaction >> 8),
                                    static_cast<std::uint8_t>(transaction & 0xFF),
                                    0,
                                    0,
                                    static_cast<std::uint8_t>(length >> 8),
                                    static_cast<std::uint8_t>(length & 0xFF),
                                    unit};
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    return frame;
}

} // namespace corvane::sim
