/*
 * Both calls pass straight to CalibrationFile, so a KVT3 file shares that layout and differs only
 * by its extension.
 */
#include "calibration/Kvt3CalibrationFile.h"

namespace corvane::cal {

std::optional<QString> Kvt3CalibrationFile::save(const QString& path, const CalibrationHeader& header) {
    return CalibrationFile::save(path, header);
}

Kvt3CalibrationFile::Loaded Kvt3CalibrationFile::load(const QString& path) {
    return CalibrationFile::load(path);
}

} // namespace corvane::cal
