/*
 * Replaces data.csv in the user data folder with the given bytes, truncating the old contents
 * first.
 */
#include "instruments/DataCsv.h"

#include "settings/AppPaths.h"

#include <QFile>

namespace corvane::DataCsv {

QString path() { return AppPaths::userDataFile(QStringLiteral("data.csv")); }

Outcome write(const QByteArray& bytes) {
    QFile file(path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Outcome::NotCreated;
    // A short write or a failed flush both give Incomplete, and the partly written file stays.
    const bool whole = file.write(bytes) == bytes.size();
    return file.flush() && whole ? Outcome::Written : Outcome::Incomplete;
}

} // namespace corvane::DataCsv
