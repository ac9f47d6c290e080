#pragma once
// Makes a new, empty test database from the template shipped in the data
// folder (schema, reference rows, list rows and the view qryLog).

#include <QString>

namespace corvane {

// Creates `path` from the template. Refuses (DatabaseError) when the file
// (or a link) already exists, also one made by another program a moment
// before, so that nothing is ever overwritten; a half-made file is
// removed again when the template cannot be applied.
void createTestDatabase(const QString& path);

} // namespace corvane
