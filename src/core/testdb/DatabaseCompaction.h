#pragma once
// Recovers the space of deleted tests. SQLite's VACUUM rewrites the file in
// place and atomically: while another program writes, the engine refuses and
// the database stays as it was; no file is renamed behind another program's
// back. A server's VACUUM frees the space of deleted rows beside the other
// desks' work.

#include <functional>

namespace corvane {

class DatabaseUi;
class TestDatabase;

// The compaction itself, without questions. It cannot stop half way.
// Throws DatabaseError.
void vacuum_database(TestDatabase& db);

// Asks first (the person may decline), then runs `compact`, which compacts
// the database (vacuum_database on a connection of the caller's choosing,
// e.g. a worker's) and throws DatabaseError when it could not; reports
// success or the engine's text. Returns true when the database was compacted.
bool compact_database(DatabaseUi& ui, const std::function<void()>& compact);

// The same on `db`.
bool compact_database(TestDatabase& db, DatabaseUi& ui);

} // namespace corvane
