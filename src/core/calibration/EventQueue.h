#pragma once
// The events of a calibration window, first in first out: the buttons put
// theirs in, and the procedure puts in what its next tick is to do (a
// result to evaluate, the next bisection step, the end of an evaluated
// test). One event is taken per tick, so a long sequence never holds the
// window for more than one step.

#include <cstddef>
#include <deque>

namespace corvane::cal {

class EventQueue {
public:
    // The event no one asked for: a tick without an event still moves the
    // waiting steps on.
    static constexpr int none = 0;

    void push(int event) { events_.push_back(event); }
    // The oldest event, or `none`.
    int take();
    // Drops every event not yet taken: a stopped run's events must not act
    // on the next one.
    void clear() { events_.clear(); }
    std::size_t size() const { return events_.size(); }

private:
    std::deque<int> events_;
};

} // namespace corvane::cal
