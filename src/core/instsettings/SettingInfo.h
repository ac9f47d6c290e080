#pragma once
// One setting of an instrument's settings dialogs: the name the command line
// and the settings listing use, the register it lives in, how it is coded
// there, and the values it takes. The dialogs and `corvane settings` edit
// every setting through the same description, so both check alike.

#include <cstdint>
#include <limits>

namespace corvane {

enum class SettingType : std::uint8_t {
    I16,       // signed 16-bit; the register's lowest value is the missing-value mark
    U16,       // unsigned 16-bit
    S32,       // signed 32-bit in two registers
    U32,       // unsigned 32-bit in two registers
    R100,      // a real number in hundredths; the lowest value is the missing-value mark
    Flag,      // one bit of a register (or a register that is 0 or 1)
    Choice,    // a drop-down: items that carry the values stored
    TimeOfDay, // a picker of hours, minutes and seconds: seconds since midnight
    Clock,     // an instrument time, shown as a local date and time; read only
    Text,      // characters, at most `max` of them
    Hex,       // an unsigned 32-bit number edited as hexadecimal digits
    ClassSet,  // six AS4059 classes edited as one class text
    Display,   // a text computed from other fields; read only
};

// The dialogs of a family a setting belongs to; a model serves one or more.
enum SettingDialog : unsigned {
    UserDialog = 1u << 0,
    SystemDialog = 1u << 1,
    CommsDialog = 1u << 2,
    // Fields a dialog's buttons set without showing them ("Initialise All").
    NoControl = 1u << 3,
};

struct SettingInfo {
    const char* name;
    SettingType type;
    int reg;            // the first register; -1 for a field kept in the object only
    std::int64_t min;   // the range a value entered must lie in
    std::int64_t max;   // (for Text the longest text)
    bool blankIsMissing; // an empty field stores the missing-value mark
    unsigned dialogs;   // SettingDialog bits
    bool readOnly;
};

// The full range of a register coding; the missing-value mark is not in it.
constexpr std::int64_t typeMin(SettingType t) {
    switch (t) {
    case SettingType::I16: return -32767;
    case SettingType::R100: return -32767;
    case SettingType::S32: return std::numeric_limits<std::int32_t>::min();
    default: return 0;
    }
}

constexpr std::int64_t typeMax(SettingType t) {
    switch (t) {
    case SettingType::I16:
    case SettingType::R100: return 32767;
    case SettingType::U16: return 65535;
    case SettingType::S32: return std::numeric_limits<std::int32_t>::max();
    case SettingType::U32:
    case SettingType::Hex: return std::numeric_limits<std::uint32_t>::max();
    case SettingType::Flag: return 1;
    case SettingType::TimeOfDay: return 86400;
    default: return 0;
    }
}

} // namespace corvane
