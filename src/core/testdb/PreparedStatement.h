#pragma once
// One prepared statement on a test database, for the places where the
// generic row interface costs too much per row (importing hundreds of
// thousands of tests). Each engine has its own (TestDatabase::prepare).
// Values are always bound; failures throw DatabaseError with the engine's text.

#include "testdb/DatabaseError.h"
#include "testdb/ValueBinder.h"

namespace corvane {

class PreparedStatement : public ValueBinder {
public:
    // Runs the statement; true while it yields a row.
    virtual bool step() = 0;
    // Makes the statement ready to run again; bound values stay.
    virtual void reset() = 0;
    // The rows the last run added, changed or deleted (0 for an insert
    // that met a duplicate and did nothing).
    virtual qint64 rowsChanged() const = 0;

protected:
    PreparedStatement() = default;
};

} // namespace corvane
