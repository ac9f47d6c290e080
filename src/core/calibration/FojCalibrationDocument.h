#pragma once
// What an FOJ calibration keeps: the header, the FOJ2 counter's settings
// record and seven values of the document, of which the fourth and the
// sixth are the spot and the line no-noise thresholds the procedure starts
// from; the others are kept and read back as they are. Saved as an
// ".fojcal" file: the first value, the settings record in the KVT2 archive
// form, then the other six values. A document read from a file talks to no
// counter: a file reaches a counter only through CalibrationWriteBack. The
// FOJ calibration has no text export.

#include "calibration/CalibrationFile.h"
#include "calibration/Kvt2SettingsArchive.h"

#include <QString>

#include <array>
#include <optional>

namespace corvane::cal {

class FojCalibrationDocument {
public:
    static inline const QString extension = QStringLiteral("fojcal");
    static constexpr std::size_t spotNoNoise = 3;
    static constexpr std::size_t lineNoNoise = 5;

    CalibrationHeader header;
    Kvt2SettingsArchive settings;
    std::array<double, 7> values{};

    using Loaded = CalibrationFile::LoadedDocument<FojCalibrationDocument>;

    std::optional<QString> save(const QString& path) const { return CalibrationFile::saveDocument(path, *this); }
    static Loaded load(const QString& path) { return CalibrationFile::loadDocument<FojCalibrationDocument>(path); }

    void writeBlock(ArchiveWriter& out) const;
    void readBlock(ArchiveReader& in);
};

} // namespace corvane::cal
