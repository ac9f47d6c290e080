#pragma once
// A set of rows read from a table or a query, with the record operations the
// rest of the program needs: navigation, typed values with null, find, and
// add/edit/store/cancel/delete. Writes go to the base table by its key, so a
// row set over the view qryLog writes into Log by ID and never through the view.
// It holds its rows in memory: use it for bounded sets (a table being
// upgraded, a test by its key); lists over the whole test table page through
// TestDatabase::exec instead.

#include "testdb/LogSchema.h"
#include "testdb/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <map>
#include <optional>

namespace corvane {

struct ColumnDescription {
    QString name;
    QMetaType type;
};

class RowSet {
public:
    // All rows of `table`, ordered by its key.
    static RowSet fromTable(const TestDatabase& db, const QString& table);

    // The rows of `sql` with `params` bound; writes go to `baseTable` (may be
    // empty for a read-only set), whose key column must be among the columns.
    RowSet(const TestDatabase& db, QString sql, QVariantList params = {},
           QString baseTable = {});

    int columnCount() const { return record_.count(); }
    ColumnDescription column(int index) const;
    int indexOf(const QString& name) const { return record_.indexOf(name); }

    bool isEmpty() const { return rows_.empty(); }
    int rowCount() const { return int(rows_.size()); }
    bool atEnd() const { return current_ >= rowCount(); }
    bool moveFirst();
    bool moveNext();
    bool moveLast();
    bool moveTo(int row);
    int currentRow() const { return current_; }

    // Null QVariant for SQL NULL.
    QVariant value(int index) const;
    QVariant value(const QString& name) const;

    // Moves to the first row whose `column` equals `value`; false (and at end) if none.
    bool find(const QString& column, const QVariant& value);

    void addNew();
    void edit();
    bool editing() const { return mode_ != Mode::None; }
    void setValue(const QString& column, const QVariant& value);
    // Stores the pending row; returns its key. The row set re-reads itself.
    qint64 store();
    void cancel();
    void deleteCurrent();
    void requery();

private:
    enum class Mode { None, Adding, Editing };
    void load();
    QVariant currentKey() const;

    const TestDatabase* db_;
    QString sql_;
    QVariantList params_;
    QString baseTable_;
    QSqlRecord record_;
    std::vector<std::vector<QVariant>> rows_;
    int current_ = 0;
    Mode mode_ = Mode::None;
    ColumnValues pending_;
};

} // namespace corvane
