#pragma once
// What a completed calibration stamps on a KVT3 or a WQN (both keep these
// fields under the same names): the date of the calibration and the date it
// is due again a year later, the LED photocurrent as a percentage of the
// level the instrument had when it was new, and the alarm level of that
// percentage. The instrument's reference becomes "CALIBRATED"; each family
// names that field its own way and sets it itself.

#include <QDateTime>
#include <climits>
#include <cstdint>
#include <limits>
#include <string_view>

namespace corvane::cal {

class CalibrationStamp {
public:
    static constexpr std::int64_t validitySeconds = 31536000; // 365 days
    static constexpr double ledAlarmPercent = 50;
    // The register values of "no value" as the fields hold them.
    static constexpr int missingLevel = INT_MIN;
    static constexpr double missingPercent = std::numeric_limits<double>::min();
    static constexpr std::string_view calibratedReference = "CALIBRATED";

    static bool missing(int level) { return level == missingLevel; }

    // Stamps `unit` at `now`. Without an initial LED level (none, or 0)
    // there is no percentage to give: the last level then stays missing and
    // false is returned, for the log to say so.
    template <class Unit> static bool put(Unit& unit, const QDateTime& now) {
        unit.calibration_date_last = now.toSecsSinceEpoch();
        unit.calibration_date_next = now.toSecsSinceEpoch() + validitySeconds;
        unit.calibration_led_level_alarm = ledAlarmPercent;
        const int initial = unit.calibration_led_level_initial;
        if (missing(initial) || initial == 0) {
            unit.calibration_led_level_last = missingPercent;
            return false;
        }
        unit.calibration_led_level_last = double(unit.led_photocurrent_na) * 100 / initial;
        return true;
    }
};

} // namespace corvane::cal
