#pragma once
// One request of the master: the protocol data unit with the unit
// identifier in front (what an RTU frame holds before its CRC), and the rules
// that tell whether a reply answers it. Pure functions, no I/O.

#include "comms/ModbusOutcome.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvane {

class ModbusRequest {
public:
    enum Function : std::uint8_t {
        ReadInputRegisters = 4,
        WriteSingleRegister = 6,
        WriteMultipleRegisters = 16,
    };

    // A read of `count` registers from `start`. The count goes to the wire as
    // it is: a page read of 2048 registers is one request.
    static ModbusRequest readInputRegisters(std::uint8_t unit, std::uint16_t start,
                                            std::uint16_t count);
    static ModbusRequest writeSingleRegister(std::uint8_t unit, std::uint16_t address,
                                             std::uint16_t value);
    // At most 123 values (what function 16 can carry).
    static ModbusRequest writeMultipleRegisters(std::uint8_t unit, std::uint16_t start,
                                                std::span<const std::uint16_t> values);

    const std::vector<std::uint8_t>& pdu() const { return pdu_; }
    std::uint8_t unit() const { return pdu_[0]; }
    std::uint8_t function() const { return pdu_[1]; }
    std::uint16_t start() const { return word(2); }
    // Registers read or written.
    std::uint16_t count() const;

    // Bytes of the reply that answers this request: unit, function and data.
    // For a read it follows from the count asked for, never from the reply's
    // one-byte byte count (which cannot hold the length of a long read).
    std::size_t replyPduSize() const;

    // Judges a reply (unit, function, data; no CRC or header). `checkUnit` is
    // for RTU framing, where another unit's answer means another slave spoke.
    ModbusOutcome judgeReply(std::span<const std::uint8_t> reply, bool checkUnit) const;

    // The register bytes of a good read reply (each register high byte first).
    static std::span<const std::uint8_t> registerData(std::span<const std::uint8_t> reply);

private:
    explicit ModbusRequest(std::vector<std::uint8_t> pdu) : pdu_(std::move(pdu)) {}
    std::uint16_t word(std::size_t at) const;

    std::vector<std::uint8_t> pdu_;
};

} // namespace corvane
