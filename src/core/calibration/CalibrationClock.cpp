#include "calibration/CalibrationClock.h"

namespace corvane::cal {

namespace {
class SystemClock final : public CalibrationClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
} // namespace

const CalibrationClock& CalibrationClock::system() {
    static const SystemClock clock;
    return clock;
}

} // namespace corvane::cal
