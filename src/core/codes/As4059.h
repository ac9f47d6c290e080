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

// Upper limits (inclusive) per 100 ml of each class (000, 00, 0 .. 12, by
// row) and size code (A .. F, by column): SAE AS4059 revision E, Table 2,
// with the standard's exact values. Columns B..F are the running sums of the
// NAS 1638 row of the same class; the three-figure roundings that circulate
// (B2 1,220, B12 1,250,000 ...) are not the standard's values.
inline constexpr int As4059LimitCount = 15;
inline constexpr std::array<std::array<std::uint32_t, As4059SizeCount>, As4059LimitCount>
    As4059Table2Limits{{
        // clang-format off
        //    A >4       B >6    C >14   D >21  E >38  F >70      class
        {      195,        76,      14,      3,     1,     0}, // 000
        {      390,       152,      27,      5,     1,     0}, // 00
        {      780,       304,      54,     10,     2,     0}, // 0
        {    1'560,       609,     109,     20,     4,     1}, // 1
        {    3'120,     1'217,     217,     39,     7,     1}, // 2
        {    6'250,     2'432,     432,     76,    13,     2}, // 3
        {   12'500,     4'864,     864,    152,    26,     4}, // 4
        {   25'000,     9'731,   1'731,    306,    53,     8}, // 5
        {   50'000,    19'462,   3'462,    612,   106,    16}, // 6
        {  100'000,    38'924,   6'924,  1'224,   212,    32}, // 7
        {  200'000,    77'849,  13'849,  2'449,   424,    64}, // 8
        {  400'000,   155'698,  27'698,  4'898,   848,   128}, // 9
        {  800'000,   311'396,  55'396,  9'796, 1'696,   256}, // 10
        {1'600'000,   622'792, 110'792, 19'592, 3'392,   512}, // 11
        {3'200'000, 1'245'584, 221'584, 39'184, 6'784, 1'024}, // 12
        // clang-format on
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
