#pragma once
// A numbered request from a caller thread to a worker thread. The caller
// writes the request's data, then posts; the worker sees the newest number
// that is neither done nor withdrawn, carries it out and acknowledges that
// number. Posting publishes the data (release), looking at the pending
// number acquires it, and the acknowledgement publishes the worker's results.
// Numbers only grow, so an old acknowledgement can never answer a new request.

#include <atomic>
#include <cstdint>

namespace corvane {

class RequestHandshake {
public:
    // Caller side.
    std::uint64_t post() {
        const std::uint64_t n = next_++;
        requested_.store(n, std::memory_order_release);
        return n;
    }
    bool isDone(std::uint64_t n) const { return done_.load(std::memory_order_acquire) >= n; }
    // Gives up on request `n`: the worker leaves it alone unless it had
    // already started on it.
    void withdraw(std::uint64_t n) { withdrawn_.store(n, std::memory_order_release); }

    // Worker side: the request waiting, 0 for none.
    std::uint64_t pending() const {
        const std::uint64_t n = requested_.load(std::memory_order_acquire);
        const bool waiting = n > done_.load(std::memory_order_relaxed)
            && n > withdrawn_.load(std::memory_order_acquire);
        return waiting ? n : 0;
    }
    void complete(std::uint64_t n) { done_.store(n, std::memory_order_release); }

private:
    std::uint64_t next_ = 1; // caller thread only
    std::atomic<std::uint64_t> requested_{0};
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::uint64_t> withdrawn_{0};
};

} // namespace corvane
