#pragma once
// record_and_import: how one finished test reaches the test database while
// a window watches an instrument. Its exchange text (header and record
// line) first replaces "data.csv" in the data folder, followed by one zero
// byte as every writer of that file leaves it, and is then added through
// the import path, which tells every open document (hint 2). A text that
// could not be kept in data.csv is not imported.

#include "exchange/RecordImporter.h"

#include <QString>

#include <optional>

namespace corvane {

class ImportReporter;

class TestHandOver {
public:
    TestHandOver(RecordImporter& importer, ImportReporter* reporter) : importer_(importer), reporter_(reporter) {}

    // Why the test did not reach the database, or nothing when it did
    // (also as a duplicate).
    std::optional<QString> record_and_import(const QString& text);

    // What the last import that ran did.
    const std::optional<ImportResult>& lastImport() const { return lastImport_; }

private:
    RecordImporter& importer_;
    ImportReporter* reporter_;
    std::optional<ImportResult> lastImport_;
};

} // namespace corvane
