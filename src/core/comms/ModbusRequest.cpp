/*
 * Builds the request bytes for functions 4, 6 and 16: the unit id first, then the function, then
 * 16-bit fields high byte first. It also judges replies against those stored bytes. The accessors
 * read fields back from fixed offsets: start at 2, count or value at 4.
 */
#include "comms/ModbusRequest.h"

#include <algorithm>
#include <stdexcept>

namespace corvane {
namespace {

void putWord(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFFu));
}

constexpr std::uint8_t exceptionFlag = 0x80;

} // namespace

ModbusRequest ModbusRequest::readInputRegisters(std::uint8_t unit, std::uint16_t start,
                                                std::uint16_t count) {
    std::vector<std::uint8_t> pdu{unit, ReadInputRegisters};
    putWord(pdu, start);
    putWord(pdu, count);
    return ModbusRequest(std::move(pdu));
}

ModbusRequest ModbusRequest::writeSingleRegister(std::uint8_t unit, std::uint16_t address,
                                                 std::uint16_t value) {
    std::vector<std::uint8_t> pdu{unit, WriteSingleRegister};
    putWord(pdu, address);
    putWord(pdu, value);
    return ModbusRequest(std::move(pdu));
}

ModbusRequest ModbusRequest::writeMultipleRegisters(std::uint8_t unit, std::uint16_t start,
                                                    std::span<const std::uint16_t> values) {
    // The byte count pushed below is a single byte, and 2 × 123 = 246 still fits in it; an empty
    // list or a longer one throws before anything is built.
    if (values.empty() || values.size() > 123)
        throw std::invalid_argument("function 16 carries 1 to 123 registers");
    std::vector<std::uint8_t> pdu{unit, WriteMultipleRegisters};
    putWord(pdu, start);
    putWord(pdu, static_cast<std::uint16_t>(values.size()));
    pdu.push_back(static_cast<std::uint8_t>(2 * values.size()));
    for (const std::uint16_t v : values)
        putWord(pdu, v);
    return ModbusRequest(std::move(pdu));
}

std::uint16_t ModbusRequest::word(std::size_t at) const {
    return static_cast<std::uint16_t>((pdu_[at] << 8) | pdu_[at + 1]);
}

std::uint16_t ModbusRequest::count() const {
    // Function 6 writes exactly one register, and its offset 4 holds the value, not a count.
    return function() == WriteSingleRegister ? std::uint16_t{1} : word(4);
}

std::size_t ModbusRequest::replyPduSize() const {
    if (function() == ReadInputRegisters)
        return 3 + 2 * std::size_t{count()};
    return 6; // writes: unit, function, register or start, value or count
}

ModbusOutcome ModbusRequest::judgeReply(std::span<const std::uint8_t> reply,
                                        bool checkUnit) const {
    if (reply.size() < 3)
        return ModbusOutcome::Missing;
    if (checkUnit && reply[0] != unit())
        return ModbusOutcome::Mismatch;
    // An exception reply is the unit, the function with its high bit set and one exception code,
    // so it is exactly 3 bytes.
    if (reply[1] == (function() | exceptionFlag))
        return reply.size() == 3 ? ModbusOutcome::ExceptionReply : ModbusOutcome::Mismatch;
    if (reply[1] != function() || reply.size() != replyPduSize())
        return ModbusOutcome::Mismatch;
    switch (function()) {
    case ReadInputRegisters: {
        // The byte count is checked only where it can hold the length.
        const std::size_t bytes = 2 * std::size_t{count()};
        // A 2048-register read expects 4096 bytes, which one byte cannot hold, so its count byte
        // is not compared; a 100-register read must announce 200.
        return bytes <= 0xFF && reply[2] != bytes ? ModbusOutcome::Mismatch : ModbusOutcome::Good;
    }
    case WriteSingleRegister:
        // Function 6 echoes the request whole, so bytes 2 to 5 must equal the address and the
        // value.
        return std::equal(reply.begin() + 2, reply.end(), pdu_.begin() + 2)
            ? ModbusOutcome::Good : ModbusOutcome::Mismatch;
    default: // function 16 echoes start and count
        return std::equal(reply.begin() + 2, reply.end(), pdu_.begin() + 2, pdu_.begin() + 6)
            ? ModbusOutcome::Good : ModbusOutcome::Mismatch;
    }
}

std::span<const std::uint8_t> ModbusRequest::registerData(std::span<const std::uint8_t> reply) {
    // Skips the unit, the function and the byte count; a reply of 3 bytes or fewer gives an empty
    // span.
    return reply.size() > 3 ? reply.subspan(3) : std::span<const std::uint8_t>{};
}

} // namespace corvane
