/*
 * Frames requests for Modbus TCP and checks the replies. frame puts a six-byte-prefixed header
 * (transaction, protocol, length) before a request's PDU. parseHeader reads those three big-endian
 * words back from received bytes. lengthAcceptable and judge check that header and the body before
 * the request judges the reply itself.
 */
#include "comms/MbapFraming.h"

#include "comms/RtuFraming.h"

#include <algorithm>

namespace corvane {

std::vector<std::uint8_t> MbapFraming::frame(std::uint16_t transaction,
                                             const ModbusRequest& request) {
    const std::vector<std::uint8_t>& pdu = request.pdu();
    // The length field counts the PDU bytes that follow the header.
    const auto length = static_cast<std::uint16_t>(pdu.size());
    // The vector is zero-filled, which is what leaves the protocol bytes at zero.
    std::vector<std::uint8_t> bytes(headerSize + pdu.size());
    // High byte first, so transaction 0x1234 is sent as 0x12, 0x34.
    bytes[0] = static_cast<std::uint8_t>(transaction >> 8);
    bytes[1] = static_cast<std::uint8_t>(transaction & 0xFFu);
    bytes[4] = static_cast<std::uint8_t>(length >> 8); // protocol 0 in bytes 2 and 3
    bytes[5] = static_cast<std::uint8_t>(length & 0xFFu);
    std::copy(pdu.begin(), pdu.end(), bytes.begin() + headerSize);
    return bytes;
}

MbapFraming::Header MbapFraming::parseHeader(std::span<const std::uint8_t> bytes) {
    const auto word = [&](std::size_t at) {
        // Needs at least six bytes; for example 0x00 0x07 at offset 4 reads as length 7.
        return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
    };
    return Header{word(0), word(2), word(4)};
}

bool MbapFraming::lengthAcceptable(const Header& header) {
    // A 16-bit length always fits the receive buffer (RtuFraming::maxFrame);
    // below 2 there is not even a unit and a function code.
    static_assert(0xFFFF < RtuFraming::maxFrame);
    return header.length >= 2;
}

ModbusOutcome MbapFraming::judge(std::uint16_t sent, const ModbusRequest& request,
                                 const Header& header, std::span<const std::uint8_t> body) {
    // Checked first so that a reply to another transaction is reported apart from other
    // mismatches.
    if (header.transaction != sent)
        return ModbusOutcome::TransactionMismatch;
    if (header.protocol != 0 || body.size() != header.length)
        return ModbusOutcome::Mismatch;
    return request.judgeReply(body, false);
}

} // namespace corvane
