#include "calibration/CalibrationClock.h"

#include <thread>

namespace corvane::cal {

namespace {
class SystemClock final : public CalibrationClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void pause(std::chrono::milliseconds duration) const override { std::this_thread::sleep_for(duration); }
};
} // namespace

const CalibrationClock& CalibrationClock::system() {
    static const SystemClock clock;
    return clock;
}

} // namespace corvane::cal
