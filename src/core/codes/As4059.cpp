/*
 * Classes counts per 100 ml by AS4059 Table 2. A class is a row index offset by Class000. It is
 * the first row whose limit is at or above the count, raised across the rows that share that
 * limit. classify takes each size code's count from its channel in As4059SizeChannel.
 */
#include "codes/As4059.h"

#include <algorithm>

namespace corvane::codes {
namespace {

constexpr int position(int cls) {
    return cls - Class000;
}

bool isSizeCode(int sizeCode) {
    return sizeCode >= 0 && sizeCode < As4059SizeCount;
}

std::uint32_t limit(int sizeCode, std::size_t position) {
    return As4059Table2Limits[position][static_cast<std::size_t>(sizeCode)];
}

} // namespace

int as4059_raise_shared_limit(int sizeCode, int cls) {
    // Class 12 has no row above it to share a limit with.
    if (!isSizeCode(sizeCode) || cls < Class000 || cls >= HighestClass)
        return cls;
    auto k = static_cast<std::size_t>(position(cls));
    // Column F: rows 000, 00 and 0 all have limit 0, so class 000 moves to k = 2 and becomes class
    // 0.
    while (k + 1 < As4059Table2Limits.size() && limit(sizeCode, k) == limit(sizeCode, k + 1))
        ++k;
    return static_cast<int>(k) + Class000;
}

int as4059_class(int sizeCode, std::uint32_t count) {
    if (!isSizeCode(sizeCode))
        return ClassNotSet;
    for (std::size_t k = 0; k < As4059Table2Limits.size(); ++k) {
        if (limit(sizeCode, k) >= count)
            return as4059_raise_shared_limit(sizeCode, static_cast<int>(k) + Class000);
    }
    return ClassNotSet;
}

As4059ClassSet as4059_classify(const ChannelCounts& counts) {
    As4059ClassSet set{};
    for (int code = 0; code < As4059SizeCount; ++code) {
        const auto channel =
            static_cast<std::size_t>(As4059SizeChannel[static_cast<std::size_t>(code)]);
        set[static_cast<std::size_t>(code)] =
            static_cast<std::int8_t>(as4059_class(code, counts[channel]));
    }
    return set;
}

int as4059_max_class(const As4059ClassSet& set) {
    // ClassNotSet (15) is above every class, so one unset or over-12 code makes the overall class
    // 15.
    return *std::max_element(set.begin(), set.end());
}

} // namespace corvane::codes
