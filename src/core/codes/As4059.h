#pragma once
// AS4059 Table 2 (cumulative) classes from counts per 100 ml.

#include "codes/ClassValue.h"
#include "codes/SizeChannels.h"

#include <array>
#include <cstdint>

namespace corvane::codes {

// Size codes A..F: >4, >6, >14, >21, >38, >70 µm(c), channels 0, 1, 2, 3, 5, 7.
inline constexpr int As4059SizeCount = 6;
inline constexpr std::array<int, As4059SizeCount> As4059SizeChannel{0, 1, 2, 3, 5, 7};

// Classes of size codes A..F in this order, in the class encoding of ClassValue.h.
using As4059ClassSet = std::array<std::int8_t, As4059SizeCount>;

// Upper limits (inclusive) per 100 ml of the classes 000, 00, 0 .. 12 for each
// size code: SAE AS4059 revision E, Table 2, with the standard's exact values.
// Columns B..F are the running sums of the NAS 1638 row of the same class;
// the three-figure roundings that circulate (B2 1,220, B12 1,250,000 ...)
// are not the standard's values.
inline constexpr int As4059LimitCount = 15;
inline constexpr std::array<std::array<std::uint32_t, As4059LimitCount>, As4059SizeCount>
    As4059Table2Limits{{
        // 000  00    0      1      2      3      4       5       6       7        8        9        10       11         12
        {195, 390, 780, 1'560, 3'120, 6'250, 12'500, 25'000, 50'000, 100'000, 200'000, 400'000,
         800'000, 1'600'000, 3'200'000},                                                   // A >4
        {76, 152, 304, 609, 1'217, 2'432, 4'864, 9'731, 19'462, 38'924, 77'849, 155'698,
         311'396, 622'792, 1'245'584},                                                     // B >6
        {14, 27, 54, 109, 217, 432, 864, 1'731, 3'462, 6'924, 13'849, 27'698, 55'396,
         110'792, 221'584},                                                                // C >14
        {3, 5, 10, 20, 39, 76, 152, 306, 612, 1'224, 2'449, 4'898, 9'796, 19'592, 39'184}, // D >21
        {1, 1, 2, 4, 7, 13, 26, 53, 106, 212, 424, 848, 1'696, 3'392, 6'784},              // E >38
        {0, 0, 0, 1, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1'024},                        // F >70
    }};

// Where the standard gives several classes one limit (E: 000 and 00;
// F: 000, 00 and 0, and 1 and 2), a class is moved up to the highest class
// of that limit, so that a count at or below it gets that class. Classes
// outside 000..11, and size codes outside A..F, are returned unchanged.
int as4059_raise_shared_limit(int sizeCode, int cls);

// Class of one size code (0 = A .. 5 = F) for a cumulative count: the
// highest class of the first limit at or above the count; 15 above class 12
// and for a size code outside 0..5.
int as4059_class(int sizeCode, std::uint32_t count);

// Classes A..F of the channels 0, 1, 2, 3, 5 and 7; the 25 and 50 µm(c)
// channels are not used by AS4059.
As4059ClassSet as4059_classify(const ChannelCounts& counts);

// The overall class of a set: the largest of the six.
int as4059_max_class(const As4059ClassSet& set);

} // namespace corvane::codes
