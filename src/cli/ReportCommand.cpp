// `corvane report --id N -o FILE.pdf`: the three-page laboratory report of
// one test, printed to a PDF file as the desktop program prints it on paper.

#include "Commands.h"

#include "CliDatabase.h"

#include "lang/LanguageFile.h"
#include "lang/TextTable.h"
#include "reports/ReportPrinter.h"
#include "testdb/DatabaseError.h"
#include "views/TestRecordEditor.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

namespace corvane::cli {

// Prints one test's laboratory report to a PDF. The options are checked first, before the database
// is opened or any file is touched. The test is then loaded through a TestRecordEditor, the
// language texts are loaded, and ReportPrinter draws onto a QPdfWriter that writes into a
// QSaveFile. The target file changes only when drawing and commit both succeed. A missing test or
// a failed drawing leaves any older file at that path as it was.
int runReport(CommandContext& ctx, const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Print the three-page laboratory report of one test to a PDF file."));
    const QCommandLineOption id(QStringLiteral("id"), QStringLiteral("The test's ID."), QStringLiteral("N"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write to FILE (.pdf)."), QStringLiteral("FILE"));
    parser.addOptions({id, output});
    if (const auto code = ctx.parse(parser, QStringLiteral("report"), args))
        return *code;
    if (!parser.positionalArguments().isEmpty())
        return ctx.fail(QStringLiteral("report: unexpected argument '%1'").arg(parser.positionalArguments().front()),
                        ExitUsage);
    bool isNumber = false;
    const qint64 testId = parser.value(id).toLongLong(&isNumber);
    // Without --id the value is empty and toLongLong fails, but isSet is tested too so both cases
    // get the same usage message.
    if (!parser.isSet(id) || !isNumber)
        return ctx.fail(QStringLiteral("report: give the test with --id N (a whole number)"), ExitUsage);
    // The suffix test ignores case, so "out.PDF" passes; "out.pdf.bak" or a name with no suffix is
    // refused.
    if (!parser.isSet(output) || QFileInfo(parser.value(output)).suffix().toLower() != u"pdf")
        return ctx.fail(QStringLiteral("report: give the report's file with -o FILE.pdf"), ExitUsage);
    const QString path = parser.value(output);

    TestDatabase db;
    if (!openDatabase(ctx, db))
        return ExitFailure;
    try {
        TestRecordEditor editor(db);
        // The test is looked up before the output file is opened, so an unknown ID writes nothing.
        if (!editor.load(testId))
            return ctx.fail(QStringLiteral("report: there is no test with ID %1; nothing was written").arg(testId));
        TextTable texts;
        // The printer takes its labels from this table, so it is filled before drawing.
        LanguageFile::load(texts);
        // Written as a whole or not at all: an old file stays until the new one is complete.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return ctx.fail(QStringLiteral("report: cannot write %1: %2").arg(path, file.errorString()));
        QPdfWriter pdf(&file);
        // At 300 dpi on A4 portrait with 15 mm margins on each side, as the printed paper report
        // uses.
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Laboratory Test Report %1").arg(testId));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                      QPageLayout::Millimeter));
        if (!gui::ReportPrinter(db, texts).print(pdf, editor, true)) {
            // Dropping the unfinished file keeps any earlier report at the path intact.
            file.cancelWriting();
            return ctx.fail(QStringLiteral("report: %1 could not be drawn").arg(path));
        }
        // Only commit replaces the target file, and a failed commit is reported with the file's
        // own error.
        if (!file.commit())
            return ctx.fail(QStringLiteral("report: cannot write %1: %2").arg(path, file.errorString()));
        ctx.out << QStringLiteral("report of test %1 written to %2 (%3 pages)")
                       .arg(testId)
                       .arg(path)
                       .arg(gui::ReportPrinter::pageCount)
                << Qt::endl;
    } catch (const DatabaseError& e) {
        return ctx.fail(QStringLiteral("report: ") + e.text());
    }
    return ExitOk;
}

} // namespace corvane::cli
