#pragma once
// "data.csv" in the program's data folder: the text of the last download or
// transfer, replaced each time, readable by other programs.

#include <QByteArray>
#include <QString>

namespace corvane::DataCsv {

QString path();
// Replaces the file with `bytes`; false when it could not be created or
// written whole.
bool write(const QByteArray& bytes);

} // namespace corvane::DataCsv
