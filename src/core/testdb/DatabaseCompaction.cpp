#include "testdb/DatabaseCompaction.h"

#include "testdb/DatabaseUi.h"
#include "testdb/TestDatabase.h"
#include "text/Str.h"

namespace corvane {

bool compact_database(TestDatabase& db, DatabaseUi& ui) {
    if (!ui.confirm(builtinText(Str::ConfirmCompaction)))
        return false;
    try {
        db.exec(QStringLiteral("VACUUM"));
        // With a write-ahead log the pages only leave the file at a checkpoint.
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const DatabaseError& e) {
        ui.showError(builtinText(Str::UnableToCompact) + e.text());
        return false;
    }
    ui.showInformation(builtinText(Str::CompactionComplete));
    return true;
}

} // namespace corvane
