#pragma once
// A threshold computed from a measured value (twice the noise level for
// the clean check) on its way into a 16-bit threshold register. A value
// that is not a finite number has no register value at all and is not
// written; a finite one is held to the register's range instead of wrapping
// round to a threshold it never was.

#include <cstdint>
#include <optional>

namespace corvane::cal {

class ThresholdValue {
public:
    // The register value of `value` truncated to a whole number and held
    // to 0 … 65535, or nothing when `value` is not finite.
    static std::optional<std::uint16_t> fromMeasured(double value);
    // The register value of a whole number (a reading, or twice one), held
    // to 0 … 65535.
    static std::uint16_t fromWhole(std::int64_t value);
};

} // namespace corvane::cal
