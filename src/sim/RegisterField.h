#pragma once
// One row of an instrument's register map: where a field lives, how its value
// is coded in the registers and whether the master may write it. The family
// models list their maps as tables of these rows.

#include <cstdint>
#include <string_view>

namespace corvane::sim {

// The codings of the instruments' typed register access. 32-bit values and
// time stamps are big-endian by word (lower address = high half).
enum class RegType : std::uint8_t {
    U16,   // unsigned 16-bit
    I16,   // signed 16-bit, 0x8000 marks a missing value
    Byte,  // unsigned 8-bit in the low byte
    S8,    // signed 8-bit in the low byte
    U32,   // two registers
    S32,   // two registers
    Time,  // seconds since 1970 in two registers
    R100,  // hundredths in one signed register, 0x8000 marks a missing value
    Text,  // one character per register, `length` registers
    Text2, // two characters per register (high byte first), `length` characters
};

enum class RegDir : std::uint8_t {
    R,   // status: the instrument writes it, a master write is refused
    RW,  // setting: read and written by the master
    Cmd, // command register: the instrument acts on a write
};

struct RegisterField {
    std::uint16_t address;
    RegType type;
    RegDir dir;
    std::string_view name;
    // Characters for Text and Text2; for the other types the number of
    // elements of an array field (eight channel counts, six date parts).
    std::uint16_t length = 1;

    // Registers of one element (a whole text counts as one element).
    constexpr std::uint16_t elementWidth() const {
        switch (type) {
        case RegType::U32:
        case RegType::S32:
        case RegType::Time:
            return 2;
        case RegType::Text:
            return length;
        case RegType::Text2:
            return static_cast<std::uint16_t>((length + 1) / 2);
        default:
            return 1;
        }
    }
    constexpr bool isText() const { return type == RegType::Text || type == RegType::Text2; }
    // Number of registers the field occupies.
    constexpr std::uint16_t width() const {
        return isText() ? elementWidth() : static_cast<std::uint16_t>(elementWidth() * length);
    }
};

} // namespace corvane::sim
