#pragma once
// Where a calibration window keeps its document on disk, and whether the
// window holds something that file does not.
//
// The document is what the window read from the instrument and what its
// procedures made of it. Until the instrument has been read the window
// holds nothing of its own: a new document is modified from the first
// reading on (an instrument read is worth keeping), one read from a file
// once what it would save differs from that file; saving makes what was
// saved the measure. A save writes the whole file or nothing: when it
// fails, the earlier file, the document's place and its measure stay.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::cal {

class CalibrationDocumentFile {
public:
    // The calibration file as the document would be saved now.
    using Contents = std::function<QByteArray()>;

    explicit CalibrationDocumentFile(Contents contents) : contents_(std::move(contents)) {}

    // The document was read from the file `path`, which holds `contents`.
    void opened(const QString& path, const QByteArray& contents);
    // The file the document was read from or last saved to; empty for a
    // new document never saved.
    const QString& path() const { return path_; }
    bool modified(bool instrumentRead) const;
    // Writes the document to `path`, which is its file from then on; says
    // why it could not.
    std::optional<QString> saveAs(const QString& path);

private:
    Contents contents_;
    QString path_;
    std::optional<QByteArray> saved_;
};

} // namespace corvane::cal
