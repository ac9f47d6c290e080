#pragma once
// The frame every calibration file shares: the header, then the family's
// block in the archive form, and nothing after it. A file is written whole
// or not at all (an earlier file stays as it was), and read only when every
// byte is what its family expects: a file that ends early, carries bytes
// after its block, or holds a value its fields cannot take is refused with
// the reason, and the caller's values are left alone.

#include "calibration/ArchiveReader.h"
#include "calibration/ArchiveWriter.h"
#include "calibration/CalibrationHeader.h"

#include <QString>

#include <functional>
#include <optional>

namespace corvane::cal {

class CalibrationFile {
public:
    // A calibration file is a few hundred bytes; anything far larger is not
    // one and is not read into memory.
    static constexpr qsizetype largestFile = 64 * 1024;

    using WriteBlock = std::function<void(ArchiveWriter&)>;
    using ReadBlock = std::function<void(ArchiveReader&)>;

    struct Loaded {
        std::optional<CalibrationHeader> header;
        QString error; // why there is no header
    };

    // The bytes of the file of `header` and the block `write` adds.
    static QByteArray bytes(const CalibrationHeader& header, const WriteBlock& write = {});
    // Writes `bytes` as the file `path`; says why it could not.
    static std::optional<QString> write(const QString& path, const QByteArray& bytes);
    // Writes the header and the block `write` adds; says why it could not.
    static std::optional<QString> save(const QString& path, const CalibrationHeader& header,
                                       const WriteBlock& write = {}) {
        return CalibrationFile::write(path, bytes(header, write));
    }

    // Reads the header and hands the rest to `read`, which reads the block
    // into values of its own; only a file that `read` consumed exactly,
    // without a fault, gives a header. The caller takes `read`'s values
    // only then.
    static Loaded load(const QString& path, const ReadBlock& read = {});

    // A family's document read from a file, or why there is none.
    template <class Document>
    struct LoadedDocument {
        std::optional<Document> document;
        QString error;
    };

    // The files of documents with a `header` and a family block that they
    // write and read themselves (writeBlock, readBlock).
    template <class Document>
    static QByteArray documentBytes(const Document& document) {
        return bytes(document.header, [&document](ArchiveWriter& out) { document.writeBlock(out); });
    }
    template <class Document>
    static std::optional<QString> saveDocument(const QString& path, const Document& document) {
        return write(path, documentBytes(document));
    }
    template <class Document>
    static LoadedDocument<Document> loadDocument(const QString& path) {
        Document read;
        Loaded loaded = load(path, [&read](ArchiveReader& in) { read.readBlock(in); });
        if (!loaded.header)
            return {std::nullopt, loaded.error};
        read.header = *loaded.header;
        return {std::move(read), QString()};
    }
};

} // namespace corvane::cal
