#pragma once
// Makes a new, empty test database from the template shipped in the data
// folder (schema, reference rows, list rows and the view qryLog), in a file
// or in an empty database on a server.

#include <QString>

namespace corvane {

// Creates the file `location` from the template. Refuses (DatabaseError)
// when the file (or a link) already exists, also one made by another
// program a moment before, so that nothing is ever overwritten; a half-made
// file is removed again when the template cannot be applied.
// For a server URL (DatabaseLocation) the database must exist and be empty
// (no table in its schema); the template goes in as one transaction, so a
// failure leaves it empty. Refused, with the server named, when it cannot
// be reached, holds a test database already or holds other tables.
void createTestDatabase(const QString& location);

} // namespace corvane
