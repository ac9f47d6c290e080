#pragma once
// A test run by a simulated KVT3 or WQN after the start command: the state
// goes to testing, the progress climbs to 1000 over the test's duration,
// and then the result appears in the live registers (counts, the ISO codes
// per channel, RH and temperature when the unit has its water sensor, the
// result time and flags) and is added to the log. Both families keep these
// fields under the same names, and the water sensor in bit 1 of register 3.

#include "RegisterBank.h"
#include "SimulatedLog.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>

namespace corvane::sim {

class LiveTest {
public:
    static constexpr int readyState = 1;
    static constexpr int testingState = 2;
    static constexpr std::chrono::milliseconds defaultDuration{2000};
    // The counts of a test that completes, from a model of what the
    // instrument samples; without one they are made up.
    using Sample = std::function<std::array<std::uint32_t, 8>(RegisterBank&)>;

    explicit LiveTest(std::uint32_t seed, std::chrono::milliseconds duration = defaultDuration)
        : random_(seed), duration_(duration) {}

    void setSample(Sample sample) { sample_ = std::move(sample); }

    // Shows `counts` and their ISO 4406 codes in the live registers, as a
    // completed test or a recount of its sample does.
    static void showCounts(RegisterBank& bank, const std::array<std::uint32_t, 8>& counts);

    void start(RegisterBank& bank);
    void stop(RegisterBank& bank);
    // Moves a running test on; when it completes, its result is shown and
    // added to `log` with the time `now`.
    void tick(RegisterBank& bank, std::chrono::milliseconds elapsed, std::int64_t now,
              SimulatedLog& log);

private:
    void complete(RegisterBank& bank, std::int64_t now, SimulatedLog& log);

    std::mt19937 random_;
    const std::chrono::milliseconds duration_;
    Sample sample_;
    bool running_ = false;
    std::chrono::milliseconds elapsed_{0};
};

} // namespace corvane::sim
