#pragma once
// What an import tells the person who started it: the counts of one or
// more imports (added, duplicates, rejected) for the status bar, and the
// reasons the importer gave for each line it could not take, for a message.

#include "exchange/ImportReporter.h"
#include "exchange/RecordImporter.h"

#include <QStringList>

namespace corvane {

class ImportFeedback : public ImportReporter {
public:
    void report_line(const QString& text) override { reasons_ << text; }
    // Adds the counts of one import.
    void add(const ImportResult& result);

    const ImportResult& total() const { return total_; }
    // Lines that were not stored: of the wrong shape or refused by the table.
    int rejected() const { return total_.malformed + total_.rejected; }
    const QStringList& reasons() const { return reasons_; }

    // "Import: 12 added, 3 duplicates, 1 rejected."
    QString statusText() const;
    // The message for rejected lines; empty when none was rejected.
    QString rejectedText() const;

private:
    ImportResult total_;
    QStringList reasons_;
};

} // namespace corvane
