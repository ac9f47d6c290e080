#pragma once
// A prepared statement on the test database's own SQLite connection,
// through the engine's C interface: no copy of a value more than needed.

#include "testdb/PreparedStatement.h"

#include <QString>

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace corvane {

class TestDatabase;

class SqliteStatement final : public PreparedStatement {
public:
    SqliteStatement(TestDatabase& db, const QString& sql);
    ~SqliteStatement() override;

    void bindNull(int index) override;
    void bindInt(int index, qint64 value) override;
    void bindDouble(int index, double value) override;
    // The UTF-8 copy of the text is kept in a buffer per parameter that the
    // next row reuses.
    void bindText(int index, QStringView text) override;
    bool step() override;
    void reset() override;
    qint64 rowsChanged() const override;

private:
    [[noreturn]] void fail() const;

    sqlite3* handle_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::vector<std::string> texts_; // the bound texts, one per parameter
};

} // namespace corvane
