#pragma once
// import_records: the only way tests read from exchange text enter the test
// database. A text whose first line names no column of the test table is
// not an exchange text and is refused as a whole. A test whose DateTime (to
// the second) is already stored, also by an earlier line of the same text,
// is skipped; a line with the wrong number of fields is skipped; a value the
// table refuses rejects only its test, with a report, and the import goes
// on; a number field that holds no number is left empty, with a report, and
// the test is stored. A database that cannot be written (locked by another
// program beyond the wait, full, read-only) stops the whole import. Rows are
// stored in transactions of whole rows, so an interrupted import never
// leaves half a test behind. Afterwards every open document re-queries
// (hint 2). With a progress, the import reports the characters of the text
// it has read and stops at a request between two lines: the tests before
// the request are committed and counted, none after it is read.

#include <QDateTime>
#include <QString>

#include <functional>

namespace corvane {

class DocumentRegistry;
class ImportReporter;
class OperationProgress;
class TestDatabase;

struct ImportResult {
    bool notExchangeText = false; // refused as a whole, nothing added
    int added = 0;
    int duplicates = 0;
    int malformed = 0;          // wrong number of fields
    int rejected = 0;           // refused by the table
    int invalidTimestamps = 0;  // stored with the current time instead
    bool stopped = false;       // stopped on request before the text's end

    // Every line was added or skipped as a duplicate.
    bool complete() const { return !notExchangeText && !stopped && malformed == 0 && rejected == 0; }
    // Lines that were not stored: of the wrong shape or refused by the table.
    int rejectedLines() const { return malformed + rejected; }
    // "added 3, duplicates 1, rejected 0" (malformed lines count as rejected),
    // said to have stopped when it did, or why the text was refused.
    QString summary() const;
};

class RecordImporter {
public:
    explicit RecordImporter(TestDatabase& db, DocumentRegistry* registry = nullptr);

    // Rows per transaction.
    void setBatchSize(int rows) { batchSize_ = rows > 0 ? rows : 1; }

    // Where the import reports how far it came and hears a request to stop;
    // none by default. It must outlive import_records.
    void setProgress(OperationProgress* progress) { progress_ = progress; }

    // The clock used for tests with an invalid timestamp (local time).
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    // How a valid timestamp of the text becomes the stored local time (for
    // UTC texts: with the zone rules of its own date). Without one, a
    // timestamp is moved back by the offset given to import_records.
    void setTimeConversion(std::function<QDateTime(const QDateTime&)> convert) {
        convert_ = std::move(convert);
    }

    // Throws DatabaseError when the test table cannot be read or written as
    // a whole: locked by another program for longer than the connection's
    // busy time-out (the engine retries within it), full, read-only, or a
    // transaction cannot be committed. The rows of the batches committed
    // before stay; no row of the failed batch does.
    ImportResult import_records(const QString& text, ImportReporter* reporter, int offsetMinutes);

private:
    QDateTime stored(const QDateTime& parsed, int offsetMinutes) const;

    // Rows per transaction by default. A server's transaction holds the
    // rows it added against every other desk's import of the same tests
    // until it commits, so it is kept short; it is also the most rows one
    // statement carries to a server.
    static constexpr int fileBatchSize = 20000;
    static constexpr int serverBatchSize = 500;

    TestDatabase& db_;
    DocumentRegistry* registry_;
    int batchSize_;
    OperationProgress* progress_ = nullptr;
    std::function<QDateTime()> now_;
    std::function<QDateTime(const QDateTime&)> convert_;
};

} // namespace corvane
