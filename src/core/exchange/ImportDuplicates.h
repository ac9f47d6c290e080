#pragma once
// Whether a test's time (to the second) is stored already, for an import
// that adds its tests in transactions. The engine is asked, on the index of
// the test table, only about times within the range stored when the
// transaction began; the times the import added since are remembered here.
// An import of tests newer than every stored one, the usual case, so needs
// no lookup per test at all, and the answer is the same as the lookup's.
// On a server other desks add tests beside the import: what they add after
// the range was read is not known here, and the database's unique time
// turns such a test into a duplicate when it is stored.

#include "testdb/PreparedStatement.h"

#include <QSet>
#include <QString>

#include <memory>

namespace corvane {

class TestDatabase;

class ImportDuplicates {
public:
    explicit ImportDuplicates(TestDatabase& db);

    // Reads the stored range; call right after each transaction began
    // (on SQLite the transaction holds the write lock: nobody else adds tests).
    void transactionBegan();

    // `time` in the stored form ("YYYY-MM-DD HH:MM:SS").
    bool isStored(const QString& time);
    // The test of `time` is added in the running transaction (it may wait
    // to be stored); refused() takes that back when a rule of the table
    // refused the test after all.
    void added(const QString& time) { addedTimes_.insert(time); }
    void refused(const QString& time) { addedTimes_.remove(time); }
    // Whether the import itself added a test of `time` (no engine asked).
    bool isAdded(const QString& time) const { return addedTimes_.contains(time); }

private:
    TestDatabase& db_;
    std::unique_ptr<PreparedStatement> lookup_;
    bool anyStored_ = false;
    bool bounded_ = false; // false: look up every time
    QString first_; // the stored range, in the engine's text order
    QString last_;
    QSet<QString> addedTimes_;
};

} // namespace corvane
