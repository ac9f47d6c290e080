#pragma once
// export_records: the tests a view's filters select, as exchange text. One
// header line of quoted column names and one line per test, every line
// ending in "\n". The column ID is left out, but its comma stays: when ID is
// the first column, as in qryLog, every line begins with a comma. Rows come
// in the order of qryLog; the view's sort does not apply.

#include <QString>

class QIODevice;

namespace corvane {

struct FilterQuery;
class OperationProgress;
class TestDatabase;

class RecordExporter {
public:
    // An empty text when no test is selected. Throws DatabaseError.
    static QString export_records(const TestDatabase& db, const FilterQuery& filter);

    // The same text written to `out` as UTF-8, a line at a time, so that a
    // list of any length needs no more memory than one test. With a
    // progress, the export counts the tests written (of the tests selected)
    // and stops at a request between two lines; returns false when it
    // stopped, so that the caller drops what it wrote. Throws DatabaseError.
    static bool write_records(const TestDatabase& db, const FilterQuery& filter, QIODevice& out,
                              OperationProgress* progress = nullptr);
};

} // namespace corvane
