/*
 * Builds and checks calibration files made of a fixed-size header followed by an archive block
 * that a family's callback writes or reads. load refuses, in this order, a file it cannot open,
 * one larger than largestFile, one shorter than the header, a header that fails to read, a block
 * the reader faults on, and bytes left over.
 */
#include "calibration/CalibrationFile.h"

#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace corvane::cal {

QByteArray CalibrationFile::bytes(const CalibrationHeader& header, const WriteBlock& write) {
    ArchiveWriter block;
    // Without a callback the file is the header alone.
    if (write)
        write(block);
    return header.bytes() + block.bytes();
}

std::optional<QString> CalibrationFile::write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // The message shows the path with native separators and the file's own error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return printfFormat(builtinText(Str::CalibrationFileNotWritten),
                            {QDir::toNativeSeparators(path), file.errorString()});
    return std::nullopt;
}

CalibrationFile::Loaded CalibrationFile::load(const QString& path, const ReadBlock& read) {
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, printfFormat(builtinText(Str::CalibrationFileNotRead), {shown, file.errorString()})};
    const auto notThisKind = [&shown] {
        return Loaded{std::nullopt, printfFormat(builtinText(Str::NotACalibrationFile), {shown})};
    };
    // One byte more than the largest file is enough to tell a larger one.
    const QByteArray bytes = file.read(largestFile + 1);
    // Too large counts as not a calibration file, while too short for the header counts as ending
    // early.
    if (bytes.size() > largestFile)
        return notThisKind();
    if (bytes.size() < CalibrationHeader::size)
        return {std::nullopt, printfFormat(builtinText(Str::CalibrationFileEndsEarly), {shown})};
    const std::optional<CalibrationHeader> header = CalibrationHeader::read(bytes);
    if (!header)
        return notThisKind();
    ArchiveReader reader(QByteArrayView(bytes).sliced(CalibrationHeader::size));
    if (read)
        read(reader);
    switch (reader.fault()) {
    case ArchiveReader::Fault::EndsEarly:
        return {std::nullopt, printfFormat(builtinText(Str::CalibrationFileEndsEarly), {shown})};
    case ArchiveReader::Fault::Malformed:
        return notThisKind();
    case ArchiveReader::Fault::None:
        break;
    }
    // Bytes left after the block mean another kind of file.
    if (!reader.atEnd())
        return notThisKind();
    return {header, QString()};
}

} // namespace corvane::cal
