#pragma once
// NAS 1638 classes from differential counts per 100 ml. AS4059 Table 1 has
// the same limits for its size ranges 6-14 .. >70 µm(c), so the same
// classes serve both. The instruments classify NAS themselves; the program
// needs this for tests it makes up itself (sample databases).

#include "codes/ClassValue.h"
#include "codes/SizeChannels.h"

#include <array>
#include <cstdint>

namespace corvane::codes {

// Upper limits (inclusive) per 100 ml of each class (00, 0 .. 12, by row)
// and range (5-15, 15-25, 25-50, 50-100, >100 µm, by column).
inline constexpr int Nas1638LimitCount = 14;
inline constexpr std::array<std::array<std::uint32_t, NasRangeCount>, Nas1638LimitCount> Nas1638Limits{{
    // clang-format off
    //   5-15   15-25  25-50 50-100  >100     class
    {       125,     22,     4,     1,     0}, // 00
    {       250,     44,     8,     2,     0}, // 0
    {       500,     89,    16,     3,     1}, // 1
    {     1'000,    178,    32,     6,     1}, // 2
    {     2'000,    356,    63,    11,     2}, // 3
    {     4'000,    712,   126,    22,     4}, // 4
    {     8'000,  1'425,   253,    45,     8}, // 5
    {    16'000,  2'850,   506,    90,    16}, // 6
    {    32'000,  5'700, 1'012,   180,    32}, // 7
    {    64'000, 11'400, 2'025,   360,    64}, // 8
    {   128'000, 22'800, 4'050,   720,   128}, // 9
    {   256'000, 45'600, 8'100, 1'440,   256}, // 10
    {   512'000, 91'200,16'200, 2'880,   512}, // 11
    { 1'024'000,182'400,32'400, 5'760, 1'024}, // 12
    // clang-format on
}};

using NasClassSet = std::array<std::int8_t, NasRangeCount>;

// Class of one range (0 = 5-15 .. 4 = >100) for a count: the highest class
// of the first limit at or above the count (where classes share a limit, a
// count within it gets the highest of them, as AS4059 does); 15 above class
// 12 and for a range outside 0..4.
int nas1638_class(int range, std::uint32_t count);
NasClassSet nas1638_classify(const NasRangeCounts& counts);
// The overall class: the largest of the five.
int nas1638_max_class(const NasClassSet& set);

} // namespace corvane::codes
