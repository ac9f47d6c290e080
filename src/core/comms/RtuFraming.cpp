/*
 * Appends the CRC to a request. While a reply is being read, it tells the reader how much more to
 * expect and when a frame is whole. It then judges the collected bytes by size first, then CRC,
 * then content.
 */
#include "comms/RtuFraming.h"

#include "comms/ModbusCrc.h"

namespace corvane {
namespace {

constexpr std::size_t crcSize = 2;
constexpr std::size_t exceptionFrame = 5;

bool isException(const ModbusRequest& request, std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[1] == (request.function() | 0x80u);
}

} // namespace

std::vector<std::uint8_t> RtuFraming::frame(const ModbusRequest& request) {
    std::vector<std::uint8_t> bytes = request.pdu();
    const std::uint16_t crc = modbusCrc(bytes);
    bytes.push_back(static_cast<std::uint8_t>(crc & 0xFFu));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    return bytes;
}

bool RtuFraming::isComplete(const ModbusRequest& request, std::span<const std::uint8_t> held) {
    // An exception reply is 5 bytes: unit, flagged function, exception code and two CRC bytes.
    const bool wholeLength = held.size() == request.replyPduSize() + crcSize
        || (held.size() == exceptionFrame && isException(request, held));
    return wholeLength && modbusCrcMatches(held);
}

std::size_t RtuFraming::restAfterHead(const ModbusRequest& request,
                                      std::span<const std::uint8_t> head) {
    if (isException(request, head))
        return exceptionFrame - headSize;
    // For a read of 10 registers, 23 + 2 − 3 = 22 bytes are still to come.
    return request.replyPduSize() + crcSize - headSize;
}

ModbusOutcome RtuFraming::judge(const ModbusRequest& request, std::span<const std::uint8_t> held) {
    if (held.size() >= maxFrame)
        return ModbusOutcome::TooLong;
    if (held.size() < 4)
        return ModbusOutcome::Missing;
    if (!modbusCrcMatches(held))
        return ModbusOutcome::CrcWrong;
    // The CRC is stripped and the unit is checked, because on a shared line another slave may
    // answer.
    return request.judgeReply(held.first(held.size() - crcSize), true);
}

} // namespace corvane
