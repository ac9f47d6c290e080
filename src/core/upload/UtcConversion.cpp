/*
 * Reads the wall time as UTC and returns that instant's local wall time without zone.
 */
#include "upload/UtcConversion.h"

namespace corvane::UtcConversion {

QDateTime toLocal(const QDateTime& utc) {
    const QDateTime local = QDateTime(utc.date(), utc.time(), Qt::UTC).toLocalTime();
    return QDateTime(local.date(), local.time());
}

} // namespace corvane::UtcConversion
