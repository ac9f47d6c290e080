#pragma once
// The CRC-16 of Modbus RTU frames (polynomial 0xA001 reflected, start 0xFFFF).
// The low byte goes on the wire first.

#include <cstddef>
#include <cstdint>
#include <span>

namespace corvane {

std::uint16_t modbusCrc(std::span<const std::uint8_t> bytes);

// True when the last two bytes of `frame` are the CRC of the bytes before them.
bool modbusCrcMatches(std::span<const std::uint8_t> frame);

} // namespace corvane
