/*
 * Hands out events oldest first, or `none` when the queue is empty.
 */
#include "calibration/EventQueue.h"

namespace corvane::cal {

int EventQueue::take() {
    if (events_.empty())
        return none;
    const int event = events_.front();
    events_.pop_front();
    return event;
}

} // namespace corvane::cal
