#pragma once
// Recovers the space of deleted tests. SQLite's VACUUM rewrites the file in
// place and atomically: while another program writes, the engine refuses and
// the database stays as it was; no file is renamed behind another program's back.

namespace corvane {

class DatabaseUi;
class TestDatabase;

// Asks first (the person may decline); reports success or the engine's text.
// Returns true when the database was compacted.
bool compact_database(TestDatabase& db, DatabaseUi& ui);

} // namespace corvane
