#include "codes/Iso4406.h"

#include <algorithm>

namespace corvane::codes {

int iso_code(std::uint32_t count) {
    const auto it = std::lower_bound(Iso4406Limits.begin(), Iso4406Limits.end(), count);
    return static_cast<int>(it - Iso4406Limits.begin()); // end() is 25, above range
}

} // namespace corvane::codes
