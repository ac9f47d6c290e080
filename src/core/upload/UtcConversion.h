#pragma once
// Upload files carry their times in UTC. Each time is turned into local time
// with the zone rules of its own date, so a test taken in winter keeps its
// winter offset even when it is imported in summer.

#include <QDateTime>

namespace corvane::UtcConversion {

// `utc` read as a UTC wall time, returned as the local wall time of that
// instant (a time without zone).
QDateTime toLocal(const QDateTime& utc);

} // namespace corvane::UtcConversion
