/*
 * Keeps the document's path and the bytes last read or saved, and compares them with freshly built
 * contents to tell unsaved work.
 */
#include "calibration/CalibrationDocumentFile.h"

#include "calibration/CalibrationFile.h"

namespace corvane::cal {

void CalibrationDocumentFile::opened(const QString& path, const QByteArray& contents) {
    path_ = path;
    saved_ = contents;
}

bool CalibrationDocumentFile::modified(bool instrumentRead) const {
    if (!instrumentRead)
        return false;
    // With no bytes recorded from a file, any read instrument counts as modified.
    return !saved_ || contents_() != *saved_;
}

std::optional<QString> CalibrationDocumentFile::saveAs(const QString& path) {
    const QByteArray contents = contents_();
    if (auto fault = CalibrationFile::write(path, contents))
        return fault;
    // Path and measure change only after the write succeeded, and the measure is the very bytes
    // written.
    path_ = path;
    saved_ = contents;
    return std::nullopt;
}

} // namespace corvane::cal
