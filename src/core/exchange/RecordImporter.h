#pragma once
// import_records: the only way tests read from exchange text enter the test
// database. A test whose DateTime (to the second) is already stored, also by
// an earlier line of the same text, is skipped; a line with the wrong number
// of fields is skipped; a value the table refuses rejects only its test,
// with a report, and the import goes on. Rows are stored in transactions of
// whole rows, so an interrupted import never leaves half a test behind.
// Afterwards every open document re-queries (hint 2).

#include <QDateTime>
#include <QString>

#include <functional>

namespace corvane {

class DocumentRegistry;
class ImportReporter;
class TestDatabase;

struct ImportResult {
    int added = 0;
    int duplicates = 0;
    int malformed = 0;          // wrong number of fields
    int rejected = 0;           // refused by the table
    int invalidTimestamps = 0;  // stored with the current time instead
};

class RecordImporter {
public:
    explicit RecordImporter(TestDatabase& db, DocumentRegistry* registry = nullptr);

    // Rows per transaction.
    void setBatchSize(int rows) { batchSize_ = rows > 0 ? rows : 1; }

    // The clock used for tests with an invalid timestamp (local time).
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    // Throws DatabaseError when the test table cannot be read or a
    // transaction cannot be committed (the rows committed before stay).
    ImportResult import_records(const QString& text, ImportReporter* reporter, int offsetMinutes);

private:
    TestDatabase& db_;
    DocumentRegistry* registry_;
    int batchSize_ = 20000;
    std::function<QDateTime()> now_;
};

} // namespace corvane
