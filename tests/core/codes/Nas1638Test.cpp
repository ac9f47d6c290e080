/*
 * Checks the NAS 1638 single-range lookup and classification, and that columns B to F of AS4059
 * Table 2 are the NAS rows summed from the largest range down.
 */
#include "codes/As4059.h"
#include "codes/Nas1638.h"

#include <gtest/gtest.h>

using namespace corvane::codes;

// Range 0 has no class below 00, so a count of 0 gives 00. Range codes -1 and 5 fall outside the
// table.
TEST(Nas1638, ClassesAtAndAroundTheLimits) {
    const struct {
        int range;
        std::uint32_t count;
        int cls;
    } cases[] = {
        {0, 0, Class00},       {0, 125, Class00},   {0, 126, 0},       {0, 1'000, 2},
        {0, 1'001, 3},         {0, 1'024'000, 12},  {0, 1'024'001, ClassNotSet},
        {1, 5'700, 7},         {1, 5'701, 8},       {2, 16'200, 11},   {3, 180, 7},
        {3, 181, 8},           {3, 5'761, ClassNotSet},
        // >100 µm: 00 and 0 share 0, 1 and 2 share 1; a count gets the higher class.
        {4, 0, 0},             {4, 1, 2},           {4, 2, 3},         {4, 1'024, 12},
        {-1, 0, ClassNotSet},  {5, 0, ClassNotSet},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nas1638_class(c.range, c.count), c.cls) << c.range << ' ' << c.count;
}

TEST(Nas1638, ClassifyGivesEachRangeAndTheLargest) {
    // 40 exceeds the class 2 limit of 32 in range 2 but fits within 63, so it is class 3. A count
    // of 3 in range 4 passes the limit 1 shared by classes 1 and 2, and class 3's limit of 2, so
    // it is class 4.
    const NasClassSet set = nas1638_classify({30'000, 200, 40, 0, 3});
    EXPECT_EQ(set, (NasClassSet{7, 3, 3, Class00, 4}));
    EXPECT_EQ(nas1638_max_class(set), 7);
}

TEST(Nas1638, AS4059Table2IsTheRunningSumOfTheRows) {
    // Columns B..F of AS4059 Table 2 sum the NAS row from the right, for 00..12.
    for (int row = 0; row < Nas1638LimitCount; ++row) {
        std::uint32_t sum = 0;
        for (int range = NasRangeCount - 1; range >= 0; --range) {
            sum += Nas1638Limits[static_cast<std::size_t>(row)][static_cast<std::size_t>(range)];
            // Table 2 row 0 is class 000 and column 0 is A, so NAS row r and range i sit at row r
            // + 1 and column i + 1.
            EXPECT_EQ(As4059Table2Limits[static_cast<std::size_t>(row + 1)][static_cast<std::size_t>(range + 1)], sum)
                << "class row " << row << " range " << range;
        }
    }
}
