/*
 * Wraps compaction in the person's confirmation and its reports: the compaction runs only after a
 * yes, and a DatabaseError becomes a shown message with the engine's text.
 */
#include "testdb/DatabaseCompaction.h"

#include "testdb/DatabaseUi.h"
#include "testdb/TestDatabase.h"
#include "text/Str.h"

namespace corvane {

void vacuum_database(TestDatabase& db) { db.compact(); }

bool compact_database(DatabaseUi& ui, const std::function<void()>& compact) {
    if (!ui.confirm(builtinText(Str::ConfirmCompaction)))
        return false;
    // Only DatabaseError is caught; any other exception reaches the caller with no message shown.
    try {
        compact();
    } catch (const DatabaseError& e) {
        ui.showError(builtinText(Str::UnableToCompact) + e.text());
        return false;
    }
    ui.showInformation(builtinText(Str::CompactionComplete));
    return true;
}

bool compact_database(TestDatabase& db, DatabaseUi& ui) {
    return compact_database(ui, [&db] { vacuum_database(db); });
}

} // namespace corvane
