#pragma once
// What a WQN calibration keeps: the header, the unit's fields (taken from
// the unit whenever the window reads it), the counts of the three
// verification tests, and the no-noise threshold and LED level measured.
// The ".wqncal" file keeps, after the header, the unit's reference, its
// eight thresholds, `ignore_initial_n`, its serial number, the flow cell's
// depth and slit and the test time. A document read from a file talks to
// no unit: a file reaches a unit only through CalibrationWriteBack.

#include "calibration/CalibrationFile.h"
#include "calibration/RigParameters.h"
#include "calibration/VerificationCounts.h"
#include "instruments/wqn.h"
#include "instsettings/DetachedFields.h"

#include <QString>

#include <limits>

#include <optional>

namespace corvane::cal {

class WqnCalibrationDocument {
public:
    static inline const QString extension = QStringLiteral("wqncal");

    CalibrationHeader header;
    DetachedFields<wqn> unit;
    VerificationCounts<std::uint32_t, 8> verification_count_;
    // Not a number until a noise measurement gave one: a clean check before
    // it then has no threshold to set.
    double no_noise_threshold = std::numeric_limits<double>::quiet_NaN();
    double led_level = 0;

    using Loaded = CalibrationFile::LoadedDocument<WqnCalibrationDocument>;

    std::optional<QString> save(const QString& path) const { return CalibrationFile::saveDocument(path, *this); }
    static Loaded load(const QString& path) { return CalibrationFile::loadDocument<WqnCalibrationDocument>(path); }

    void writeBlock(ArchiveWriter& out) const;
    void readBlock(ArchiveReader& in);

    // `onto` with the fields the file keeps taken from `from`.
    static void fileFieldsOnto(const wqn& from, wqn& onto);

    // The "Export Data" text: the verification counts (rows numbered from
    // 0), the measured values, the document values, the rig, the unit's
    // settings (its password without value), its RH sensor calibration and
    // its status.
    QString exportText(const RigParameters& rig) const;
};

} // namespace corvane::cal
