/*
 * Checks the entry of a custom reference distribution. CustomDistribution starts from a copy of
 * the rig's reference_counts, and setCount or a preset changes that copy. store writes the counts
 * back into the rig only when no fault is found, and otherwise returns the fault text.
 */
#include "calibration/CustomDistribution.h"
#include "text/Str.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvane;
using namespace corvane::cal;

TEST(CustomDistributionTest, StartsWithTheRecordAndStoresValidCounts) {
    RigParameters rig;
    rig.reference_counts = {900, 800, 700, 600, 500, 400, 300, 200};
    // Changes to the entry reach the rig only through store.
    CustomDistribution entry(rig);
    EXPECT_EQ(entry.counts(), rig.reference_counts);
    entry.presetVellorLot30D();
    EXPECT_EQ(entry.counts(), (CustomDistribution::Counts{1091540, 474960, 37890, 9920, 5110, 672, 258, 60}));
    EXPECT_FALSE(entry.store(rig).has_value());
    EXPECT_EQ(rig.reference_counts, CustomDistribution::vellorLot30D);
    // Equal neighbours are possible counts.
    entry.setCount(6, 60);
    EXPECT_FALSE(entry.store(rig).has_value());
    EXPECT_EQ(rig.reference_counts[6], 60);
}

TEST(CustomDistributionTest, UnusableCountsLeaveTheRecordAlone) {
    struct Case { std::size_t channel; double count; QString fault; };
    const Case cases[] = {
        {0, 0, QStringLiteral("The reference count for 4um(c) must be a number above 0.")},
        {3, -10, QStringLiteral("The reference count for 21um(c) must be a number above 0.")},
        {7, std::numeric_limits<double>::quiet_NaN(),
         QStringLiteral("The reference count for 70um(c) must be a number above 0.")},
        {5, std::numeric_limits<double>::infinity(),
         QStringLiteral("The reference count for 38um(c) must be a number above 0.")},
        // More particles above 50 than above 38 µm(c): a typing mistake.
        {6, 700, QStringLiteral("The reference count for 50um(c) is higher than the one for 38um(c); "
                                "counts of larger particles cannot be higher.")},
    };
    // Each case starts from the preset record, spoils one channel and expects the message naming
    // that channel's size. 700 at 50 µm(c) is above the 672 at 38 µm(c).
    for (const Case& c : cases) {
        RigParameters rig;
        rig.reference_counts = CustomDistribution::vellorLot30D;
        CustomDistribution entry(rig);
        entry.setCount(c.channel, c.count);
        EXPECT_EQ(entry.store(rig), c.fault);
        // A refused store leaves the rig's record exactly as it was.
        EXPECT_EQ(rig.reference_counts, CustomDistribution::vellorLot30D);
    }
    // A record that was never filled (all 0) is not a distribution.
    EXPECT_TRUE(CustomDistribution(RigParameters{}).check().has_value());
}
