#pragma once
// The last test result of a portable counter of the `KVT2`/`FOJ2` family, as
// its instrument class reads it; the input of kvt2_code_string. These counters
// classify only ISO 4406, NAS 1638 and AS4059E Table 1 themselves; AS4059E
// Table 2 classes are computed by the program from the counts.

#include "codes/ReportingFormat.h"
#include "codes/SizeChannels.h"

#include <array>
#include <cstdint>

namespace corvane::codes {

struct Kvt2Result {
    // 0 ISO 4406, 1 NAS 1638, 2 AS4059E Table 2, 3 AS4059E Table 1.
    ReportingFormat reportingFormat = format::Iso4406;
    // ISO codes of the 4, 6 and 14 µm(c) channels.
    std::array<std::uint8_t, 3> isoCodes{};
    // The NAS 1638 or AS4059E Table 1 class, in the class encoding of ClassValue.h.
    std::int32_t classValue = 0;
    // Cumulative counts per 100 ml of the eight channels.
    ChannelCounts counts{};
};

} // namespace corvane::codes
