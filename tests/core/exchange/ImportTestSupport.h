#pragma once
// A fresh test database from the shipped template in a private folder, and a
// reporter that keeps the lines it is given.

#include "exchange/ImportReporter.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"
#include "viewdoc/RegisteredDocument.h"

#include "TestEnvironment.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <vector>

namespace corvane::test {

class TemplateDatabase {
public:
    explicit TemplateDatabase(const TestEnvironment& env,
                              const QString& name = QStringLiteral("db5.sqlite")) {
        const QString path = env.path(name);
        createTestDatabase(path);
        db.open(path);
    }
    // Not open yet: open() it on a test database of either engine
    // (EngineTest::newDatabase).
    TemplateDatabase() = default;
    void open(const QString& location) { db.open(location); }
    // The rows of `sql`, each as its values joined by "|" (null as "<null>").
    QStringList rows(const QString& sql) const {
        QStringList result;
        QSqlQuery q = db.exec(sql);
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            result << values.join(u'|');
        }
        return result;
    }
    int count() const { return db.scalar(QStringLiteral("SELECT count(*) FROM \"Log\"")).toInt(); }

    TestDatabase db;
};

class LinesReporter : public ImportReporter {
public:
    void report_line(const QString& text) override { lines << text; }
    QStringList lines;
};

class HintRecorder : public RegisteredDocument {
public:
    using RegisteredDocument::RegisteredDocument;
    void update_all_views(Hint hint) override { hints.push_back(hint); }
    std::vector<Hint> hints;
};

} // namespace corvane::test
