#pragma once
// What the upgrade tests share, for a target of either engine: the person's
// answers, the upgrade log, and what the target holds afterwards. The
// target is an empty current test database, made for each test.

#include "EngineTest.h"
#include "ScriptedUi.h"
#include "testdb/DatabaseUpgrade.h"
#include "testdb/LogSchema.h"
#include "testdb/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace corvane::test {

class UpgradeFixture : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!IsSkipped())
            target = newDatabase();
    }

    static QString readLog() {
        QFile f(upgradeLogPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The keys of `table` of `location` (the target by default), in order.
    QList<qint64> keys(const QString& table, const QString& location = {}) const {
        TestDatabase db;
        db.open(location.isEmpty() ? target : location);
        QList<qint64> result;
        QSqlQuery q = db.exec(QStringLiteral("SELECT \"ID\" FROM %1 ORDER BY \"ID\"").arg(quoteIdentifier(table)));
        while (q.next())
            result << q.value(0).toLongLong();
        return result;
    }

    // One value of the target.
    QVariant value(const QString& table, qint64 key, const QString& column) const {
        TestDatabase db;
        db.open(target);
        return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" = ?")
                             .arg(quoteIdentifier(column), quoteIdentifier(table)),
                         {key});
    }

    // Everything `location` holds, table by table and row by row, to tell
    // whether an upgrade changed anything.
    static QStringList content(const QString& location) {
        TestDatabase db;
        db.open(location, TestDatabase::Access::ReadOnly);
        QStringList rows;
        for (const QString& table : db.tables()) {
            QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(quoteIdentifier(table)));
            while (q.next()) {
                QStringList values{table};
                for (int i = 0; i < q.record().count(); ++i)
                    values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
                rows << values.join(u'|');
            }
        }
        return rows;
    }

    // Where an upgrade finds no test database yet: a file that is not
    // there; on a server, where a database is made beforehand (db init), the
    // empty test database of the test.
    QString absentOrEmptyTarget() { return onServer() ? target : newLocation(); }
    // Whether that target is as it was before a failed upgrade: still no
    // file, or the server's test database without a test.
    bool leftAsItWas(const QString& location) const {
        return onServer() ? keys(QStringLiteral("Log"), location).isEmpty() : !QFileInfo::exists(location);
    }

    ScriptedUi ui;
    QString target;
};

} // namespace corvane::test
