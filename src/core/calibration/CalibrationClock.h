#pragma once
// Where a calibration procedure takes the time from: the date it stamps on
// the instrument and the document, and the time its waits are measured on
// (the pause an instrument needs between a write and a count is waited out
// over ticks, never slept). The window uses the computer's clock; tests set
// the date and move it on themselves, so that what a completed calibration
// stamps can be checked to the second and a wait ends when they say.

#include <QDateTime>

#include <chrono>

namespace corvane::cal {

class CalibrationClock {
public:
    virtual ~CalibrationClock() = default;
    virtual QDateTime now() const = 0;
    // A time that only runs forward, for waits: by default the date's,
    // while the computer's clock takes its steady clock, so that a change of
    // the date neither stretches nor cuts a wait.
    virtual std::chrono::milliseconds steady() const;

    // The computer's clock.
    static const CalibrationClock& system();
};

} // namespace corvane::cal
