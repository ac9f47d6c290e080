#pragma once
// The tests an instrument keeps in its log, newest first. `corvane simulate
// --records N --seed S` fills it with N made-up but plausible tests; the same
// seed always gives the same tests.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace corvane::sim {

struct LoggedTest {
    std::uint32_t time = 0;       // seconds since 1970
    std::uint32_t testNumber = 0;
    std::string reference;
    std::array<std::uint32_t, 8> counts{}; // 4, 6, 14, 21, 25, 38, 50, 68 µm(c) per 100 ml
    std::int32_t rhX100 = 0x8000;          // 0x8000: no RH sensor reading
    std::int32_t temperatureX100 = 0x8000;
};

class SimulatedLog {
public:
    SimulatedLog() = default;
    // `count` tests an hour apart, the newest at `newestTime`.
    SimulatedLog(int count, std::uint32_t seed, std::uint32_t newestTime);

    const std::vector<LoggedTest>& tests() const { return tests_; }
    void erase() { tests_.clear(); }
    // A test just run becomes the newest of the log.
    void add(LoggedTest test) { tests_.insert(tests_.begin(), std::move(test)); }

private:
    std::vector<LoggedTest> tests_;
};

} // namespace corvane::sim
