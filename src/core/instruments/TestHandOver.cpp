/*
 * Writes a finished test's text to data.csv and only then imports it. A failed write or a
 * DatabaseError is turned into a message for the caller instead of propagating.
 */
#include "instruments/TestHandOver.h"

#include "instruments/DataCsv.h"
#include "testdb/DatabaseError.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

namespace corvane {

std::optional<QString> TestHandOver::record_and_import(const QString& text) {
    switch (DataCsv::write(text.toUtf8() + '\0')) {
    case DataCsv::Outcome::Written:
        break;
    case DataCsv::Outcome::NotCreated:
        return builtinText(Str::CouldNotCreateDataFile);
    case DataCsv::Outcome::Incomplete:
        return builtinText(Str::ErrorWritingDataFile);
    }
    // lastImport_ changes only when the import returns, so a thrown DatabaseError leaves the
    // previous result in place.
    try {
        lastImport_ = importer_.import_records(text, reporter_, 0);
    } catch (const DatabaseError& e) {
        return printfFormat(builtinText(Str::ResultNotStored), {e.text()});
    }
    return std::nullopt;
}

} // namespace corvane
