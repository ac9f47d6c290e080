#pragma once
// The real-time clock of a simulated instrument: it runs with the computer's
// clock, and a master that sets it moves it by an offset, as a real one does.

#include <chrono>
#include <cstdint>

namespace corvane::sim {

class InstrumentClock {
public:
    // Seconds since 1970 on the instrument's clock.
    std::int64_t now() const;
    // The master wrote `seconds` into the clock registers.
    void set(std::int64_t seconds);

private:
    std::chrono::seconds offset_{0};
};

} // namespace corvane::sim
