#pragma once
// An error of the Qt driver turned into a DatabaseError that reads the same
// on both engines: the engine's own description, a row that a table's rule
// refused marked as such, a CHECK rule named by its message as SQLite
// names it.

#include "testdb/DatabaseError.h"
#include "testdb/DatabaseLocation.h"

class QSqlError;

namespace corvane {

DatabaseError engineError(const QSqlError& error, DatabaseLocation::Engine engine);

} // namespace corvane
