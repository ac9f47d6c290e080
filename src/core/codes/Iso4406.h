#pragma once
// ISO 4406 codes from counts per 100 ml.

#include <array>
#include <cstdint>

namespace corvane::codes {

// Upper limits (inclusive) of the codes 0..24 per 100 ml: the standard's
// per-ml limits (0.01, 0.02, ... 1.3, 2.5, ... 160,000) multiplied by 100.
// The rounded per-ml values are the standard's, not the powers of two
// (64, 128, 256 ...) some charts print.
inline constexpr std::array<std::uint32_t, 25> Iso4406Limits{
    1,       2,       4,         8,         16,        32,        64,        130,    250,
    500,     1'000,   2'000,     4'000,     8'000,     16'000,    32'000,    64'000, 130'000,
    250'000, 500'000, 1'000'000, 2'000'000, 4'000'000, 8'000'000, 16'000'000};

// The code for a count above the last limit.
inline constexpr int IsoCodeAboveRange = 25;

// The smallest code whose limit is at least `count`; 25 above 16,000,000.
int iso_code(std::uint32_t count);

} // namespace corvane::codes
