#pragma once
// One request as a framing took it off the line.

#include <cstdint>
#include <vector>

namespace corvane::sim {

struct ModbusRequest {
    std::uint8_t unit = 0;
    std::vector<std::uint8_t> pdu;  // function code and data
    std::uint16_t transaction = 0;  // MBAP only
};

} // namespace corvane::sim
