/*
 * Checks the ISO 4406 code limits, and iso_code, which maps a count to a code, against the
 * standard's per-ml scale. The limits are compared with the scale numbers times 100. iso_code is
 * probed at, above and below every limit, and at both ends of the 32-bit range.
 */
#include "codes/Iso4406.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

using namespace corvane::codes;

namespace {

// The standard's scale: upper limit of each code per ml.
constexpr double perMlLimits[25] = {0.01, 0.02, 0.04,  0.08,  0.16,  0.32,  0.64,  1.3, 2.5,
                                    5,    10,   20,    40,    80,    160,   320,   640, 1300,
                                    2500, 5000, 10000, 20000, 40000, 80000, 160000};

} // namespace

TEST(Iso4406, LimitsAreTheScaleNumbersPerHundredMl) {
    // llround absorbs binary error in products such as 0.01 * 100, so 1.3 gives 130 and 160000
    // gives 16000000.
    for (int code = 0; code < 25; ++code)
        EXPECT_EQ(Iso4406Limits[static_cast<std::size_t>(code)],
                  static_cast<std::uint32_t>(std::llround(perMlLimits[code] * 100)))
            << "code " << code;
}

TEST(Iso4406, CountAtLimitBelongsToTheCodeOneMoreToTheNext) {
    for (int code = 0; code < 25; ++code) {
        const std::uint32_t limit = Iso4406Limits[static_cast<std::size_t>(code)];
        const std::uint32_t previous =
            code == 0 ? 0 : Iso4406Limits[static_cast<std::size_t>(code - 1)];
        SCOPED_TRACE(testing::Message() << "code " << code << ", limit " << limit);
        EXPECT_EQ(iso_code(limit), code);
        EXPECT_EQ(iso_code(limit + 1), code + 1);
        // One less stays in the code unless it reaches the previous limit.
        EXPECT_EQ(iso_code(limit - 1), (code > 0 && limit - 1 <= previous) ? code - 1 : code);
    }
}

// Code 25 covers every count above 16000000, up to the largest 32-bit value.
TEST(Iso4406, KnownCounts) {
    const struct {
        std::uint32_t count;
        int code;
    } cases[] = {{0, 0},           {1, 0},
                 {2, 1},           {3, 2},
                 {4, 2},           {64, 6},
                 {65, 7},          {130, 7},
                 {131, 8},         {250, 8},
                 {251, 9},         {16'000'000, 24},
                 {16'000'001, 25}, {std::numeric_limits<std::uint32_t>::max(), 25}};
    for (const auto& c : cases)
        EXPECT_EQ(iso_code(c.count), c.code) << "count " << c.count;
}
