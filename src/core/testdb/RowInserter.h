#pragma once
// Adds many rows to one table of a test database, each engine its fastest
// way (TestDatabase::inserter): the values of a row are bound, add() takes
// the row, store() writes the rows taken since the last store(). A row that
// meets a stored row on a unique key (the test's time) is not added and is
// counted as a duplicate; a row a rule of the table refuses is left out
// alone, with the engine's reason, and the others are stored. Any other
// failure of the database throws DatabaseError, and the caller's
// transaction takes back what it must. Call store() within a transaction.

#include "testdb/ValueBinder.h"

#include <QString>

#include <utility>
#include <vector>

namespace corvane {

// What became of the rows of one store().
struct StoredRows {
    int added = 0;
    int duplicates = 0;
    // The refused rows by their place among the rows of that store(), in
    // order, each with the engine's reason.
    std::vector<std::pair<int, QString>> refused;
};

class RowInserter : public ValueBinder {
public:
    // The values bound so far are the next row; they stay bound for the row after.
    virtual void add() = 0;
    // Rows taken and not yet stored.
    virtual int waiting() const = 0;
    // True when store() must run before the next row is bound (on a file
    // at once: the statement holds only the row in hand).
    virtual bool full() const = 0;
    virtual StoredRows store() = 0;

protected:
    RowInserter() = default;
};

} // namespace corvane
