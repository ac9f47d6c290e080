/*
 * Builds the "Export Data" text of a KVT3 calibration in a fixed order. It puts the instrument's
 * settings listing first, then the verification counts under a measured-parameters heading and the
 * four measured values as key lines. The document header block and the rig block come last.
 */
#include "calibration/Kvt3CalibrationDocument.h"

#include "calibration/CalibrationExport.h"

namespace corvane::cal {

QString Kvt3CalibrationDocument::exportText(const kvt3& instrument, const RigParameters& rig) const {
    // This array sets the order of the measured lines. no_noise_threshold is passed even while it
    // is still NaN.
    const std::pair<const char*, double> measured[] = {{"pump_current_sampling", pump_current_sampling},
                                                       {"pump_current_emptying", pump_current_emptying},
                                                       {"led_level", led_level},
                                                       {"no_noise_threshold", no_noise_threshold}};
    QString text = instrument.settingsListing() + QStringLiteral("MEASURED PARAMETERS\n") +
                   verification_count_.exportLines(1) + QStringLiteral("Measured Counter Data\n");
    for (const auto& [key, value] : measured)
        text += CalibrationExport::numberLine(QLatin1String(key), value);
    return text + CalibrationExport::documentBlock(header) + CalibrationExport::rigBlock(rig);
}

} // namespace corvane::cal
