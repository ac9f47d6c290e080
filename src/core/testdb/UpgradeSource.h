#pragma once
// Where an upgrade reads the database of an earlier layout from: a test
// database file of this program (SQLite) or an Access file of a Windows
// installation. The merge of the upgrade sees only tables and key-ordered
// rows, so both kinds of file go through the same merge rules and log.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace corvane {

// The rows of one old table, walked once in the order of its key.
class UpgradeRows {
public:
    virtual ~UpgradeRows() = default;
    // Column names in the old table's order.
    virtual QStringList columns() const = 0;
    // Moves to the next row (the first on the first call); false past the last.
    virtual bool next() = 0;
    // A value of the current row; a null QVariant for an empty value.
    virtual QVariant value(int column) const = 0;
};

class UpgradeSource {
public:
    virtual ~UpgradeSource() = default;
    // The user tables, leaving out the engine's own.
    virtual QStringList tables() const = 0;
    // Every row of `table` in ascending order of its column `keyColumn`.
    // Throws DatabaseError when the table cannot be read.
    virtual std::unique_ptr<UpgradeRows> rows(const QString& table, const QString& keyColumn) const = 0;
};

// Opens `path` read-only as the source its content names: an Access file
// through mdbtools, anything else as a test database file. Throws
// DatabaseError with the reason when it cannot be read.
std::unique_ptr<UpgradeSource> openUpgradeSource(const QString& path);

} // namespace corvane
