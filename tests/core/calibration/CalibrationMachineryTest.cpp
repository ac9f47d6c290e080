// The parts every calibration procedure is built of: the event queue, the
// log rows, the threshold search and the threshold a measured value gives.

#include "calibration/CalibrationLog.h"
#include "calibration/EventQueue.h"
#include "calibration/ThresholdBisection.h"
#include "calibration/ThresholdValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace corvane::cal {
namespace {

TEST(EventQueue, GivesEventsInTheirOrderThenNoneAndDropsTheRestOnClear) {
    EventQueue q;
    q.push(6);
    q.push(12);
    EXPECT_EQ(q.take(), 6);
    EXPECT_EQ(q.take(), 12);
    EXPECT_EQ(q.take(), EventQueue::none);
    q.push(12);
    q.push(10);
    q.clear();
    EXPECT_EQ(q.size(), 0u);
    EXPECT_EQ(q.take(), EventQueue::none);
}

TEST(CalibrationLog, FormatsWholeNumbersAsTheyAreAndMeasuredValuesWithOneDecimal) {
    CalibrationLog log;
    std::vector<CalibrationLog::Row> heard;
    log.setListener([&](const CalibrationLog::Row& row) { heard.push_back(row); });
    log.add(QStringLiteral("AUTO-CALIBRATION START"));
    const std::int64_t counts[] = {4294967295LL, 0, -3};
    log.add(QStringLiteral("  Counts"), counts);
    const double errors[] = {-12.24, 0.04, 1e6, std::numeric_limits<double>::infinity()};
    log.add(QStringLiteral("  %ERROR"), errors);

    ASSERT_EQ(log.rows().size(), 3u);
    EXPECT_TRUE(log.rows()[0].values.isEmpty());
    EXPECT_EQ(log.rows()[1].values, QStringList({"4294967295", "0", "-3"}));
    EXPECT_EQ(log.rows()[2].label, QStringLiteral("  %ERROR"));
    EXPECT_EQ(log.rows()[2].values.mid(0, 3), QStringList({"-12.2", "0.0", "1000000.0"}));
    EXPECT_EQ(heard, log.rows());
    log.clear();
    EXPECT_TRUE(log.rows().empty());
}

// Runs the search against a channel whose count at a threshold is
// `count(threshold)`, as the procedure does: write the midpoints of the open
// channels, recount, narrow. Returns the threshold left and the steps taken.
std::pair<std::int32_t, int> search(const std::function<double(std::int32_t)>& count, double target) {
    ThresholdBisection b(1);
    b.start();
    std::int32_t written = -1;
    int steps = 0;
    while (b.anyOpen()) {
        written = b.midpoint(0);
        const double counts[] = {count(written)};
        const double targets[] = {target};
        b.narrow(counts, targets);
        ++steps;
    }
    return {written, steps};
}

// The threshold left is the last one tried while the channel was open: the
// lowest threshold whose count is below the target, or the one just under it.
TEST(ThresholdBisection, EndsWithinOneThresholdOfTheLowestWhoseCountIsBelowTheTarget) {
    struct Case {
        const char* what;
        std::function<double(std::int32_t)> count;
        double target;
        std::int32_t lowestBelow; // the lowest threshold counting below the target
    };
    const Case cases[] = {
        {"falling counts", [](std::int32_t t) { return 1e6 / (1 + t); }, 100.0, 10000},
        {"a step at 30000", [](std::int32_t t) { return t < 30000 ? 500.0 : 10.0; }, 100.0, 30000},
        {"a step at 1", [](std::int32_t t) { return t < 1 ? 500.0 : 10.0; }, 100.0, 1},
        {"a step at 65535", [](std::int32_t t) { return t < 65535 ? 500.0 : 10.0; }, 100.0, 65535},
    };
    for (const Case& c : cases) {
        const auto [threshold, steps] = search(c.count, c.target);
        EXPECT_LE(steps, 16) << c.what;
        EXPECT_LE(std::abs(threshold - c.lowestBelow), 1) << c.what << " left " << threshold;
    }
}

TEST(ThresholdBisection, AChannelThatNeverOrAlwaysCountsBelowItsTargetEndsAtAnEndOfTheRange) {
    EXPECT_EQ(search([](std::int32_t) { return 100.0; }, 100.0), std::make_pair(65534, 16));
    EXPECT_EQ(search([](std::int32_t) { return 99.0; }, 100.0), std::make_pair(0, 16));
}

TEST(ThresholdBisection, ClosedChannelsStayClosedWhileOthersGoOnAndStartOpensAllAgain) {
    ThresholdBisection b(2);
    b.start();
    EXPECT_TRUE(b.open(0));
    EXPECT_EQ(b.midpoint(0), 32767);
    int steps = 0;
    while (b.open(0)) {
        // Channel 0 always below its target, channel 1 always above.
        const double counts[] = {0, 10};
        const double targets[] = {1, 1};
        b.narrow(counts, targets);
        ++steps;
    }
    EXPECT_EQ(steps, 16);
    EXPECT_EQ(b.lower(0), 0);
    EXPECT_FALSE(b.open(1));
    EXPECT_FALSE(b.anyOpen());
    b.start();
    EXPECT_TRUE(b.open(0));
    EXPECT_TRUE(b.open(1));
}

TEST(ThresholdValue, WritesOnlyFiniteValuesHeldToTheRegisterRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        std::optional<std::uint16_t> expected;
    } cases[] = {
        {nan, std::nullopt}, {inf, std::nullopt}, {-inf, std::nullopt},
        {90.9, 90}, {-4, 0}, {65535.7, 65535}, {131072, 65535}, {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThresholdValue::fromMeasured(c.value), c.expected) << c.value;
}

} // namespace
} // namespace corvane::cal
