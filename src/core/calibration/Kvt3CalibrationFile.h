#pragma once
// The calibration file of a KVT3 calibration: the header alone, since the
// instrument keeps everything else itself. Its extension is its own, so
// that it is never taken for a file of the other families.

#include "calibration/CalibrationFile.h"

#include <QString>

#include <optional>

namespace corvane::cal {

class Kvt3CalibrationFile {
public:
    static inline const QString extension = QStringLiteral("kvt3cal");

    using Loaded = CalibrationFile::Loaded;

    // Writes the whole file or, on failure, leaves any earlier file as it
    // was; says why it failed.
    static std::optional<QString> save(const QString& path, const CalibrationHeader& header);
    // Refuses files that end early and files of any other layout.
    static Loaded load(const QString& path);
};

} // namespace corvane::cal
