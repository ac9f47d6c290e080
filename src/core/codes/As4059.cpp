#include "codes/As4059.h"

#include <algorithm>

namespace corvane::codes {
namespace {

constexpr int position(int cls) { return cls - Class000; }

bool isSizeCode(int sizeCode) { return sizeCode >= 0 && sizeCode < As4059SizeCount; }

const std::array<std::uint32_t, As4059LimitCount>& limitsOf(int sizeCode) {
    return As4059Table2Limits[static_cast<std::size_t>(sizeCode)];
}

} // namespace

int as4059_raise_shared_limit(int sizeCode, int cls) {
    if (!isSizeCode(sizeCode) || cls < Class000 || cls >= HighestClass)
        return cls;
    const auto& limits = limitsOf(sizeCode);
    auto k = static_cast<std::size_t>(position(cls));
    while (k + 1 < limits.size() && limits[k] == limits[k + 1])
        ++k;
    return static_cast<int>(k) + Class000;
}

int as4059_class(int sizeCode, std::uint32_t count) {
    if (!isSizeCode(sizeCode))
        return ClassNotSet;
    const auto& limits = limitsOf(sizeCode);
    const auto it = std::find_if(limits.begin(), limits.end(),
                                 [count](std::uint32_t limit) { return limit >= count; });
    if (it == limits.end())
        return ClassNotSet;
    return as4059_raise_shared_limit(sizeCode, static_cast<int>(it - limits.begin()) + Class000);
}

As4059ClassSet as4059_classify(const ChannelCounts& counts) {
    As4059ClassSet set{};
    for (int code = 0; code < As4059SizeCount; ++code) {
        const auto channel = static_cast<std::size_t>(As4059SizeChannel[static_cast<std::size_t>(code)]);
        set[static_cast<std::size_t>(code)] =
            static_cast<std::int8_t>(as4059_class(code, counts[channel]));
    }
    return set;
}

int as4059_max_class(const As4059ClassSet& set) {
    return *std::max_element(set.begin(), set.end());
}

} // namespace corvane::codes
