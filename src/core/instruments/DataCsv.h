#pragma once
// "data.csv" in the program's data folder: the text of the last download or
// transfer, replaced each time, readable by other programs.

#include <QByteArray>
#include <QString>

namespace corvane::DataCsv {

QString path();
enum class Outcome { Written, NotCreated, Incomplete };

// Replaces the file with `bytes`.
Outcome write(const QByteArray& bytes);

} // namespace corvane::DataCsv
