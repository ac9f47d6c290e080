#include "SimulatedLog.h"

#include <random>

namespace corvane::sim {

SimulatedLog::SimulatedLog(int count, std::uint32_t seed, std::uint32_t newestTime) {
    std::mt19937 random(seed);
    // Raw generator output rather than the library's distributions keeps
    // the tests of a seed the same whatever standard library built us.
    const auto between = [&random](std::uint32_t low, std::uint32_t high) {
        return low + random() % (high - low + 1);
    };
    for (int i = 0; i < count; ++i) {
        LoggedTest t;
        t.time = newestTime - static_cast<std::uint32_t>(i) * 3600u;
        t.testNumber = static_cast<std::uint32_t>(count - i);
        t.reference = "SIM TEST " + std::to_string(t.testNumber);
        // Cumulative counts fall with the channel size.
        std::uint32_t c = between(2000, 400000);
        for (auto& channel : t.counts) {
            channel = c;
            c = c * between(15, 60) / 100;
        }
        t.rhX100 = static_cast<std::int32_t>(between(1500, 6500));
        t.temperatureX100 = static_cast<std::int32_t>(between(1800, 4500));
        tests_.push_back(std::move(t));
    }
}

} // namespace corvane::sim
