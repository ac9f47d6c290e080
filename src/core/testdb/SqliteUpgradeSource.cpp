/*
 * Reads a test database file of an earlier layout so it can be upgraded. The file is opened
 * read-only through TestDatabase, its tables are listed from the engine's catalogue, and each
 * table's rows are handed out through a QueryRows cursor sorted by the given key column.
 */
#include "testdb/SqliteUpgradeSource.h"

#include "testdb/LogSchema.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace corvane {
namespace {

// Wraps a forward-only query from TestDatabase::exec. Its column names are read once, when it is
// built.
class QueryRows : public UpgradeRows {
public:
    explicit QueryRows(QSqlQuery query) : query_(std::move(query)) {
        const QSqlRecord record = query_.record();
        for (int i = 0; i < record.count(); ++i)
            columns_ << record.fieldName(i);
    }
    QStringList columns() const override { return columns_; }
    bool next() override { return query_.next(); }
    QVariant value(int column) const override { return query_.value(column); }

private:
    QSqlQuery query_;
    QStringList columns_;
};

} // namespace

SqliteUpgradeSource::SqliteUpgradeSource(const QString& path) {
    db_.open(path, TestDatabase::Access::ReadOnly);
}

QStringList SqliteUpgradeSource::tables() const { return db_.tables(); }

std::unique_ptr<UpgradeRows> SqliteUpgradeSource::rows(const QString& table,
                                                       const QString& keyColumn) const {
    // Table and key names cannot be bound like values, so they are quoted before they are placed
    // in the SQL text.
    return std::make_unique<QueryRows>(db_.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                                    .arg(quoteIdentifier(table), quoteIdentifier(keyColumn))));
}

} // namespace corvane
