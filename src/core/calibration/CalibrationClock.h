#pragma once
// Where a calibration procedure takes the time from: the date it stamps on
// the instrument and the document, and the pauses some instruments need
// between a write and a recount. The window uses the computer's clock;
// tests give a fixed date and pauses that take no time, so that a whole
// calibration runs at full speed.

#include <QDateTime>

#include <chrono>

namespace corvane::cal {

class CalibrationClock {
public:
    virtual ~CalibrationClock() = default;
    virtual QDateTime now() const = 0;
    virtual void pause(std::chrono::milliseconds duration) const = 0;

    // The computer's clock and real pauses.
    static const CalibrationClock& system();
};

} // namespace corvane::cal
