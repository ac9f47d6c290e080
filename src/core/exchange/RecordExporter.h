#pragma once
// export_records: the tests a view's filters select, as exchange text. One
// header line of quoted column names and one line per test, every line
// ending in "\n". The column ID is left out, but its comma stays: when ID is
// the first column, as in qryLog, every line begins with a comma. Rows come
// in the order of qryLog; the view's sort does not apply.

#include <QString>

namespace corvane {

struct FilterQuery;
class TestDatabase;

class RecordExporter {
public:
    // An empty text when no test is selected. Throws DatabaseError.
    static QString export_records(const TestDatabase& db, const FilterQuery& filter);
};

} // namespace corvane
