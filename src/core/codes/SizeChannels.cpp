/*
 * Holds the channel sizes, the label texts, and the pairs of cumulative channels whose difference
 * makes each NAS range. channel_label picks a label set by format, and nas_range_counts does the
 * subtraction.
 */
#include "codes/SizeChannels.h"

namespace corvane::codes {
namespace {

constexpr std::array<float, ChannelCount> sizes{4, 6, 14, 21, 25, 38, 50, 70};
constexpr std::array<const char*, ChannelCount> isoLabels{">4",  ">6",  ">14", ">21",
                                                          ">25", ">38", ">50", ">70"};
constexpr std::array<const char*, NasRangeCount> nasLabels{"5-15", "15-25", "25-50", "50-100",
                                                           ">100"};

// Channels whose difference gives a NAS range (the last range has no upper channel).
struct RangeChannels {
    int lower;
    int upper;
};
constexpr int NoChannel = -1;
// Example: range 2 (25-50) is channel 3 (>21) minus channel 5 (>38); range 4 is channel 7 alone.
constexpr std::array<RangeChannels, NasRangeCount> rangeChannels{
    {{1, 2}, {2, 3}, {3, 5}, {5, 7}, {7, NoChannel}}};

// Formats not listed here, including 10, get the NAS range labels.
bool showsCumulativeChannels(ReportingFormat format) {
    switch (format) {
    case format::Iso4406:
    case format::As4059ETable2:
    case format::As4059GTable2:
    case format::Gbt14039:
    case format::Gjb420B:
    case format::Gost17216:
        return true;
    default:
        return false;
    }
}

// An index valid for one set can be invalid for the other: index 6 gives ">50" with cumulative
// labels but an empty text with NAS labels.
template <std::size_t N> QString labelAt(const std::array<const char*, N>& labels, int index) {
    if (index < 0 || index >= static_cast<int>(N))
        return {};
    return QString::fromLatin1(labels[static_cast<std::size_t>(index)]);
}

} // namespace

float channel_size(int index) {
    if (index < 0 || index >= ChannelCount)
        return 0;
    return sizes[static_cast<std::size_t>(index)];
}

QString channel_label(ReportingFormat format, int index) {
    return showsCumulativeChannels(format) ? labelAt(isoLabels, index) : labelAt(nasLabels, index);
}

NasRangeCounts nas_range_counts(const ChannelCounts& counts) {
    NasRangeCounts ranges{};
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const auto [lower, upper] = rangeChannels[i];
        const std::uint32_t larger = counts[static_cast<std::size_t>(lower)];
        const std::uint32_t above =
            upper == NoChannel ? 0u : counts[static_cast<std::size_t>(upper)];
        // Example: >6 = 500 and >14 = 600 gives 0 instead of an unsigned wrap.
        ranges[i] = larger > above ? larger - above : 0u;
    }
    return ranges;
}

} // namespace corvane::codes
