#pragma once
// The eight cumulative size channels every count vector has, and the five
// differential ranges of the NAS 1638 family derived from them.
//
//   channel  0   1   2    3    4    5    6    7
//   µm(c)   >4  >6  >14  >21  >25  >38  >50  >70   (the last is named 68 in column names)
//
// Counts are whole particles per 100 ml, larger than the channel's size.

#include "codes/ReportingFormat.h"

#include <QString>
#include <array>
#include <cstdint>

namespace corvane::codes {

inline constexpr int ChannelCount = 8;
inline constexpr int NasRangeCount = 5;

using ChannelCounts = std::array<std::uint32_t, ChannelCount>;
using NasRangeCounts = std::array<std::uint32_t, NasRangeCount>;

// Size of a channel in µm(c) (4 .. 70); 0 for an index outside 0..7.
float channel_size(int index);

// ">4" .. ">70" (index 0..7) for the formats shown with cumulative channels
// (0, 2, 5, 7, 8, 9), "5-15" .. ">100" (index 0..4) for every other format;
// an empty text for an index out of range.
QString channel_label(ReportingFormat format, int index);

// NAS ranges 5-15, 15-25, 25-50, 50-100 and >100 µm as differences of the
// cumulative channels: >6 - >14, >14 - >21, >21 - >38, >38 - >70, and >70.
// Counts from an instrument are not always monotonic; a difference that would
// be negative is 0 rather than an unsigned wrap to four billion particles.
NasRangeCounts nas_range_counts(const ChannelCounts& counts);

} // namespace corvane::codes
