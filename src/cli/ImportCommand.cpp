// `corvane import FILE [--utc-offset-minutes N | --utc]`: adds the tests of an
// exchange file (".kv2", ".csv", "data.csv") to the test database, exactly as
// the desktop program's import does. Problems with single tests go to
// standard error; the summary is the last line, also when lines were not
// stored, which the exit status tells a script.

#include "Commands.h"

#include "CliDatabase.h"

#include "exchange/ExchangeText.h"
#include "exchange/ImportReporter.h"
#include "exchange/RecordImporter.h"
#include "upload/UtcConversion.h"

#include <QCommandLineParser>
#include <QFile>

namespace corvane::cli {
namespace {

// Reads one exchange file and adds its tests to the test database. The FILE argument and the two
// exclusive time options are checked first. The whole file is decoded to text, the database is
// opened, and a RecordImporter gets that text, the minute offset and, with --utc, a time
// conversion. The importer passes each problem line to this reporter, which writes it to standard
// error. The summary then goes to standard output, or to standard error through ctx.fail when the
// file is no exchange text.
class StderrReporter : public ImportReporter {
public:
    explicit StderrReporter(CommandContext& ctx) : ctx_(ctx) {}
    void report_line(const QString& text) override { ctx_.err << text << Qt::endl; }

private:
    CommandContext& ctx_;
};

} // namespace

int runImport(CommandContext& ctx, const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Add the tests of an exchange file to the test database. Tests whose time is already "
        "stored are skipped as duplicates.\n\n"
        "Exit status: 0 when every line was added or skipped as a duplicate; 4 when lines were "
        "rejected or skipped as malformed (the summary line counts them); 1 when the file is no "
        "exchange file, or the file or the database could not be read or written (the import "
        "stops there with the reason); 2 for a usage error."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The exchange file to read."));
    const QCommandLineOption offset(
        QStringLiteral("utc-offset-minutes"),
        QStringLiteral("Subtract N minutes from every time of the file (the zone bias: -60 turns "
                       "UTC times into the times of UTC+1)."),
        QStringLiteral("N"));
    const QCommandLineOption utc(QStringLiteral("utc"),
                                 QStringLiteral("The file's times are UTC: shift each to this "
                                                "machine's time zone with the rules of its own "
                                                "date, as the upload folder does."));
    parser.addOption(offset);
    parser.addOption(utc);
    if (const auto code = ctx.parse(parser, QStringLiteral("import"), args))
        return *code;
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return ctx.fail(QStringLiteral("import: give exactly one FILE"), ExitUsage);
    // Both options set is refused before either value is read, so a bad offset next to --utc is
    // reported as the conflict.
    if (parser.isSet(offset) && parser.isSet(utc))
        return ctx.fail(QStringLiteral("import: --utc and --utc-offset-minutes exclude each other"),
                        ExitUsage);
    int offsetMinutes = 0;
    const bool fromUtc = parser.isSet(utc);
    if (parser.isSet(offset)) {
        bool ok = false;
        offsetMinutes = parser.value(offset).toInt(&ok);
        // The limit is one day either way: -60 and 1440 pass, 1441 is refused, and "1.5" fails
        // toInt, so only whole minutes get through.
        if (!ok || offsetMinutes < -24 * 60 || offsetMinutes > 24 * 60)
            return ctx.fail(QStringLiteral("import: --utc-offset-minutes takes whole minutes "
                                           "between -1440 and 1440"),
                            ExitUsage);
    }

    QFile file(files.front());
    // An unreadable file stops the import before the database is opened, with ctx.fail's default
    // status.
    if (!file.open(QIODevice::ReadOnly))
        return ctx.fail(QStringLiteral("import: %1: %2").arg(files.front(), file.errorString()));
    const QString text = ExchangeText::decode(file.readAll());

    TestDatabase db;
    if (!openDatabase(ctx, db))
        return ExitFailure;
    StderrReporter reporter(ctx);
    try {
        RecordImporter importer(db);
        // With --utc the offset stays 0, so only the per-date zone conversion shifts the times.
        if (fromUtc)
            importer.setTimeConversion(&UtcConversion::toLocal);
        const ImportResult r = importer.import_records(text, &reporter, offsetMinutes);
        // Problem lines are flushed first so that the summary below really is the last line the
        // user sees.
        ctx.err.flush();
        // Text that is no exchange file is a failure with the summary as its reason, not a partial
        // import.
        if (r.notExchangeText)
            return ctx.fail(QStringLiteral("import: %1: %2").arg(files.front(), r.summary()));
        ctx.out << r.summary() << Qt::endl;
        // complete() alone separates status 0 from ExitImportIncomplete; duplicates skipped still
        // count as complete, as the help text promises.
        return r.complete() ? ExitOk : ExitImportIncomplete;
    } catch (const DatabaseError& e) {
        // A database error from constructing the importer or from storing ends the import with the
        // error's own text.
        return ctx.fail(QStringLiteral("import: ") + e.text());
    }
}

} // namespace corvane::cli
