#pragma once
// The database of an earlier layout as a test database file of this program,
// opened read-only.

#include "testdb/TestDatabase.h"
#include "testdb/UpgradeSource.h"

namespace corvane {

class SqliteUpgradeSource : public UpgradeSource {
public:
    // Throws DatabaseError when `path` is not a database file.
    explicit SqliteUpgradeSource(const QString& path);

    QStringList tables() const override;
    std::unique_ptr<UpgradeRows> rows(const QString& table, const QString& keyColumn) const override;

private:
    TestDatabase db_;
};

} // namespace corvane
