/*
 * Computes the Modbus RTU CRC-16 one byte at a time from a 256-entry table built at compile time,
 * and checks a frame whose last two bytes carry it.
 */
#include "comms/ModbusCrc.h"

#include <array>

namespace corvane {
namespace {

// Entry i is the remainder of byte i after eight reflected shift-and-xor steps, so the main loop
// needs only one lookup per byte.
constexpr std::array<std::uint16_t, 256> makeTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t crc = static_cast<std::uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001u)
                             : static_cast<std::uint16_t>(crc >> 1);
        table[i] = crc;
    }
    return table;
}

constexpr auto crcTable = makeTable();

} // namespace

std::uint16_t modbusCrc(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t b : bytes)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ crcTable[(crc ^ b) & 0xFFu]);
    return crc;
}

bool modbusCrcMatches(std::span<const std::uint8_t> frame) {
    if (frame.size() < 3)
        return false;
    const std::uint16_t crc = modbusCrc(frame.first(frame.size() - 2));
    return frame[frame.size() - 2] == (crc & 0xFFu) && frame[frame.size() - 1] == (crc >> 8);
}

} // namespace corvane
