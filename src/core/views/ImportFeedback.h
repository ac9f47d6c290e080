#pragma once
// What an import tells the person who started it beyond its summary: the
// reasons the importer gave for each line it could not take, for one
// message that names how many lines were not stored.

#include "exchange/ImportReporter.h"
#include "exchange/RecordImporter.h"

#include <QStringList>

namespace corvane {

class ImportFeedback : public ImportReporter {
public:
    void report_line(const QString& text) override { reasons_ << text; }

    const QStringList& reasons() const { return reasons_; }

    // The message for the lines `result` did not store; empty when none.
    static QString rejectedText(const ImportResult& result);

private:
    QStringList reasons_;
};

} // namespace corvane
