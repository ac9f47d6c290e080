#pragma once
// Wakes threads that wait for news from another thread. The thread with news
// changes its atomic fields first and then calls notify(); a waiter tests
// its condition under the signal's mutex, so a notification that comes
// between the test and the sleep is never lost. The mutex guards nothing but
// that moment: no one holds it while talking to an instrument.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

namespace corvane {

class WakeSignal {
public:
    using Clock = std::chrono::steady_clock;

    void notify() {
        { const std::lock_guard lock(mutex_); }
        changed_.notify_all();
    }

    // Sleeps until `ready()` holds or `deadline` passes; returns `ready()`.
    // Each time the condition is tested counts as one wake-up.
    template <class Ready>
    bool waitUntil(Clock::time_point deadline, Ready ready) {
        std::unique_lock lock(mutex_);
        const auto counted = [&] {
            ++wakeUps_;
            return ready();
        };
        if (deadline == Clock::time_point::max()) {
            changed_.wait(lock, counted);
            return true;
        }
        return changed_.wait_until(lock, deadline, counted);
    }

    // As above, and also ends when `stop` is requested.
    template <class Ready>
    bool waitUntil(std::stop_token stop, Clock::time_point deadline, Ready ready) {
        std::unique_lock lock(mutex_);
        return changed_.wait_until(lock, stop, deadline, ready);
    }

    // Sleeps until `ready()` holds or `stop` is requested; returns `ready()`.
    template <class Ready>
    bool wait(std::stop_token stop, Ready ready) {
        std::unique_lock lock(mutex_);
        return changed_.wait(lock, stop, ready);
    }

    // How often waiters of the first kind tested their condition.
    std::uint64_t wakeUps() const {
        const std::lock_guard lock(mutex_);
        return wakeUps_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::uint64_t wakeUps_ = 0;
};

} // namespace corvane
