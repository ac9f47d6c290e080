#include "calibration/Kvt3CalibrationFile.h"

#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace corvane::cal {

std::optional<QString> Kvt3CalibrationFile::save(const QString& path, const CalibrationHeader& header) {
    QSaveFile file(path);
    const QByteArray bytes = header.bytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return printfFormat(builtinText(Str::CalibrationFileNotWritten),
                            {QDir::toNativeSeparators(path), file.errorString()});
    return std::nullopt;
}

Kvt3CalibrationFile::Loaded Kvt3CalibrationFile::load(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, printfFormat(builtinText(Str::CalibrationFileNotRead), {shown, file.errorString()})};
    // One byte more than a header is enough to tell a longer file.
    const QByteArray bytes = file.read(CalibrationHeader::size + 1);
    if (bytes.size() < CalibrationHeader::size)
        return {std::nullopt, printfFormat(builtinText(Str::CalibrationFileEndsEarly), {shown})};
    std::optional<CalibrationHeader> header = CalibrationHeader::read(bytes);
    if (!header || bytes.size() > CalibrationHeader::size)
        return {std::nullopt, printfFormat(builtinText(Str::NotACalibrationFile), {shown})};
    return {header, QString()};
}

} // namespace corvane::cal
