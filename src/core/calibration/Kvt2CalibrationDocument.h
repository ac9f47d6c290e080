#pragma once
// What a KVT2 calibration keeps: the header, the counter's settings record
// (taken from the counter whenever the window reads it), the counts of the
// three verification tests over the sixteen channels and the pump currents
// and laser powers measured. It is saved as a ".kvtcal" file and read back
// into a document of its own, which talks to no counter: a file reaches a
// counter only through CalibrationWriteBack.

#include "calibration/CalibrationFile.h"
#include "calibration/Kvt2SettingsArchive.h"
#include "calibration/RigParameters.h"
#include "calibration/VerificationCounts.h"

#include <QString>

#include <optional>

namespace corvane::cal {

class Kvt2CalibrationDocument {
public:
    static inline const QString extension = QStringLiteral("kvtcal");

    CalibrationHeader header;
    Kvt2SettingsArchive settings;
    VerificationCounts<std::int32_t, 16> verification_count_;
    double pump_current_sampling = 0;
    double pump_current_emptying = 0;
    double spot_laser_power = 0;
    double line_laser_power = 0;

    using Loaded = CalibrationFile::LoadedDocument<Kvt2CalibrationDocument>;

    std::optional<QString> save(const QString& path) const { return CalibrationFile::saveDocument(path, *this); }
    static Loaded load(const QString& path) { return CalibrationFile::loadDocument<Kvt2CalibrationDocument>(path); }

    void writeBlock(ArchiveWriter& out) const;
    void readBlock(ArchiveReader& in);

    // The "Export Data" text: the settings listing, the verification
    // counts, the measured values, the document values and the rig.
    QString exportText(const RigParameters& rig) const;
    // The counter's settings as the export lists them; the password is
    // listed without its value.
    static QString settingsListing(const kvt2::Set& set);
};

} // namespace corvane::cal
