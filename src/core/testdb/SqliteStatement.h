#pragma once
// One prepared statement on the test database's own SQLite connection, for
// the few places where the generic row interface costs too much per row
// (importing hundreds of thousands of tests). Values are always bound;
// failures throw DatabaseError with the engine's text.

#include "testdb/DatabaseError.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace corvane {

class TestDatabase;

class SqliteStatement {
public:
    SqliteStatement(TestDatabase& db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 0. A null or invalid QVariant binds NULL.
    void bind(int index, const QVariant& value);
    void bindNull(int index);
    void bindInt(int index, qint64 value);
    void bindDouble(int index, double value);
    // The statement keeps its own UTF-8 copy of the text, in a buffer per
    // parameter that the next row reuses.
    void bindText(int index, QStringView text);

    // Runs the statement; true while it yields a row.
    bool step();
    // Makes the statement ready to run again; bound values stay.
    void reset();

private:
    [[noreturn]] void fail() const;

    sqlite3* handle_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::vector<std::string> texts_; // the bound texts, one per parameter
};

} // namespace corvane
