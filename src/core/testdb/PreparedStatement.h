#pragma once
// One prepared statement on a test database, for the places where the
// generic row interface costs too much per row (importing hundreds of
// thousands of tests). Each engine has its own (TestDatabase::prepare).
// Values are always bound; failures throw DatabaseError with the engine's text.

#include "testdb/DatabaseError.h"

#include <QStringView>
#include <QVariant>

namespace corvane {

class PreparedStatement {
public:
    virtual ~PreparedStatement() = default;
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Parameters count from 0. A null or invalid QVariant binds NULL.
    void bind(int index, const QVariant& value);
    virtual void bindNull(int index) = 0;
    virtual void bindInt(int index, qint64 value) = 0;
    virtual void bindDouble(int index, double value) = 0;
    // The statement keeps its own copy of the text.
    virtual void bindText(int index, QStringView text) = 0;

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
