#pragma once
// Server side of Modbus TCP framing: the 7-byte MBAP header (transaction,
// protocol 0, length, unit) before each PDU. A header with another protocol
// or an impossible length leaves the stream unreadable: the connection is
// then closed, as Modbus TCP servers do.

#include "ModbusRequest.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace corvane::sim {

class MbapFraming {
public:
    void feed(std::span<const std::uint8_t> bytes);
    std::optional<ModbusRequest> next();
    bool broken() const { return broken_; }

    // `pdu` may be longer than an MBAP length field could say only for
    // replies beyond 65,534 bytes, which no instrument sends.
    static std::vector<std::uint8_t> encode(std::uint16_t transaction, std::uint8_t unit,
                                            std::span<const std::uint8_t> pdu);

private:
    std::vector<std::uint8_t> buffer_;
    bool broken_ = false;
};

} // namespace corvane::sim
