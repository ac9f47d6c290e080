#pragma once
// What a KVT3 calibration keeps besides its file (Kvt3CalibrationFile, the
// header alone): the counts of the three verification tests and the values
// measured at each evaluated test, for the text export.

#include "calibration/CalibrationHeader.h"
#include "calibration/RigParameters.h"
#include "calibration/VerificationCounts.h"
#include "instruments/kvt3.h"

#include <QString>

#include <limits>

namespace corvane::cal {

class Kvt3CalibrationDocument {
public:
    CalibrationHeader header;
    VerificationCounts<std::uint32_t, 8> verification_count_;
    double pump_current_sampling = 0;
    double pump_current_emptying = 0;
    double led_level = 0;
    // Not a number until a noise measurement gave one: a clean check before
    // it then has no threshold to set.
    double no_noise_threshold = std::numeric_limits<double>::quiet_NaN();

    // The "Export Data" text: the instrument's settings, the verification
    // counts (rows numbered from 1), the measured values, the document
    // values and the rig.
    QString exportText(const kvt3& instrument, const RigParameters& rig) const;
};

} // namespace corvane::cal
