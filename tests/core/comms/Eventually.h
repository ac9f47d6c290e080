#pragma once
// Waits for a condition that another thread brings about, looking every
// millisecond; false if it did not come within `limit` (a safety net for a
// broken build, not a timing requirement).

#include <chrono>
#include <thread>

namespace corvane::test {

template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace corvane::test
