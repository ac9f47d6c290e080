#pragma once
// Where a calibration procedure takes the time from: the date it stamps on
// the instrument and the document. The window uses the computer's clock;
// tests give a fixed date, so that what a completed calibration stamps can
// be checked to the second.

#include <QDateTime>

namespace corvane::cal {

class CalibrationClock {
public:
    virtual ~CalibrationClock() = default;
    virtual QDateTime now() const = 0;

    // The computer's clock.
    static const CalibrationClock& system();
};

} // namespace corvane::cal
