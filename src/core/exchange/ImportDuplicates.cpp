#include "exchange/ImportDuplicates.h"

#include "testdb/TestDatabase.h"

#include <QSqlQuery>

namespace corvane {

ImportDuplicates::ImportDuplicates(TestDatabase& db)
    : db_(db), lookup_(db.prepare(QStringLiteral("SELECT 1 FROM \"Log\" WHERE \"DateTime\" = ? LIMIT 1"))) {}

void ImportDuplicates::transactionBegan() {
    // Both ends come from the DateTime index.
    QSqlQuery range = db_.exec(QStringLiteral("SELECT min(\"DateTime\"), max(\"DateTime\") FROM \"Log\""));
    anyStored_ = range.next() && !range.isNull(0);
    // The column keeps texts (its affinity turns numbers into texts), but a
    // blob sorts after every text: then no range is known, and every time
    // is looked up.
    const bool texts = anyStored_ && range.value(0).typeId() == QMetaType::QString &&
                       range.value(1).typeId() == QMetaType::QString;
    first_ = texts ? range.value(0).toString() : QString();
    last_ = texts ? range.value(1).toString() : QString();
    bounded_ = texts;
    addedTimes_.clear();
}

bool ImportDuplicates::isStored(const QString& time) {
    if (addedTimes_.contains(time))
        return true;
    // Both engines compare texts byte by byte in UTF-8 (the server's time
    // column has the "C" collation); for a time, which is ASCII, comparing
    // UTF-16 code units orders the same way.
    if (!anyStored_ || (bounded_ && (time < first_ || time > last_)))
        return false;
    lookup_->bindText(0, time);
    const bool stored = lookup_->step();
    lookup_->reset();
    return stored;
}

} // namespace corvane
