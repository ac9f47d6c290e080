#pragma once
// The values a 32-bit field of a calibration file may hold: those of the
// instrument register it goes to, or any 32-bit value for a field the
// instrument does not keep in a 16-bit register.

#include <cstdint>
#include <limits>

namespace corvane::cal {

struct ArchiveRange {
    std::int64_t low;
    std::int64_t high;

    bool contains(std::int64_t value) const { return value >= low && value <= high; }
};

inline constexpr ArchiveRange signed16{-32768, 32767};
inline constexpr ArchiveRange unsigned16{0, 65535};
inline constexpr ArchiveRange any32{std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max()};

} // namespace corvane::cal
