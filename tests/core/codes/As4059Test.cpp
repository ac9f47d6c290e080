/*
 * Checks the AS4059 Table 2 limits, and the classification functions built on them, against
 * reference tables written out here and a brute-force class search. The helper limit reads the
 * table with class 000 at row 0 and with size code 0 as column A, so every test uses the same
 * indexing. The tests cover the table's contents, single-size lookups at and around every limit,
 * whole channel count vectors, the largest class in a set, and raising a class to the highest
 * class that shares its limit.
 */
#include "codes/As4059.h"

#include <gtest/gtest.h>
#include <limits>

using namespace corvane::codes;

namespace {

// NAS 1638 differential limits per 100 ml, classes 00 to 12, ranges 5-15,
// 15-25, 25-50, 50-100, >100 µm.
constexpr std::uint32_t nas1638[14][5] = {{125, 22, 4, 1, 0},
                                          {250, 44, 8, 2, 0},
                                          {500, 89, 16, 3, 1},
                                          {1000, 178, 32, 6, 1},
                                          {2000, 356, 63, 11, 2},
                                          {4000, 712, 126, 22, 4},
                                          {8000, 1425, 253, 45, 8},
                                          {16000, 2850, 506, 90, 16},
                                          {32000, 5700, 1012, 180, 32},
                                          {64000, 11400, 2025, 360, 64},
                                          {128000, 22800, 4050, 720, 128},
                                          {256000, 45600, 8100, 1440, 256},
                                          {512000, 91200, 16200, 2880, 512},
                                          {1024000, 182400, 32400, 5760, 1024}};

// Column A limits for classes 000 to 12 in order, so index cls + 2 picks a class. Column A has no
// NAS row to sum from.
constexpr std::uint32_t columnA[15] = {195,    390,    780,    1560,    3120,
                                       6250,   12500,  25000,  50000,   100000,
                                       200000, 400000, 800000, 1600000, 3200000};
// Columns B to F for class 000, listed separately because the NAS table starts at class 00.
constexpr std::uint32_t class000BtoF[5] = {76, 14, 3, 1, 0};

// Row cls + 2 puts class 000, which is -2 here, at row 0. The column is the size code, from 0 for
// A to 5 for F.
std::uint32_t limit(int sizeCode, int cls) {
    return As4059Table2Limits[static_cast<std::size_t>(cls + 2)]
                             [static_cast<std::size_t>(sizeCode)];
}

// The class of a count by the standard's wording, independent of the scan:
// the smallest limit at or above the count, and of the classes with that
// limit the highest.
int expectedClass(int sizeCode, std::uint32_t count) {
    // Scanning from the highest class down, and replacing best only on a strictly smaller limit,
    // keeps the highest of any tied classes. If no limit is at or above the count, the result
    // stays ClassNotSet. For size 5 and count 1, classes 1 and 2 both have limit 1, the smallest
    // limit not below 1. Class 2 is seen first, so 2 is returned.
    int best = ClassNotSet;
    for (int cls = HighestClass; cls >= Class000; --cls) {
        if (limit(sizeCode, cls) >= count &&
            (best == ClassNotSet || limit(sizeCode, cls) < limit(sizeCode, best)))
            best = cls;
    }
    return best;
}

ChannelCounts plus(ChannelCounts counts, int delta) {
    // Each channel is shifted in 64-bit arithmetic and then cast back to 32 bits.
    for (auto& c : counts)
        c = static_cast<std::uint32_t>(static_cast<std::int64_t>(c) + delta);
    return counts;
}

} // namespace

TEST(As4059Table2, ColumnsBtoFAreRunningSumsOfTheNasRows) {
    for (int cls = Class00; cls <= HighestClass; ++cls) {
        const auto& row = nas1638[cls + 1];
        std::uint32_t sum = 0;
        // Sums the row from the right. For class 7, the NAS row 32000, 5700, 1012, 180, 32 gives F
        // 32, E 212, D 1224, C 6924 and B 38924.
        for (int size = 5; size >= 1; --size) { // F is the >100 range alone, B all five
            sum += row[size - 1];
            EXPECT_EQ(limit(size, cls), sum) << "size code " << size << ", class " << cls;
        }
    }
    for (int size = 1; size <= 5; ++size)
        EXPECT_EQ(limit(size, Class000), class000BtoF[size - 1]) << "size code " << size;
    // Column A is checked for every class, including 000.
    for (int cls = Class000; cls <= HighestClass; ++cls)
        EXPECT_EQ(limit(0, cls), columnA[cls + 2]) << "class " << cls;
}

TEST(As4059Class, EveryLimitAtOneMoreAndOneLess) {
    for (int size = 0; size < As4059SizeCount; ++size) {
        for (int cls = Class000; cls <= HighestClass; ++cls) {
            const std::uint32_t l = limit(size, cls);
            SCOPED_TRACE(testing::Message()
                         << "size code " << size << ", class " << cls << ", limit " << l);
            // At the limit: this class, or a higher one that shares the limit.
            const int at = as4059_class(size, l);
            // A higher class can share the same limit, as 000 and 00 do in column E, so the class
            // found at the limit is only bounded from below.
            EXPECT_GE(at, cls);
            EXPECT_EQ(limit(size, at), l);
            EXPECT_EQ(at, expectedClass(size, l));
            // One more: the first class with a larger limit, or above class 12.
            const int above = as4059_class(size, l + 1);
            // One past the limit leaves every class whose limit equals it, so the result must be
            // strictly higher. Past class 12, that higher result is ClassNotSet.
            EXPECT_GT(above, at);
            EXPECT_EQ(above, expectedClass(size, l + 1));
            // The guard stops l - 1 from wrapping to the largest 32-bit count when the limit is 0.
            if (l > 0) {
                EXPECT_EQ(as4059_class(size, l - 1), expectedClass(size, l - 1));
            }
        }
    }
}

