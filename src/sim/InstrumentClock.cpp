/*
 * Keeps only an offset in whole seconds from the system clock: set stores the difference and now
 * adds it back, so the clock keeps running from the time set. E.g. setting it 1000 seconds ahead
 * makes every later now() 1000 more than the system's.
 */
#include "InstrumentClock.h"

namespace corvane::sim {

namespace {
std::int64_t systemSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}
} // namespace

std::int64_t InstrumentClock::now() const { return systemSeconds() + offset_.count(); }

void InstrumentClock::set(std::int64_t seconds) {
    offset_ = std::chrono::seconds(seconds - systemSeconds());
}

} // namespace corvane::sim
