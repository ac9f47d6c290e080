/*
 * Gives the computer's clock as one shared instance, and a default steady time taken from now(),
 * so a clock that overrides only now() drives waits by moving its date.
 */
#include "calibration/CalibrationClock.h"

namespace corvane::cal {

namespace {
class SystemClock final : public CalibrationClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::chrono::milliseconds steady() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};
} // namespace

std::chrono::milliseconds CalibrationClock::steady() const {
    return std::chrono::milliseconds(now().toMSecsSinceEpoch());
}

const CalibrationClock& CalibrationClock::system() {
    static const SystemClock clock;
    return clock;
}

} // namespace corvane::cal
