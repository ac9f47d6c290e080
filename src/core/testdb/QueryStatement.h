#pragma once
// A prepared statement through Qt's driver, for a test database on a
// server: the driver prepares it once on the server and runs it with the
// values bound.

#include "testdb/DatabaseLocation.h"
#include "testdb/PreparedStatement.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace corvane {

class QueryStatement final : public PreparedStatement {
public:
    QueryStatement(const QSqlDatabase& db, DatabaseLocation::Engine engine, const QString& sql);

    void bind(int index, const QVariant& value) override;
    void bindNull(int index) override;
    void bindInt(int index, qint64 value) override;
    void bindDouble(int index, double value) override;
    void bindText(int index, QStringView text) override;
    bool step() override;
    void reset() override;
    qint64 rowsChanged() const override;

private:
    QSqlQuery query_;
    DatabaseLocation::Engine engine_;
    bool ran_ = false;
};

} // namespace corvane