// Each case sits on a shared limit or on either side of one. The B limit of class 2 is 1000 + 178
// + 32 + 6 + 1 = 1217, and 1245584, the B limit of class 12, is the last count that has a class.
TEST(As4059Class, SharedLimitsGiveTheHighestClass) {
    const struct {
        int size;
        std::uint32_t count;
        int cls;
    } cases[] = {
        {4, 0, Class00},
        {4, 1, Class00},
        {4, 2, 0}, // E: 000 and 00 share 1
        {5, 0, 0},
        {5, 1, 2},
        {5, 2, 3}, // F: 000/00/0 share 0, 1/2 share 1
        {0, 0, Class000},
        {0, 195, Class000},
        {0, 196, Class00},
        {1, 1217, 2},
        {1, 1218, 3},
        {1, 1'245'584, 12},
        {1, 1'245'585, ClassNotSet},
    };
    for (const auto& c : cases)
        EXPECT_EQ(as4059_class(c.size, c.count), c.cls)
            << "size " << c.size << " count " << c.count;
}

// The largest 32-bit count exceeds every column, and size codes -1 and 6 fall outside the table,
// so all of these give ClassNotSet.
TEST(As4059Class, OutsideTheTable) {
    for (int size = 0; size < As4059SizeCount; ++size)
        EXPECT_EQ(as4059_class(size, std::numeric_limits<std::uint32_t>::max()), ClassNotSet);
    EXPECT_EQ(as4059_class(-1, 0), ClassNotSet);
    EXPECT_EQ(as4059_class(6, 0), ClassNotSet);
}

// The used channels map in order to A, B, C, D, E and F as counts 0, 1, 2, 3, 5 and 7. A size
// above the table is reported as 15. In the first row, E and F give 00 and 0 because those classes
// share limits 1 and 0 with class 000.
TEST(As4059Classify, CountVectorsAtTheClassLimits) {
    // Channels 4, 6, 14, 21, 25, 38, 50, 70 µm(c); 25 and 50 are not used.
    const struct {
        ChannelCounts counts;
        As4059ClassSet classes;
    } cases[] = {
        {{195, 76, 14, 3, 1, 1, 0, 0}, {-2, -2, -2, -2, -1, 0}},
        {{196, 77, 15, 4, 2, 2, 1, 1}, {-1, -1, -1, -1, 0, 2}},
        {{390, 152, 27, 5, 1, 1, 0, 0}, {-1, -1, -1, -1, -1, 0}},
        {{391, 153, 28, 6, 2, 2, 1, 1}, {0, 0, 0, 0, 0, 2}},
        {{1560, 609, 109, 20, 4, 4, 1, 1}, {1, 1, 1, 1, 1, 2}},
        {{1559, 608, 108, 19, 3, 3, 0, 0}, {1, 1, 1, 1, 1, 0}},
        {{3'200'000, 1'245'584, 221'584, 39'184, 6'784, 6'784, 1'024, 1'024},
         {12, 12, 12, 12, 12, 12}},
        {{3'200'001, 1'245'585, 221'585, 39'185, 6'785, 6'785, 1'025, 1'025},
         {15, 15, 15, 15, 15, 15}},
        // The 25 and 50 µm(c) channels do not count, however large.
        {{50'000, 38'924, 13'849, 4'898, 4'000'000, 1'696, 4'000'000, 512}, {6, 7, 8, 9, 10, 11}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(as4059_classify(c.counts), c.classes);
}

TEST(As4059Classify, OneMoreAtEveryClass12LimitIsAboveTheTable) {
    // The unused channels are zero and each used channel sits exactly at its class 12 limit, so
    // adding one to all channels pushes every size above the table.
    const ChannelCounts at{3'200'000, 1'245'584, 221'584, 39'184, 0, 6'784, 0, 1'024};
    EXPECT_EQ(as4059_max_class(as4059_classify(at)), 12);
    EXPECT_EQ(as4059_max_class(as4059_classify(plus(at, 1))), ClassNotSet);
}

// The maximum includes column A and treats the above-table value 15 as the largest.
TEST(As4059MaxClass, IsTheLargestOfAllSixIncludingA) {
    EXPECT_EQ(as4059_max_class({9, 1, 2, 3, 4, 5}), 9);
    EXPECT_EQ(as4059_max_class({1, 2, 3, 4, 5, 11}), 11);
    EXPECT_EQ(as4059_max_class({-2, -2, -2, -2, -1, -2}), -1);
    EXPECT_EQ(as4059_max_class({3, 15, 3, 3, 3, 3}), 15);
}

// The result is the highest class that shares the given class's limit in that column. In E, 000
// rises to 00; in F, 000 and 00 rise to 0 and 1 rises to 2. Classes outside 000 to 12 come back
// unchanged, as do size code 9 and column A, where no limits are shared.
TEST(As4059RaiseSharedLimit, MovesOnlyClassesThatShareALimit) {
    EXPECT_EQ(as4059_raise_shared_limit(4, -2), -1);
    EXPECT_EQ(as4059_raise_shared_limit(5, -2), 0);
    EXPECT_EQ(as4059_raise_shared_limit(5, -1), 0);
    EXPECT_EQ(as4059_raise_shared_limit(5, 1), 2);
    EXPECT_EQ(as4059_raise_shared_limit(5, 2), 2);
    EXPECT_EQ(as4059_raise_shared_limit(0, -2), -2);
    EXPECT_EQ(as4059_raise_shared_limit(5, 13), 13);
    EXPECT_EQ(as4059_raise_shared_limit(5, -7), -7);
    EXPECT_EQ(as4059_raise_shared_limit(9, -2), -2);
}
